/*
 * Answers a host texture map's shading questions for a point on one face of one scene object,
 * chosen by the objectIndex and faceIndex the owner sets. Object and Face turn those indices into
 * pointers, or null when they are out of range, and every query falls back to zeros or identity on
 * null. SetSurfacePoint stores the point and its weights. CalcDerivatives then casts four rays
 * just off that screen point onto the face's plane and stores what the delta, derivative and
 * curvature queries turn into per-pixel values. Missing derived object data throws
 * std::future_error.
 */
#include "engine/texmap_context_3d.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <future>
#include <vector>

#include "engine/render_object.h"
#include "engine/render_object_info_ex.h"
#include "engine/scene.h"
#include "engine/scene_view.h"
#include "engine/unfilled_array.h"

namespace Lnt4Lib {
namespace {

// Offsets of the derivative probes, pixels; 100 turns their extents into per-pixel values.
constexpr float ProbeOffset = 0.005f;
// Each probe pair spans 0.01 pixel (-0.005 to +0.005), so multiplying an extent by 100 scales it
// to one pixel.
constexpr float PerPixel = 100.0f;

// Each axis is an absolute difference, so the result is never negative; for example, a = (1, 5, 0)
// and b = (3, 2, 0) give (2, 3, 0).
constexpr Point3 Extent(const Point3& a, const Point3& b) {
    return {std::max(a.x, b.x) - std::min(a.x, b.x), std::max(a.y, b.y) - std::min(a.y, b.y),
            std::max(a.z, b.z) - std::min(a.z, b.z)};
}

// This is the per-axis spread of all four points, taken as the size of their bounding box.
Point3 Extent(const std::array<Point3, 4>& p) {
    Box3 box;
    for (const Point3& q : p)
        box.Extend(q);
    return box.max - box.min;
}

// Unit vector, or (1, 0, 0) when the length is not positive.
Point3 NormalizeOrX(const Point3& p) {
    const float length = Length(p);
    // The negated test also sends a NaN length to (1, 0, 0).
    if (!(length > 0.0f)) return {1.0f, 0.0f, 0.0f};
    return p * (1.0f / length);
}

// The derived data of an object; missing data is the "no state" failure a deferred item
// without a job raises.
RenderObjectInfoEx& InfoOf(const RenderObject& object) {
    if (!object.info) throw std::future_error(std::future_errc::no_state);
    return *object.info;
}

}  // namespace

TexmapContext3D::TexmapContext3D(const Scene* scene) : scene(scene) {
    if (scene != nullptr) {
        const std::int32_t width = scene->view.width;
        const std::int32_t height = scene->view.height;
        // A zero or negative size gives 0, so the screen UV then stays 0 on that axis instead of
        // dividing by zero.
        invWidth = width >= 1 ? 1.0f / static_cast<float>(width) : 0.0f;
        invHeight = height >= 1 ? 1.0f / static_cast<float>(height) : 0.0f;
    }
}

const RenderObject* TexmapContext3D::Object() const {
    // The sign is checked before the cast, so a negative index cannot wrap to a large valid one.
    if (scene == nullptr || objectIndex < 0 ||
        static_cast<std::size_t>(objectIndex) >= scene->objects.size()) {
        return nullptr;
    }
    return scene->objects[static_cast<std::size_t>(objectIndex)].get();
}

const RenderFace* TexmapContext3D::Face(const RenderObject* object) const {
    if (object == nullptr || faceIndex < 0 ||
        static_cast<std::size_t>(faceIndex) >= object->faces.size()) {
        return nullptr;
    }
    return &object->faces[static_cast<std::size_t>(faceIndex)];
}

// The triangle is projected onto the two axes where the normal is smallest, and b1 and b2 are
// solved by Cramer's rule with that normal component as the determinant. For a = (0,0,0), b =
// (1,0,0), c = (0,1,0) and p = (0.25,0.5,0), the z branch gives b1 = 0.25 and b2 = 0.5, so the
// weights are (0.25, 0.25, 0.5).
Point3 TexmapContext3D::BarycentricCoords(const Point3& p, const Point3& a, const Point3& b,
                                          const Point3& c) {
    const Point3 d = p - a;
    const Point3 e1 = b - a;
    const Point3 e2 = c - a;
    const Point3 n = Cross(e1, e2);
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    float b1 = 0.0f;
    float b2 = 0.0f;
    if (ax >= ay && ax >= az) {
        // Ties go to x, then y; a zero component means the triangle has no area.
        if (n.x == 0.0f) return {};
        b1 = (e2.z * d.y - e2.y * d.z) / n.x;
        b2 = (e1.y * d.z - e1.z * d.y) / n.x;
    } else if (ay >= az) {
        if (n.y == 0.0f) return {};
        b1 = (e2.x * d.z - e2.z * d.x) / n.y;
        b2 = (e1.z * d.x - e1.x * d.z) / n.y;
    } else {
        if (n.z == 0.0f) return {};
        b1 = (e2.y * d.x - e2.x * d.y) / n.z;
        b2 = (e1.x * d.y - e1.y * d.x) / n.z;
    }
    return {1.0f - b1 - b2, b1, b2};
}

void TexmapContext3D::ViewRayThrough(const SceneView& view, Point2 screenPoint, Point3& origin,
                                     Point3& direction) {
    // u and w are the point's offset from the view centre in view-scale units.
    const float u = (screenPoint.x - view.center.x) / view.scale.x;
    const float w = (screenPoint.y - view.center.y) / view.scale.y;
    if (view.projection == ProjectionOrthographic) {
        origin = {u, w, -1.0f};
        direction = {0.0f, 0.0f, -1.0f};
        return;
    }
    origin = {};
    // The length is always at least 1, so the fallback below catches only a NaN.
    const float length = std::sqrt(u * u + w * w + 1.0f);
    if (!(length > 0.0f)) {
        direction = {1.0f, 0.0f, 0.0f};
        return;
    }
    direction = {-u / length, -w / length, -1.0f / length};
}

Point3 TexmapContext3D::RayPlaneCrossing(const Point3& origin, const Point3& direction,
                                         const Point3& planePoint, const Point3& planeNormal) {
    const float denominator = Dot(planeNormal, direction);
    // A ray parallel to the plane has no crossing; for a perspective view its origin is the
    // camera.
    if (denominator == 0.0f) return origin;
    // t comes from solving dot(n, origin + t * direction - planePoint) = 0.
    const float t = Dot(planeNormal, planePoint - origin) / denominator;
    return origin + direction * t;
}

Point3 TexmapContext3D::FaceBarycentricCoords(const Point3& cameraPoint) const {
    const RenderObject* object = Object();
    const RenderFace* face = Face(object);
    if (face == nullptr) return {};
    // Camera vertices are indexed by the face's vertex indices, so the weights refer to v[0], v[1]
    // and v[2] in that order.
    const UnfilledList<Point3>& camera = InfoOf(*object).cameraVertices.Get();
    return BarycentricCoords(cameraPoint, camera[face->v[0]], camera[face->v[1]],
                             camera[face->v[2]]);
}

void TexmapContext3D::SetSurfacePoint(const Point3& cameraPoint, const Point2& screenPoint) {
    point = cameraPoint;
    screenPosition = screenPoint;
    bary = FaceBarycentricCoords(cameraPoint);
}

void TexmapContext3D::CalcDerivatives() {
    const RenderObject* object = Object();
    const RenderFace* face = Face(object);
    Point3 planeNormal;
    Point3 planePoint;
    if (face != nullptr) {
        RenderObjectInfoEx& info = InfoOf(*object);
        planeNormal = info.faceNormals.Get()[static_cast<std::size_t>(faceIndex)];
        planePoint = info.cameraVertices.Get()[face->v[0]];
    }
    static constexpr Point2 Offsets[4] = {
        {-ProbeOffset, 0.0f}, {ProbeOffset, 0.0f}, {0.0f, -ProbeOffset}, {0.0f, ProbeOffset}};
    const SceneView view = scene != nullptr ? scene->view : SceneView{};
    std::array<Point3, 4> probes;
    for (int k = 0; k < 4; ++k) {
        Point3 origin;
        Point3 direction;
        // Offsets run -x, +x, -y, +y, the same order that offsetObjectPoints and offsetBary use.
        ViewRayThrough(view, screenPosition + Offsets[k], origin, direction);
        probes[static_cast<std::size_t>(k)] =
            RayPlaneCrossing(origin, direction, planePoint, planeNormal);
    }
    // Extents are per-axis absolute values, so these deltas lose their sign; pointDelta spans all
    // four probes, and dpdx and dpdy span only their own pair.
    pointDelta = Extent(probes) * PerPixel;
    dpdx = Extent(probes[0], probes[1]) * PerPixel;
    dpdy = Extent(probes[2], probes[3]) * PerPixel;
    const AffineMatrix& toObject = GetCameraToObject();
    for (std::size_t k = 0; k < 4; ++k) {
        // Object-space probes use the camera-to-object matrix, which is identity when there is no
        // object.
        offsetObjectPoints[k] = TransformPoint(toObject, probes[k]);
        offsetBary[k] = FaceBarycentricCoords(probes[k]);
    }
    // The flag is set even without a face, so the probes are then plain ray results.
    derivativesValid = true;
}

std::int32_t TexmapContext3D::GetProjectionType() const {
    return scene != nullptr ? scene->view.projection : ProjectionPerspective;
}

bool TexmapContext3D::IsBackFace() const {
    const RenderObject* object = Object();
    if (Face(object) == nullptr) return false;
    const UnfilledList<std::uint8_t>& flags = InfoOf(*object).faceFlags.Get();
    // faceFlags holds one byte per face; the Back bit marks a back face.
    return (flags[static_cast<std::size_t>(faceIndex)] & FaceFlag::Back) != 0;
}

std::int32_t TexmapContext3D::GetMaterialID() const {
    const RenderFace* face = Face(Object());
    return face != nullptr ? static_cast<std::int32_t>(face->materialId) : 0;
}

Point3 TexmapContext3D::NormalAt(const Point3& weights) const {
    const RenderObject* object = Object();
    if (Face(object) == nullptr) return {};
    // Corner normals are stored three per face, so face 2 uses entries 6, 7 and 8; a shorter list
    // gives zero.
    const std::size_t first = 3 * static_cast<std::size_t>(faceIndex);
    const auto& normals = object->cornerNormals;
    if (normals.size() < first + 3) return {};
    // A blend that cancels to zero length comes back as (1, 0, 0).
    return NormalizeOrX(normals[first] * weights.x + normals[first + 1] * weights.y +
                        normals[first + 2] * weights.z);
}

Point3 TexmapContext3D::GetNormal() const {
    return NormalAt(bary);
}

Point3 TexmapContext3D::GetFaceNormal() const {
    const RenderObject* object = Object();
    if (Face(object) == nullptr) return {};
    return InfoOf(*object).faceNormals.Get()[static_cast<std::size_t>(faceIndex)];
}

Point3 TexmapContext3D::GetViewDirection() const {
    if (GetProjectionType() == ProjectionOrthographic) return {0.0f, 0.0f, -1.0f};
    // In perspective the camera sits at the origin, so the normalised point is the direction from
    // the camera to the point.
    return NormalizeOrX(point);
}

Point3 TexmapContext3D::GetObjectPoint() const {
    return TransformPoint(GetCameraToObject(), point);
}

Box3 TexmapContext3D::GetObjectBox() const {
    const RenderObject* object = Object();
    return object != nullptr ? object->objectBox : Box3{};
}

Point3 TexmapContext3D::UVWAt(std::int32_t channel, const Point3& weights) const {
    const RenderObject* object = Object();
    if (Face(object) == nullptr) return {};
    // A negative channel wraps to a huge unsigned one and so names no channel.
    const auto c = static_cast<std::uint32_t>(channel);
    if (c >= object->mapChannels.size() || !object->mapChannels[c]) return {};
    const UVMesh& mesh = *object->mapChannels[c];
    // A channel without a map face for this face counts as missing.
    if (static_cast<std::size_t>(faceIndex) >= mesh.faces.size()) return {};
    const auto& t = mesh.faces[static_cast<std::size_t>(faceIndex)];
    // The entries of t index map vertices, which are blended with the same weights as the face's
    // corners.
    return mesh.vertices[t[0]] * weights.x + mesh.vertices[t[1]] * weights.y +
           mesh.vertices[t[2]] * weights.z;
}

Point3 TexmapContext3D::GetUVW(std::int32_t channel) const {
    return UVWAt(channel, bary);
}

Point2 TexmapContext3D::GetScreenUV() const {
    // y is flipped so that v grows upward; for a height of 1080, y = 270 gives v = 1 - 0.25 =
    // 0.75.
    return {screenPosition.x * invWidth, 1.0f - screenPosition.y * invHeight};
}

float TexmapContext3D::GetCurvature() const {
    // Curvature needs the probe weights from CalcDerivatives; without them it reports 0.
    if (!derivativesValid) return 0.0f;
    const Point3 n0 = NormalAt(offsetBary[0]);
    const Point3 n1 = NormalAt(offsetBary[1]);
    const Point3 n2 = NormalAt(offsetBary[2]);
    const Point3 n3 = NormalAt(offsetBary[3]);
    // The normal's change across the x pair and across the y pair is each scaled to one pixel, and
    // the two are averaged.
    return 0.5f * PerPixel * (Length(Extent(n0, n1)) + Length(Extent(n2, n3)));
}

void TexmapContext3D::GetPointDerivatives(Point3& dpdxOut, Point3& dpdyOut) const {
    if (derivativesValid) {
        dpdxOut = dpdx;
        dpdyOut = dpdy;
    } else {
        dpdxOut = {};
        dpdyOut = {};
    }
}

Point3 TexmapContext3D::GetPointDelta() const {
    return derivativesValid ? pointDelta : Point3{};
}

Point3 TexmapContext3D::GetObjectPointDelta() const {
    // The object-space delta is worked out on each call from the stored probe points, not kept as
    // a field.
    return derivativesValid ? Extent(offsetObjectPoints) * PerPixel : Point3{};
}

Point3 TexmapContext3D::GetUVWDelta(std::int32_t channel) const {
    if (!derivativesValid) return {};
    std::array<Point3, 4> uvw;
    for (std::size_t k = 0; k < 4; ++k)
        uvw[k] = UVWAt(channel, offsetBary[k]);
    return Extent(uvw) * PerPixel;
}

const AffineMatrix& TexmapContext3D::GetCameraToWorld() const {
    // The returned reference points into the scene's view, so it stays valid only while the scene
    // does.
    return scene != nullptr ? scene->view.cameraToWorld : IdentityMatrix;
}

const AffineMatrix& TexmapContext3D::GetWorldToCamera() const {
    return scene != nullptr ? scene->view.worldToCamera : IdentityMatrix;
}

const AffineMatrix& TexmapContext3D::GetObjectToCamera() const {
    const RenderObject* object = Object();
    return object != nullptr ? object->objectToCamera : IdentityMatrix;
}

const AffineMatrix& TexmapContext3D::GetCameraToObject() const {
    const RenderObject* object = Object();
    return object != nullptr ? object->cameraToObject : IdentityMatrix;
}

}  // namespace Lnt4Lib
