#pragma once
// The data the engine derives from one render object and the camera record. Everything
// but the screen rectangle is a deferred item: it is computed once, on the first thread
// that asks for it, and shared by every later asker. The jobs keep plain pointers to the
// scene and the object, so both must outlive this data.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/deferred.h"
#include "engine/geometry.h"
#include "engine/isect_tree.h"
#include "engine/mesh_edge_clusters.h"
#include "engine/node_face_kinds.h"
#include "engine/unfilled_array.h"

namespace Lnt4Lib {

class Scene;
class RenderObject;
class FaceDataBuild;
struct SceneView;
struct LineDetectionSettings;
struct ObjectDetectionSettings;

// Bits of the per-face flag byte.
namespace FaceFlag {
constexpr std::uint8_t NearCountMask = 0x03;  // vertices in front of the near plane, 0 to 3
constexpr std::uint8_t Back = 0x04;           // seen from the back, after mirroring
constexpr std::uint8_t TwoSided = 0x08;
constexpr std::uint8_t IsectDisabled = 0x10;      // no intersection lines for its slot
constexpr std::uint8_t MaskingDisabled = 0x20;    // the face hides no lines
constexpr std::uint8_t MaskingOffTargets = 0x40;  // its slot has masking-off targets
constexpr std::uint8_t MasksHidden = 0x80;        // the face masks hidden lines
// Degenerate or wholly outside the clip planes.
constexpr std::uint8_t Degenerate = 0x33;
// Marks a back-facing one-sided face.
constexpr std::uint8_t Culled = 0x30;
// The bits ApplySettingsFlags derives from the detection settings.
constexpr std::uint8_t SettingsMask = 0xF0;
}  // namespace FaceFlag

constexpr bool IsDegenerateFace(std::uint8_t flags) {
    return (flags & FaceFlag::Degenerate) == FaceFlag::Degenerate;
}
constexpr bool IsCulledFace(std::uint8_t flags) {
    return (flags & FaceFlag::Back) != 0 && (flags & FaceFlag::TwoSided) == 0;
}
constexpr int NearClipCount(std::uint8_t flags) {
    return flags & FaceFlag::NearCountMask;
}

// Screen boxes of the faces that take part: the part of each face behind the near plane.
class FaceBoundingPack {
public:
    UnfilledList<Box2> faceBoxes;  // one per face; empty for a face that takes no part
    Box2 bounds;                   // union of the face boxes
};

class RenderObjectInfoEx {
public:
    // Computes the screen rectangle now; everything else waits for its first asker. An object
    // of more than faceChunk faces computes its per-vertex and per-face items in chunks of
    // about that many faces, which every asker helps with (0: on the first asker alone).
    RenderObjectInfoEx(const Scene* scene, RenderObject* object, std::int32_t index,
                       std::int32_t faceChunk = FaceDataChunk);
    RenderObjectInfoEx(const RenderObjectInfoEx&) = delete;
    RenderObjectInfoEx& operator=(const RenderObjectInfoEx&) = delete;

    // Before a detection run, while no worker uses this data: takes the settings' face
    // bits (in place when the flags exist already, else when their job runs). The face tree
    // is built again only when the bits change.
    // A large object's face tree is built in parts unless treeInParts is false; a detection
    // run that builds trees in parts also splits the jobs of large objects, whose parts share
    // the edge list, so the tree's helpers help with that list too.
    void Update(const Scene* scene, const LineDetectionSettings* settings, bool treeInParts = true);
    // After a detection run: later flag jobs apply no settings bits.
    void ClearSettings();
    // Works on the face tree's build together with other callers when the tree of a large
    // object is being built in parts; returns once it is built. Does nothing otherwise.
    void HelpBuildFaceTree();
    // Works on the per-vertex and per-face items together with other callers when they are
    // computed in chunks; returns once they are computed. Does nothing otherwise.
    void HelpComputeFaceData();
    // Works on the shared edge list of a large object together with other callers when the
    // detection run will ask for it (see Update); returns once it is built. Failures reach
    // the askers of edgeClusters only.
    void HelpBuildEdgeClusters();
    // The face tree, helping with its build first.
    const ISectTree& FaceTree() {
        HelpBuildFaceTree();
        return faceTree.Get();
    }

    // Objects with at least this many faces build their face tree in about TreeParts parts.
    static constexpr std::int64_t ParallelTreeFaces = 65536;
    static constexpr std::int64_t TreeParts = 64;
    static constexpr std::int32_t FaceDataChunk = 16384;

    // Re-derives bits 16 to 128 of every face that takes part, from `detectionSettings`.
    // Nothing happens without settings or when the object cannot appear on screen.
    void ApplySettingsFlags(UnfilledList<std::uint8_t>& flags) const;

    RenderObject* const object;
    const std::int32_t index;
    // Lists sized without filling: their jobs write every element.
    Deferred<UnfilledList<std::uint8_t>> faceFlags;
    Deferred<UnfilledList<Point3>> cameraVertices;
    Deferred<UnfilledList<Point3>> faceNormals;  // unit or (0, 0, 0)
    Deferred<UnfilledList<Point2>> screenVertices;
    Deferred<FaceBoundingPack> faceBounds;
    Deferred<ISectTree> faceTree;  // rebuilt when Update changes the settings bits it holds
    // Per node of faceTree, and reset with it. Every face query of the object reads these, so
    // a large object is swept once, not once per query.
    Deferred<std::vector<NodeFaceKinds>> faceKinds;
    Deferred<Box3> cameraBox;
    // Built on first request only; the detection pass asks for it for objects whose job it
    // splits, and keeps using per-worker buffers for the others.
    Deferred<MeshEdgeClusterList> edgeClusters;
    Box2 screenRect;  // empty when the object cannot appear on screen
    std::atomic<const LineDetectionSettings*> detectionSettings{nullptr};

private:
    friend class FaceDataBuild;

    std::shared_ptr<ISectTreeBuild> treeBuild;     // set by Update for a tree built in parts
    std::shared_ptr<FaceDataBuild> faceDataBuild;  // for the items computed in chunks
    std::shared_ptr<MeshEdgeClusterBuild> edgeClusterBuild;  // likewise, for edgeClusters
    bool edgeClustersWanted = false;  // set by Update: the detection run will ask for them
    // The distinct material slots of the faces, found by the first Update that needs them.
    std::vector<std::uint32_t> usedSlots;
    bool usedSlotsKnown = false;
    // The settings bits the ready flags hold, slot by slot of usedSlots; none when unknown.
    std::optional<std::vector<std::uint8_t>> flagsBits;
    // The object's entry of the settings when they give it bits, else null.
    const ObjectDetectionSettings* CoveringSettings(const LineDetectionSettings* settings) const;
    // What ApplySettingsFlags would write for the slots in use; none when it writes nothing.
    std::optional<std::vector<std::uint8_t>> SettingsBitsOfUsedSlots(
        const LineDetectionSettings* settings);
    // A new, unbuilt face tree and its face kinds; the tree is built in parts when the object
    // is large and treeInParts.
    void ResetFaceTree(const Scene* scene, bool treeInParts, ISectTree recycled);
    UnfilledList<std::uint8_t> ComputeFaceFlags(const Scene* scene);
    UnfilledList<Point3> ComputeCameraVertices() const;
    UnfilledList<Point3> ComputeFaceNormals();
    UnfilledList<Point2> ComputeScreenVertices(const Scene* scene);
    FaceBoundingPack ComputeFaceBounds(const Scene* scene);
    Box3 ComputeCameraBox();
    std::vector<NodeFaceKinds> ComputeFaceKinds();
    // The range steps of the items above, shared by the whole-object jobs and the chunks.
    void FaceFlagRange(const SceneView& view, const UnfilledList<Point3>& camera,
                       const UnfilledList<Point2>& screen, std::uint8_t* flags, std::size_t begin,
                       std::size_t end) const;
    void FaceNormalRange(const UnfilledList<Point3>& camera, Point3* normals, std::size_t begin,
                         std::size_t end) const;
    // Answers the union of the boxes written.
    Box2 FaceBoxRange(const SceneView& view, const UnfilledList<Point3>& camera,
                      const UnfilledList<Point2>& screen, const std::uint8_t* flags, Box2* boxes,
                      std::size_t begin, std::size_t end) const;
    void ApplySettingsFlags(UnfilledList<std::uint8_t>& flags, std::size_t begin,
                            std::size_t end) const;
};

// The screen rectangle of an object: its bounding box as the camera sees it, extended by
// where the box's edges cross the near and far planes; empty for a hidden object, an
// empty box, or a box wholly in front of the near plane or beyond the far plane.
Box2 ComputeScreenRect(const SceneView& view, const RenderObject& object);

}  // namespace Lnt4Lib
