#pragma once
// A point of a brush tip, in tip coordinates 0 to 1 on both axes, at which a brush map is
// evaluated while the tips are rendered. It stands for a flat unit square facing the
// camera, so maps that ask for surface data see the tip coordinates.

#include <cstdint>

#include "engine/geometry.h"
#include "engine/texmap_context.h"

namespace Lnt4Lib {

class TexmapContext2D final : public TexmapContext {
public:
    TexmapContext2D() = default;
    explicit TexmapContext2D(Point2 tipPoint) : uv(tipPoint) {}

    std::int32_t GetProjectionType() const override { return 0; }
    bool IsBackFace() const override { return false; }
    Point3 GetBarycentricCoords() const override { return {0.0f, 0.0f, 1.0f}; }
    std::int32_t GetMaterialID() const override { return 0; }
    std::int32_t GetFaceIndex() const override { return 0; }
    std::int32_t GetObjectIndex() const override { return 0; }
    Point3 GetNormal() const override { return {0.0f, 0.0f, 1.0f}; }
    Point3 GetFaceNormal() const override { return GetNormal(); }
    Point3 GetCameraPosition() const override { return {}; }
    Point3 GetViewDirection() const override { return {0.0f, 0.0f, -1.0f}; }
    Point3 GetPoint() const override { return {uv.x, uv.y, 0.0f}; }
    Point3 GetObjectPoint() const override { return {uv.x, uv.y, 0.0f}; }
    Box3 GetObjectBox() const override { return {{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}}; }
    Point3 GetUVW(std::int32_t /*channel*/) const override { return {uv.x, uv.y, 0.0f}; }
    Point2 GetScreenUV() const override { return uv; }
    Point2 GetScreenUVDelta() const override { return {}; }
    Point2 GetScreenPosition() const override { return uv; }
    float GetCurvature() const override { return 0.0f; }
    void GetPointDerivatives(Point3& dpdx, Point3& dpdy) const override {
        dpdx = {};
        dpdy = {};
    }
    Point3 GetPointDelta() const override { return {}; }
    Point3 GetObjectPointDelta() const override { return {}; }
    Point3 GetUVWDelta(std::int32_t /*channel*/) const override { return {}; }
    const AffineMatrix& GetCameraToWorld() const override { return IdentityMatrix; }
    const AffineMatrix& GetWorldToCamera() const override { return IdentityMatrix; }
    const AffineMatrix& GetObjectToCamera() const override { return IdentityMatrix; }
    const AffineMatrix& GetCameraToObject() const override { return IdentityMatrix; }

    Point2 uv;  // tip coordinates, 0..1
};

}  // namespace Lnt4Lib
