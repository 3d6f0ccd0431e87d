/*
 * Derives the per-object data that line detection reads from a RenderObject: camera and screen
 * vertices, face normals, per-face flag bytes, face screen boxes, a camera-space box, an
 * intersection tree, face kinds and edge clusters. Each of these is an item set up with a job by
 * Reset and read through Get. For an object with more faces than faceChunk, the constructor points
 * the face-data jobs at a shared FaceDataBuild. That build fills the vertex items first and then
 * the face items in chunks, and any thread can help with it. Update installs detection settings,
 * rewrites the settings bits of existing flags only when the bits of the used material slots
 * change, and otherwise keeps the tree. The Help methods let waiting threads share the face-data,
 * tree and edge-cluster builds.
 */
#include "engine/render_object_info_ex.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <optional>
#include <utility>

#include "engine/chunked_task.h"
#include "engine/detection_settings.h"
#include "engine/edge_classification.h"
#include "engine/render_object.h"
#include "engine/scene.h"
#include "engine/thread_manager.h"

namespace Lnt4Lib {
namespace {

// Corner index bits: bit 0 selects max x, bit 1 max y, bit 2 max z.
constexpr int BoxEdges[12][2] = {{0, 1}, {0, 2}, {1, 3}, {2, 3}, {4, 5}, {4, 6},
                                 {5, 7}, {6, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// True when the screen triangle is a sliver: some pair of its edges is nearly parallel.
bool IsScreenSliver(Point2 s0, Point2 s1, Point2 s2, double k) {
    // Edge j runs from screen point j to point j + 1, computed in double so that tiny cross
    // products keep their precision.
    const double dx[3] = {double(s1.x) - s0.x, double(s2.x) - s1.x, double(s0.x) - s2.x};
    const double dy[3] = {double(s1.y) - s0.y, double(s2.y) - s1.y, double(s0.y) - s2.y};
    double length[3];
    for (int j = 0; j < 3; ++j)
        length[j] = std::sqrt(dx[j] * dx[j] + dy[j] * dy[j]);
    // The cross product of consecutive edges is |a||b| times the sine of the angle between them.
    // The test is therefore sin(angle) <= k; with k = 1e-6, angles under about 1e-6 radians from 0
    // or 180 degrees count as slivers. A zero-length edge gives 0 <= 0, which also counts as a
    // sliver.
    for (int j = 0; j < 3; ++j) {
        const int n = (j + 1) % 3;
        const double cross = dx[j] * dy[n] - dy[j] * dx[n];
        if (std::fabs(cross) <= k * length[j] * length[n]) return true;
    }
    return false;
}

// Material slots beyond a per-slot table wrap around.
template <typename T>
decltype(auto) SlotEntry(const std::vector<T>& table, std::uint32_t slot) {
    // Callers check that the table is non-empty first, because the modulo would divide by zero.
    // With a table of 4 entries, slot 6 reads entry 2.
    return table[slot % table.size()];
}

// The settings bits of a face in that material slot that is neither degenerate nor culled.
std::uint8_t SlotSettingsBits(const ObjectDetectionSettings& s,
                              const std::vector<LineSetEdgeFlags>& lineSets, std::uint32_t slot) {
    std::uint8_t byte = 0;
    if (!s.isectDisabled.empty() && SlotEntry(s.isectDisabled, slot)) {
        byte |= FaceFlag::IsectDisabled;
    }
    // A slot with masking disabled returns here, so it never gets MaskingOffTargets or
    // MasksHidden. An IsectDisabled bit set above is still returned.
    if (!s.maskingDisabled.empty() && SlotEntry(s.maskingDisabled, slot)) {
        return byte | FaceFlag::MaskingDisabled;
    }
    if (!s.maskingOffTargets.empty() && !SlotEntry(s.maskingOffTargets, slot).empty()) {
        byte |= FaceFlag::MaskingOffTargets;
    }
    if (!s.maskHiddenLinesTargets.empty() && !SlotEntry(s.maskHiddenLinesTargets, slot).empty()) {
        byte |= FaceFlag::MasksHidden;
    }
    // A per-slot line-set table takes precedence over the object's single lineSetIndex.
    const std::int32_t lineSet =
        s.materialLineSets.empty() ? s.lineSetIndex : SlotEntry(s.materialLineSets, slot);
    // A negative or out-of-range line-set index adds no bit.
    if (lineSet >= 0 && static_cast<std::size_t>(lineSet) < lineSets.size() &&
        lineSets[static_cast<std::size_t>(lineSet)].maskHiddenLinesOfOtherLinesets) {
        byte |= FaceFlag::MasksHidden;
    }
    return byte;
}

}  // namespace

// A hidden object, or one without a box, gets an empty rect. Each box corner is classed as near (z
// > nearZ), between the planes (projected into the rect), or far.
Box2 ComputeScreenRect(const SceneView& view, const RenderObject& object) {
    Box2 rect;
    if (object.hidden || object.objectBox.IsEmpty()) return rect;
    const Box3& box = object.objectBox;
    Point3 corners[8];
    int nearCount = 0;
    int farCount = 0;
    for (int c = 0; c < 8; ++c) {
        const Point3 local{(c & 1) ? box.max.x : box.min.x, (c & 2) ? box.max.y : box.min.y,
                           (c & 4) ? box.max.z : box.min.z};
        corners[c] = TransformPoint(object.objectToCamera, local);
        if (corners[c].z > view.nearZ) {
            ++nearCount;
        } else if (corners[c].z >= view.farZ) {
            rect.Extend(ProjectPoint(view, corners[c]));
        } else {
            ++farCount;
        }
    }
    // If all 8 corners are near, or all 8 are far, nothing was projected and the rect stays empty.
    // If none is near or far, all 8 corners were projected and the rect is already complete.
    if (nearCount == 8 || farCount == 8 || (nearCount == 0 && farCount == 0)) return rect;
    for (const auto& edge : BoxEdges) {
        const Point3& a = corners[edge[0]];
        const Point3& b = corners[edge[1]];
        // A box edge with exactly one corner on the near side of nearZ adds the projection of its
        // crossing point with that plane.
        if ((a.z > view.nearZ) != (b.z > view.nearZ)) rect.Extend(ProjectNearCrossing(view, a, b));
        // Likewise for edges that cross farZ, so the rect covers only the part of the box between
        // the planes.
        if ((a.z < view.farZ) != (b.z < view.farZ)) {
            rect.Extend(ProjectDepthCrossing(view, a, b, view.farZ));
        }
    }
    return rect;
}

// The per-vertex and per-face items of a large object, computed in chunks by whoever asks
// for one of them: first the vertices, then the faces, which read them. Each chunk writes
// its own range and its own box slot, and the slots are merged in chunk order, so the items
// are the ones the whole-object jobs give, however many threads help.
class FaceDataBuild {
public:
    // Chunk counts round up. With faceChunk 1000 and 4500 faces there are 5 face chunks, and the
    // last one holds 500 faces.
    FaceDataBuild(RenderObjectInfoEx& info, const Scene* scene, std::int32_t faceChunk)
        : info(info), scene(scene), faceChunk(faceChunk) {
        const std::size_t vertexCount = info.object->vertices.size();
        const std::size_t faceCount = info.object->faces.size();
        // Vertex chunks are twice the size of face chunks. For example, 4500 vertices with
        // faceChunk 1000 give 3 chunks of up to 2000 vertices.
        const std::size_t vertexChunk = 2 * static_cast<std::size_t>(faceChunk);
        const auto vertexChunks =
            static_cast<std::int32_t>((vertexCount + vertexChunk - 1) / vertexChunk);
        const auto faceChunks = static_cast<std::int32_t>((faceCount + faceChunk - 1) /
                                                          static_cast<std::size_t>(faceChunk));
        // One box slot per chunk, so no chunk writes to shared state while it runs.
        vertexBoxes.resize(static_cast<std::size_t>(vertexChunks));
        faceBoxes.resize(static_cast<std::size_t>(faceChunks));
        // Sizing leaves the items unfilled, so the chunks that write them touch their fresh
        // pages first, spread over the helpers, and nothing is written twice.
        sizing.Reset(5, [this, vertexCount, faceCount](std::int32_t item) {
            // The five sizing items are the face boxes, normals, camera points, screen points and
            // flags (item 4 goes to default).
            switch (item) {
                case 0:
                    // Boxes only for an object that can appear on screen, as the whole-object
                    // job.
                    if (!this->info.screenRect.IsEmpty()) bounds.faceBoxes.resize(faceCount);
                    break;
                case 1:
                    normals.resize(faceCount);
                    break;
                case 2:
                    camera.resize(vertexCount);
                    break;
                case 3:
                    screen.resize(vertexCount);
                    break;
                default:
                    flags.resize(faceCount);
                    break;
            }
        });
        // The final function merges the chunk boxes into cameraBox in chunk order.
        vertexStage.Reset(
            vertexChunks,
            [this, vertexChunk, vertexCount](std::int32_t chunk) {
                const std::size_t begin = static_cast<std::size_t>(chunk) * vertexChunk;
                // The last chunk is clamped to the vertex count.
                const std::size_t end = std::min(vertexCount, begin + vertexChunk);
                VertexRange(begin, end, vertexBoxes[static_cast<std::size_t>(chunk)]);
            },
            [this] {
                for (const Box3& box : vertexBoxes)
                    cameraBox.Extend(box);
            });
        faceStage.Reset(
            faceChunks,
            [this, faceCount](std::int32_t chunk) {
                const std::size_t begin =
                    static_cast<std::size_t>(chunk) * static_cast<std::size_t>(this->faceChunk);
                const std::size_t end =
                    std::min(faceCount, begin + static_cast<std::size_t>(this->faceChunk));
                FaceRange(begin, end, faceBoxes[static_cast<std::size_t>(chunk)]);
            },
            [this] {
                for (const Box2& box : faceBoxes)
                    bounds.bounds.Extend(box);
            });
    }

    // Sizing comes first because the vertex chunks write into camera and screen, which sizing
    // allocates.
    void HelpVertices() {
        sizing.Run();
        vertexStage.Run();
    }
    // The face stage follows the vertex stage because FaceRange reads the camera and screen
    // points.
    void Help() {
        HelpVertices();
        faceStage.Run();
    }

    // Each is moved out once, by the job of its item, after the stage that makes it.
    UnfilledList<Point3> camera;
    UnfilledList<Point2> screen;
    Box3 cameraBox;
    UnfilledList<std::uint8_t> flags;
    UnfilledList<Point3> normals;
    FaceBoundingPack bounds;

private:
    // Each vertex is transformed to camera space, stored, and projected, and the chunk's box grows
    // with the camera points.
    void VertexRange(std::size_t begin, std::size_t end, Box3& box) {
        const RenderObject& object = *info.object;
        const SceneView& view = scene->view;
        for (std::size_t v = begin; v < end; ++v) {
            const Point3 p = TransformPoint(object.objectToCamera, object.vertices[v]);
            camera[v] = p;
            screen[v] = ProjectPoint(view, p);
            box.Extend(p);
        }
    }

    void FaceRange(std::size_t begin, std::size_t end, Box2& box) {
        // The vertex items may have left this build already.
        const UnfilledList<Point3>& cameraPoints = info.cameraVertices.Get();
        const UnfilledList<Point2>& screenPoints = info.screenVertices.Get();
        // Flags come first: ApplySettingsFlags adds settings bits to them, and FaceBoxRange reads
        // them to skip degenerate and culled faces.
        info.FaceFlagRange(scene->view, cameraPoints, screenPoints, flags.data(), begin, end);
        info.ApplySettingsFlags(flags, begin, end);
        info.FaceNormalRange(cameraPoints, normals.data(), begin, end);
        // The chunk's union of face boxes goes to its own slot, and the face stage's final
        // function merges those slots.
        if (!bounds.faceBoxes.empty()) {
            box = info.FaceBoxRange(scene->view, cameraPoints, screenPoints, flags.data(),
                                    bounds.faceBoxes.data(), begin, end);
        }
    }

    RenderObjectInfoEx& info;
    const Scene* const scene;
    const std::int32_t faceChunk;
    std::vector<Box3> vertexBoxes;  // per vertex chunk
    std::vector<Box2> faceBoxes;    // per face chunk: the union of its face boxes
    ChunkedTask sizing;
    ChunkedTask vertexStage;
    ChunkedTask faceStage;
};

// By default each item has a whole-object job that pulls the items it reads through Get. For
// example, faceBounds pulls faceFlags, cameraVertices and screenVertices.
RenderObjectInfoEx::RenderObjectInfoEx(const Scene* scene, RenderObject* object, std::int32_t index,
                                       std::int32_t faceChunk)
    : object(object),
      index(index),
      faceFlags([this, scene] { return ComputeFaceFlags(scene); }),
      cameraVertices([this] { return ComputeCameraVertices(); }),
      faceNormals([this] { return ComputeFaceNormals(); }),
      screenVertices([this, scene] { return ComputeScreenVertices(scene); }),
      faceBounds([this, scene] { return ComputeFaceBounds(scene); }),
      faceTree([this, scene] { return CalcISectTree(scene, this->object, this->index); }),
      faceKinds([this] { return ComputeFaceKinds(); }),
      cameraBox([this] { return ComputeCameraBox(); }),
      edgeClusters([this, scene] {
          MeshEdgeClusterList list;
          list.edgeCount = CalcMeshEdgeClusters(*this, list.clusters, scene, ThreadProcessInfo{},
                                                std::make_shared<CalcMeshEdgeClustersWork>());
          return list;
      }) {
    assert(scene != nullptr && object != nullptr);
    // The screen rect is set before any job can run, because ComputeFaceBounds, the sizing step
    // and CoveringSettings all test it.
    screenRect = ComputeScreenRect(scene->view, *object);
    // At or below faceChunk faces the whole-object jobs stay: with faceChunk 1000, a 1000-face
    // object gets no build.
    if (faceChunk <= 0 || object->faces.size() <= static_cast<std::size_t>(faceChunk)) return;
    // The item jobs share the build; whichever runs first helps with it, as do the threads
    // that call HelpComputeFaceData meanwhile.
    auto build = std::make_shared<FaceDataBuild>(*this, scene, faceChunk);
    // The jobs capture only this raw pointer; the build stays alive because faceDataBuild holds
    // it.
    FaceDataBuild* b = build.get();
    // An item's job helps with the stages up to the one that makes it, then takes it.
    auto take = [b](void (FaceDataBuild::*help)(), auto FaceDataBuild::*member) {
        return [b, help, member] {
            (b->*help)();
            return std::move(b->*member);
        };
    };
    // The vertex items wait only for the vertex stage; the face items below need the face stage as
    // well.
    cameraVertices.Reset(take(&FaceDataBuild::HelpVertices, &FaceDataBuild::camera));
    screenVertices.Reset(take(&FaceDataBuild::HelpVertices, &FaceDataBuild::screen));
    cameraBox.Reset(take(&FaceDataBuild::HelpVertices, &FaceDataBuild::cameraBox));
    faceFlags.Reset(take(&FaceDataBuild::Help, &FaceDataBuild::flags));
    faceNormals.Reset(take(&FaceDataBuild::Help, &FaceDataBuild::normals));
    faceBounds.Reset(take(&FaceDataBuild::Help, &FaceDataBuild::bounds));
    faceDataBuild = std::move(build);
    // Queries that ask for the tree before any detection run (the material tracer's render
    // threads) share its build too, instead of waiting for the first asker to do it alone.
    ResetFaceTree(scene, true, {});
    auto edgeBuild = std::make_shared<MeshEdgeClusterBuild>(*this, scene, faceChunk);
    MeshEdgeClusterBuild* e = edgeBuild.get();
    // As with the face data, edgeClusterBuild keeps the build that this raw pointer refers to
    // alive.
    edgeClusters.Reset([e] { return e->Take(); });
    edgeClusterBuild = std::move(edgeBuild);
}

void RenderObjectInfoEx::HelpComputeFaceData() {
    // Does nothing for objects that took the whole-object path.
    if (faceDataBuild) faceDataBuild->Help();
}

void RenderObjectInfoEx::Update(const Scene* scene, const LineDetectionSettings* settings,
                                bool treeInParts) {
    detectionSettings.store(settings);
    // A run whose settings give the object the bits its flags hold already keeps the flags
    // and the tree built from them: each line effect of a frame runs detection over the whole
    // scene, and rebuilding every object's tree for each would cost by the scene, not by what
    // the effect draws.
    UnfilledList<std::uint8_t>* flags = faceFlags.ReadyValue();
    std::optional<std::vector<std::uint8_t>> bits = SettingsBitsOfUsedSlots(settings);
    // The flags are kept when none exist yet, when the settings do not cover this object, or when
    // the used slots give the same bits as last time. For example, slots {0, 3} giving {1, 0}
    // again keep both the flags and the tree. Otherwise the settings bits are rewritten in place.
    const bool flagsKept = flags == nullptr || !bits || (flagsBits && *flagsBits == *bits);
    if (!flagsKept) ApplySettingsFlags(*flags);
    // Flags computed later take whatever settings their job finds, so their bits are unknown.
    if (flags == nullptr) {
        flagsBits.reset();
    } else if (bits) {
        flagsBits = std::move(bits);
    }
    // Nothing is left to build, so helpers stop joining the tree build. Face kinds are re-armed
    // only if they were never computed.
    if (flagsKept && faceTree.IsReady()) {
        treeBuild = nullptr;
        if (!faceKinds.IsReady()) faceKinds.Reset([this] { return ComputeFaceKinds(); });
    } else {
        // The old tree's storage is handed to the new build.
        ISectTree recycled;
        if (ISectTree* old = faceTree.ReadyValue()) recycled = std::move(*old);
        ResetFaceTree(scene, treeInParts, std::move(recycled));
    }
    const auto faceCount = static_cast<std::int64_t>(object->faces.size());
    // Edge clusters are helped with only for a large object (one that has an edge build), with
    // settings present, a parted tree, more than one job part, and detection needed for this
    // object.
    edgeClustersWanted = edgeClusterBuild && settings != nullptr && treeInParts &&
                         ObjectJobPartCount(faceCount) > 1 &&
                         ObjectNeedsDetection(*settings, *scene, index);
}

void RenderObjectInfoEx::ResetFaceTree(const Scene* scene, bool treeInParts, ISectTree recycled) {
    // A large object's tree is built in parts that the threads waiting for it share.
    const auto faceCount = static_cast<std::int64_t>(object->faces.size());
    // For example, if ParallelTreeFaces allows it, 80000 faces with TreeParts 8 give a cut of
    // 10000. Below the threshold the cut is 0 and the tree is built whole.
    const std::int64_t cut =
        treeInParts && faceCount >= ParallelTreeFaces ? faceCount / TreeParts : 0;
    auto build = std::make_shared<ISectTreeBuild>(scene, object, cut, std::move(recycled));
    faceTree.Reset([build] { return build->Take(); });
    // treeBuild is kept only for a parted build, so HelpBuildFaceTree helps only where the work
    // can be split.
    treeBuild = cut > 0 ? std::move(build) : nullptr;
    // Face kinds depend on the tree, so they are re-armed with every new tree.
    faceKinds.Reset([this] { return ComputeFaceKinds(); });
}

std::vector<NodeFaceKinds> RenderObjectInfoEx::ComputeFaceKinds() {
    // Pulls the tree, the normals and the camera vertices, building any of them that are not
    // ready.
    const ISectTree& tree = FaceTree();
    return ListFaceKinds(tree, object->faces.data(), faceNormals.Get().data(),
                         cameraVertices.Get().data());
}

void RenderObjectInfoEx::HelpBuildFaceTree() {
    HelpComputeFaceData();
    // The local copy keeps the build alive even if Update clears treeBuild meanwhile.
    const std::shared_ptr<ISectTreeBuild> build = treeBuild;
    // One thread builds the top of the tree alone; the others work on the edge list
    // meanwhile instead of waiting.
    if (build) build->HelpStart();
    HelpBuildEdgeClusters();
    if (build) build->Help();
}

void RenderObjectInfoEx::HelpBuildEdgeClusters() {
    // Failures are not passed on to the helper threads.
    if (!edgeClustersWanted || edgeClusters.IsReady()) return;
    try {
        edgeClusterBuild->Help();
    } catch (...) {
        // The build keeps its failure for the askers of edgeClusters.
    }
}

void RenderObjectInfoEx::ClearSettings() {
    // After this call, ApplySettingsFlags leaves the flags unchanged.
    detectionSettings.store(nullptr);
}

void RenderObjectInfoEx::ApplySettingsFlags(UnfilledList<std::uint8_t>& flags) const {
    // Applies to the whole flag list.
    ApplySettingsFlags(flags, 0, flags.size());
}

void RenderObjectInfoEx::ApplySettingsFlags(UnfilledList<std::uint8_t>& flags, std::size_t begin,
                                            std::size_t end) const {
    // With no settings, an off-screen object, or an object the settings do not cover, the flags
    // keep whatever settings bits they already have.
    const ObjectDetectionSettings* s = CoveringSettings(detectionSettings.load());
    if (s == nullptr) return;
    const auto& lineSets = detectionSettings.load()->lineSetEdgeFlags;
    const auto& faces = object->faces;
    // The end is clamped to both the face count and the flag count.
    const std::size_t faceCount = std::min({faces.size(), flags.size(), end});
    for (std::size_t f = begin; f < faceCount; ++f) {
        const std::uint8_t byte = flags[f];
        // Degenerate and culled faces keep their byte as it is, matching SlotSettingsBits'
        // contract.
        if (IsDegenerateFace(byte) || IsCulledFace(byte)) continue;
        // The old settings bits are cleared and the slot's bits ORed in; the near count, Back and
        // TwoSided bits survive.
        flags[f] = static_cast<std::uint8_t>((byte & ~FaceFlag::SettingsMask) |
                                             SlotSettingsBits(*s, lineSets, faces[f].materialId));
    }
}

const ObjectDetectionSettings* RenderObjectInfoEx::CoveringSettings(
    const LineDetectionSettings* settings) const {
    // An off-screen object gets no settings bits.
    if (settings == nullptr || screenRect.IsEmpty()) return nullptr;
    // A settings record that does not cover this object gives it no settings bits.
    if (index < 0 || static_cast<std::size_t>(index) >= settings->objectSettings.size()) {
        return nullptr;
    }
    return &settings->objectSettings[static_cast<std::size_t>(index)];
}

std::optional<std::vector<std::uint8_t>> RenderObjectInfoEx::SettingsBitsOfUsedSlots(
    const LineDetectionSettings* settings) {
    const ObjectDetectionSettings* s = CoveringSettings(settings);
    if (s == nullptr) return std::nullopt;
    // The sorted, unique material slots are worked out once per object. Faces in slots 3, 0, 3
    // give {0, 3}, so the returned bits compare slot by slot between runs.
    if (!usedSlotsKnown) {
        for (const RenderFace& face : object->faces)
            usedSlots.push_back(face.materialId);
        std::sort(usedSlots.begin(), usedSlots.end());
        usedSlots.erase(std::unique(usedSlots.begin(), usedSlots.end()), usedSlots.end());
        usedSlotsKnown = true;
    }
    std::vector<std::uint8_t> bits;
    bits.reserve(usedSlots.size());
    for (const std::uint32_t slot : usedSlots)
        bits.push_back(SlotSettingsBits(*s, settings->lineSetEdgeFlags, slot));
    return bits;
}

// These whole-object jobs serve objects at or under faceChunk faces.
UnfilledList<Point3> RenderObjectInfoEx::ComputeCameraVertices() const {
    UnfilledList<Point3> result;
    result.reserve(object->vertices.size());
    for (const Point3& p : object->vertices)
        result.push_back(TransformPoint(object->objectToCamera, p));
    return result;
}

UnfilledList<Point2> RenderObjectInfoEx::ComputeScreenVertices(const Scene* scene) {
    const UnfilledList<Point3>& camera = cameraVertices.Get();
    UnfilledList<Point2> result;
    result.reserve(camera.size());
    for (const Point3& p : camera)
        result.push_back(ProjectPoint(scene->view, p));
    return result;
}

UnfilledList<Point3> RenderObjectInfoEx::ComputeFaceNormals() {
    // Sized to the face count, then filled by the same range code that the chunked build uses.
    UnfilledList<Point3> result(object->faces.size());
    FaceNormalRange(cameraVertices.Get(), result.data(), 0, result.size());
    return result;
}

void RenderObjectInfoEx::FaceNormalRange(const UnfilledList<Point3>& camera, Point3* normals,
                                         std::size_t begin, std::size_t end) const {
    const bool mirrored = IsMirrored(*object);
    for (std::size_t f = begin; f < end; ++f) {
        const RenderFace& face = object->faces[f];
        const Point3& p0 = camera[face.v[0]];
        const Point3& p1 = camera[face.v[1]];
        const Point3& p2 = camera[face.v[2]];
        // Edge vectors from p0 are computed in double before the cross product, so that small
        // faces keep their precision.
        const double ax = double(p1.x) - p0.x, ay = double(p1.y) - p0.y, az = double(p1.z) - p0.z;
        const double bx = double(p2.x) - p0.x, by = double(p2.y) - p0.y, bz = double(p2.z) - p0.z;
        const double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
        const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
        Point3 normal;
        // Zero, NaN and infinite lengths give the zero normal rather than NaN.
        if (length > 0.0 && std::isfinite(length)) {
            normal = {float(nx / length), float(ny / length), float(nz / length)};
            // Mirrored objects flip their normal, matching the flipped back-face test in
            // FaceFlagRange.
            if (mirrored) normal = -normal;
        }
        normals[f] = normal;
    }
}

UnfilledList<std::uint8_t> RenderObjectInfoEx::ComputeFaceFlags(const Scene* scene) {
    // Zero-filled, so FaceFlagRange starts from a clean byte for every face.
    UnfilledList<std::uint8_t> result(object->faces.size(), 0);
    FaceFlagRange(scene->view, cameraVertices.Get(), screenVertices.Get(), result.data(), 0,
                  result.size());
    ApplySettingsFlags(result);
    return result;
}

void RenderObjectInfoEx::FaceFlagRange(const SceneView& view, const UnfilledList<Point3>& camera,
                                       const UnfilledList<Point2>& screen, std::uint8_t* flags,
                                       std::size_t begin, std::size_t end) const {
    const bool orthographic = view.projection == ProjectionOrthographic;
    const bool mirrored = IsMirrored(*object);
    // Orthographic views use a looser sliver threshold.
    const double sliverFactor = orthographic ? 1e-4 : 1e-6;
    for (std::size_t f = begin; f < end; ++f) {
        const RenderFace& face = object->faces[f];
        std::uint8_t byte = 0;
        if (face.flags & RenderFaceFlag::TwoSided) byte |= FaceFlag::TwoSided;
        const std::uint32_t i0 = face.v[0], i1 = face.v[1], i2 = face.v[2];
        // A face with a repeated vertex index is degenerate without reading any positions.
        if (i0 == i1 || i1 == i2 || i2 == i0) {
            flags[f] = byte | FaceFlag::Degenerate;
            continue;
        }
        const Point3& p0 = camera[i0];
        const Point3& p1 = camera[i1];
        const Point3& p2 = camera[i2];
        // nearCount counts vertices with z > nearZ; farCount counts vertices with z < farZ.
        int nearCount = 0;
        int farCount = 0;
        for (const Point3* p : {&p0, &p1, &p2}) {
            if (p->z > view.nearZ) ++nearCount;
            if (p->z < view.farZ) ++farCount;
        }
        // The near count, 0 to 3, is ORed into the byte's low two bits.
        byte |= static_cast<std::uint8_t>(nearCount);
        // A vertex that is not a finite point makes the face take no part, so no NaN
        // reaches a face box or a later pass.
        if (nearCount == 3 || farCount == 3 || !IsFinite(p0) || !IsFinite(p1) || !IsFinite(p2) ||
            p0 == p1 || p1 == p2 || p2 == p0) {
            flags[f] = byte | FaceFlag::Degenerate;
            continue;
        }
        const Point3 e1 = p1 - p0;
        const Point3 e2 = p2 - p0;
        // Orthographic views test the winding in x and y. Perspective views test the camera-origin
        // ray to p0 against the face normal. In both cases a zero result counts as back.
        bool back = orthographic ? !(e2.y * e1.x > e2.x * e1.y) : Dot(p0, Cross(e1, e2)) >= 0.0f;
        if (mirrored) back = !back;
        if (back) byte |= FaceFlag::Back;
        // IsCulledFace judges the bits set so far; culled faces skip the sliver test.
        if (IsCulledFace(byte)) {
            flags[f] = byte | FaceFlag::Culled;
            continue;
        }
        // Screen points are used only when no vertex is near-clipped, or in orthographic views.
        if ((nearCount == 0 || orthographic) &&
            IsScreenSliver(screen[i0], screen[i1], screen[i2], sliverFactor)) {
            byte |= FaceFlag::Degenerate;
        }
        flags[f] = byte;
    }
}

FaceBoundingPack RenderObjectInfoEx::ComputeFaceBounds(const Scene* scene) {
    FaceBoundingPack pack;
    // An off-screen object gets an empty pack, with no per-face boxes.
    if (screenRect.IsEmpty()) return pack;
    pack.faceBoxes.resize(object->faces.size());
    pack.bounds =
        FaceBoxRange(scene->view, cameraVertices.Get(), screenVertices.Get(),
                     faceFlags.Get().data(), pack.faceBoxes.data(), 0, pack.faceBoxes.size());
    return pack;
}

// Degenerate and culled faces get an empty box and do not extend the returned union.
Box2 RenderObjectInfoEx::FaceBoxRange(const SceneView& view, const UnfilledList<Point3>& camera,
                                      const UnfilledList<Point2>& screen, const std::uint8_t* flags,
                                      Box2* boxes, std::size_t begin, std::size_t end) const {
    Box2 bounds;
    for (std::size_t f = begin; f < end; ++f) {
        const std::uint8_t byte = flags[f];
        Box2 box;
        if (IsDegenerateFace(byte) || IsCulledFace(byte)) {
            boxes[f] = box;
            continue;
        }
        const auto& v = object->faces[f].v;
        const Point3 p[3] = {camera[v[0]], camera[v[1]], camera[v[2]]};
        const Point2 s[3] = {screen[v[0]], screen[v[1]], screen[v[2]]};
        // For 0 clipped vertices the box holds the three projections. For 1, the clipped vertex is
        // replaced by its two near-plane crossings. For 2, the one unclipped vertex is joined by
        // its crossings. For 3, the face is already degenerate.
        switch (NearClipCount(byte)) {
            case 0:
                for (const Point2& corner : s)
                    box.Extend(corner);
                break;
            case 1: {
                int i = 0;
                // Finds the vertex that IsNearClipped reports, and then walks the other two in
                // order from it.
                while (!IsNearClipped(view, p[i]))
                    ++i;
                const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
                box.Extend(ProjectNearCrossing(view, p[i], p[i1]));
                box.Extend(s[i1]);
                box.Extend(s[i2]);
                box.Extend(ProjectNearCrossing(view, p[i], p[i2]));
                break;
            }
            case 2: {
                int i = 0;
                // Finds the single vertex that IsNearClipped does not report.
                while (IsNearClipped(view, p[i]))
                    ++i;
                box.Extend(s[i]);
                box.Extend(ProjectNearCrossing(view, p[i], p[(i + 1) % 3]));
                box.Extend(ProjectNearCrossing(view, p[i], p[(i + 2) % 3]));
                break;
            }
            default:
                break;
        }
        boxes[f] = box;
        // The union of the face boxes in the range, returned to the caller's bounds or chunk slot.
        bounds.Extend(box);
    }
    return bounds;
}

Box3 RenderObjectInfoEx::ComputeCameraBox() {
    Box3 box;
    // Built from the camera vertices, and pulls them if they are not ready.
    for (const Point3& p : cameraVertices.Get())
        box.Extend(p);
    return box;
}

}  // namespace Lnt4Lib
