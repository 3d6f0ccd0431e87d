#include "tests/host/scene/obj_reference_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <istream>
#include <map>
#include <optional>
#include <set>
#include <streambuf>
#include <string_view>

#include <tiny_obj_loader.h>

#include "host/base/strings.h"
#include "host/os/regular_file.h"
#include "host/scene/mesh_normals.h"

namespace objtest {

using namespace host;

namespace {

// A read-only stream over text the caller keeps, so a large file is not copied again.
class TextStreamBuf : public std::streambuf {
public:
    explicit TextStreamBuf(std::string& text) {
        setg(text.data(), text.data(), text.data() + text.size());
    }
};

// Reads the .mtl files an OBJ names, from the OBJ's folder, through the capped reader, and
// keeps the first fault, where tinyobjloader would only warn and use default materials.
class MtlLibraries : public tinyobj::MaterialReader {
public:
    explicit MtlLibraries(std::filesystem::path folder) : folder(std::move(folder)) {}

    // Answers false even after a good read: tinyobjloader takes the names on one mtllib
    // line as alternatives and would stop at the first, but each one is a library to read.
    bool operator()(const std::string& fileName, std::vector<tinyobj::material_t>* materials,
                    std::map<std::string, int>* materialIds, std::string* /*warn*/,
                    std::string* err) override {
        const std::filesystem::path path = folder / fileName;
        if (!error.empty() || !read.insert(path).second) return false;
        std::string text;
        std::string why;
        if (ReadRegularFile(path, MtlFileMaxBytes, text, why) != FileFault::None) {
            error = "cannot read material file \"" + path.string() + "\": " + why;
            return false;
        }
        TextStreamBuf buffer(text);
        std::istream in(&buffer);
        std::string warnings;  // only "both d and Tr given", which picks one of them
        tinyobj::LoadMtl(materialIds, materials, &in, &warnings, err);
        return false;
    }

    const std::string& Error() const { return error; }

private:
    std::filesystem::path folder;
    std::set<std::filesystem::path> read;
    std::string error;
};

constexpr std::string_view Blanks = " \t";

// Calls visit(lineNumber, line) for each line until it answers false. Lines end as
// tinyobjloader ends them (LF, CR LF or a lone CR), so the numbers agree with its own.
template <class Visit>
void ForEachLine(std::string_view text, Visit visit) {
    std::size_t number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        if (!visit(++number, text.substr(start, end - start))) return;
        start = end + 1;
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++start;
    }
}

// What follows a statement keyword such as "v" or "f" when the line holds that statement
// (the keyword, then a blank), as tinyobjloader spots them.
std::optional<std::string_view> StatementArgs(std::string_view line, std::string_view keyword) {
    const std::size_t first = line.find_first_not_of(Blanks);
    if (first == std::string_view::npos) return std::nullopt;
    line.remove_prefix(first);
    if (!line.starts_with(keyword) || line.size() == keyword.size() ||
        Blanks.find(line[keyword.size()]) == std::string_view::npos)
        return std::nullopt;
    return line.substr(keyword.size() + 1);
}

// Takes the next blank-separated word off the front of `rest`; empty when none is left.
std::string_view NextWord(std::string_view& rest) {
    rest.remove_prefix(std::min(rest.find_first_not_of(Blanks), rest.size()));
    const std::size_t end = std::min(rest.find_first_of(Blanks), rest.size());
    const std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end);
    return word;
}

// The arguments of a face, line or point statement, whose words are index lists.
std::optional<std::string_view> IndexStatementArgs(std::string_view line) {
    for (std::string_view keyword : {"f", "l", "p"}) {
        if (auto args = StatementArgs(line, keyword)) return args;
    }
    return std::nullopt;
}

// The first index in the arguments that does not fit an int.
std::optional<std::string_view> FirstIndexBeyondInt(std::string_view args) {
    for (std::string_view word = NextWord(args); !word.empty(); word = NextWord(args)) {
        // Each part of "v/vt/vn" is an index; an empty part ("v//vn") is none.
        for (std::size_t at = 0; at <= word.size();) {
            const std::size_t end = std::min(word.find('/', at), word.size());
            std::string_view part = word.substr(at, end - at);
            at = end + 1;
            if (part.starts_with('+')) part.remove_prefix(1);
            int index = 0;
            if (std::from_chars(part.data(), part.data() + part.size(), index).ec ==
                std::errc::result_out_of_range)
                return part;
        }
    }
    return std::nullopt;
}

// tinyobjloader reads indices with atoi, so one beyond an int silently becomes another
// index (often -1, the last vertex). False with the line for the first such index.
bool CheckIndexRanges(std::string_view text, std::string& why) {
    bool fits = true;
    ForEachLine(text, [&](std::size_t number, std::string_view line) {
        const std::optional<std::string_view> args = IndexStatementArgs(line);
        const std::optional<std::string_view> bad =
            args ? FirstIndexBeyondInt(*args) : std::nullopt;
        if (!bad) return true;
        why =
            "line " + std::to_string(number) + ": index " + std::string(*bad) + " is out of range";
        fits = false;
        return false;
    });
    return fits;
}

// Where the loader met the first usemtl naming no material read so far, which it reports
// only as a warning ("material [ 'name' ] not found in .mtl") and answers with the default
// material. False with the line and the name.
bool CheckMaterialsDefined(std::string_view text, std::string_view warnings, std::string& why) {
    constexpr std::string_view Prefix = "material [ '";
    constexpr std::string_view Suffix = "' ] not found in .mtl";
    const std::size_t begin = warnings.find(Prefix);
    if (begin == std::string_view::npos) return true;
    const std::size_t nameAt = begin + Prefix.size();
    const std::size_t end = warnings.find(Suffix, nameAt);
    if (end == std::string_view::npos) return true;
    const std::string_view material = warnings.substr(nameAt, end - nameAt);
    why = "material \"" + std::string(material) +
          "\" is not defined by any .mtl file named before it";
    ForEachLine(text, [&](std::size_t number, std::string_view line) {
        const std::size_t first = line.find_first_not_of(Blanks);
        if (first == std::string_view::npos || !line.substr(first).starts_with("usemtl"))
            return true;
        std::string_view args = line.substr(first + 6);
        if (NextWord(args) != material) return true;
        why = "line " + std::to_string(number) + ": " + why;
        return false;
    });
    return false;
}

struct Statement {
    std::size_t line = 0;  // from 1
    std::string_view args;
};

// The statement of that keyword with the given index (from 0) in file order.
std::optional<Statement> FindStatement(std::string_view text, std::string_view keyword,
                                       std::size_t index) {
    std::optional<Statement> found;
    std::size_t seen = 0;
    ForEachLine(text, [&](std::size_t number, std::string_view line) {
        const std::optional<std::string_view> args = StatementArgs(line, keyword);
        if (!args || seen++ != index) return true;
        found = Statement{number, *args};
        return false;
    });
    return found;
}

// The loader turns a number beyond a float into infinity (or NaN), which renders nothing.
// False with the line and the number for the first such value of v, vt or vn.
bool CheckFinite(std::string_view text, const tinyobj::attrib_t& attrib, std::string& why) {
    struct Kind {
        std::string_view keyword;
        const std::vector<tinyobj::real_t>& values;
        std::size_t stride;  // numbers kept per statement
    };
    for (const Kind& kind : {Kind{"v", attrib.vertices, 3}, Kind{"vt", attrib.texcoords, 2},
                             Kind{"vn", attrib.normals, 3}}) {
        const auto bad = std::find_if(kind.values.begin(), kind.values.end(),
                                      [](tinyobj::real_t x) { return !std::isfinite(x); });
        if (bad == kind.values.end()) continue;
        const auto at = static_cast<std::size_t>(bad - kind.values.begin());
        const std::optional<Statement> found = FindStatement(text, kind.keyword, at / kind.stride);
        if (!found) {
            why = "a number is beyond a float";
            return false;
        }
        std::string_view rest = found->args;
        std::string_view word = NextWord(rest);
        for (std::size_t k = 0; k < at % kind.stride; ++k)
            word = NextWord(rest);
        why =
            "line " + std::to_string(found->line) + ": " + std::string(word) + " is beyond a float";
        return false;
    }
    return true;
}

Color ToColor(const float c[3]) {
    return {c[0], c[1], c[2]};
}

// Builds one group; false with a message when the file's indices are inconsistent.
bool BuildGroup(const tinyobj::attrib_t& attrib, const tinyobj::shape_t& shape,
                const std::vector<tinyobj::material_t>& materials, ObjGroup& out,
                std::string& error) {
    const tinyobj::mesh_t& src = shape.mesh;
    const int vertexCount = static_cast<int>(attrib.vertices.size() / 3);
    const int texCount = static_cast<int>(attrib.texcoords.size() / 2);
    const int normalCount = static_cast<int>(attrib.normals.size() / 3);
    std::map<int, DWORD> vertexOf;  // file vertex -> mesh vertex, in first-use order
    std::map<int, DWORD> texOf;
    std::map<int, int> normalOf;  // file normal -> specified normal, in first-use order
    std::map<int, MtlID> mtlOf;   // file material (-1 = none) -> material id
    std::vector<Point3> verts;
    std::vector<UVVert> tverts;
    std::vector<Face> faces;
    std::vector<TVFace> tfaces;
    std::vector<Point3> normals;
    std::vector<std::array<int, 3>> faceNormals;  // per triangle, indices into normals
    bool allHaveTex = true;
    bool allHaveNormals = true;

    std::size_t at = 0;
    for (std::size_t f = 0; f < src.num_face_vertices.size(); ++f) {
        const int deg = src.num_face_vertices[f];
        if (deg < 3 || at + static_cast<std::size_t>(deg) > src.indices.size()) {
            at += static_cast<std::size_t>(deg);
            continue;  // points and lines make no faces
        }
        std::vector<DWORD> corner(static_cast<std::size_t>(deg));
        std::vector<DWORD> tcorner(static_cast<std::size_t>(deg));
        std::vector<int> ncorner(static_cast<std::size_t>(deg), -1);
        for (int k = 0; k < deg; ++k) {
            const tinyobj::index_t& idx = src.indices[at + static_cast<std::size_t>(k)];
            if (idx.vertex_index < 0 || idx.vertex_index >= vertexCount) {
                error = "face " + std::to_string(f + 1) + " of group \"" + shape.name +
                        "\" uses vertex " + std::to_string(idx.vertex_index + 1) +
                        ", but the file has " + std::to_string(vertexCount);
                return false;
            }
            auto [it, added] = vertexOf.emplace(idx.vertex_index, static_cast<DWORD>(verts.size()));
            if (added) {
                const float* p = &attrib.vertices[3 * static_cast<std::size_t>(idx.vertex_index)];
                verts.push_back({p[0], p[1], p[2]});
            }
            corner[static_cast<std::size_t>(k)] = it->second;
            if (idx.texcoord_index >= 0 && idx.texcoord_index < texCount) {
                auto [t, tadded] =
                    texOf.emplace(idx.texcoord_index, static_cast<DWORD>(tverts.size()));
                if (tadded) {
                    const float* uv =
                        &attrib.texcoords[2 * static_cast<std::size_t>(idx.texcoord_index)];
                    tverts.push_back({uv[0], uv[1], 0.0f});
                }
                tcorner[static_cast<std::size_t>(k)] = t->second;
            } else {
                allHaveTex = false;
            }
            if (idx.normal_index >= 0 && idx.normal_index < normalCount) {
                auto [n, nadded] =
                    normalOf.emplace(idx.normal_index, static_cast<int>(normals.size()));
                if (nadded) {
                    const float* v =
                        &attrib.normals[3 * static_cast<std::size_t>(idx.normal_index)];
                    normals.push_back({v[0], v[1], v[2]});
                }
                ncorner[static_cast<std::size_t>(k)] = n->second;
            } else {
                allHaveNormals = false;
            }
        }
        at += static_cast<std::size_t>(deg);
        int fileMtl = f < src.material_ids.size() ? src.material_ids[f] : -1;
        if (fileMtl >= static_cast<int>(materials.size())) fileMtl = -1;
        auto [m, madded] = mtlOf.emplace(fileMtl, static_cast<MtlID>(mtlOf.size()));
        (void)madded;
        unsigned group = f < src.smoothing_group_ids.size() ? src.smoothing_group_ids[f] : 0;
        DWORD smooth = group == 0 ? 0 : DWORD{1} << ((group - 1) % 32);
        // A fan from corner 0; only the polygon's own sides are visible edges.
        for (int k = 1; k + 1 < deg; ++k) {
            Face face;
            face.setVerts(corner[0], corner[static_cast<std::size_t>(k)],
                          corner[static_cast<std::size_t>(k + 1)]);
            face.setEdgeVisFlags(k == 1, true, k + 2 == deg);
            face.setSmGroup(smooth);
            face.setMatID(m->second);
            faces.push_back(face);
            tfaces.emplace_back(tcorner[0], tcorner[static_cast<std::size_t>(k)],
                                tcorner[static_cast<std::size_t>(k + 1)]);
            faceNormals.push_back({ncorner[0], ncorner[static_cast<std::size_t>(k)],
                                   ncorner[static_cast<std::size_t>(k + 1)]});
        }
    }
    if (faces.empty()) return true;  // a group of points or lines only; skipped by the caller

    ObjGroup group;
    group.name = FromUtf8(shape.name.empty() ? std::string("Object") : shape.name);
    group.mesh.setNumVerts(static_cast<int>(verts.size()));
    group.mesh.verts.assign(verts.begin(), verts.end());
    group.mesh.setNumFaces(static_cast<int>(faces.size()));
    group.mesh.faces.assign(faces.begin(), faces.end());
    if (allHaveTex && !tverts.empty()) {
        group.mesh.setMapSupport(1);
        group.mesh.setNumMapVerts(1, static_cast<int>(tverts.size()));
        std::copy(tverts.begin(), tverts.end(), group.mesh.mapVerts(1));
        std::copy(tfaces.begin(), tfaces.end(), group.mesh.mapFaces(1));
    }
    // The file's vertex normals shade the mesh, as the host's importer keeps them; a file
    // that gives them for only some corners falls back to smoothing groups.
    if (allHaveNormals && !normals.empty()) {
        group.mesh.SpecifyNormals();
        MeshNormalSpec* spec = group.mesh.GetSpecifiedNormals();
        spec->SetNumNormals(static_cast<int>(normals.size()));
        for (int i = 0; i < static_cast<int>(normals.size()); ++i) {
            spec->Normal(i) = Normalize(normals[static_cast<std::size_t>(i)]);
            spec->SetNormalExplicit(i);
        }
        spec->SetNumFaces(static_cast<int>(faceNormals.size()));
        for (int f = 0; f < static_cast<int>(faceNormals.size()); ++f) {
            for (int k = 0; k < 3; ++k) {
                spec->SetNormalIndex(f, k, faceNormals[static_cast<std::size_t>(f)][k]);
                spec->Face(f).SetSpecified(k);
            }
        }
        spec->SetFlag(MESH_NORMAL_NORMALS_BUILT);
    }
    if (!materials.empty()) {
        std::vector<SceneMaterialSpec> specs(mtlOf.size());
        for (const auto& [fileMtl, id] : mtlOf) {
            SceneMaterialSpec& spec = specs[id];
            if (fileMtl < 0) {
                spec.name = L"Default";
                continue;
            }
            const tinyobj::material_t& mat = materials[static_cast<std::size_t>(fileMtl)];
            spec.name = FromUtf8(mat.name);
            spec.diffuse = ToColor(mat.diffuse);
            spec.specular = ToColor(mat.specular);
            spec.glossiness = std::min(mat.shininess / 100.0f, 1.0f);
        }
        group.hasMaterial = true;
        if (specs.size() == 1) {
            group.material = specs.front();
        } else {
            group.material.name = group.name;
            group.material.subs = std::move(specs);
        }
    }
    out = std::move(group);
    return true;
}

}  // namespace

bool ReadObjFileWithLoader(const std::filesystem::path& path, std::vector<ObjGroup>& groups,
                           std::string& error) {
    const std::string name = path.string();
    std::string text;
    std::string why;
    if (ReadRegularFile(path, ObjFileMaxBytes, text, why) != FileFault::None) {
        error = "cannot read OBJ file \"" + name + "\": " + why;
        return false;
    }
    if (!CheckIndexRanges(text, why)) {
        error = "bad OBJ file \"" + name + "\": " + why;
        return false;
    }
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warnings;
    std::string parseError;
    MtlLibraries libraries(path.parent_path());
    TextStreamBuf buffer(text);
    std::istream in(&buffer);
    // Fanned here rather than by the loader, so the diagonals can be hidden.
    const bool parsed = tinyobj::LoadObj(&attrib, &shapes, &materials, &warnings, &parseError, &in,
                                         &libraries, /*triangulate=*/false,
                                         /*default_vcols_fallback=*/false);
    if (!libraries.Error().empty()) {
        error = libraries.Error() + " (named by OBJ file \"" + name + "\")";
        return false;
    }
    if (!parsed) {
        while (!parseError.empty() && (parseError.back() == '\n' || parseError.back() == '\r'))
            parseError.pop_back();
        error = "cannot read OBJ file \"" + name +
                "\": " + (parseError.empty() ? "parse error" : parseError);
        return false;
    }
    if (!CheckMaterialsDefined(text, warnings, why) || !CheckFinite(text, attrib, why)) {
        error = "bad OBJ file \"" + name + "\": " + why;
        return false;
    }
    std::vector<ObjGroup> read;
    for (const tinyobj::shape_t& shape : shapes) {
        ObjGroup group;
        if (!BuildGroup(attrib, shape, materials, group, why)) {
            error = "bad OBJ file \"" + name + "\": " + why;
            return false;
        }
        if (group.mesh.getNumFaces() > 0) read.push_back(std::move(group));
    }
    if (read.empty()) {
        error = "OBJ file \"" + name + "\" holds no faces";
        return false;
    }
    for (ObjGroup& g : read)
        groups.push_back(std::move(g));
    return true;
}

}  // namespace objtest
