#include "host/scene/obj_scene.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <istream>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <streambuf>
#include <string_view>

#include <tiny_obj_loader.h>

#include "host/base/large_pages.h"
#include "host/base/parallel_for.h"
#include "host/base/strings.h"
#include "host/base/system.h"
#include "host/core/language.h"
#include "host/os/file_system.h"
#include "host/os/regular_file.h"
#include "host/render/check_abort_callback.h"
#include "host/scene/mesh_normals.h"
#include "host/scene/obj_block_parser.h"
#include "host/scene/scene.h"
#include "host/scene/tri_object.h"

namespace host {

namespace {

// A read-only stream over text the caller keeps, so a large file is not copied again.
class TextStreamBuf : public std::streambuf {
public:
    explicit TextStreamBuf(std::string& text) {
        setg(text.data(), text.data(), text.data() + text.size());
    }
};

constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

// Reads the .mtl files an OBJ names, from the OBJ's folder, through the capped reader, and
// keeps the first fault, where tinyobjloader would only warn and use default materials.
// Every name on an mtllib line is a library to read, each file once.
class MtlLibraries {
public:
    explicit MtlLibraries(const std::filesystem::path& objPath)
        : objName(objPath.string()), folder(objPath.parent_path()) {}

    void Read(const std::string& fileName, std::vector<tinyobj::material_t>& materials,
              std::map<std::string, int>& materialIds) {
        const std::filesystem::path path = folder / fileName;
        if (!error.empty() || !read.insert(path).second) return;
        std::string text;
        std::string why;
        if (ReadRegularFile(path, MtlFileMaxBytes, text, why) != FileFault::None) {
            error = "cannot read material file \"" + path.string() + "\": " + why +
                    " (named by OBJ file \"" + objName + "\")";
            return;
        }
        // The loader would take a byte-order mark for part of the first statement.
        if (text.starts_with(Utf8ByteOrderMark)) text.erase(0, Utf8ByteOrderMark.size());
        // The loader copies each material into the list as it ends; room made first spares
        // copying the whole list again at every growth. A count of the word may be high
        // (comments), which costs only room; the room at least doubles, so that many small
        // libraries do not copy the list once each.
        std::size_t needed = materials.size();
        for (std::size_t at = text.find("newmtl"); at != std::string::npos;
             at = text.find("newmtl", at + 6))
            ++needed;
        if (needed > materials.capacity())
            materials.reserve(std::max(needed, 2 * materials.capacity()));
        TextStreamBuf buffer(text);
        std::istream in(&buffer);
        std::string warnings;     // only "both d and Tr given", which picks one of them
        std::string loaderError;  // never set by the loader's .mtl reader
        tinyobj::LoadMtl(&materialIds, &materials, &in, &warnings, &loaderError);
    }

    // An mtllib statement on that line of the OBJ file that names no file.
    void NoName(std::size_t line) {
        if (error.empty())
            error = "bad OBJ file \"" + objName + "\": line " + std::to_string(line) +
                    ": mtllib names no material file";
    }

    // The whole message of the first fault, or empty.
    const std::string& Error() const { return error; }

private:
    std::string objName;
    std::filesystem::path folder;
    std::set<std::filesystem::path> read;
    std::string error;
};

// Thrown on the calling thread when the progress callback answers stop.
struct ReadStopped {};

// The read's progress in thousandths, told to the callback on the calling thread, and the
// callback's stop answer. The read's steps each have a share of the whole; a step's items
// are counted on whichever thread did them. The calling thread is worker 0 of every
// parallel step, so it tells the callback as it finishes its own items, and a stop it
// throws ends the step's handing out of items.
class ReadProgress {
public:
    ReadProgress(CheckAbortCallback* callback, const std::filesystem::path& path)
        : callback(callback) {
        if (callback)
            callback->SetTitle(
                StatusText(StatusTitle::Reading, host::PathText(path.filename())).c_str());
    }

    // The next step, which ends at `stepEnd` thousandths of the whole, with `items` to do.
    void Begin(int stepEnd, std::size_t items) {
        stepStart = end;
        end = stepEnd;
        total = items;
        done.store(0, std::memory_order_relaxed);
        Tell();
    }
    void Done(int worker, std::size_t count = 1) {
        done.fetch_add(count, std::memory_order_relaxed);
        if (worker == 0) Tell();
    }
    // Calling thread only.
    void Tell() {
        if (!callback) return;
        const std::size_t now = std::min(done.load(std::memory_order_relaxed), total);
        const int share =
            total == 0 ? end - stepStart
                       : static_cast<int>(static_cast<std::size_t>(end - stepStart) * now / total);
        if (callback->Progress(stepStart + share, 1000)) throw ReadStopped();
    }

private:
    CheckAbortCallback* callback;
    int stepStart = 0;
    int end = 0;
    std::size_t total = 0;
    std::atomic<std::size_t> done{0};
};

// Where each block's items start in the whole file.
struct BlockBase {
    std::size_t line = 0;  // lines before the block
    std::array<std::size_t, ObjAttributeCount> values{};
    std::size_t faces = 0;
};

// Where each block's room in the file's lists starts, from its counts: count + 1 entries.
struct BlockRoom {
    std::array<std::size_t, ObjAttributeCount> values{};
    std::size_t faces = 0;
    std::size_t corners = 0;
};

// The faces of one OBJ object or group: a run of the file's faces between two "o" or "g"
// statements.
struct GroupRange {
    std::string name;
    std::size_t firstFace = 0;
    std::size_t endFace = 0;
};

// The smoothing group and material of a run of faces, which ends where the next run starts.
struct FaceStateRun {
    std::size_t endFace = 0;
    unsigned smoothing = 0;
    int material = -1;
    std::size_t materialLine = 0;  // of the usemtl that chose it; 0 for none
};

// A block's faces, in its part of the file's corner lists.
struct FaceBlock {
    std::size_t firstFace = 0;  // in the file
    std::size_t faceCount = 0;
    const ObjCorner* corners = nullptr;
    const std::uint32_t* faceEnds = nullptr;  // in the block's own corners
};

// The whole file after the stitch: values in file order, faces block by block with
// indices resolved, each face's smoothing group and material as they stood where it was
// read.
struct ObjFileData {
    // The three kinds of values share one list, and the blocks' corners and face ends one
    // list each, sized once from the blocks' counts and left unset by sizing: each block
    // parses straight into its own part, so its pages are first touched by the thread that
    // parses it. Lists of a large page or more are on large pages.
    UninitializedList<Point3> values;
    std::span<Point3> positions;
    std::span<UVVert> texCoords;
    std::span<Point3> normals;
    UninitializedList<ObjCorner> corners;
    UninitializedList<std::uint32_t> faceEnds;
    std::vector<FaceBlock> faceBlocks;  // in file order
    std::size_t faceCount = 0;
    // In face order; a face's state is looked up in the runs, never copied out per face.
    std::vector<FaceStateRun> faceStates;
    std::vector<GroupRange> groups;
    std::vector<tinyobj::material_t> materials;
};

std::vector<BlockBase> BlockBases(const std::vector<ObjBlock>& blocks,
                                  const std::vector<BlockRoom>& rooms) {
    std::vector<BlockBase> bases(blocks.size() + 1);
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const ObjBlock& block = blocks[b];
        BlockBase next = bases[b];
        next.values = rooms[b + 1].values;  // every value counted is read
        next.line += block.lineCount;
        next.faces += block.faceCount;
        bases[b + 1] = next;
    }
    return bases;
}

std::string WithLine(std::size_t line, const std::string& text) {
    return "line " + std::to_string(line) + ": " + text;
}

// Applies the state changes in file order, up to the first fault that stops the loader:
// material libraries are read, "usemtl" picks a material, "s" a smoothing group, "o" and
// "g" start a group. Each face's state is noted as runs, in face order.
// Answers the stopping fault's message, or empty.
std::string ApplyStateChanges(const std::vector<ObjBlock>& blocks,
                              const std::vector<BlockBase>& bases, MtlLibraries& libraries,
                              ObjFileData& file, std::optional<std::string>& undefinedMaterial) {
    std::map<std::string, int> materialIds;
    int material = -1;
    std::size_t materialLine = 0;
    unsigned smoothing = 0;
    const std::size_t faceCount = bases.back().faces;
    std::vector<FaceStateRun>& runs = file.faceStates;
    auto fillTo = [&](std::size_t face) {
        if (face > (runs.empty() ? 0 : runs.back().endFace))
            runs.push_back({face, smoothing, material, materialLine});
    };
    file.groups.push_back({});
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const ObjBlock& block = blocks[b];
        const std::optional<ObjBlockFault>& fault = block.parseFault;
        for (const ObjStateChange& change : block.changes) {
            if (fault && change.line > fault->line) break;
            const std::size_t face = bases[b].faces + change.faceCount;
            fillTo(face);
            switch (change.kind) {
                case ObjStateChange::Kind::Object:
                case ObjStateChange::Kind::Group:
                    file.groups.back().endFace = face;
                    file.groups.push_back({change.text, face, face});
                    break;
                case ObjStateChange::Kind::UseMaterial: {
                    const auto it = materialIds.find(change.text);
                    if (it == materialIds.end() && !undefinedMaterial)
                        undefinedMaterial =
                            WithLine(bases[b].line + change.line,
                                     "material \"" + change.text +
                                         "\" is not defined by any .mtl file named before it");
                    material = it != materialIds.end() ? it->second : -1;
                    materialLine = bases[b].line + change.line;
                    break;
                }
                case ObjStateChange::Kind::MaterialLibrary: {
                    const std::vector<std::string> names = SplitLibraryNames(change.text);
                    if (names.empty()) libraries.NoName(bases[b].line + change.line);
                    for (const std::string& name : names)
                        libraries.Read(name, file.materials, materialIds);
                    break;
                }
                case ObjStateChange::Kind::Smoothing:
                    smoothing = change.smoothing;
                    break;
            }
        }
        if (fault) {
            const std::string line = std::to_string(bases[b].line + fault->line);
            std::string text = fault->text;
            text.replace(text.find("{line}"), 6, line);
            return text;
        }
    }
    fillTo(faceCount);
    file.groups.back().endFace = faceCount;
    std::erase_if(file.groups, [](const GroupRange& g) { return g.firstFace == g.endFace; });
    return {};
}

// The run of face states that holds face f.
const FaceStateRun* FaceStateOf(const ObjFileData& file, std::size_t f) {
    return &*std::upper_bound(
        file.faceStates.begin(), file.faceStates.end(), f,
        [](std::size_t face, const FaceStateRun& run) { return face < run.endFace; });
}

// The corners of the file's faces, found block by block from a first face on; the faces
// asked for must come in increasing order.
class FaceCorners {
public:
    FaceCorners(const ObjFileData& file, std::size_t face) : blocks(file.faceBlocks) {
        const auto after =
            std::upper_bound(blocks.begin(), blocks.end(), face,
                             [](std::size_t f, const FaceBlock& b) { return f < b.firstFace; });
        block = static_cast<std::size_t>(after - blocks.begin()) - 1;
    }
    // Face f's corners; `count` is set to their number.
    const ObjCorner* Of(std::size_t f, std::size_t& count) {
        while (f >= blocks[block].firstFace + blocks[block].faceCount)
            ++block;
        const FaceBlock& b = blocks[block];
        const std::size_t local = f - b.firstFace;
        const std::size_t first = local == 0 ? 0 : b.faceEnds[local - 1];
        count = b.faceEnds[local] - first;
        return b.corners + first;
    }

private:
    const std::vector<FaceBlock>& blocks;
    std::size_t block = 0;
};

// The first number that is not a finite float, looking at positions, then texture
// coordinates, then normals, as the loader's values were checked.
std::optional<std::string> FirstNonFinite(const std::vector<ObjBlock>& blocks,
                                          const std::vector<BlockBase>& bases) {
    for (int kind = 0; kind < ObjAttributeCount; ++kind) {
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            if (const auto& bad = blocks[b].nonFinite[static_cast<std::size_t>(kind)])
                return WithLine(bases[b].line + bad->line,
                                bad->word + (bad->beyondFloat ? " is beyond a float"
                                                              : " is not a finite number"));
        }
    }
    return std::nullopt;
}

// The name a group's node gets; also the group's name in messages.
std::string GroupNodeName(const GroupRange& group) {
    return group.name.empty() ? std::string("Object") : group.name;
}

// The first face, in file order, whose index names a value the file does not have, with
// its line, group and face in the group.
std::optional<std::string> FirstIndexOutOfRange(const std::vector<ObjBlock>& blocks,
                                                const std::vector<BlockBase>& bases,
                                                const ObjFileData& file) {
    static constexpr const char* KindNames[ObjAttributeCount] = {"vertex", "texture vertex",
                                                                 "normal"};
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const std::optional<ObjIndexOutOfRange>& bad = blocks[b].indexOutOfRange;
        if (!bad) continue;
        const std::string uses =
            std::string(" uses ") + KindNames[static_cast<std::size_t>(bad->kind)] + " " +
            std::to_string(bad->index) + ", but the file has " + std::to_string(bad->available) +
            (bad->index < 0 ? " before it" : "");
        // Lines, points and faces too short to keep are in no group's mesh.
        if (!bad->keptFace)
            return WithLine(
                bases[b].line + bad->line,
                std::string(bad->statement == 'l'   ? "a line (l)"
                            : bad->statement == 'p' ? "a point (p)"
                                                    : "a face of fewer than three corners") +
                    uses);
        const std::size_t face = bases[b].faces + bad->face;
        // A kept face lies in a group with faces, which the stitch kept.
        const auto group =
            std::upper_bound(file.groups.begin(), file.groups.end(), face,
                             [](std::size_t f, const GroupRange& g) { return f < g.firstFace; }) -
            1;
        return WithLine(bases[b].line + bad->line,
                        "face " + std::to_string(face - group->firstFace + 1) + " of group \"" +
                            GroupNodeName(*group) + "\"" + uses);
    }
    return std::nullopt;
}

// The first group that uses more materials than a mesh's material ids tell apart (they are
// 16 bits in a face), named at the usemtl of the material that is one too many.
std::optional<std::string> FirstGroupOverMaterialIds(const ObjFileData& file) {
    constexpr std::size_t MaxMaterials = std::size_t{std::numeric_limits<MtlID>::max()} + 1;
    // Materials and "none": no group can use more.
    if (file.materials.size() + 1 <= MaxMaterials) return std::nullopt;
    constexpr std::size_t NotYet = ~std::size_t{0};
    std::vector<std::size_t> lastGroup(file.materials.size() + 1, NotYet);  // by material + 1
    for (std::size_t g = 0; g < file.groups.size(); ++g) {
        const GroupRange& group = file.groups[g];
        std::size_t used = 0;
        for (const FaceStateRun* run = FaceStateOf(file, group.firstFace);
             run != file.faceStates.data() + file.faceStates.size(); ++run) {
            std::size_t& last = lastGroup[static_cast<std::size_t>(run->material + 1)];
            if (last != g) {
                last = g;
                if (++used > MaxMaterials) {
                    const std::string text = "group \"" + GroupNodeName(group) +
                                             "\" uses more than " + std::to_string(MaxMaterials) +
                                             " materials, the most a mesh's material ids (0 to " +
                                             std::to_string(MaxMaterials - 1) + ") tell apart";
                    return run->materialLine == 0 ? text : WithLine(run->materialLine, text);
                }
            }
            if (run->endFace >= group.endFace) break;
        }
    }
    return std::nullopt;
}

// Sizes the file's lists for what the blocks counted: count + 1 rooms, each where a block's
// part starts.
std::vector<BlockRoom> SizeFileLists(const std::vector<ObjBlockCounts>& counts, ObjFileData& file) {
    std::vector<BlockRoom> rooms(counts.size() + 1);
    for (std::size_t b = 0; b < counts.size(); ++b) {
        BlockRoom next = rooms[b];
        for (std::size_t k = 0; k < ObjAttributeCount; ++k)
            next.values[k] += counts[b].values[k];
        next.faces += counts[b].faces;
        next.corners += counts[b].corners;
        rooms[b + 1] = next;
    }
    const BlockRoom& total = rooms.back();
    const std::size_t valueCount = total.values[0] + total.values[1] + total.values[2];
    file.values.resize(valueCount);
    Point3* at = file.values.data();
    file.positions = {at, total.values[0]};
    file.texCoords = {at + total.values[0], total.values[1]};
    file.normals = {at + total.values[0] + total.values[1], total.values[2]};
    file.corners.resize(total.corners);
    file.faceEnds.resize(total.faces);
    return rooms;
}

// The block's part of the file's lists.
ObjBlockTarget TargetOf(ObjFileData& file, const BlockRoom& room) {
    ObjBlockTarget target;
    target.values = {file.positions.data() + room.values[0], file.texCoords.data() + room.values[1],
                     file.normals.data() + room.values[2]};
    target.valuesBefore = room.values;
    target.valuesInFile = {file.positions.size(), file.texCoords.size(), file.normals.size()};
    target.corners = file.corners.data() + room.corners;
    target.faceEnds = file.faceEnds.data() + room.faces;
    return target;
}

Color ToColor(const float c[3]) {
    return {c[0], c[1], c[2]};
}

// The span of file indices a group uses of one kind.
struct IndexSpan {
    int first = INT_MAX;
    int last = -1;

    void Add(int index) {
        first = std::min(first, index);
        last = std::max(last, index);
    }
    std::size_t Size() const {
        return last < first ? 0 : static_cast<std::size_t>(last) - first + 1;
    }
};

// File index -> index in the group, in first-use order, over the span of file indices the
// group uses: a group of a file of many objects uses a few of its values, mostly side by
// side, and a table over the whole file per thread cost more than the groups. Kept per
// thread across groups: only the entries a group used are reset after it.
class FirstUseOrder {
public:
    void Start(const IndexSpan& span) {
        first = span.first;
        const std::size_t size = span.Size();
        if (slot.size() < size) slot.resize(size, None);
        // A group uses at most every index of its span: the order never grows by copying.
        order.reserve(size);
    }
    // The group's index for a file index in the span, numbered on first use.
    std::uint32_t Of(int fileIndex, bool& added) {
        std::uint32_t& s = slot[static_cast<std::size_t>(fileIndex - first)];
        added = s == None;
        if (added) {
            s = static_cast<std::uint32_t>(order.size());
            order.push_back(fileIndex);
        }
        return s;
    }
    // The file indices in first-use order.
    const LargeList<int>& Order() const { return order; }
    // The group's index of a file index already numbered.
    std::uint32_t Find(int fileIndex) const {
        return slot[static_cast<std::size_t>(fileIndex - first)];
    }
    void Finish() {
        for (int i : order)
            slot[static_cast<std::size_t>(i - first)] = None;
        order.clear();
    }

private:
    static constexpr std::uint32_t None = ~std::uint32_t{0};
    int first = 0;
    LargeList<std::uint32_t> slot;
    LargeList<int> order;
};

// What building a group needs only while it builds, kept per thread from group to group:
// a file of many small objects then allocates for each only what its group holds.
struct GroupScratch {
    FirstUseOrder vertices;
    FirstUseOrder texCoords;
    FirstUseOrder normals;
    LargeList<std::uint32_t> firstTriangle;  // per face of the group, and one past
    std::vector<int> fileMaterialOfId;       // material id -> file material (-1 = none)
    // File material + 1 -> material id, or -1 while the group has not used it. Only the
    // entries a group used are put back afterwards, so a file of many one-material groups
    // and many materials does not pay for the whole table per group.
    std::vector<int> idOfFileMaterial;
};

void AddMaterials(const std::vector<tinyobj::material_t>& materials,
                  const std::vector<int>& fileMaterialOfId, ObjGroup& group) {
    // Material ids were numbered in first-use order; the material descriptions follow them.
    std::vector<SceneMaterialSpec> specs(fileMaterialOfId.size());
    for (std::size_t id = 0; id < specs.size(); ++id) {
        SceneMaterialSpec& spec = specs[id];
        const int fileMtl = fileMaterialOfId[id];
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

// Builds one group, whose faces' indices the stitch found in range (-1 where a corner has
// no texture vertex or normal). A first pass in face order numbers the vertices, texture
// vertices and normals as they are first used; the faces are then filled on fillThreads
// threads, each writing only its own. With `progress` (a group built on the calling thread)
// the faces are counted as they are filled, and the passes before ask the callback along
// the way, so that a stop is taken within a large group.
void BuildGroup(const ObjFileData& file, const GroupRange& range, GroupScratch& scratch,
                int fillThreads, ObjGroup& out, ReadProgress* progress) {
    const std::size_t faceCount = range.endFace - range.firstFace;
    constexpr std::size_t FacesPerTell = 65536;
    auto tell = [&](std::size_t face) {
        if (progress != nullptr && face % FacesPerTell == FacesPerTell - 1) progress->Tell();
    };
    {
        std::array<IndexSpan, ObjAttributeCount> spans;
        FaceCorners cornersOf(file, range.firstFace);
        for (std::size_t f = range.firstFace; f < range.endFace; ++f) {
            tell(f - range.firstFace);
            std::size_t deg = 0;
            const ObjCorner* corners = cornersOf.Of(f, deg);
            for (std::size_t k = 0; k < deg; ++k) {
                const ObjCorner& c = corners[k];
                spans[0].Add(c.v);
                if (c.vt >= 0) spans[1].Add(c.vt);
                if (c.vn >= 0) spans[2].Add(c.vn);
            }
        }
        scratch.vertices.Start(spans[0]);
        scratch.texCoords.Start(spans[1]);
        scratch.normals.Start(spans[2]);
    }
    if (scratch.idOfFileMaterial.size() != file.materials.size() + 1)
        scratch.idOfFileMaterial.assign(file.materials.size() + 1, -1);
    struct Finish {
        GroupScratch& s;
        ~Finish() {
            s.vertices.Finish();
            s.texCoords.Finish();
            s.normals.Finish();
            for (int fileMtl : s.fileMaterialOfId)
                s.idOfFileMaterial[static_cast<std::size_t>(fileMtl + 1)] = -1;
        }
    } finish{scratch};

    LargeList<std::uint32_t>& firstTriangle = scratch.firstTriangle;
    firstTriangle.assign(faceCount + 1, 0);
    std::vector<int>& fileMaterialOfId = scratch.fileMaterialOfId;
    fileMaterialOfId.clear();
    std::vector<int>& idOfFileMaterial = scratch.idOfFileMaterial;
    bool allHaveTex = true;
    bool allHaveNormals = true;
    bool added = false;
    const FaceStateRun* state = faceCount == 0 ? nullptr : FaceStateOf(file, range.firstFace);
    FaceCorners cornersOf(file, range.firstFace);
    for (std::size_t i = 0; i < faceCount; ++i) {
        tell(i);
        const std::size_t f = range.firstFace + i;
        std::size_t deg = 0;
        const ObjCorner* corners = cornersOf.Of(f, deg);
        for (std::size_t k = 0; k < deg; ++k) {
            const ObjCorner& c = corners[k];
            scratch.vertices.Of(c.v, added);
            if (c.vt >= 0)
                scratch.texCoords.Of(c.vt, added);
            else
                allHaveTex = false;
            if (c.vn >= 0)
                scratch.normals.Of(c.vn, added);
            else
                allHaveNormals = false;
        }
        while (f >= state->endFace)
            ++state;
        int& id = idOfFileMaterial[static_cast<std::size_t>(state->material + 1)];
        if (id < 0) {
            id = static_cast<int>(fileMaterialOfId.size());
            fileMaterialOfId.push_back(state->material);
        }
        firstTriangle[i + 1] = firstTriangle[i] + static_cast<std::uint32_t>(deg - 2);
    }
    const std::size_t triangleCount = firstTriangle.back();
    if (triangleCount == 0) return;  // never: a range holds faces of 3 corners or more

    ObjGroup group;
    group.name = FromUtf8(GroupNodeName(range));
    Mesh& mesh = group.mesh;
    const LargeList<int>& vertexOrder = scratch.vertices.Order();
    const LargeList<int>& texOrder = scratch.texCoords.Order();
    const LargeList<int>& normalOrder = scratch.normals.Order();
    const bool withTex = allHaveTex && !texOrder.empty();
    // The file's vertex normals shade the mesh, as the host's importer keeps them; a file
    // that gives them for only some corners falls back to smoothing groups.
    const bool withNormals = allHaveNormals && !normalOrder.empty();
    if (withTex) mesh.setMapSupport(1);  // before the faces: its map faces are sized below
    if (withNormals) mesh.SpecifyNormals();
    MeshNormalSpec* spec = withNormals ? mesh.GetSpecifiedNormals() : nullptr;
    MeshMap* map = withTex ? mesh.Map(1) : nullptr;
    // Each list is a large fresh allocation (on large pages: see MeshList) that sizing
    // zero-fills: the lists are sized side by side, one thread each, then filled on every
    // thread.
    ParallelFor(fillThreads, 6, [&](int list) {
        switch (list) {
            case 0:
                mesh.verts.resize(vertexOrder.size());
                break;
            case 1:
                mesh.faces.resize(triangleCount);
                break;
            case 2:
                if (map != nullptr) map->tf.resize(triangleCount);
                break;
            case 3:
                if (map != nullptr) map->tv.resize(texOrder.size());
                break;
            case 4:
                if (spec != nullptr) spec->SetNumFaces(static_cast<int>(triangleCount));
                break;
            default:
                if (spec != nullptr) spec->SetNumNormals(static_cast<int>(normalOrder.size()));
        }
    });
    // Sizes the selections to match; the lists keep their size.
    mesh.setNumVerts(static_cast<int>(vertexOrder.size()), TRUE);
    mesh.setNumFaces(static_cast<int>(triangleCount), TRUE);
    constexpr std::size_t ValuesPerChunk = 16384;
    const std::size_t valueCount = std::max(
        {vertexOrder.size(), withTex ? texOrder.size() : 0, withNormals ? normalOrder.size() : 0});
    ParallelFor(fillThreads, static_cast<int>((valueCount + ValuesPerChunk - 1) / ValuesPerChunk),
                [&](std::size_t chunk) {
                    const std::size_t begin = chunk * ValuesPerChunk;
                    const std::size_t end = begin + ValuesPerChunk;
                    for (std::size_t i = begin; i < std::min(end, vertexOrder.size()); ++i)
                        mesh.verts[i] = file.positions[static_cast<std::size_t>(vertexOrder[i])];
                    for (std::size_t i = begin; withTex && i < std::min(end, texOrder.size()); ++i)
                        map->tv[i] = file.texCoords[static_cast<std::size_t>(texOrder[i])];
                    for (std::size_t i = begin;
                         withNormals && i < std::min(end, normalOrder.size()); ++i)
                        spec->Normal(static_cast<int>(i)) =
                            Normalize(file.normals[static_cast<std::size_t>(normalOrder[i])]);
                });
    if (spec != nullptr) {
        for (int i = 0; i < static_cast<int>(normalOrder.size()); ++i)
            spec->SetNormalExplicit(i, true);
        spec->SetFlag(MESH_NORMAL_NORMALS_BUILT);
    }
    Face* faces = mesh.faces.data();
    TVFace* tfaces = withTex ? mesh.mapFaces(1) : nullptr;
    MeshNormalFace* normalFaces = spec != nullptr ? &spec->Face(0) : nullptr;
    // A fan from corner 0; only the polygon's own sides are visible edges.
    // `state` and `cornersOf` stand at a face at or before face i and move on to face i.
    auto fill = [&](std::size_t i, const FaceStateRun*& state, FaceCorners& cornersOf) {
        const std::size_t f = range.firstFace + i;
        while (f >= state->endFace)
            ++state;
        std::size_t deg = 0;
        const ObjCorner* c = cornersOf.Of(f, deg);
        const auto mtlId =
            static_cast<MtlID>(idOfFileMaterial[static_cast<std::size_t>(state->material + 1)]);
        const unsigned smoothingGroup = state->smoothing;
        const DWORD smooth = smoothingGroup == 0 ? 0 : DWORD{1} << ((smoothingGroup - 1) % 32);
        std::size_t t = firstTriangle[i];
        for (std::size_t k = 1; k + 1 < deg; ++k, ++t) {
            const std::array<std::size_t, 3> at{0, k, k + 1};
            Face& face = faces[t];
            face.setVerts(scratch.vertices.Find(c[0].v), scratch.vertices.Find(c[k].v),
                          scratch.vertices.Find(c[k + 1].v));
            face.setEdgeVisFlags(k == 1, true, k + 2 == deg);
            face.setSmGroup(smooth);
            face.setMatID(mtlId);
            for (int j = 0; j < 3; ++j) {
                const ObjCorner& corner = c[at[static_cast<std::size_t>(j)]];
                if (tfaces != nullptr) tfaces[t].t[j] = scratch.texCoords.Find(corner.vt);
                if (normalFaces != nullptr) {
                    normalFaces[t].SetNormalID(j,
                                               static_cast<int>(scratch.normals.Find(corner.vn)));
                    normalFaces[t].SetSpecified(j);
                }
            }
        }
    };
    constexpr std::size_t FacesPerChunk = 16384;
    const std::size_t chunkCount = (faceCount + FacesPerChunk - 1) / FacesPerChunk;
    ParallelFor(fillThreads, static_cast<int>(chunkCount), [&](std::size_t chunk, int worker) {
        const std::size_t begin = chunk * FacesPerChunk;
        const std::size_t end = std::min(faceCount, begin + FacesPerChunk);
        const FaceStateRun* state = FaceStateOf(file, range.firstFace + begin);
        FaceCorners cornersOf(file, range.firstFace + begin);
        for (std::size_t i = begin; i < end; ++i)
            fill(i, state, cornersOf);
        if (progress != nullptr) progress->Done(worker, end - begin);
    });
    if (!file.materials.empty()) AddMaterials(file.materials, fileMaterialOfId, group);
    out = std::move(group);
}

// Parses the file's blocks on the worker threads and stitches them; false with the message
// of the first fault, in the order the faults were always reported: an index beyond an int,
// what stops the loader (a material library that cannot be read or is not named, a bad
// index), an undefined material, a number that is not a finite float, an index of a kept
// face naming a value the file does not have.
bool StitchObjText(std::string_view text, const std::filesystem::path& path, int threadCount,
                   ObjFileData& file, std::string& error, ReadProgress& progress) {
    const std::string name = path.string();
    // The loader would take a byte-order mark for part of the first statement.
    if (text.starts_with(Utf8ByteOrderMark)) text.remove_prefix(Utf8ByteOrderMark.size());
    // Blocks of at most a few MiB, so that progress and a stop come while a large file is
    // parsed on few threads.
    constexpr std::size_t MaxBlockBytes = std::size_t{4} << 20;
    const std::size_t blockCount =
        std::max(threadCount == 1 ? 1 : static_cast<std::size_t>(threadCount) * 8,
                 (text.size() + MaxBlockBytes - 1) / MaxBlockBytes);
    const std::vector<std::size_t> cuts = ObjBlockCuts(text, blockCount);
    auto blockText = [&](std::size_t b) { return text.substr(cuts[b], cuts[b + 1] - cuts[b]); };
    std::vector<ObjBlockCounts> counts(blockCount);
    progress.Begin(300, blockCount);
    ParallelFor(threadCount, static_cast<int>(blockCount), [&](std::size_t b, int worker) {
        counts[b] = CountObjBlock(blockText(b));
        progress.Done(worker);
    });
    const std::vector<BlockRoom> rooms = SizeFileLists(counts, file);
    std::vector<ObjBlock> blocks(blockCount);
    progress.Begin(850, blockCount);
    ParallelFor(threadCount, static_cast<int>(blockCount), [&](std::size_t b, int worker) {
        ParseObjBlock(blockText(b), TargetOf(file, rooms[b]), blocks[b]);
        progress.Done(worker);
    });
    const std::vector<BlockBase> bases = BlockBases(blocks, rooms);
    // What the loader took for another value, first in the file.
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const std::optional<ObjBlockFault>& beyond = blocks[b].indexBeyondInt;
        const std::optional<ObjBlockFault>& unreadable = blocks[b].unreadable;
        const std::optional<ObjBlockFault>& bad =
            !unreadable || (beyond && beyond->line <= unreadable->line) ? beyond : unreadable;
        if (bad) {
            error =
                "bad OBJ file \"" + name + "\": " + WithLine(bases[b].line + bad->line, bad->text);
            return false;
        }
    }
    MtlLibraries libraries(path);
    std::optional<std::string> undefinedMaterial;
    const std::string stop = ApplyStateChanges(blocks, bases, libraries, file, undefinedMaterial);
    if (!libraries.Error().empty()) {
        error = libraries.Error();
        return false;
    }
    if (!stop.empty()) {
        error = "cannot read OBJ file \"" + name + "\": " + stop;
        return false;
    }
    std::optional<std::string> bad = std::move(undefinedMaterial);
    if (!bad) bad = FirstNonFinite(blocks, bases);
    if (!bad) bad = FirstIndexOutOfRange(blocks, bases, file);
    if (!bad) bad = FirstGroupOverMaterialIds(file);
    if (bad) {
        error = "bad OBJ file \"" + name + "\": " + *bad;
        return false;
    }
    file.faceCount = bases.back().faces;
    file.faceBlocks.resize(blocks.size());
    for (std::size_t b = 0; b < blocks.size(); ++b)
        file.faceBlocks[b] = {bases[b].faces, blocks[b].faceCount,
                              file.corners.data() + rooms[b].corners,
                              file.faceEnds.data() + rooms[b].faces};
    return true;
}

// The bytes of an OBJ file: read in place, or through the capped reader when the file
// changed while it was read.
struct LargeTextFree {
    std::size_t size = 0;
    void operator()(char* p) const { FreeLargeList(p, size); }
};

struct ObjFileText {
    std::unique_ptr<char, LargeTextFree> bytes;
    std::string fallback;

    std::string_view View() const {
        return bytes ? std::string_view(bytes.get(), bytes.get_deleter().size)
                     : std::string_view(fallback);
    }
};

// Reads the file straight into one buffer, its parts on the worker threads, so neither the
// kernel's copy nor the page faults of a large file run on one thread. A file that grows or
// shrinks meanwhile is read again by ReadRegularFile, whose cap holds for what it reads.
bool ReadObjText(const std::filesystem::path& path, int threadCount, ObjFileText& out,
                 std::string& why, ReadProgress& progress) {
    FileFault fault = FileFault::None;
    std::uint64_t size = 0;
    FileHandle file = OpenCappedFile(path, ObjFileMaxBytes, size, fault, why);
    if (!file) return false;
    constexpr std::size_t PartBytes = std::size_t{1} << 20;
    const auto total = static_cast<std::size_t>(size);
    const std::size_t partCount = (total + PartBytes - 1) / PartBytes;
    // Huge pages where the system gives them: a fault per 4 KiB page costs more than the copy.
    std::unique_ptr<char, LargeTextFree> bytes(static_cast<char*>(AllocateLargeList(total)),
                                               LargeTextFree{total});
    std::vector<int> partErrors(partCount, 0);  // errno, or -1 for a part cut short
    progress.Begin(150, partCount);
    ParallelFor(threadCount, static_cast<int>(partCount), [&](std::size_t part, int worker) {
        const std::size_t begin = part * PartBytes;
        const std::size_t end = std::min(total, begin + PartBytes);
        for (std::size_t at = begin; at < end;) {
            const ssize_t got =
                ::pread(file.Get(), bytes.get() + at, end - at, static_cast<off_t>(at));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                partErrors[part] = got < 0 ? errno : -1;
                return;
            }
            at += static_cast<std::size_t>(got);
        }
        progress.Done(worker);
    });
    bool changed = false;
    for (int e : partErrors) {
        if (e > 0) {
            why = DescribeFileFault(FileFault::Failed, ObjFileMaxBytes, e);
            return false;
        }
        changed = changed || e < 0;
    }
    char more = 0;
    if (!changed) changed = ::pread(file.Get(), &more, 1, static_cast<off_t>(total)) != 0;
    if (changed) {
        out = {};
        return ReadRegularFile(path, ObjFileMaxBytes, out.fallback, why) == FileFault::None;
    }
    out.bytes = std::move(bytes);
    return true;
}

// The groups of the file with faces, in file order; false with a message on a fault.
bool ReadObjGroups(const std::filesystem::path& path, std::vector<ObjGroup>& read,
                   std::string& error, int threadCount, ReadProgress& progress) {
    const std::string name = path.string();
    ObjFileText text;
    std::string why;
    if (!ReadObjText(path, threadCount, text, why, progress)) {
        error = "cannot read OBJ file \"" + name + "\": " + why;
        return false;
    }
    // A small file is read on fewer threads: starting one costs more than its share.
    constexpr std::size_t BytesPerThread = std::size_t{1} << 18;
    threadCount = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(threadCount),
                                                         1 + text.View().size() / BytesPerThread));
    ObjFileData file;
    if (!StitchObjText(text.View(), path, threadCount, file, error, progress)) return false;
    text = {};
    read.resize(file.groups.size());
    progress.Begin(1000, file.faceCount);
    // Large groups one at a time, each filled on every thread; small ones side by side.
    constexpr std::size_t LargeGroupFaces = 65536;
    auto faces = [&](std::size_t g) { return file.groups[g].endFace - file.groups[g].firstFace; };
    auto large = [&](std::size_t g) { return faces(g) >= LargeGroupFaces; };
    std::vector<GroupScratch> scratch(static_cast<std::size_t>(threadCount));
    for (std::size_t g = 0; g < file.groups.size(); ++g) {
        if (!large(g)) continue;
        BuildGroup(file, file.groups[g], scratch[0], threadCount, read[g], &progress);
    }
    ParallelFor(threadCount, static_cast<int>(file.groups.size()), [&](std::size_t g, int worker) {
        if (large(g)) return;
        BuildGroup(file, file.groups[g], scratch[static_cast<std::size_t>(worker)], 1, read[g],
                   nullptr);
        progress.Done(worker, faces(g));
    });
    std::erase_if(read, [](const ObjGroup& g) { return g.mesh.getNumFaces() == 0; });
    if (read.empty()) {
        error = "OBJ file \"" + name + "\" holds no faces";
        return false;
    }
    return true;
}

}  // namespace

namespace {
std::atomic<std::int64_t> objFileReads{0};
}  // namespace

std::int64_t ObjFileReads() {
    return objFileReads.load();
}

bool ReadObjFile(const std::filesystem::path& path, std::vector<ObjGroup>& groups,
                 std::string& error, int threadCount, CheckAbortCallback* progress) {
    objFileReads.fetch_add(1);
    if (threadCount <= 0) threadCount = ProcessorCount();
    std::vector<ObjGroup> read;
    try {
        ReadProgress reading(progress, path);
        if (!ReadObjGroups(path, read, error, threadCount, reading)) return false;
        reading.Tell();  // the last items may have been done by other threads
    } catch (const ReadStopped&) {
        error = "reading OBJ file \"" + path.string() + "\" was stopped";
        return false;
    }
    if (groups.empty()) {
        groups = std::move(read);
        return true;
    }
    groups.reserve(groups.size() + read.size());
    for (ObjGroup& g : read)
        groups.push_back(std::move(g));
    return true;
}

namespace {

// Makes the nodes; `takeMesh` gives a group's mesh to its object, copied or moved.
template <class Groups, class TakeMesh>
std::vector<INode*> AddNodes(Groups& groups, const Matrix3& tm, const SceneMaterialMaker& maker,
                             INode* parent, TakeMesh takeMesh) {
    const SceneMaterialMaker& make = maker ? maker : SceneMaterialMaker(&MakeStandardSceneMaterial);
    std::vector<INode*> nodes;
    for (auto& group : groups) {
        TriObject* tri = CreateNewTriObject();  // the node's reference owns it
        takeMesh(group, tri->mesh);
        auto* node = CreateNode(group.name.c_str(), parent);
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

}  // namespace

std::vector<INode*> AddObjNodes(const std::vector<ObjGroup>& groups, const Matrix3& tm,
                                const SceneMaterialMaker& maker, INode* parent) {
    return AddNodes(groups, tm, maker, parent,
                    [](const ObjGroup& group, Mesh& mesh) { mesh = group.mesh; });
}

std::vector<INode*> AddObjNodes(std::vector<ObjGroup>&& groups, const Matrix3& tm,
                                const SceneMaterialMaker& maker, INode* parent) {
    return AddNodes(groups, tm, maker, parent,
                    [](ObjGroup& group, Mesh& mesh) { mesh = std::move(group.mesh); });
}

bool LoadObjFile(const std::filesystem::path& path, const Matrix3& tm, std::vector<INode*>& nodes,
                 std::string& error, const SceneMaterialMaker& maker, int threadCount,
                 CheckAbortCallback* progress) {
    std::vector<ObjGroup> groups;
    if (!ReadObjFile(path, groups, error, threadCount, progress)) return false;
    nodes = AddObjNodes(std::move(groups), tm, maker);
    return true;
}

}  // namespace host
