#pragma once
// The camera record and the two projections from camera space to the screen that every
// engine pass uses.

#include <cstdint>

#include "engine/geometry.h"

namespace Lnt4Lib {

constexpr std::int32_t ProjectionPerspective = 0;
constexpr std::int32_t ProjectionOrthographic = 1;

// Stands in for 1 / z where z is exactly 0, so nothing divides by zero.
constexpr float ProjectionZeroDepthFactor = 1.0e10f;

struct SceneView {
    std::int32_t width = 0;   // output image, pixels
    std::int32_t height = 0;  // output image, pixels
    std::int32_t projection = ProjectionPerspective;
    Point2 center;             // screen position of the camera axis, pixels
    Point2 scale{1.0f, 1.0f};  // signed camera-to-pixel factors, as the host camera gives them
    AffineMatrix cameraToWorld;
    AffineMatrix worldToCamera;
    float nearZ = -0.1f;    // camera-space z of the near plane; z > nearZ is clipped
    float farZ = -1.0e30f;  // camera-space z of the far plane; z < farZ is clipped
    bool operator==(const SceneView&) const = default;
};

// Camera space to pixels.
constexpr Point2 ProjectPoint(const SceneView& view, const Point3& p) {
    if (view.projection == ProjectionOrthographic) {
        return {view.center.x + view.scale.x * p.x, view.center.y + view.scale.y * p.y};
    }
    const float k = p.z == 0.0f ? ProjectionZeroDepthFactor : 1.0f / p.z;
    return {view.center.x + view.scale.x * p.x * k, view.center.y + view.scale.y * p.y * k};
}

// The screen position where the segment a-b crosses the plane z = depth. Only for
// segments whose ends lie on different sides of that plane.
constexpr Point2 ProjectDepthCrossing(const SceneView& view, const Point3& a, const Point3& b,
                                      float depth) {
    const float t = (depth - a.z) / (b.z - a.z);
    const float x = a.x + (b.x - a.x) * t;
    const float y = a.y + (b.y - a.y) * t;
    if (view.projection == ProjectionOrthographic) {
        return {view.center.x + view.scale.x * x, view.center.y + view.scale.y * y};
    }
    if (depth == 0.0f) {
        return {view.center.x + view.scale.x * x * ProjectionZeroDepthFactor,
                view.center.y + view.scale.y * y * ProjectionZeroDepthFactor};
    }
    return {view.center.x + view.scale.x * x / depth, view.center.y + view.scale.y * y / depth};
}

constexpr Point2 ProjectNearCrossing(const SceneView& view, const Point3& a, const Point3& b) {
    return ProjectDepthCrossing(view, a, b, view.nearZ);
}

// A point is near-clipped when it lies in front of the near plane (or behind the camera).
constexpr bool IsNearClipped(const SceneView& view, const Point3& p) {
    return p.z > view.nearZ;
}

}  // namespace Lnt4Lib
