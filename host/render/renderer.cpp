#include "host/render/renderer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "host/base/large_pages.h"
#include "host/base/parallel_for.h"
#include "host/base/worker_pool.h"
#include "host/core/interface.h"
#include "host/render/check_abort_callback.h"
#include "host/render/host_render_instance.h"
#include "host/render/ray_caster.h"
#include "host/render/render_global_context.h"
#include "host/scene/inode.h"
#include "host/scene/mesh.h"
#include "host/shade/atmospheric.h"
#include "host/shade/default_shade_context.h"
#include "host/shade/mtl.h"
#include "host/shade/texmap.h"

namespace host {

namespace {

// An instance as one view sees it.
struct ViewInstance {
    RenderInstance* instance = nullptr;
    Matrix3 objToCam;
    Matrix3 camToObj;
    Matrix3 normalObjToCam;
    // -1 when objToCam mirrors (negative scale, a mirror view): corner order then runs the
    // other way round, so the geometric normal is turned back outwards.
    float handedness = 1.0f;
    // The render's atmosphere shades this instance: its node applies atmospherics and its
    // material does not refuse them.
    bool atmosphere = false;
};

// Everything the render threads share; read-only while they run.
struct ViewScene {
    RenderGlobalContext* gc = nullptr;
    const RenderView* view = nullptr;
    const ShadingSettings* settings = nullptr;
    std::vector<ViewInstance> instances;  // index = render instance index
    std::unique_ptr<RayCaster> caster;
    std::vector<std::unique_ptr<SceneLightDesc>> lights;
    Matrix3 camToWorld;
};

// Shadow rays start this far off the surface, relative to the point's largest coordinate.
constexpr float ShadowMargin = 1e-5f;

Point3 Cross(const Point3& a, const Point3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

class Shadows final : public ShadowTester {
public:
    explicit Shadows(const RayCaster& c) : caster(c) {}
    float Transmission(ShadeContext& sc, const Point3& p, const Point3& toLight,
                       float maxDistance) const override {
        // The hit point's rounding may leave it just under its own surface, where a grazing
        // ray would meet that surface again: leave from the light's side of the hit plane,
        // by a margin that grows with the point's coordinates as their rounding does.
        const float scale = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z), 1.0f});
        const float margin = ShadowMargin * scale;
        Point3 normal = sc.GNormal();
        if (DotProd(normal, toLight) < 0.0f) normal = -normal;
        const Point3 origin = p + normal * margin;
        return caster.Occluded(origin, toLight, margin, maxDistance - margin, -1) ? 0.0f : 1.0f;
    }

private:
    const RayCaster& caster;
};

// A screen position as a fraction of the view (v up) and the size of one pixel.
void ViewScreenUV(const RenderView& v, const Point2& screen, Point2& uv, Point2& duv) {
    float w = static_cast<float>(std::max(v.width, 1));
    float h = static_cast<float>(std::max(v.height, 1));
    uv = Point2(screen.x / w, 1.0f - screen.y / h);
    duv = Point2(1.0f / w, 1.0f / h);
}

// Where a ray through a screen position meets the plane of a hit triangle, and the
// barycentric weights there (they may lie outside the triangle).
struct PlanePoint {
    Point3 p;
    Point3 bary;  // weights of corners 0, 1, 2
};

// The shade context of one render thread, refilled for every hit.
class RenderShadeContext final : public host::DefaultShadeContext {
public:
    explicit RenderShadeContext(const ViewScene& s) : scene(s) {
        globContext = s.gc;
        nLights = static_cast<int>(s.lights.size());
        ambientLight = s.settings->ambient;
        rayLevel = 0;
    }

    void Set(int instanceIndex, int faceIndex, const Point3& point, const Point3& view,
             const Point3& baryc, const PlanePoint& dx, const PlanePoint& dy, int px, int py,
             const Point2& screen) {
        inst = &scene.instances[static_cast<std::size_t>(instanceIndex)];
        nodeId = instanceIndex;
        face = faceIndex;
        p = point;
        viewDir = Normalize(view);
        overrideView = false;
        bary = baryc;
        dpdx = dx.p - p;
        dpdy = dy.p - p;
        baryDx = dx.bary - bary;
        baryDy = dy.bary - bary;
        pixel = IPoint2(px, py);
        screenPos = screen;
        ior = 1.0f;

        Mesh* mesh = inst->instance->mesh;
        const Face& f = mesh->faces[static_cast<std::size_t>(face)];
        mtlNum = mesh->getFaceMtlIndex(face);
        Point3 c0 = mesh->getVert(static_cast<int>(f.v[0])) * inst->objToCam;
        Point3 c1 = mesh->getVert(static_cast<int>(f.v[1])) * inst->objToCam;
        Point3 c2 = mesh->getVert(static_cast<int>(f.v[2])) * inst->objToCam;
        geomNormal = Normalize(Cross(c1 - c0, c2 - c0)) * inst->handedness;
        Point3 n;
        for (int k = 0; k < 3; ++k) {
            cornerNormals[k] = inst->instance->GetFaceVertNormal(face, k);
            n += cornerNormals[k] * bary[k];
        }
        const float length = Length(n);
        shadingNormal = Normalize(n);
        // What InterpolatedNormal gives at the sample itself, so Curve need not work it out
        // again: the shading normal, unless a sum of non-zero length still normalised to
        // zero (an overflow or a NaN), where it is that zero vector.
        centreNormal = shadingNormal;
        if (DotProd(shadingNormal, shadingNormal) == 0.0f) shadingNormal = geomNormal;
        if (length == 0.0f) centreNormal = shadingNormal;
        // Seen from behind: report the back face and turn the normals to the viewer.
        backFace = DotProd(geomNormal, viewDir) > 0.0f ? TRUE : FALSE;
        if (backFace) {
            geomNormal = -geomNormal;
            shadingNormal = -shadingNormal;
            centreNormal = -centreNormal;
        }
        overrideNormal = false;
        curveKnown = false;
        mode = SCMODE_NORMAL;
        shadow = TRUE;
        xshadeID = 0;
        ClearCache();
        ResetOutput(scene.gc ? scene.gc->NRenderElements() : 0);
    }

    BOOL InMtlEditor() override { return scene.settings->inMtlEditor ? TRUE : FALSE; }
    int Antialias() override { return scene.settings->supersample ? 1 : 0; }
    int ProjType() override { return scene.view->projType; }
    LightDesc* Light(int n) override {
        return n >= 0 && n < nLights ? scene.lights[static_cast<std::size_t>(n)].get() : nullptr;
    }
    TimeValue CurTime() override { return scene.gc ? scene.gc->time : 0; }
    int NodeID() override { return nodeId; }
    INode* Node() override { return inst->instance->GetINode(); }
    Object* GetEvalObject() override { return inst->instance->GetEvalObject(); }
    Point3 BarycentricCoords() override { return bary; }
    int FaceNumber() override { return face; }

    Point3 Normal() override { return overrideNormal ? normalOverride : shadingNormal; }
    void SetNormal(Point3 n) override {
        normalOverride = n;
        overrideNormal = true;
    }
    Point3 OrigNormal() override { return shadingNormal; }
    Point3 GNormal() override { return geomNormal; }
    Point3 V() override { return overrideView ? viewOverride : viewDir; }
    void SetView(Point3 v) override {
        viewOverride = v;
        overrideView = true;
    }
    Point3 OrigView() override { return viewDir; }
    void SetIOR(float v) override { ior = v; }
    float GetIOR() override { return ior; }
    Point3 CamPos() override { return Point3(); }
    Point3 P() override { return p; }
    Point3 DP() override {
        return {std::fabs(dpdx.x) + std::fabs(dpdy.x), std::fabs(dpdx.y) + std::fabs(dpdy.y),
                std::fabs(dpdx.z) + std::fabs(dpdy.z)};
    }
    void DP(Point3& dx, Point3& dy) override {
        dx = dpdx;
        dy = dpdy;
    }
    Box3 ObjectBox() override { return inst->instance->obBox; }
    void ScreenUV(Point2& uv, Point2& duv) override {
        ViewScreenUV(*scene.view, screenPos, uv, duv);
    }
    IPoint2 ScreenCoord() override { return pixel; }
    Point2 SurfacePtScreen() override { return screenPos; }
    // How fast the shading normal turns between this pixel and its neighbours: the
    // length of the normal's change over one pixel across and one down, together.
    float Curve() override {
        if (!curveKnown) {
            curve = std::sqrt(SquaredTurn(bary + baryDx) + SquaredTurn(bary + baryDy));
            curveKnown = true;
        }
        return curve;
    }
    Point3 UVW(int channel) override { return Interpolate(channel, bary); }
    Point3 DUVW(int channel) override {
        Point3 a = Interpolate(channel, bary + baryDx) - Interpolate(channel, bary);
        Point3 b = Interpolate(channel, bary + baryDy) - Interpolate(channel, bary);
        return {std::fabs(a.x) + std::fabs(b.x), std::fabs(a.y) + std::fabs(b.y),
                std::fabs(a.z) + std::fabs(b.z)};
    }
    // Camera-space change of the point per unit of u, v and w of the channel, from the
    // face's corners; w runs along the face normal. Zero for a channel the face lacks.
    void DPdUVW(Point3 dP[3], int channel) override {
        dP[0] = dP[1] = dP[2] = Point3();
        Point3 t[3];
        if (!CornerUVW(channel, t)) return;
        Point3 c[3];
        Corners(c);
        Point3 e1 = c[1] - c[0], e2 = c[2] - c[0];
        Point3 d1 = t[1] - t[0], d2 = t[2] - t[0];
        float det = d1.x * d2.y - d2.x * d1.y;
        if (std::fabs(det) < 1e-20f) return;
        dP[0] = (e1 * d2.y - e2 * d1.y) / det;
        dP[1] = (e2 * d1.x - e1 * d2.x) / det;
        dP[2] = geomNormal;
    }
    // Unit bump directions of two of the channel's axes (AXIS_UV: u and v, AXIS_VW: v
    // and w, AXIS_WU: w and u); 0 when the face has no usable mapping.
    int BumpBasisVectors(Point3 dP[2], int axis, int channel) override {
        Point3 d[3];
        DPdUVW(d, channel);
        if (Length(d[0]) == 0.0f || Length(d[1]) == 0.0f) {
            dP[0] = dP[1] = Point3();
            return 0;
        }
        const int first = axis >= 0 && axis <= 2 ? axis : 0;
        dP[0] = Normalize(d[first]);
        dP[1] = Normalize(d[(first + 1) % 3]);
        return 1;
    }
    float RayDiam() override { return Length(DP()); }
    // The render's environment map along the view when it has one, else the background.
    void GetBGColor(Color& bgcol, Color& transp, BOOL /*fogBG*/) override {
        const BMM_Color_fl& b = scene.settings->background;
        float t = 1.0f - b.a;
        transp = Color(t, t, t);
        if (scene.gc && scene.gc->envMap) {
            AColor e = EvalGlobalEnvironMap(V());
            bgcol = Color(e.r, e.g, e.b);
            return;
        }
        bgcol = Color(b.r, b.g, b.b);
    }
    float CamNearRange() override { return scene.gc ? scene.gc->nearRange : 0.0f; }
    float CamFarRange() override { return scene.gc ? scene.gc->farRange : 0.0f; }

    Point3 PointTo(const Point3& q, RefFrame ito) override {
        if (ito == REF_WORLD) return q * scene.camToWorld;
        if (ito == REF_OBJECT) return q * inst->camToObj;
        return q;
    }
    Point3 VectorTo(const Point3& q, RefFrame ito) override {
        if (ito == REF_WORLD) return scene.camToWorld.VectorTransform(q);
        if (ito == REF_OBJECT) return inst->camToObj.VectorTransform(q);
        return q;
    }
    Point3 PointFrom(const Point3& q, RefFrame ifrom) override {
        if (ifrom == REF_WORLD) return q * scene.view->worldToCam;
        if (ifrom == REF_OBJECT) return q * inst->objToCam;
        return q;
    }
    Point3 VectorFrom(const Point3& q, RefFrame ifrom) override {
        if (ifrom == REF_WORLD) return scene.view->worldToCam.VectorTransform(q);
        if (ifrom == REF_OBJECT) return inst->objToCam.VectorTransform(q);
        return q;
    }

private:
    void Corners(Point3 c[3]) const {
        Mesh* mesh = inst->instance->mesh;
        const Face& f = mesh->faces[static_cast<std::size_t>(face)];
        for (int k = 0; k < 3; ++k)
            c[k] = mesh->getVert(static_cast<int>(f.v[k])) * inst->objToCam;
    }
    bool CornerUVW(int channel, Point3 t[3]) const {
        Mesh* mesh = inst->instance->mesh;
        if (!mesh->mapSupport(channel)) return false;
        const MeshMap* map = mesh->Map(channel);
        if (!map || static_cast<std::size_t>(face) >= map->tf.size()) return false;
        const TVFace& tf = map->tf[static_cast<std::size_t>(face)];
        for (int k = 0; k < 3; ++k) {
            if (tf.t[k] >= map->tv.size()) return false;
            t[k] = map->tv[tf.t[k]];
        }
        return true;
    }
    // The squared length of the shading normal's change from the sample's to the one at
    // barycentric weights w, turned to the viewer like Normal. The three components go
    // through the same operations in the same order as Point3's, a lane each, so the
    // answer is the one the component-wise form gives.
    float SquaredTurn(const Point3& w) const {
        using Lanes = float __attribute__((vector_size(16)));  // x, y, z and an unused lane
        const auto lanes = [](const Point3& p) { return Lanes{p.x, p.y, p.z, 0.0f}; };
        Lanes n = lanes(cornerNormals[0]) * w.x + lanes(cornerNormals[1]) * w.y +
                  lanes(cornerNormals[2]) * w.z;
        const Lanes square = n * n;
        const float length = std::sqrt(square[0] + square[1] + square[2]);
        if (length == 0.0f) {
            n = lanes(shadingNormal);
        } else {
            n = length > 0.0f ? n / length : Lanes{};  // Normalize, without measuring again
            if (backFace) n = -n;
        }
        const Lanes change = n - lanes(centreNormal);
        const Lanes changeSquare = change * change;
        return changeSquare[0] + changeSquare[1] + changeSquare[2];
    }
    Point3 Interpolate(int channel, const Point3& w) const {
        Point3 t[3];
        if (!CornerUVW(channel, t)) return Point3();
        return t[0] * w[0] + t[1] * w[1] + t[2] * w[2];
    }

    const ViewScene& scene;
    const ViewInstance* inst = nullptr;
    int nodeId = -1;
    int face = 0;
    Point3 p;
    Point3 viewDir;
    Point3 viewOverride;
    bool overrideView = false;
    Point3 bary;
    Point3 baryDx;
    Point3 baryDy;
    Point3 dpdx;
    Point3 dpdy;
    Point3 geomNormal;
    Point3 shadingNormal;
    // The face's corner normals in camera space, kept from Set for Curve, which
    // interpolates them at the two neighbouring pixels.
    Point3 cornerNormals[3];
    Point3 centreNormal;  // InterpolatedNormal(bary)
    Point3 normalOverride;
    bool overrideNormal = false;
    bool curveKnown = false;
    float curve = 0.0f;
    IPoint2 pixel;
    Point2 screenPos;
    float ior = 1.0f;
};

// The shade context of a ray that hits nothing: the environment map and the atmosphere
// see the view direction, the pixel and the render's camera frames.
class BackgroundShadeContext final : public host::DefaultShadeContext {
public:
    explicit BackgroundShadeContext(const ViewScene& s) : scene(s) {
        globContext = s.gc;
        ambientLight = s.settings->ambient;
    }
    void Set(const Point3& origin, const Point3& dir, int px, int py, const Point2& screen) {
        from = origin;
        viewDir = Normalize(dir);
        overrideView = false;
        pixel = IPoint2(px, py);
        screenPos = screen;
        ClearCache();
        ResetOutput(0);
    }

    BOOL InMtlEditor() override { return scene.settings->inMtlEditor ? TRUE : FALSE; }
    int ProjType() override { return scene.view->projType; }
    TimeValue CurTime() override { return scene.gc ? scene.gc->time : 0; }
    Point3 V() override { return overrideView ? viewOverride : viewDir; }
    void SetView(Point3 v) override {
        viewOverride = v;
        overrideView = true;
    }
    Point3 OrigView() override { return viewDir; }
    Point3 P() override { return from; }
    void ScreenUV(Point2& uv, Point2& duv) override {
        ViewScreenUV(*scene.view, screenPos, uv, duv);
    }
    IPoint2 ScreenCoord() override { return pixel; }
    Point2 SurfacePtScreen() override { return screenPos; }
    Point3 PointTo(const Point3& q, RefFrame ito) override {
        return ito == REF_WORLD ? q * scene.camToWorld : q;
    }
    Point3 VectorTo(const Point3& q, RefFrame ito) override {
        return ito == REF_WORLD ? scene.camToWorld.VectorTransform(q) : q;
    }
    Point3 PointFrom(const Point3& q, RefFrame ifrom) override {
        return ifrom == REF_WORLD ? q * scene.view->worldToCam : q;
    }
    Point3 VectorFrom(const Point3& q, RefFrame ifrom) override {
        return ifrom == REF_WORLD ? scene.view->worldToCam.VectorTransform(q) : q;
    }

private:
    const ViewScene& scene;
    Point3 from;
    Point3 viewDir;
    Point3 viewOverride;
    bool overrideView = false;
    IPoint2 pixel;
    Point2 screenPos;
};

// How far the atmosphere is shaded along a ray that hits nothing.
constexpr float BackgroundDistance = 1.0e8f;

// The camera-space ray through a screen position.
void ScreenRay(const RenderView& v, float sx, float sy, Point3& origin, Point3& dir) {
    float x = v.xscale != 0.0f ? (sx - v.xc) / v.xscale : 0.0f;
    float y = v.yscale != 0.0f ? (sy - v.yc) / v.yscale : 0.0f;
    if (v.projType == 0) {
        // x = xc + xscale * px / pz with pz = -1.
        origin = Point3();
        dir = Point3(-x, -y, -1.0f);
    } else {
        origin = Point3(x, y, 0.0f);
        dir = Point3(0.0f, 0.0f, -1.0f);
    }
}

PlanePoint OnPlane(const ViewScene& s, const RayTriangle& tri, float sx, float sy,
                   const Point3& fallback, const Point3& fallbackBary) {
    Point3 origin, dir;
    ScreenRay(*s.view, sx, sy, origin, dir);
    const Point3 e1 = tri.p1 - tri.p0;
    const Point3 e2 = tri.p2 - tri.p0;
    Point3 n = Cross(e1, e2);
    float denom = DotProd(n, dir);
    if (std::fabs(denom) < 1e-20f) return {fallback, fallbackBary};
    float t = DotProd(n, tri.p0 - origin) / denom;
    Point3 q = origin + dir * t;
    // Barycentric weights of q in the triangle's plane.
    Point3 d = q - tri.p0;
    float d00 = DotProd(e1, e1);
    float d01 = DotProd(e1, e2);
    float d11 = DotProd(e2, e2);
    float d20 = DotProd(d, e1);
    float d21 = DotProd(d, e2);
    float det = d00 * d11 - d01 * d01;
    if (std::fabs(det) < 1e-30f) return {q, fallbackBary};
    float u = (d11 * d20 - d01 * d21) / det;
    float v = (d00 * d21 - d01 * d20) / det;
    return {q, Point3(1.0f - u - v, u, v)};
}

struct Sample {
    bool hit = false;
    BMM_Color_fl color;
    std::vector<AColor> elements;
};

// A ray that hits nothing shows the environment map (else the background colour) with
// the background's alpha, seen through the atmosphere.
void ShadeBackground(const ViewScene& s, BackgroundShadeContext& bc, const Point3& origin,
                     const Point3& dir, int px, int py, float sx, float sy, Sample& out) {
    const BMM_Color_fl& b = s.settings->background;
    out.color = b;
    RenderGlobalContext* gc = s.gc;
    if (!gc || (!gc->envMap && !gc->atmos)) return;
    bc.Set(origin, dir, px, py, Point2(sx, sy));
    Color c(b.r, b.g, b.b);
    if (gc->envMap) {
        AColor e = bc.EvalGlobalEnvironMap(bc.V());
        c = Color(e.r, e.g, e.b);
    }
    float alpha = b.a;
    if (gc->atmos) {
        Color t(1.0f - alpha, 1.0f - alpha, 1.0f - alpha);
        gc->atmos->Shade(bc, origin, origin + Normalize(dir) * BackgroundDistance, c, t, TRUE);
        alpha = std::clamp(1.0f - (t.r + t.g + t.b) / 3.0f, 0.0f, 1.0f);
    }
    out.color = {c.r, c.g, c.b, alpha};
}

void ShadeSample(const ViewScene& s, RenderShadeContext& sc, BackgroundShadeContext& bc, int px,
                 int py, float sx, float sy, Sample& out) {
    Point3 origin, dir;
    ScreenRay(*s.view, sx, sy, origin, dir);
    float tMin = s.view->projType == 0 ? s.view->hither : -1.0e30f;
    RayHit hit = s.caster->Intersect(origin, dir, tMin, s.view->yon);
    out.hit = hit.triangle >= 0;
    if (!out.hit) {
        ShadeBackground(s, bc, origin, dir, px, py, sx, sy, out);
        return;
    }
    const RayTriangle& tri = s.caster->Triangle(hit.triangle);
    Point3 point = origin + dir * hit.t;
    Point3 bary(1.0f - hit.u - hit.v, hit.u, hit.v);
    PlanePoint dx = OnPlane(s, tri, sx + 1.0f, sy, point, bary);
    PlanePoint dy = OnPlane(s, tri, sx, sy + 1.0f, point, bary);
    Point3 view = s.view->projType == 0 ? point : dir;
    sc.Set(tri.instance, tri.face, point, view, bary, dx, dy, px, py, Point2(sx, sy));
    const ViewInstance& vi = s.instances[static_cast<std::size_t>(tri.instance)];
    if (Mtl* mtl = vi.instance->mtl) mtl->Shade(sc);
    ShadeOutput& o = sc.out;
    if (vi.atmosphere) s.gc->atmos->Shade(sc, origin, point, o.c, o.t, FALSE);
    float alpha = 1.0f - (o.t.r + o.t.g + o.t.b) / 3.0f;
    out.color = {o.c.r, o.c.g, o.c.b, std::clamp(alpha, 0.0f, 1.0f)};
    out.elements.assign(static_cast<std::size_t>(o.NElementVals()), AColor(0, 0, 0, 0));
    for (int i = 0; i < o.NElementVals(); ++i)
        out.elements[i] = o.ElementVal(i);
}

struct ThreadFailure {
    std::mutex mutex;  // guards error
    std::string error;
    std::atomic<bool> failed{false};
};

// The rows handed out and finished, and the workers still shading.
struct RowCounters {
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    std::mutex mutex;  // guards running
    std::condition_variable allDone;
    int running = 0;
};

void ShadeRows(const ViewScene& s, std::atomic<int>& nextRow, std::atomic<int>& rowsDone,
               Bitmap* output, const std::vector<Bitmap*>& elements, ThreadFailure& failure) {
    try {
        RenderShadeContext sc(s);
        BackgroundShadeContext bc(s);
        const RenderView& v = *s.view;
        std::vector<BMM_Color_fl> row(static_cast<std::size_t>(v.width));
        std::vector<std::vector<BMM_Color_fl>> elementRows(elements.size());
        std::vector<bool> elementTouched(elements.size());
        const int grid = s.settings->supersample ? 2 : 1;
        const float weight = 1.0f / static_cast<float>(grid * grid);
        Sample sample;
        std::vector<AColor> elementSum(elements.size());  // per pixel, reused
        while (!failure.failed.load()) {
            int y = nextRow.fetch_add(1);
            if (y >= v.height) break;
            if (GetCOREInterface()->CheckForRenderAbort()) {
                failure.failed.store(true);
                break;
            }
            // Every pixel of the row is shaded below, so the output row is not read first:
            // its first touch is this thread's write.
            for (std::size_t e = 0; e < elements.size(); ++e) {
                elementRows[e].assign(static_cast<std::size_t>(v.width), BMM_Color_fl{});
                if (elements[e]) elements[e]->GetPixels(0, y, v.width, elementRows[e].data());
                elementTouched[e] = false;
            }
            for (int x = 0; x < v.width; ++x) {
                BMM_Color_fl sum;
                int hits = 0;
                std::fill(elementSum.begin(), elementSum.end(), AColor(0, 0, 0, 0));
                for (int gy = 0; gy < grid; ++gy) {
                    for (int gx = 0; gx < grid; ++gx) {
                        float sx = static_cast<float>(x) + (static_cast<float>(gx) + 0.5f) / grid;
                        float sy = static_cast<float>(y) + (static_cast<float>(gy) + 0.5f) / grid;
                        ShadeSample(s, sc, bc, x, y, sx, sy, sample);
                        const BMM_Color_fl& c = sample.color;
                        sum.r += c.r * weight;
                        sum.g += c.g * weight;
                        sum.b += c.b * weight;
                        sum.a += c.a * weight;
                        if (!sample.hit) continue;
                        ++hits;
                        for (std::size_t e = 0; e < elements.size() && e < sample.elements.size();
                             ++e) {
                            const AColor& ev = sample.elements[e];
                            elementSum[e] = AColor(
                                elementSum[e].r + ev.r * weight, elementSum[e].g + ev.g * weight,
                                elementSum[e].b + ev.b * weight, elementSum[e].a + ev.a * weight);
                        }
                    }
                }
                row[static_cast<std::size_t>(x)] = sum;
                if (hits == 0) continue;
                for (std::size_t e = 0; e < elements.size(); ++e) {
                    const AColor& ev = elementSum[e];
                    elementRows[e][static_cast<std::size_t>(x)] = {ev.r, ev.g, ev.b, ev.a};
                    elementTouched[e] = true;
                }
            }
            output->PutPixels(0, y, v.width, row.data());
            for (std::size_t e = 0; e < elements.size(); ++e)
                if (elements[e] && elementTouched[e])
                    elements[e]->PutPixels(0, y, v.width, elementRows[e].data());
            rowsDone.fetch_add(1, std::memory_order_relaxed);
        }
    } catch (const std::exception& e) {
        std::lock_guard lock(failure.mutex);
        if (failure.error.empty()) failure.error = e.what();
        failure.failed.store(true);
    } catch (...) {
        std::lock_guard lock(failure.mutex);
        if (failure.error.empty()) failure.error = "unknown exception in a material";
        failure.failed.store(true);
    }
}

// Faces per chunk when the triangles are gathered.
constexpr int FaceChunk = 32768;

bool ValidFace(const Mesh& mesh, const Face& face) {
    for (DWORD v : face.v)
        if (v >= static_cast<DWORD>(mesh.getNumVerts())) return false;
    return true;
}

// The camera-space triangles of the listed instances in instance and face order, gathered
// in fixed chunks of faces: each chunk counts its valid faces, then writes them from its
// offset.
std::vector<RayTriangle> ViewTriangles(const ViewScene& scene, const std::vector<int>& listed,
                                       int workerCount) {
    struct Chunk {
        int instance = 0;
        int begin = 0;  // faces
        int end = 0;
        std::size_t offset = 0;  // first triangle
        std::size_t count = 0;
    };
    std::vector<Chunk> chunks;
    for (int i : listed) {
        const int faces =
            scene.instances[static_cast<std::size_t>(i)].instance->mesh->getNumFaces();
        for (int f = 0; f < faces; f += FaceChunk)
            chunks.push_back({i, f, std::min(f + FaceChunk, faces)});
    }
    const int chunkCount = static_cast<int>(chunks.size());
    ParallelFor(workerCount, chunkCount, [&](int c) {
        Chunk& chunk = chunks[static_cast<std::size_t>(c)];
        const Mesh& mesh =
            *scene.instances[static_cast<std::size_t>(chunk.instance)].instance->mesh;
        for (int f = chunk.begin; f < chunk.end; ++f)
            chunk.count += ValidFace(mesh, mesh.faces[static_cast<std::size_t>(f)]) ? 1 : 0;
    });
    std::size_t total = 0;
    for (Chunk& chunk : chunks) {
        chunk.offset = total;
        total += chunk.count;
    }
    // Reserved first so that the block takes large pages before one thread clears it.
    std::vector<RayTriangle> triangles;
    triangles.reserve(total);
    AdviseLargePages(triangles.data(), total * sizeof(RayTriangle));
    triangles.resize(total);
    ParallelFor(workerCount, chunkCount, [&](int c) {
        const Chunk& chunk = chunks[static_cast<std::size_t>(c)];
        const ViewInstance& vi = scene.instances[static_cast<std::size_t>(chunk.instance)];
        const Mesh& mesh = *vi.instance->mesh;
        RayTriangle* out = triangles.data() + chunk.offset;
        for (int f = chunk.begin; f < chunk.end; ++f) {
            const Face& face = mesh.faces[static_cast<std::size_t>(f)];
            if (!ValidFace(mesh, face)) continue;
            const Point3 a = mesh.getVert(static_cast<int>(face.v[0])) * vi.objToCam;
            const Point3 b = mesh.getVert(static_cast<int>(face.v[1])) * vi.objToCam;
            const Point3 c = mesh.getVert(static_cast<int>(face.v[2])) * vi.objToCam;
            *out++ = {a, b, c, chunk.instance, f};
        }
    });
    return triangles;
}

// Tells the callback the rows done until every worker has ended, on the calling thread as
// the host's render progress is; a callback that answers stop ends the shading.
void WatchRows(RowCounters& rows, int rowCount, CheckAbortCallback& progress,
               ThreadFailure& failure) {
    constexpr auto Period = std::chrono::milliseconds(50);
    std::unique_lock lock(rows.mutex);
    for (;;) {
        const bool ended = rows.allDone.wait_for(lock, Period, [&] { return rows.running == 0; });
        lock.unlock();
        const int done = rows.done.load(std::memory_order_relaxed);
        if (progress.Progress(done, rowCount) && !ended) failure.failed.store(true);
        if (ended) return;
        lock.lock();
    }
}

}  // namespace

RenderView ViewOfContext(const RenderGlobalContext& gc) {
    RenderView v;
    v.worldToCam = gc.worldToCam;
    v.projType = gc.projType;
    v.width = gc.devWidth;
    v.height = gc.devHeight;
    v.xscale = gc.xscale;
    v.yscale = gc.yscale;
    v.xc = gc.xc;
    v.yc = gc.yc;
    return v;
}

ShadingResult ShadeView(RenderGlobalContext& gc, const RenderView& view,
                        const ShadingSettings& settings, Bitmap* output,
                        const std::vector<Bitmap*>& elements, CheckAbortCallback* progress) {
    ShadingResult result;
    if (!output || view.width <= 0 || view.height <= 0) return result;
    RenderView clipped = view;
    clipped.width = std::min(view.width, output->Width());
    clipped.height = std::min(view.height, output->Height());

    ViewScene scene;
    scene.gc = &gc;
    scene.view = &clipped;
    scene.settings = &settings;
    scene.camToWorld = Inverse(view.worldToCam);
    std::vector<int> meshInstances;  // those whose faces the rays see
    const int count = gc.NumRenderInstances();
    scene.instances.resize(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        RenderInstance* inst = gc.GetRenderInstance(i);
        ViewInstance& vi = scene.instances[static_cast<std::size_t>(i)];
        vi.instance = inst;
        if (!inst) continue;
        vi.objToCam = inst->objToWorld * view.worldToCam;
        vi.camToObj = Inverse(vi.objToCam);
        vi.normalObjToCam = NormalMatrix(vi.camToObj);
        Point3 r0 = vi.objToCam.GetRow(0), r1 = vi.objToCam.GetRow(1), r2 = vi.objToCam.GetRow(2);
        vi.handedness = DotProd(Cross(r0, r1), r2) < 0.0f ? -1.0f : 1.0f;
        if (!inst->mesh || (inst->flags & (INST_HIDE | INST_CLIP)) != 0 || i == view.skipInstance)
            continue;
        INode* node = inst->GetINode();
        vi.atmosphere = gc.atmos != nullptr && (!node || node->ApplyAtmospherics()) &&
                        (!inst->mtl || (inst->mtl->Requirements(-1) & MTLREQ_NOATMOS) == 0);
        if (node) {
            BOOL visible =
                view.secondary ? node->GetSecondaryVisibility() : node->GetPrimaryVisibility();
            if (!visible) continue;
        }
        meshInstances.push_back(i);
    }
    std::vector<RayTriangle> triangles = ViewTriangles(scene, meshInstances, settings.threadCount);
    scene.caster =
        std::make_unique<RayCaster>(std::move(triangles), view.clipPlanes, settings.threadCount);
    Shadows shadows(*scene.caster);
    for (const SceneLight& world : settings.worldLights) {
        SceneLight l = world;
        l.position = world.position * view.worldToCam;
        l.direction = Normalize(view.worldToCam.VectorTransform(world.direction));
        scene.lights.push_back(std::make_unique<SceneLightDesc>(l, &shadows));
    }

    ThreadFailure failure;
    RowCounters rows;
    const int threads = std::clamp(settings.threadCount, 1, 64);
    rows.running = threads;
    const std::function<void(int)> shade = [&](int) {
        ShadeRows(scene, rows.next, rows.done, output, elements, failure);
        std::lock_guard lock(rows.mutex);
        if (--rows.running == 0) rows.allDone.notify_all();
    };
    std::function<void()> watch;
    if (progress) watch = [&] { WatchRows(rows, clipped.height, *progress, failure); };
    ShadingWorkers().Run(threads, shade, watch);
    if (failure.failed.load()) {
        result.completed = false;
        result.error = failure.error;
    }
    return result;
}

}  // namespace host
