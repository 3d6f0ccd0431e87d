#include "frame/lnt4_lib_shade_context.h"

#include <cmath>

#include <matrix3.h>

#include "engine/texmap_context.h"
#include "frame/max_engine_convert.h"

namespace {

// Relative to a box: -1 at its minimum, +1 at its maximum, 0 on a flat axis.
float RelativeToBox(float value, float lo, float hi) {
    return hi == lo ? 0.0f : 2.0f * (value - lo) / (hi - lo) - 1.0f;
}

float DeltaRelativeToBox(float delta, float lo, float hi) {
    return hi == lo ? 0.0f : 2.0f * delta / (hi - lo);
}

}  // namespace

Lnt4LibShadeContext::Lnt4LibShadeContext(Lnt4Lib::TexmapContext& context, TimeValue time)
    : context(context), time(time) {
    mode = SCMODE_NORMAL;
    doMaps = TRUE;
    filterMaps = TRUE;
    shadow = FALSE;
    backFace = context.IsBackFace() ? TRUE : FALSE;
    mtlNum = 0;
    nLights = 0;
    xshadeID = 0;
    globContext = nullptr;
    atmosSkipLight = nullptr;
    out.gbufId = 0;
}

int Lnt4LibShadeContext::ProjType() {
    return context.GetProjectionType();
}

Point3 Lnt4LibShadeContext::BarycentricCoords() {
    return ToMaxPoint3(context.GetBarycentricCoords());
}

int Lnt4LibShadeContext::FaceNumber() {
    return context.GetFaceIndex();
}

Point3 Lnt4LibShadeContext::OrigNormal() {
    return ToMaxPoint3(context.GetNormal());
}

Point3 Lnt4LibShadeContext::GNormal() {
    return ToMaxPoint3(context.GetFaceNormal());
}

float Lnt4LibShadeContext::Curve() {
    return context.GetCurvature();
}

Point3 Lnt4LibShadeContext::OrigView() {
    return ToMaxPoint3(context.GetViewDirection());
}

Point3 Lnt4LibShadeContext::ReflectVector() {
    const Point3 v = V();
    const Point3 n = Normal();
    return Normalize(v - 2.0f * DotProd(v, n) * n);
}

Point3 Lnt4LibShadeContext::RefractVector(float r) {
    const Point3 v = V();
    const Point3 n = Normal();
    const float c = -DotProd(v, n);
    const float eta = backFace ? r : (r == 0.0f ? 1.0f : 1.0f / r);
    const float k = 1.0f - eta * eta * (1.0f - c * c);
    if (k <= 0.0f) return ReflectVector();
    return eta * v + (eta * c - std::sqrt(k)) * n;
}

Point3 Lnt4LibShadeContext::CamPos() {
    return ToMaxPoint3(context.GetCameraPosition());
}

Point3 Lnt4LibShadeContext::P() {
    return ToMaxPoint3(context.GetPoint());
}

Point3 Lnt4LibShadeContext::DP() {
    return ToMaxPoint3(context.GetPointDelta());
}

void Lnt4LibShadeContext::DP(Point3& dpdx, Point3& dpdy) {
    Lnt4Lib::Point3 x;
    Lnt4Lib::Point3 y;
    context.GetPointDerivatives(x, y);
    dpdx = ToMaxPoint3(x);
    dpdy = ToMaxPoint3(y);
}

Point3 Lnt4LibShadeContext::PObj() {
    return ToMaxPoint3(context.GetObjectPoint());
}

Point3 Lnt4LibShadeContext::DPObj() {
    return ToMaxPoint3(context.GetObjectPointDelta());
}

Box3 Lnt4LibShadeContext::ObjectBox() {
    return ToMaxBox3(context.GetObjectBox());
}

Point3 Lnt4LibShadeContext::PObjRelBox() {
    const Box3 box = ObjectBox();
    const Point3 p = PObj();
    return {RelativeToBox(p.x, box.pmin.x, box.pmax.x), RelativeToBox(p.y, box.pmin.y, box.pmax.y),
            RelativeToBox(p.z, box.pmin.z, box.pmax.z)};
}

Point3 Lnt4LibShadeContext::DPObjRelBox() {
    const Box3 box = ObjectBox();
    const Point3 d = DPObj();
    return {DeltaRelativeToBox(d.x, box.pmin.x, box.pmax.x),
            DeltaRelativeToBox(d.y, box.pmin.y, box.pmax.y),
            DeltaRelativeToBox(d.z, box.pmin.z, box.pmax.z)};
}

void Lnt4LibShadeContext::ScreenUV(Point2& uv, Point2& duv) {
    const Lnt4Lib::Point2 position = context.GetScreenUV();
    const Lnt4Lib::Point2 delta = context.GetScreenUVDelta();
    uv = Point2(position.x, position.y);
    duv = Point2(delta.x, delta.y);
}

IPoint2 Lnt4LibShadeContext::ScreenCoord() {
    const Lnt4Lib::Point2 position = context.GetScreenPosition();
    return {static_cast<int>(position.x), static_cast<int>(position.y)};
}

Point2 Lnt4LibShadeContext::SurfacePtScreen() {
    const Lnt4Lib::Point2 position = context.GetScreenPosition();
    const IPoint2 pixel = ScreenCoord();
    return {position.x - static_cast<float>(pixel.x), position.y - static_cast<float>(pixel.y)};
}

Point3 Lnt4LibShadeContext::UVW(int channel) {
    return ToMaxPoint3(context.GetUVW(channel));
}

Point3 Lnt4LibShadeContext::DUVW(int channel) {
    return ToMaxPoint3(context.GetUVWDelta(channel));
}

void Lnt4LibShadeContext::DPdUVW(Point3 dP[3], int /*channel*/) {
    dP[0] = dP[1] = dP[2] = Point3(0.0f, 0.0f, 0.0f);
}

int Lnt4LibShadeContext::BumpBasisVectors(Point3 /*dP*/[2], int /*axis*/, int /*channel*/) {
    return 0;
}

float Lnt4LibShadeContext::RayDiam() {
    return Length(DP());
}

AColor Lnt4LibShadeContext::EvalEnvironMap(Texmap* /*map*/, Point3 /*view*/) {
    return AColor(0.0f, 0.0f, 0.0f, 0.0f);
}

AColor Lnt4LibShadeContext::EvalGlobalEnvironMap(Point3 /*dir*/) {
    return AColor(0.0f, 0.0f, 0.0f, 0.0f);
}

void Lnt4LibShadeContext::GetBGColor(Color& /*bgcol*/, Color& /*transp*/, BOOL /*fogBG*/) {}

Point3 Lnt4LibShadeContext::PointTo(const Point3& p, RefFrame ito) {
    switch (ito) {
        case REF_WORLD:
            return ToMaxMatrix3(context.GetCameraToWorld()).PointTransform(p);
        case REF_OBJECT:
            return ToMaxMatrix3(context.GetCameraToObject()).PointTransform(p);
        default:
            return p;
    }
}

Point3 Lnt4LibShadeContext::VectorTo(const Point3& p, RefFrame ito) {
    switch (ito) {
        case REF_WORLD:
            return ToMaxMatrix3(context.GetCameraToWorld()).VectorTransform(p);
        case REF_OBJECT:
            return ToMaxMatrix3(context.GetCameraToObject()).VectorTransform(p);
        default:
            return p;
    }
}

Point3 Lnt4LibShadeContext::PointFrom(const Point3& p, RefFrame ifrom) {
    switch (ifrom) {
        case REF_WORLD:
            return ToMaxMatrix3(context.GetWorldToCamera()).PointTransform(p);
        case REF_OBJECT:
            return ToMaxMatrix3(context.GetObjectToCamera()).PointTransform(p);
        default:
            return p;
    }
}

Point3 Lnt4LibShadeContext::VectorFrom(const Point3& p, RefFrame ifrom) {
    switch (ifrom) {
        case REF_WORLD:
            return ToMaxMatrix3(context.GetWorldToCamera()).VectorTransform(p);
        case REF_OBJECT:
            return ToMaxMatrix3(context.GetObjectToCamera()).VectorTransform(p);
        default:
            return p;
    }
}

// The context serves one evaluation only, so there is nothing worth caching.
BOOL Lnt4LibShadeContext::GetCache(Texmap* /*map*/, AColor& /*c*/) {
    return FALSE;
}
BOOL Lnt4LibShadeContext::GetCache(Texmap* /*map*/, float& /*f*/) {
    return FALSE;
}
BOOL Lnt4LibShadeContext::GetCache(Texmap* /*map*/, Point3& /*p*/) {
    return FALSE;
}
void Lnt4LibShadeContext::PutCache(Texmap* /*map*/, const AColor& /*c*/) {}
void Lnt4LibShadeContext::PutCache(Texmap* /*map*/, const float /*f*/) {}
void Lnt4LibShadeContext::PutCache(Texmap* /*map*/, const Point3& /*p*/) {}
void Lnt4LibShadeContext::TossCache(Texmap* /*map*/) {}
