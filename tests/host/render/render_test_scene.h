#pragma once
// Small scenes and recording objects for the render tests.

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/base/system.h"
#include "host/render/pb_bitmap.h"
#include "host/render/render_effect.h"
#include "host/render/render_element.h"
#include "host/scene/mesh.h"
#include "host/shade/atmospheric.h"
#include "host/shade/light_desc.h"
#include "host/shade/mtl.h"
#include "host/shade/shade_context.h"
#include "host/shade/texmap.h"
#include "host/testkit/plain_mtl.h"

namespace rendertest {

// An axis-aligned box; the two faces of each side carry one material id:
// -X 0, +X 1, -Y 2, +Y 3, -Z 4, +Z 5. Channel 1 maps each side's square to 0..1.
inline std::unique_ptr<Mesh> MakeBox(const Point3& lo, const Point3& hi) {
    auto m = std::make_unique<Mesh>();
    m->setNumVerts(8);
    for (int i = 0; i < 8; ++i)
        m->setVert(i, Point3((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z));
    // Corners of each side, counter-clockwise seen from outside.
    const int sides[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    m->setNumFaces(12);
    m->setMapSupport(1);
    m->setNumMapVerts(1, 4);
    UVVert* tv = m->mapVerts(1);
    tv[0] = UVVert(0, 0, 0), tv[1] = UVVert(1, 0, 0), tv[2] = UVVert(1, 1, 0),
    tv[3] = UVVert(0, 1, 0);
    TVFace* tf = m->mapFaces(1);
    for (int s = 0; s < 6; ++s) {
        const int* c = sides[s];
        Face& a = m->faces[s * 2];
        Face& b = m->faces[s * 2 + 1];
        a.setVerts(c[0], c[1], c[2]);
        b.setVerts(c[0], c[2], c[3]);
        a.setMatID(static_cast<MtlID>(s));
        b.setMatID(static_cast<MtlID>(s));
        a.setSmGroup(1u << s);
        b.setSmGroup(1u << s);
        tf[s * 2].setTVerts(0, 1, 2);
        tf[s * 2 + 1].setTVerts(0, 2, 3);
    }
    return m;
}

// What the probe material saw at one pixel.
struct Probe {
    bool shaded = false;
    int nodeId = -1;
    int mtlNum = -1;
    int face = -1;
    BOOL backFace = FALSE;
    BOOL inMtlEditor = FALSE;
    Point3 p;
    Point3 normal;
    Point3 view;
    Point3 bary;
    Point3 uvw;
    Point3 world;
    Point3 object;
    DWORD thread = 0;
    int nLights = 0;
    INode* firstLightNode = nullptr;  // the node of the first light, when it has one
    int elements = 0;
    TimeValue time = 0;
};

// A material that colours by what it is told and records it per pixel. Each pixel is
// shaded by one thread, so the grid needs no lock.
class ProbeMtl : public host::PlainMtl {
public:
    ProbeMtl(int width, int height) : w(width), probes(static_cast<std::size_t>(width * height)) {}

    void Shade(ShadeContext& sc) override {
        calls.fetch_add(1);
        IPoint2 at = sc.ScreenCoord();
        Probe& r = probes[static_cast<std::size_t>(at.y * w + at.x)];
        r.shaded = true;
        r.nodeId = sc.NodeID();
        r.mtlNum = sc.mtlNum;
        r.face = sc.FaceNumber();
        r.backFace = sc.backFace;
        r.inMtlEditor = sc.InMtlEditor();
        r.p = sc.P();
        r.normal = sc.Normal();
        r.view = sc.V();
        r.bary = sc.BarycentricCoords();
        r.uvw = sc.UVW(1);
        r.world = sc.PointTo(sc.P(), REF_WORLD);
        r.object = sc.PointTo(sc.P(), REF_OBJECT);
        r.thread = GetCurrentThreadId();
        r.nLights = sc.nLights;
        if (auto* light = dynamic_cast<ObjLightDesc*>(sc.nLights > 0 ? sc.Light(0) : nullptr))
            r.firstLightNode = light->inode;
        r.elements = sc.out.NElementVals();
        r.time = sc.CurTime();
        float facing = -DotProd(sc.Normal(), sc.V());
        sc.out.c = Color(0.2f + 0.1f * static_cast<float>(sc.NodeID()),
                         static_cast<float>(sc.mtlNum) / 8.0f, facing);
        sc.out.t = Color(0, 0, 0);
        for (int i = 0; i < sc.out.NElementVals(); ++i)
            sc.out.SetElementVal(i, AColor(0.25f * static_cast<float>(i + 1), 0.5f, r.uvw.x, 1.0f));
    }
    void Update(TimeValue t, Interval& valid) override {
        if (onUpdate) onUpdate(t);
        PlainMtl::Update(t, valid);
    }
    int BuildMaps(TimeValue t, RenderMapsContext& rmc) override {
        return onBuildMaps ? onBuildMaps(t, rmc) : 1;
    }

    const Probe& At(int x, int y) const { return probes[static_cast<std::size_t>(y * w + x)]; }
    void Clear() {
        for (Probe& p : probes)
            p = Probe{};
        calls.store(0);
    }

    std::atomic<int> calls{0};
    std::function<void(TimeValue)> onUpdate;
    std::function<int(TimeValue, RenderMapsContext&)> onBuildMaps;

private:
    int w;
    std::vector<Probe> probes;
};

// A render element with plain members.
class TestElement : public BaseRenderElement {
public:
    void SetEnabled(BOOL e) override { enabled = e; }
    BOOL IsEnabled() const override { return enabled; }
    void SetFilterEnabled(BOOL e) override { filter = e; }
    BOOL IsFilterEnabled() override { return filter; }
    BOOL BlendOnMultipass() override { return FALSE; }
    BOOL AtmosphereApplied() override { return FALSE; }
    BOOL ShadowsApplied() override { return FALSE; }
    void SetElementName(const MCHAR* n) override { elementName = n ? n : L""; }
    const MCHAR* ElementName() override { return elementName.c_str(); }
    void SetPBBitmap(PBBitmap* b) override { bitmap = b; }
    void GetPBBitmap(PBBitmap*& b) const override { b = bitmap; }
    Class_ID ClassID() override { return Class_ID(0x7e57, 1); }

    BOOL enabled = TRUE;
    BOOL filter = TRUE;
    std::wstring elementName = L"Test";
    PBBitmap* bitmap = nullptr;
};

// An effect that runs a test's function on Apply.
class TestEffect : public Effect {
public:
    explicit TestEffect(
        std::function<void(TimeValue, Bitmap*, RenderGlobalContext*, CheckAbortCallback*)> f)
        : apply(std::move(f)) {}
    void Apply(TimeValue t, Bitmap* bm, RenderGlobalContext* gc, CheckAbortCallback* cb) override {
        apply(t, bm, gc, cb);
    }
    const MCHAR* GetName() override { return L"Test Effect"; }
    Class_ID ClassID() override { return Class_ID(0x7e57, 2); }

private:
    std::function<void(TimeValue, Bitmap*, RenderGlobalContext*, CheckAbortCallback*)> apply;
};

// A material that runs a test's function for every sample (on the render threads) and
// answers extra requirement bits.
class CallbackMtl : public host::PlainMtl {
public:
    explicit CallbackMtl(std::function<void(ShadeContext&)> f, ULONG extraReq = 0)
        : shade(std::move(f)), req(extraReq) {}
    void Shade(ShadeContext& sc) override { shade(sc); }
    ULONG LocalRequirements(int /*subMtlNum*/) override { return req; }

private:
    std::function<void(ShadeContext&)> shade;
    ULONG req;
};

// An environment map that shows the world direction it is looked up in: the colour is
// the unit world vector's absolute components, alpha 1.
class DirectionMap : public host::PlainTexmap {
public:
    AColor EvalColor(ShadeContext& sc) override {
        Point3 w = Normalize(sc.VectorTo(sc.V(), REF_WORLD));
        return AColor(std::fabs(w.x), std::fabs(w.y), std::fabs(w.z), 1.0f);
    }
    void Update(TimeValue t, Interval& /*valid*/) override {
        if (onUpdate) onUpdate(t);
    }
    std::function<void(TimeValue)> onUpdate;
};

// A fog that halves the colour towards its own and halves the transparency, counting
// the rays it shades (from any render thread). The ray's ends at one chosen pixel are
// kept (single-threaded tests only).
class HalfFog : public Atmospheric {
public:
    void Shade(ShadeContext& sc, const Point3& p0, const Point3& p1, Color& color, Color& trans,
               BOOL isBG) override {
        (isBG ? background : surfaces).fetch_add(1);
        if (sc.ScreenCoord() == probePixel && !isBG) {
            probeStart = p0;
            probeEnd = p1;
        }
        color = color * 0.5f + fog * 0.5f;
        trans = trans * 0.5f;
    }
    void Update(TimeValue t, Interval& /*valid*/) override {
        if (onUpdate) onUpdate(t);
    }
    Color fog{1.0f, 1.0f, 1.0f};
    std::atomic<int> surfaces{0};
    std::atomic<int> background{0};
    IPoint2 probePixel{-1, -1};
    Point3 probeStart;
    Point3 probeEnd;
    std::function<void(TimeValue)> onUpdate;
};

}  // namespace rendertest
