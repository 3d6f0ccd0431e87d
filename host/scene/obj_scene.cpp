#include "host/scene/obj_scene.h"

#include <array>
#include <map>
#include <system_error>

#include <tiny_obj_loader.h>

#include "host/base/strings.h"
#include "host/scene/mesh_normals.h"
#include "host/scene/scene.h"
#include "host/scene/tri_object.h"

namespace host {

namespace {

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
                error = Format("face %zu of group \"%s\" uses vertex %d, but the file has %d",
                               f + 1, shape.name.c_str(), idx.vertex_index + 1, vertexCount);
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
    group.mesh.verts = verts;
    group.mesh.setNumFaces(static_cast<int>(faces.size()));
    group.mesh.faces = faces;
    if (allHaveTex && !tverts.empty()) {
        group.mesh.setMapSupport(1);
        group.mesh.setNumMapVerts(1, static_cast<int>(tverts.size()));
        std::copy(tverts.begin(), tverts.end(), group.mesh.mapVerts(1));
        std::copy(tfaces.begin(), tfaces.end(), group.mesh.mapFaces(1));
    }
    // The file's vertex normals shade the mesh, as the host's importer keeps them; a file
    // that gives them for only some corners falls back to smoothing groups.
    if (allHaveNormals && !normals.empty()) {
        MeshNormalSpec* spec = group.mesh.SpecifyNormals();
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

bool ReadObjFile(const std::filesystem::path& path, std::vector<ObjGroup>& groups,
                 std::string& error) {
    const std::string name = path.string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "cannot read OBJ file \"" + name + "\": no such file";
        return false;
    }
    tinyobj::ObjReaderConfig config;
    config.triangulate = false;  // fanned here, so the diagonals can be hidden
    config.vertex_color = false;
    tinyobj::ObjReader reader;
    if (!reader.ParseFromFile(name, config)) {
        std::string why = reader.Error();
        while (!why.empty() && (why.back() == '\n' || why.back() == '\r'))
            why.pop_back();
        error = "cannot read OBJ file \"" + name + "\": " + (why.empty() ? "parse error" : why);
        return false;
    }
    std::vector<ObjGroup> read;
    for (const tinyobj::shape_t& shape : reader.GetShapes()) {
        ObjGroup group;
        std::string why;
        if (!BuildGroup(reader.GetAttrib(), shape, reader.GetMaterials(), group, why)) {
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

std::vector<INode*> AddObjNodes(const std::vector<ObjGroup>& groups, const Matrix3& tm,
                                const SceneMaterialMaker& maker, INode* parent) {
    const SceneMaterialMaker& make = maker ? maker : SceneMaterialMaker(&MakeStandardSceneMaterial);
    std::vector<INode*> nodes;
    for (const ObjGroup& group : groups) {
        TriObject* tri = CreateNewTriObject();  // the node's reference owns it
        tri->mesh = group.mesh;
        INode* node = CreateNode(group.name.c_str(), parent);
        if (node == nullptr) {
            tri->DeleteThis();
            continue;
        }
        node->SetObjectRef(tri);
        node->SetNodeTM(0, tm);
        if (group.hasMaterial) {
            if (Mtl* m = make(group.material)) node->SetMtl(m);
        }
        nodes.push_back(node);
    }
    return nodes;
}

bool LoadObjFile(const std::filesystem::path& path, const Matrix3& tm, std::vector<INode*>& nodes,
                 std::string& error, const SceneMaterialMaker& maker) {
    std::vector<ObjGroup> groups;
    if (!ReadObjFile(path, groups, error)) return false;
    nodes = AddObjNodes(groups, tm, maker);
    return true;
}

}  // namespace host
