#pragma once
// Where a host texture map is evaluated: a point of a brush tip (TexmapContext2D) or a
// point on a render object's surface (TexmapContext3D). The host adapter answers the
// host's shading-context questions from these operations.

#include <cstdint>

#include "engine/geometry.h"

namespace Lnt4Lib {

// Camera space throughout; "per pixel" values are extents across one output pixel.
class TexmapContext {
public:
    virtual std::int32_t GetProjectionType() const = 0;  // 0 perspective, 1 orthographic
    virtual bool IsBackFace() const = 0;
    virtual Point3 GetBarycentricCoords() const = 0;  // weights of the face's v[0], v[1], v[2]
    virtual std::int32_t GetMaterialID() const = 0;
    virtual std::int32_t GetFaceIndex() const = 0;
    virtual std::int32_t GetObjectIndex() const = 0;
    virtual Point3 GetNormal() const = 0;      // interpolated shading normal, unit
    virtual Point3 GetFaceNormal() const = 0;  // geometric normal
    virtual Point3 GetCameraPosition() const = 0;
    virtual Point3 GetViewDirection() const = 0;  // unit, from the camera to the point
    virtual Point3 GetPoint() const = 0;
    virtual Point3 GetObjectPoint() const = 0;  // object space
    virtual Box3 GetObjectBox() const = 0;      // object space
    virtual Point3 GetUVW(std::int32_t channel) const = 0;
    virtual Point2 GetScreenUV() const = 0;        // 0..1, y up
    virtual Point2 GetScreenUVDelta() const = 0;   // one pixel in screen UV units
    virtual Point2 GetScreenPosition() const = 0;  // pixels
    virtual float GetCurvature() const = 0;        // change of the normal across one pixel
    virtual void GetPointDerivatives(Point3& dpdx, Point3& dpdy) const = 0;
    virtual Point3 GetPointDelta() const = 0;
    virtual Point3 GetObjectPointDelta() const = 0;
    virtual Point3 GetUVWDelta(std::int32_t channel) const = 0;
    virtual const AffineMatrix& GetCameraToWorld() const = 0;
    virtual const AffineMatrix& GetWorldToCamera() const = 0;
    virtual const AffineMatrix& GetObjectToCamera() const = 0;
    virtual const AffineMatrix& GetCameraToObject() const = 0;

protected:
    // Contexts live on the stack or inside their owner and are never deleted through
    // this interface, so the destructor is protected and not virtual.
    TexmapContext() = default;
    TexmapContext(const TexmapContext&) = default;
    TexmapContext& operator=(const TexmapContext&) = default;
    ~TexmapContext() = default;
};

}  // namespace Lnt4Lib
