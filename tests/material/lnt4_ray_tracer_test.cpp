// The material-transparency tracer: the registry of per-thread tracers, and renders through
// the stand-in renderer of a toon sphere that lets a listed material behind it show through.
// Behind the sphere a box with the listed material fills the left half of the view and a
// box with another material the right half.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "frame/module_seams.h"
#include "frame/trace_scene.h"
#include "host/core/interface.h"
#include "host/notify/notify.h"
#include "host/pb2/iparam_block2.h"
#include "host/render/bitmap.h"
#include "host/render/render_loop.h"
#include "host/scene/inode.h"
#include "host/scene/scene.h"
#include "host/scene/simple_object.h"
#include "host/scene/tri_object.h"
#include "host/shade/checker_map.h"
#include "host/shade/std_mtl.h"
#include "material/lnt4_mtl.h"
#include "material/lnt4_mtl_ex.h"
#include "material/lnt4_ray_tracer.h"
#include "material/lnt4_raytrace_shade_context.h"
#include "tests/host/shade/test_shade_context.h"
#include "tests/material/toon_mtl_fixture.h"
#include "tests/material/toon_scene.h"

namespace raytracertest {
namespace {

constexpr int Size = 64;

TEST(RayTracerRegistryTest, EachThreadHasItsTracerUntilTheFrameChanges) {
    RayTracerRegistry& registry = GetRayTracerRegistry();
    BroadcastNotification(NOTIFY_PRE_RENDERFRAME);
    EXPECT_EQ(registry.Count(), 0);
    Lnt4RayTracer* mine = GetThreadRayTracerHandler(registry).get();
    EXPECT_EQ(GetThreadRayTracerHandler(registry).get(), mine);
    Lnt4RayTracer* other = nullptr;
    std::thread([&] { other = GetThreadRayTracerHandler(registry).get(); }).join();
    EXPECT_NE(other, mine);
    EXPECT_EQ(registry.Count(), 2);
    for (int code : {NOTIFY_PRE_RENDERFRAME, NOTIFY_RENDER_PHASE_OPEN, NOTIFY_RENDER_PHASE_CLOSE,
                     NOTIFY_POST_RENDERFRAME}) {
        GetThreadRayTracerHandler(registry);
        BroadcastNotification(code);
        EXPECT_EQ(registry.Count(), 0) << code;
    }
}

// A reflection map's scene comes and goes while the frame's render phase is open, without a
// notification that empties the registry: the thread's tracer must not keep the scene it
// was built for.
TEST(RayTracerRegistryTest, ATracerIsBuiltAgainForAChangedScene) {
    RayTracerRegistry& registry = GetRayTracerRegistry();
    BroadcastNotification(NOTIFY_RENDER_PHASE_OPEN);
    const std::shared_ptr<Lnt4RayTracer> first = GetThreadRayTracerHandler(registry);
    EXPECT_EQ(first->Serial(), GetTraceSceneSerial());
    NoteTraceSceneChanged();
    const std::shared_ptr<Lnt4RayTracer> second = GetThreadRayTracerHandler(registry);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->Serial(), GetTraceSceneSerial());
    EXPECT_EQ(registry.Count(), 1);  // the same thread's entry, with a new tracer
    EXPECT_EQ(GetThreadRayTracerHandler(registry), second);
}

TEST(RayTracerRegistryTest, KernelIsACentreAndThreeRingsOfEight) {
    const Lnt4RayTracer tracer(nullptr, 0);
    const auto& kernel = tracer.Kernel();
    EXPECT_EQ(kernel[0].x, 0.0f);
    EXPECT_EQ(kernel[0].weight, 1.0f);
    const float weights[] = {0.9726f, 0.8948f, 0.7788f};
    for (int ring = 0; ring < 3; ++ring)
        for (int j = 0; j < 8; ++j) {
            const auto& s = kernel[static_cast<std::size_t>(1 + ring * 8 + j)];
            EXPECT_NEAR(std::hypot(s.x, s.y), (ring + 1) / 6.0, 1e-6);
            EXPECT_NEAR(s.weight, weights[ring], 1e-4);
        }
    // Rings 1 and 3 are turned by an eighth of a half turn against ring 2.
    EXPECT_NEAR(std::atan2(kernel[1].y, kernel[1].x), std::acos(-1.0) / 8, 1e-6);
    EXPECT_NEAR(std::atan2(kernel[9].y, kernel[9].x), 0.0, 1e-6);
}

// A standard material that, when the tracer shades it, keeps the shading thread's tracer
// and what its exclusion list held then, to be looked at after the frame.
class WatchedMat : public host::StandardMtl {
public:
    void Shade(ShadeContext& sc) override {
        host::StandardMtl::Shade(sc);
        if (flat) {
            sc.out.c = Color(1.0f, 0.0f, 0.0f);
            sc.out.t = Color(0.0f, 0.0f, 0.0f);
        }
        if (!dynamic_cast<Lnt4RaytraceShadeContext*>(&sc)) return;
        std::shared_ptr<Lnt4RayTracer> tracer = GetThreadRayTracerHandler(GetRayTracerRegistry());
        const std::lock_guard<std::mutex> lock(mutex);
        lastTracer = std::move(tracer);
        ++tracedShades;
        maxExclusions = std::max(maxExclusions, lastTracer->Exclusions().size());
    }

    bool flat = false;  // shades pure red, whatever the light
    std::mutex mutex;
    std::shared_ptr<Lnt4RayTracer> lastTracer;
    int tracedShades = 0;
    std::size_t maxExclusions = 0;
};

class SpecificTransparencyRenderTest : public material_test::ToonMtlFixture {
protected:
    void SetUp() override {
        ToonMtlFixture::SetUp();
        toon = Hold(toonscene::MakeToonMtl(toonscene::ThreeZones()));
        listed = Hold(Standard(Color(0.9f, 0.1f, 0.1f)));
        other = Hold(Standard(Color(0.1f, 0.8f, 0.1f)));
        const toonscene::SphereScene scene =
            toonscene::BuildSphereScene(toon, Normalize(Point3(-0.4f, -0.6f, 0.7f)));
        sphere = scene.sphere;
        AddBox(listed, -110.0f);
        AddBox(other, 110.0f);
        Advanced()->AddMaterials({listed});
        Advanced()->SetTranspMaterialValues({80.0f});
    }
    void TearDown() override {
        host::ResetScene();
        ToonMtlFixture::TearDown();
    }
    static WatchedMat* Standard(const Color& diffuse) {
        auto* mtl = new WatchedMat();
        mtl->SetDiffuse(diffuse, 0);
        mtl->SetAmbient(diffuse, 0);
        return mtl;
    }
    // A wide flat box well behind the sphere, its inner edge on the view's axis.
    static void AddBox(Mtl* mtl, float centreX) {
        TriObject* box = CreateNewTriObject();
        box->mesh = host::BuildBoxMesh(220.0f, 10.0f, 300.0f);
        auto* node = host::CreateNode(L"Behind");
        node->SetObjectRef(box);
        node->SetNodeTM(0, TransMatrix(Point3(centreX, 150.0f, -150.0f)));
        node->SetMtl(mtl);
    }
    Lnt4MtlEx* Advanced() { return static_cast<Lnt4MtlEx*>(toon->GetSubMtl(1)); }
    void SetSpecificTransp(bool on) {
        Advanced()->GetParamBlock(0)->SetValue(mtlex_specificTranspEnable, 0, on ? 1 : 0);
    }
    std::unique_ptr<Bitmap> Render(int threads, bool supersample = false) {
        host::RenderOptions options;
        options.width = Size;
        options.height = Size;
        options.threadCount = threads;
        options.supersample = supersample;
        host::RenderResult result = host::RenderScene(options);
        EXPECT_TRUE(result.completed) << result.error;
        return std::move(result.output);
    }
    static BMM_Color_fl At(const Bitmap& image, int x, int y) {
        BMM_Color_fl c;
        image.GetPixels(x, y, 1, &c);
        return c;
    }

    Lnt4Mtl* toon = nullptr;
    WatchedMat* listed = nullptr;
    Mtl* other = nullptr;
    INode* sphere = nullptr;
};

// Left of the axis the sphere shows the listed box through it, right of it the other box
// stays hidden; 1 and 8 shading threads give the same picture. With supersampling every
// point traces the whole kernel.
TEST_F(SpecificTransparencyRenderTest, ListedMaterialShowsThroughTheSphere) {
    for (const bool supersample : {false, true}) {
        SCOPED_TRACE(supersample ? "kernel" : "centre sample");
        SetSpecificTransp(false);
        const std::unique_ptr<Bitmap> plain = Render(2, supersample);
        SetSpecificTransp(true);
        const std::unique_ptr<Bitmap> one = Render(1, supersample);
        const std::unique_ptr<Bitmap> eight = Render(8, supersample);
        ASSERT_TRUE(plain && one && eight);
        const int y = Size / 2;
        const int left = Size / 2 - 10;
        const int right = Size / 2 + 10;
        const BMM_Color_fl before = At(*plain, left, y);
        const BMM_Color_fl through = At(*one, left, y);
        EXPECT_GT(through.r - through.g, before.r - before.g + 0.2f);
        const BMM_Color_fl hidden = At(*one, right, y);
        const BMM_Color_fl alone = At(*plain, right, y);
        EXPECT_FLOAT_EQ(hidden.r, alone.r);
        EXPECT_FLOAT_EQ(hidden.g, alone.g);
        EXPECT_FLOAT_EQ(hidden.b, alone.b);
        int differing = 0;
        for (int py = 0; py < Size; ++py)
            for (int px = 0; px < Size; ++px) {
                const BMM_Color_fl a = At(*one, px, py);
                const BMM_Color_fl b = At(*eight, px, py);
                if (a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a) ++differing;
            }
        EXPECT_EQ(differing, 0);
    }
}

// A specific transparency map at amount 0.5 scales what shows through by m' = 1 - (1 - m) / 2
// and keeps 1 - m' (1 - r) of the material's own colour, r being the share no listed face
// took. For a black map that is T = O (1 + r) / 2 + A / 2 where the map-less picture is
// O r + A: half the plain picture plus half the map-less one, at every pixel whatever r is.
TEST_F(SpecificTransparencyRenderTest, AMapAtHalfAmountBlendsWhatShowsThrough) {
    for (const bool supersample : {false, true}) {
        SCOPED_TRACE(supersample ? "kernel" : "centre sample");
        SetSpecificTransp(false);
        const std::unique_ptr<Bitmap> plain = Render(2, supersample);
        SetSpecificTransp(true);
        const std::unique_ptr<Bitmap> through = Render(2, supersample);
        auto* black = new host::CheckerMap();  // the material's reference owns it
        black->SetColor(0, AColor(0, 0, 0, 1));
        black->SetColor(1, AColor(0, 0, 0, 1));
        Advanced()->SetSubTexmap(2, black);
        Advanced()->GetParamBlock(0)->SetValue(mtlex_specificTranspMapAmount, 0, 50.0f);
        const std::unique_ptr<Bitmap> mapped = Render(2, supersample);
        Advanced()->SetSubTexmap(2, nullptr);
        ASSERT_TRUE(plain && through && mapped);
        int changed = 0;
        for (int py = 0; py < Size; ++py)
            for (int px = 0; px < Size; ++px) {
                const BMM_Color_fl o = At(*plain, px, py);
                const BMM_Color_fl t = At(*through, px, py);
                const BMM_Color_fl m = At(*mapped, px, py);
                ASSERT_NEAR(m.r, 0.5f * (o.r + t.r), 1e-4f) << px << "," << py;
                ASSERT_NEAR(m.g, 0.5f * (o.g + t.g), 1e-4f) << px << "," << py;
                ASSERT_NEAR(m.b, 0.5f * (o.b + t.b), 1e-4f) << px << "," << py;
                if (std::fabs(t.r - o.r) > 0.05f) ++changed;
            }
        EXPECT_GT(changed, 50);
    }
}

// A point's share of the listed face is the weight of the kernel samples that hit it over
// the weight of those traced (a sample off the shaded face's screen box is not traced): a
// point whose kernel all hits shows the face whole, one near the face's edge in part. The
// listed box shows pure red here, so green and blue keep 1 - 0.8 c of the plain picture
// at share c; a pixel averages the four points of the fixed 2 x 2 grid. The box is moved so
// that its edge runs through pixel column 32, about a quarter of it.
TEST_F(SpecificTransparencyRenderTest, SamplesThatMissTheListedFaceShowThePlainColour) {
    listed->flat = true;
    INode* root = GetCOREInterface()->GetRootNode();
    INode* box = nullptr;
    for (int i = 0; i < root->NumberOfChildren(); ++i)
        if (root->GetChildNode(i)->GetMtl() == listed) box = root->GetChildNode(i);
    ASSERT_TRUE(box);
    Matrix3 moved = TransMatrix(Point3(-109.0f, 150.0f, -150.0f));
    box->SetNodeTM(0, moved);
    SetSpecificTransp(false);
    const std::unique_ptr<Bitmap> plain = Render(2, true);
    SetSpecificTransp(true);
    const std::unique_ptr<Bitmap> through = Render(2, true);
    ASSERT_TRUE(plain && through);
    const auto share = [&](int px, int py) {
        const BMM_Color_fl o = At(*plain, px, py);
        const BMM_Color_fl t = At(*through, px, py);
        return (1.0f - (t.g + t.b) / (o.g + o.b)) / 0.8f;
    };
    // Rows 32 to 39 have the box behind the sphere.
    for (int py = 32; py < 40; ++py) {
        SCOPED_TRACE(py);
        for (int px = 20; px < 32; ++px)
            EXPECT_NEAR(share(px, py), 1.0f, 1e-4f) << px;
        const float edge = share(32, py);
        EXPECT_GT(edge, 0.1f);
        EXPECT_LT(edge, 0.4f);
        for (int px = 33; px < 38; ++px)
            EXPECT_NEAR(share(px, py), 0.0f, 1e-4f) << px;
    }
}

// Every listed amount at 0 leaves nothing to trace: the picture is the plain one.
TEST_F(SpecificTransparencyRenderTest, ZeroAmountsShowNothing) {
    SetSpecificTransp(false);
    const std::unique_ptr<Bitmap> plain = Render(2);
    SetSpecificTransp(true);
    Advanced()->SetTranspMaterialValues({0.0f});
    const std::unique_ptr<Bitmap> zero = Render(2);
    ASSERT_TRUE(plain && zero);
    for (int py = 0; py < Size; ++py)
        for (int px = 0; px < Size; ++px) {
            const BMM_Color_fl a = At(*plain, px, py);
            const BMM_Color_fl b = At(*zero, px, py);
            ASSERT_EQ(a.r, b.r) << px << "," << py;
            ASSERT_EQ(a.g, b.g) << px << "," << py;
        }
}

// One shading thread: its tracer pushes the shaded face while it shades a hit and pops it
// after, and neighbouring points reuse the candidate objects of the coarse rectangle.
TEST_F(SpecificTransparencyRenderTest, TracesPopTheirFaceAndReuseTheCoarseQuery) {
    SetSpecificTransp(true);
    ASSERT_TRUE(Render(1));
    const std::shared_ptr<Lnt4RayTracer> tracer = listed->lastTracer;
    ASSERT_TRUE(tracer);
    EXPECT_GT(listed->tracedShades, 0);
    EXPECT_EQ(listed->maxExclusions, 1u);
    EXPECT_TRUE(tracer->Exclusions().empty());
    EXPECT_GT(tracer->CoarseCollections(), 0);
    EXPECT_LT(tracer->CoarseCollections() * 2, tracer->FineCollections());
}

// A traced surface takes the public state of the context that started the traces, but
// none of its cached map values: those belong to the other point.
TEST(RaytraceShadeContext, TakesTheRootsStateButNotItsMapCache) {
    shade_test::TestShadeContext root;
    root.doMaps = FALSE;
    root.rayLevel = 2;
    root.xshadeID = 7;
    root.out.Reset(3);
    host::CheckerMap* map = host::NewCheckerMap();
    root.PutCache(map, 0.5f);
    Lnt4Lib::TexmapContext3D hit(nullptr);

    Lnt4RaytraceShadeContext traced(root, hit, nullptr);
    EXPECT_EQ(traced.doMaps, FALSE);
    EXPECT_EQ(traced.rayLevel, 2);
    EXPECT_EQ(traced.xshadeID, 7);
    EXPECT_EQ(traced.out.NElementVals(), 3);
    float value = 0.0f;
    EXPECT_FALSE(traced.GetCache(map, value));
    map->MaybeAutoDelete();
}

}  // namespace
}  // namespace raytracertest
