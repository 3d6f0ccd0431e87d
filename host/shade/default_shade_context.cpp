#include "host/shade/default_shade_context.h"

#include <cmath>

#include "host/base/matrix3.h"

namespace host {

Point3 DefaultShadeContext::ReflectVector() {
    Point3 v = V();
    Point3 n = Normal();
    return v - n * (2.0f * DotProd(v, n));
}

Point3 DefaultShadeContext::RefractVector(float ior) {
    Point3 v = V();
    Point3 n = Normal();
    float cosi = -DotProd(v, n);
    if (cosi < 0.0f) {
        // Seen from behind: bend against the flipped normal.
        n = -n;
        cosi = -cosi;
    }
    if (ior <= 0.0f) return v;
    float eta = backFace ? ior : 1.0f / ior;
    float k = 1.0f - eta * eta * (1.0f - cosi * cosi);
    if (k < 0.0f) return ReflectVector();
    return v * eta + n * (eta * cosi - std::sqrt(k));
}

Box3 DefaultShadeContext::ObjectBox() {
    return Box3(Point3(-1.0f, -1.0f, -1.0f), Point3(1.0f, 1.0f, 1.0f));
}

Point3 DefaultShadeContext::PObjRelBox() {
    Box3 b = ObjectBox();
    Point3 p = PObj();
    if (b.IsEmpty()) return p;
    Point3 c = b.Center();
    Point3 w = b.Width();
    Point3 r;
    for (int i = 0; i < 3; ++i)
        r[i] = w[i] > 0.0f ? 2.0f * (p[i] - c[i]) / w[i] : 0.0f;
    return r;
}

Point3 DefaultShadeContext::DPObjRelBox() {
    Box3 b = ObjectBox();
    Point3 d = DPObj();
    if (b.IsEmpty()) return d;
    Point3 w = b.Width();
    Point3 r;
    for (int i = 0; i < 3; ++i)
        r[i] = w[i] > 0.0f ? 2.0f * d[i] / w[i] : 0.0f;
    return r;
}

void DefaultShadeContext::ScreenUV(Point2& uv, Point2& duv) {
    uv = Point2(0.0f, 0.0f);
    duv = Point2(0.0f, 0.0f);
}

void DefaultShadeContext::DPdUVW(Point3 dP[3], int /*channel*/) {
    for (int i = 0; i < 3; ++i)
        dP[i] = Point3(0.0f, 0.0f, 0.0f);
}

// The background seen along the view: the render's environment map, else black. Without
// a fog effect of its own the stand-in has nothing to add for fogBG.
void DefaultShadeContext::GetBGColor(Color& bgcol, Color& transp, BOOL /*fogBG*/) {
    AColor c = EvalGlobalEnvironMap(V());
    bgcol = Color(c.r, c.g, c.b);
    transp = Color(0.0f, 0.0f, 0.0f);
}

}  // namespace host
