#pragma once
// One mesh instance of the engine scene, as the host adapter fills it. The engine only
// reads these records, apart from the derived data that Scene::Setup attaches.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/geometry.h"
#include "engine/unfilled_array.h"

namespace Lnt4Lib {

class RenderObjectInfoEx;

// Bits of RenderFace::flags.
namespace RenderFaceFlag {
constexpr std::uint32_t TwoSided = 1;  // the face is never culled as a back face
// Edge k runs from v[k] to v[(k + 1) % 3].
constexpr std::uint32_t EdgeVisible(int edge) {
    return 2u << edge;
}  // 2, 4, 8
constexpr std::uint32_t EdgeSelected(int edge) {
    return 16u << edge;
}  // 16, 32, 64
}  // namespace RenderFaceFlag

struct RenderFace {
    std::array<std::uint32_t, 3> v{};  // vertex indices
    std::uint32_t flags = 0;           // RenderFaceFlag bits
    std::uint16_t materialId = 0;      // material slot
    std::uint32_t smoothingGroups = 0;
    bool operator==(const RenderFace&) const = default;
};

// One map channel: map coordinates and one map face per render face, in face order.
// The per-face and per-vertex lists are sized unfilled: the adapter writes every element on
// the threads that copy the mesh, so a large mesh's pages are not zeroed first on one.
class UVMesh {
public:
    UnfilledList<Point3> vertices;
    UnfilledList<std::array<std::uint32_t, 3>> faces;
};

// Mapping channels 0 to 99 as the host adapter fills them.
constexpr int MapChannelCount = 100;

class RenderObject {
public:
    UnfilledList<Point3> vertices;  // object space
    UnfilledList<RenderFace> faces;
    UnfilledList<Point3> cornerNormals;  // camera space, unit; corner k of face f at 3f + k
    // By channel, up to the last channel in use; no entry or an empty pointer: no channel.
    std::vector<std::shared_ptr<UVMesh>> mapChannels;
    AffineMatrix objectToWorld;
    AffineMatrix objectToCamera;
    AffineMatrix normalToCamera;  // only the sign of its determinant is used
    AffineMatrix cameraToObject;
    Box3 objectBox;                            // object space; empty until the adapter sets it
    bool hidden = false;                       // takes no part in anything
    std::shared_ptr<RenderObjectInfoEx> info;  // attached by Scene::Setup

    // A copy of the pointer, so the caller keeps the derived data alive while using it.
    std::shared_ptr<RenderObjectInfoEx> GetInfo() const { return info; }
};

// Mirrored objects have a negative (or NaN) determinant of their normal transform; their
// face normals and back-face test are flipped.
inline bool IsMirrored(const RenderObject& object) {
    return !(TripleProduct(object.normalToCamera) >= 0.0f);
}

}  // namespace Lnt4Lib
