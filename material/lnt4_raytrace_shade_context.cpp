#include "material/lnt4_raytrace_shade_context.h"

#include <cmath>

#include "host/render/render_instance.h"
#include "host/scene/mesh.h"

namespace {

const Lnt4Lib::AffineMatrix* FrameMatrix(const Lnt4Lib::TexmapContext3D& hit, RefFrame frame,
                                         bool into) {
    switch (frame) {
        case REF_WORLD:
            return into ? &hit.GetCameraToWorld() : &hit.GetWorldToCamera();
        case REF_OBJECT:
            return into ? &hit.GetCameraToObject() : &hit.GetObjectToCamera();
        default:
            return nullptr;
    }
}

Point3 TransformPointIn(const Lnt4Lib::TexmapContext3D& hit, const Point3& p, RefFrame frame,
                        bool into) {
    const Lnt4Lib::AffineMatrix* m = FrameMatrix(hit, frame, into);
    return m ? ToHostPoint(Lnt4Lib::TransformPoint(*m, ToEnginePoint(p))) : p;
}

Point3 TransformVectorIn(const Lnt4Lib::TexmapContext3D& hit, const Point3& v, RefFrame frame,
                         bool into) {
    const Lnt4Lib::AffineMatrix* m = FrameMatrix(hit, frame, into);
    return m ? ToHostPoint(Lnt4Lib::TransformDirection(*m, ToEnginePoint(v))) : v;
}

}  // namespace

Lnt4RaytraceShadeContext::Lnt4RaytraceShadeContext(ShadeContext& root,
                                                   Lnt4Lib::TexmapContext3D& hit,
                                                   RenderInstance* instance)
    : ShadeContext(root), root(root), hit(hit), instance(instance) {
    ClearCache();
    // A new surface: nothing of the root's result belongs to it.
    out.Reset(root.out.NElementVals());
    backFace = hit.IsBackFace() ? TRUE : FALSE;
    const int face = hit.GetFaceIndex();
    mtlNum = instance && instance->mesh && face >= 0 && face < instance->mesh->getNumFaces()
                 ? static_cast<int>(instance->mesh->getFaceMtlIndex(face))
                 : 0;
    nLights = instance ? instance->NumLights() : 0;
}

LightDesc* Lnt4RaytraceShadeContext::Light(int n) {
    return instance ? instance->Light(n) : root.Light(n);
}

INode* Lnt4RaytraceShadeContext::Node() {
    return instance ? instance->GetINode() : nullptr;
}

Point3 Lnt4RaytraceShadeContext::BarycentricCoords() {
    return ToHostPoint(hit.GetBarycentricCoords());
}

void Lnt4RaytraceShadeContext::SetNormal(Point3 p) {
    normal = p;
    normalSet = true;
}

Point3 Lnt4RaytraceShadeContext::OrigNormal() {
    const Point3 n = ToHostPoint(hit.GetNormal());
    return backFace ? -n : n;
}

Point3 Lnt4RaytraceShadeContext::GNormal() {
    return ToHostPoint(hit.GetFaceNormal());
}

void Lnt4RaytraceShadeContext::SetView(Point3 p) {
    view = p;
    viewSet = true;
}

Point3 Lnt4RaytraceShadeContext::OrigView() {
    return ToHostPoint(hit.GetViewDirection());
}

Point3 Lnt4RaytraceShadeContext::ReflectVector() {
    const Point3 v = V();
    const Point3 n = Normal();
    return v - n * (2.0f * DotProd(v, n));
}

Point3 Lnt4RaytraceShadeContext::RefractVector(float ior) {
    const Point3 v = V();
    const Point3 n = Normal();
    const float c = -DotProd(v, n);
    const float eta = ior == 0.0f ? 1.0f : backFace ? ior : 1.0f / ior;
    const float k = 1.0f - eta * eta * (1.0f - c * c);
    if (!(k > 0.0f)) return ReflectVector();
    return v * eta + n * (eta * c - std::sqrt(k));
}

Point3 Lnt4RaytraceShadeContext::P() {
    return ToHostPoint(hit.GetPoint());
}

Point3 Lnt4RaytraceShadeContext::DP() {
    return ToHostPoint(hit.GetPointDelta());
}

void Lnt4RaytraceShadeContext::DP(Point3& dpdx, Point3& dpdy) {
    Lnt4Lib::Point3 x;
    Lnt4Lib::Point3 y;
    hit.GetPointDerivatives(x, y);
    dpdx = ToHostPoint(x);
    dpdy = ToHostPoint(y);
}

Point3 Lnt4RaytraceShadeContext::PObj() {
    return ToHostPoint(hit.GetObjectPoint());
}

Point3 Lnt4RaytraceShadeContext::DPObj() {
    return ToHostPoint(hit.GetObjectPointDelta());
}

Box3 Lnt4RaytraceShadeContext::ObjectBox() {
    const Lnt4Lib::Box3 box = hit.GetObjectBox();
    Box3 result;
    result.pmin = ToHostPoint(box.min);
    result.pmax = ToHostPoint(box.max);
    return result;
}

Point3 Lnt4RaytraceShadeContext::PObjRelBox() {
    const Box3 box = ObjectBox();
    const Point3 p = PObj();
    Point3 r;
    for (int i = 0; i < 3; ++i) {
        const float w = box.pmax[i] - box.pmin[i];
        r[i] = w != 0.0f ? 2.0f * (p[i] - box.pmin[i]) / w - 1.0f : 0.0f;
    }
    return r;
}

Point3 Lnt4RaytraceShadeContext::DPObjRelBox() {
    const Box3 box = ObjectBox();
    const Point3 d = DPObj();
    Point3 r;
    for (int i = 0; i < 3; ++i) {
        const float w = box.pmax[i] - box.pmin[i];
        r[i] = w != 0.0f ? 2.0f * d[i] / w : 0.0f;
    }
    return r;
}

void Lnt4RaytraceShadeContext::ScreenUV(Point2& uv, Point2& duv) {
    const Lnt4Lib::Point2 u = hit.GetScreenUV();
    const Lnt4Lib::Point2 d = hit.GetScreenUVDelta();
    uv = Point2(u.x, u.y);
    duv = Point2(d.x, d.y);
}

IPoint2 Lnt4RaytraceShadeContext::ScreenCoord() {
    const Lnt4Lib::Point2 s = hit.GetScreenPosition();
    return IPoint2(static_cast<int>(s.x), static_cast<int>(s.y));
}

Point2 Lnt4RaytraceShadeContext::SurfacePtScreen() {
    const Lnt4Lib::Point2 s = hit.GetScreenPosition();
    const IPoint2 c = ScreenCoord();
    return Point2(s.x - static_cast<float>(c.x), s.y - static_cast<float>(c.y));
}

Point3 Lnt4RaytraceShadeContext::UVW(int channel) {
    return ToHostPoint(hit.GetUVW(channel));
}

Point3 Lnt4RaytraceShadeContext::DUVW(int channel) {
    return ToHostPoint(hit.GetUVWDelta(channel));
}

void Lnt4RaytraceShadeContext::DPdUVW(Point3 dP[3], int /*channel*/) {
    for (int i = 0; i < 3; ++i)
        dP[i] = Point3(0.0f, 0.0f, 0.0f);
}

Point3 Lnt4RaytraceShadeContext::PointTo(const Point3& p, RefFrame ito) {
    return TransformPointIn(hit, p, ito, true);
}

Point3 Lnt4RaytraceShadeContext::VectorTo(const Point3& p, RefFrame ito) {
    return TransformVectorIn(hit, p, ito, true);
}

Point3 Lnt4RaytraceShadeContext::PointFrom(const Point3& p, RefFrame ifrom) {
    return TransformPointIn(hit, p, ifrom, false);
}

Point3 Lnt4RaytraceShadeContext::VectorFrom(const Point3& p, RefFrame ifrom) {
    return TransformVectorIn(hit, p, ifrom, false);
}
