#pragma once
// A point on the surface of a render object, handed to host texture maps: the drawing
// workers place it along strokes, the toon material's tracer at ray hits.

#include <array>
#include <cstdint>

#include "engine/geometry.h"
#include "engine/texmap_context.h"

namespace Lnt4Lib {

class Scene;
class RenderObject;
struct RenderFace;
struct SceneView;

// Owners write the fields directly (object, face, point, weights, derivatives flag) or
// through SetSurfacePoint; one thread uses a context at a time. A context whose object or
// face index names nothing answers zeros, (0, 0, 0) and identity matrices.
class TexmapContext3D final : public TexmapContext {
public:
    explicit TexmapContext3D(const Scene* scene);

    // Places the point on face faceIndex of object objectIndex, which the caller sets
    // first; derivativesValid is left as it is.
    void SetSurfacePoint(const Point3& cameraPoint, const Point2& screenPoint);
    // Finds the surface point again at +-0.005 pixel in x and in y, on the face's plane,
    // and keeps the per-pixel extents for the derivative operations.
    void CalcDerivatives();
    // Weights of a camera-space point on the current face; (0, 0, 0) without a face.
    Point3 FaceBarycentricCoords(const Point3& cameraPoint) const;

    // Weights (of a, b, c) of p, solved in the plane of the face normal's two smaller
    // axes; (0, 0, 0) for a zero-area triangle.
    static Point3 BarycentricCoords(const Point3& p, const Point3& a, const Point3& b,
                                    const Point3& c);
    // The camera-space view ray through a screen point: from the camera origin
    // (perspective) or from z = -1 along -z (orthographic).
    static void ViewRayThrough(const SceneView& view, Point2 screenPoint, Point3& origin,
                               Point3& direction);
    // Where the ray meets the plane through planePoint; the origin when they are parallel.
    static Point3 RayPlaneCrossing(const Point3& origin, const Point3& direction,
                                   const Point3& planePoint, const Point3& planeNormal);

    std::int32_t GetProjectionType() const override;
    bool IsBackFace() const override;
    Point3 GetBarycentricCoords() const override { return bary; }
    std::int32_t GetMaterialID() const override;
    std::int32_t GetFaceIndex() const override { return faceIndex; }
    std::int32_t GetObjectIndex() const override { return objectIndex; }
    Point3 GetNormal() const override;
    Point3 GetFaceNormal() const override;
    Point3 GetCameraPosition() const override { return {}; }
    Point3 GetViewDirection() const override;
    Point3 GetPoint() const override { return point; }
    Point3 GetObjectPoint() const override;
    Box3 GetObjectBox() const override;
    Point3 GetUVW(std::int32_t channel) const override;
    Point2 GetScreenUV() const override;
    Point2 GetScreenUVDelta() const override { return {invWidth, invHeight}; }
    Point2 GetScreenPosition() const override { return screenPosition; }
    float GetCurvature() const override;
    void GetPointDerivatives(Point3& dpdxOut, Point3& dpdyOut) const override;
    Point3 GetPointDelta() const override;
    Point3 GetObjectPointDelta() const override;
    Point3 GetUVWDelta(std::int32_t channel) const override;
    const AffineMatrix& GetCameraToWorld() const override;
    const AffineMatrix& GetWorldToCamera() const override;
    const AffineMatrix& GetObjectToCamera() const override;
    const AffineMatrix& GetCameraToObject() const override;

    const Scene* scene = nullptr;
    float invWidth = 0.0f;   // 1 / image width, 0 below one pixel
    float invHeight = 0.0f;  // 1 / image height, 0 below one pixel
    std::int32_t faceIndex = -1;
    std::int32_t objectIndex = -1;
    Point3 point;           // camera space
    Point2 screenPosition;  // pixels
    Point3 bary;            // weights of the face's v[0], v[1], v[2]
    bool derivativesValid = false;
    std::array<Point3, 4> offsetObjectPoints{};  // object space, at -x, +x, -y, +y
    std::array<Point3, 4> offsetBary{};          // weights at the same four offsets
    Point3 pointDelta;                           // camera space, per pixel, >= 0
    Point3 dpdx;                                 // camera space, per pixel in x, >= 0
    Point3 dpdy;                                 // camera space, per pixel in y, >= 0

private:
    const RenderObject* Object() const;
    const RenderFace* Face(const RenderObject* object) const;
    Point3 NormalAt(const Point3& weights) const;
    Point3 UVWAt(std::int32_t channel, const Point3& weights) const;
};

}  // namespace Lnt4Lib
