#include "host/render/renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <thread>

#include "host/core/interface.h"
#include "host/core/render_state.h"
#include "host/render/host_render_context.h"
#include "host/render/host_render_element_mgr.h"
#include "host/render/render_element.h"
#include "host/scene/simple_object.h"
#include "host/shade/illum_params.h"
#include "host/shade/std_mtl.h"
#include "host/shade/uv_gen.h"
#include "host/testkit/plain_mtl.h"
#include "host/testkit/test_meshes.h"
#include "render_test_scene.h"

namespace {

using rendertest::MakeBox;
using rendertest::ProbeMtl;

constexpr int Width = 64;
constexpr int Height = 48;
constexpr float Fov = std::numbers::pi_v<float> / 3.0f;  // 60 degrees

// Two boxes 20 units wide at x = -30 and x = +30, a small one at y = +30, seen by a
// camera at z = 100 looking down -Z.
class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::CameraSetup camera;
        camera.worldToCam = Inverse(TransMatrix(Point3(0, 0, 100)));
        camera.fov = Fov;
        ctx.SetCamera(camera, Width, Height);
        AddBox(Point3(-30, 0, 0), 10.0f);
        AddBox(Point3(30, 0, 0), 10.0f);
        AddBox(Point3(0, 30, 0), 5.0f);
    }
    void TearDown() override { host::ResetRenderState(); }

    host::HostRenderInstance& AddBox(const Point3& at, float half) {
        auto inst = std::make_unique<host::HostRenderInstance>();
        inst->SetOwnedMesh(MakeBox(Point3(-half, -half, -half), Point3(half, half, half)));
        inst->mtl = &mtl;
        inst->SetTransforms(TransMatrix(at), ctx.worldToCam);
        inst->BuildNormals();
        return ctx.AddInstance(std::move(inst));
    }

    host::ShadingResult Shade(int threads = 1, std::vector<Bitmap*> elements = {}) {
        host::ShadingSettings settings;
        settings.threadCount = threads;
        settings.background = {0.0f, 0.0f, 1.0f, 0.0f};
        return host::ShadeView(ctx, host::ViewOfContext(ctx), settings, &output, elements);
    }

    host::HostRenderContext ctx;
    ProbeMtl mtl{Width, Height};
    Bitmap output{Width, Height};
};

TEST_F(RendererTest, PixelCentresHitTheKnownBoxes) {
    ASSERT_TRUE(Shade().completed);
    // Right box, front side centre: x = 32 + 32 / tan(30 deg) * 30 / 90 = 50.47.
    const rendertest::Probe& right = mtl.At(50, 24);
    ASSERT_TRUE(right.shaded);
    EXPECT_EQ(right.nodeId, 1);
    EXPECT_EQ(right.mtlNum, 5) << "+Z side";
    EXPECT_TRUE(right.face == 10 || right.face == 11) << right.face;
    EXPECT_FALSE(right.backFace);
    EXPECT_NEAR(right.p.z, -90.0f, 1e-3f);
    EXPECT_NEAR(right.world.z, 10.0f, 1e-3f);
    EXPECT_NEAR(right.object.x, right.world.x - 30.0f, 1e-3f);
    EXPECT_NEAR(right.normal.z, 1.0f, 1e-5f);
    EXPECT_NEAR(right.bary.x + right.bary.y + right.bary.z, 1.0f, 1e-5f);
    EXPECT_NEAR(right.uvw.x, (right.object.x + 10.0f) / 20.0f, 1e-4f);
    EXPECT_NEAR(right.uvw.y, (right.object.y + 10.0f) / 20.0f, 1e-4f);
    Point2 onScreen = ctx.MapToScreen(right.p);
    EXPECT_NEAR(onScreen.x, 50.5f, 1e-3f);
    EXPECT_NEAR(onScreen.y, 24.5f, 1e-3f);

    EXPECT_EQ(mtl.At(13, 24).nodeId, 0) << "the left box is on the left";
    // Small box at y = +30: row 24 - 32 / tan(30 deg) * 30 / 95 = 6.5, so up is up.
    EXPECT_EQ(mtl.At(32, 6).nodeId, 2);
    EXPECT_FALSE(mtl.At(0, 0).shaded);

    BMM_Color_fl c = output.Pixel(50, 24);
    EXPECT_NEAR(c.r, 0.3f, 1e-6f);
    EXPECT_NEAR(c.g, 5.0f / 8.0f, 1e-6f);
    EXPECT_EQ(c.a, 1.0f);
    EXPECT_EQ(output.Pixel(0, 0), (BMM_Color_fl{0.0f, 0.0f, 1.0f, 0.0f})) << "background";
}

TEST_F(RendererTest, ParallelViewLooksStraightDown) {
    host::CameraSetup camera;
    camera.worldToCam = Inverse(TransMatrix(Point3(0, 0, 100)));
    camera.parallel = true;
    camera.orthoWidth = 128.0f;  // half a world unit per pixel
    ctx.SetCamera(camera, Width, Height);
    for (int i = 0; i < ctx.NumRenderInstances(); ++i)
        ctx.Instance(i)->SetTransforms(ctx.Instance(i)->objToWorld, ctx.worldToCam);
    ASSERT_TRUE(Shade().completed);
    // x = 32 + 30 / 2.
    const rendertest::Probe& right = mtl.At(47, 24);
    EXPECT_EQ(right.nodeId, 1);
    EXPECT_NEAR(right.view.z, -1.0f, 1e-6f);
    EXPECT_NEAR(right.world.x, 31.0f, 1e-3f);  // (47.5 - 32) / 0.5
    EXPECT_EQ(mtl.At(32, 24).shaded, false) << "between the boxes nothing is hit";
}

TEST_F(RendererTest, InsideABoxEverySurfaceIsABackFaceTurnedToTheViewer) {
    host::HostRenderContext inside;
    host::CameraSetup camera;  // at the origin, inside the box
    inside.SetCamera(camera, 8, 8);
    auto inst = std::make_unique<host::HostRenderInstance>();
    inst->SetOwnedMesh(MakeBox(Point3(-10, -10, -10), Point3(10, 10, 10)));
    inst->mtl = &mtl;
    inst->SetTransforms(Matrix3(), inside.worldToCam);
    inst->BuildNormals();
    inside.AddInstance(std::move(inst));
    Bitmap small(8, 8);
    host::ShadingSettings settings;
    ASSERT_TRUE(
        host::ShadeView(inside, host::ViewOfContext(inside), settings, &small, {}).completed);
    const rendertest::Probe& r = mtl.At(4, 4);
    ASSERT_TRUE(r.shaded);
    EXPECT_TRUE(r.backFace);
    EXPECT_EQ(r.mtlNum, 4) << "the -Z side";
    EXPECT_LT(DotProd(r.normal, r.view), 0.0f);
}

TEST_F(RendererTest, MirroredObjectsKeepTheirFrontFaces) {
    // Scaled by -1 along x, the right box's corners run the other way round.
    host::HostRenderInstance* right = ctx.Instance(1);
    right->SetTransforms(ScaleMatrix(Point3(-1, 1, 1)) * TransMatrix(Point3(30, 0, 0)),
                         ctx.worldToCam);
    right->BuildNormals();
    ASSERT_TRUE(Shade().completed);
    const rendertest::Probe& r = mtl.At(50, 24);
    ASSERT_EQ(r.nodeId, 1);
    EXPECT_FALSE(r.backFace);
    EXPECT_NEAR(r.normal.z, 1.0f, 1e-5f);
}

TEST_F(RendererTest, HiddenInstancesAndTheSkippedInstanceAreNotSeen) {
    ctx.GetRenderInstance(1)->flags |= INST_HIDE;
    host::RenderView view = host::ViewOfContext(ctx);
    view.skipInstance = 2;
    host::ShadingSettings settings;
    ASSERT_TRUE(host::ShadeView(ctx, view, settings, &output, {}).completed);
    EXPECT_FALSE(mtl.At(50, 24).shaded);
    EXPECT_FALSE(mtl.At(32, 6).shaded);
    EXPECT_EQ(mtl.At(13, 24).nodeId, 0);
}

TEST_F(RendererTest, ClipPlanesDropHitsOutsideThem) {
    host::RenderView view = host::ViewOfContext(ctx);
    view.clipPlanes.push_back(Point4(-1, 0, 0, 0));  // keeps camera-space x <= 0
    host::ShadingSettings settings;
    ASSERT_TRUE(host::ShadeView(ctx, view, settings, &output, {}).completed);
    EXPECT_FALSE(mtl.At(50, 24).shaded);
    EXPECT_EQ(mtl.At(13, 24).nodeId, 0);
}

TEST_F(RendererTest, ElementValuesGoToTheirBitmapsWhereSurfacesAre) {
    ctx.renderElementMgr = host::RenderElementManager();
    auto* a = new rendertest::TestElement;
    auto* b = new rendertest::TestElement;
    ctx.renderElementMgr->AddRenderElement(a);
    ctx.renderElementMgr->AddRenderElement(b);
    Bitmap e0(Width, Height);
    Bitmap e1(Width, Height);
    e1.Fill({0.9f, 0.9f, 0.9f, 0.9f});
    ASSERT_TRUE(Shade(1, {&e0, nullptr}).completed) << "a missing element bitmap is skipped";
    EXPECT_EQ(mtl.At(50, 24).elements, 2);
    BMM_Color_fl v = e0.Pixel(50, 24);
    EXPECT_FLOAT_EQ(v.r, 0.25f);
    EXPECT_FLOAT_EQ(v.g, 0.5f);
    EXPECT_EQ(e0.Pixel(0, 0), BMM_Color_fl{}) << "no surface: the element keeps its pixel";
    ASSERT_TRUE(Shade(1, {&e0, &e1}).completed);
    EXPECT_FLOAT_EQ(e1.Pixel(50, 24).r, 0.5f) << "element 1 gets value 1";
    EXPECT_FLOAT_EQ(e1.Pixel(0, 0).r, 0.9f);
}

TEST_F(RendererTest, AnAbortRequestStopsShading) {
    GetCOREInterface()->AbortRender();
    host::ShadingResult r = Shade(2);
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(mtl.calls.load(), 0);
}

TEST_F(RendererTest, AThrowingMaterialEndsTheRenderWithItsText) {
    class Throwing : public host::PlainMtl {
        void Shade(ShadeContext&) override { throw std::runtime_error("bad material"); }
    } bad;
    for (int i = 0; i < ctx.NumRenderInstances(); ++i)
        ctx.GetRenderInstance(i)->mtl = &bad;
    host::ShadingResult r = Shade(3);
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(r.error, "bad material");
}

// What a shade context answered at one pixel.
struct RendererQueries {
    Point3 dpdx, dpdy, duvw, duvwMissing;
    Point3 dPdUVW[3];
    Point3 basisUV[2], basisVW[2];
    int basisUVAnswer = -1, basisVWAnswer = -1, basisMissingAnswer = -1;
    float curve = -1.0f;
    Point3 p;
    Color bg, bgTransp;
    AColor globalEnv;
    Point3 camXInObject, objectXInCamera, pointBack[2], vectorBack[2];
};

class RendererQueriesTest : public RendererTest {
protected:
    // Shades the view with a material that records the queries at pixel (x, y).
    RendererQueries QueriesAt(int x, int y) {
        RendererQueries q;
        rendertest::CallbackMtl query([&](ShadeContext& sc) {
            IPoint2 at = sc.ScreenCoord();
            if (at.x != x || at.y != y) return;
            sc.DP(q.dpdx, q.dpdy);
            q.duvw = sc.DUVW(1);
            q.duvwMissing = sc.DUVW(3);
            sc.DPdUVW(q.dPdUVW, 1);
            q.basisUVAnswer = sc.BumpBasisVectors(q.basisUV, AXIS_UV, 1);
            q.basisVWAnswer = sc.BumpBasisVectors(q.basisVW, AXIS_VW, 1);
            Point3 unused[2];
            q.basisMissingAnswer = sc.BumpBasisVectors(unused, AXIS_UV, 3);
            q.curve = sc.Curve();
            q.p = sc.P();
            sc.GetBGColor(q.bg, q.bgTransp, FALSE);
            q.globalEnv = sc.EvalGlobalEnvironMap(sc.V());
            q.camXInObject = sc.VectorTo(Point3(1, 0, 0), REF_OBJECT);
            q.objectXInCamera = sc.VectorFrom(Point3(1, 0, 0), REF_OBJECT);
            const RefFrame frames[2] = {REF_WORLD, REF_OBJECT};
            for (int k = 0; k < 2; ++k) {
                q.pointBack[k] = sc.PointFrom(sc.PointTo(sc.P(), frames[k]), frames[k]);
                q.vectorBack[k] = sc.VectorFrom(sc.VectorTo(Point3(1, 2, 3), frames[k]), frames[k]);
            }
        });
        for (int i = 0; i < ctx.NumRenderInstances(); ++i)
            ctx.GetRenderInstance(i)->mtl = &query;
        EXPECT_TRUE(Shade().completed);
        return q;
    }
};

void ExpectPointNear(const Point3& a, const Point3& b, float tol, const char* what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

TEST_F(RendererQueriesTest, DerivativesComeFromTheNeighbouringPixels) {
    // The right box's +Z side lies at depth 90: one pixel spans 90 / |scale| units.
    const float px = 90.0f / std::fabs(ctx.xscale);
    const float py = 90.0f / std::fabs(ctx.yscale);
    RendererQueries q = QueriesAt(50, 24);
    ExpectPointNear(q.dpdx, Point3(px, 0, 0), 1e-3f, "one pixel right");
    ExpectPointNear(q.dpdy, Point3(0, -py, 0), 1e-3f, "one pixel down is camera -y");
    // Channel 1 spans the 20-unit side once.
    ExpectPointNear(q.duvw, Point3(px / 20.0f, py / 20.0f, 0), 1e-4f, "uvw per pixel");
    ExpectPointNear(q.duvwMissing, Point3(), 0.0f, "a channel the mesh lacks");
    ExpectPointNear(q.dPdUVW[0], Point3(20, 0, 0), 1e-3f, "dP/du");
    ExpectPointNear(q.dPdUVW[1], Point3(0, 20, 0), 1e-3f, "dP/dv");
    ExpectPointNear(q.dPdUVW[2], Point3(0, 0, 1), 1e-5f, "w along the face normal");
    EXPECT_EQ(q.basisUVAnswer, 1);
    ExpectPointNear(q.basisUV[0], Point3(1, 0, 0), 1e-5f, "bump u");
    ExpectPointNear(q.basisUV[1], Point3(0, 1, 0), 1e-5f, "bump v");
    EXPECT_EQ(q.basisVWAnswer, 1);
    ExpectPointNear(q.basisVW[0], Point3(0, 1, 0), 1e-5f, "bump v of VW");
    ExpectPointNear(q.basisVW[1], Point3(0, 0, 1), 1e-5f, "bump w of VW");
    EXPECT_EQ(q.basisMissingAnswer, 0);
    EXPECT_EQ(q.curve, 0.0f) << "a flat side does not curve";
}

TEST_F(RendererQueriesTest, FrameConversionsFollowTheInstanceAndGoBothWays) {
    // The right box turned a quarter about Z: its x axis is the world's y.
    host::HostRenderInstance* right = ctx.Instance(1);
    right->SetTransforms(
        RotateZMatrix(std::numbers::pi_v<float> / 2) * TransMatrix(Point3(30, 0, 0)),
        ctx.worldToCam);
    right->BuildNormals();
    RendererQueries q = QueriesAt(50, 24);
    ExpectPointNear(q.camXInObject, Point3(0, -1, 0), 1e-5f, "camera x in the object");
    ExpectPointNear(q.objectXInCamera, Point3(0, 1, 0), 1e-5f, "object x in the camera");
    for (int k = 0; k < 2; ++k) {
        ExpectPointNear(q.pointBack[k], q.p, 1e-3f, k == 0 ? "world point" : "object point");
        ExpectPointNear(q.vectorBack[k], Point3(1, 2, 3), 1e-5f, "vector round trip");
    }
}

TEST_F(RendererQueriesTest, EnvironmentMapShowsOnTheBackgroundAndInBackgroundQueries) {
    rendertest::DirectionMap env;
    ctx.envMap = &env;
    RendererQueries q = QueriesAt(50, 24);
    Point3 seen = Normalize(q.p);  // camera axes are world axes here
    Color expected(std::fabs(seen.x), std::fabs(seen.y), std::fabs(seen.z));
    EXPECT_NEAR(q.bg.r, expected.r, 1e-5f);
    EXPECT_NEAR(q.bg.g, expected.g, 1e-5f);
    EXPECT_NEAR(q.bg.b, expected.b, 1e-5f);
    EXPECT_EQ(q.bgTransp.r, 1.0f) << "the background's alpha (0) still decides";
    EXPECT_NEAR(q.globalEnv.b, expected.b, 1e-5f);

    // Pixel (0, 0) hits nothing: the map along its ray, with the background's alpha.
    Point3 corner =
        Normalize(Point3(-(0.5f - ctx.xc) / ctx.xscale, -(0.5f - ctx.yc) / ctx.yscale, -1));
    BMM_Color_fl c = output.Pixel(0, 0);
    EXPECT_NEAR(c.r, std::fabs(corner.x), 1e-5f);
    EXPECT_NEAR(c.g, std::fabs(corner.y), 1e-5f);
    EXPECT_NEAR(c.b, std::fabs(corner.z), 1e-5f);
    EXPECT_EQ(c.a, 0.0f);
}

TEST_F(RendererTest, AtmosphereShadesSurfacesAndBackgroundUnlessTheMaterialRefuses) {
    rendertest::HalfFog fog;
    ctx.atmos = &fog;
    auto flat = [](ShadeContext& sc) {
        sc.out.c = Color(0.2f, 0.4f, 0.6f);
        sc.out.t = Color(0, 0, 0);
    };
    rendertest::CallbackMtl fogged(flat);
    rendertest::CallbackMtl clear(flat, MTLREQ_NOATMOS);
    ctx.GetRenderInstance(0)->mtl = &clear;
    ctx.GetRenderInstance(1)->mtl = &fogged;
    ctx.GetRenderInstance(2)->mtl = &fogged;
    fog.probePixel = IPoint2(50, 24);
    ASSERT_TRUE(Shade().completed);
    EXPECT_EQ(Length(fog.probeStart), 0.0f) << "from the eye";
    EXPECT_NEAR(fog.probeEnd.z, -90.0f, 1e-3f) << "to the surface";

    BMM_Color_fl right = output.Pixel(50, 24);
    EXPECT_NEAR(right.r, 0.6f, 1e-6f);
    EXPECT_NEAR(right.g, 0.7f, 1e-6f);
    EXPECT_NEAR(right.b, 0.8f, 1e-6f);
    EXPECT_EQ(right.a, 1.0f);
    EXPECT_EQ(output.Pixel(13, 24), (BMM_Color_fl{0.2f, 0.4f, 0.6f, 1.0f})) << "refused";
    // Blue background, alpha 0: fogged halfway to white and half covered.
    EXPECT_EQ(output.Pixel(0, 0), (BMM_Color_fl{0.5f, 0.5f, 1.0f, 0.5f}));
    EXPECT_GT(fog.surfaces.load(), 0);
    EXPECT_GT(fog.background.load(), 0);
}

TEST_F(RendererTest, OccludersCastShadowsThatTheShadeContextCanSwitchOff) {
    // A floor under the boxes and a light slanting towards +x: the left box's shadow
    // covers the floor around x = 0..20, y = -10..10.
    host::HostRenderInstance& floor = AddBox(Point3(0, 0, -35), 5.0f);
    floor.SetOwnedMesh(MakeBox(Point3(-60, -60, -5), Point3(60, 60, 5)));
    floor.BuildNormals();
    rendertest::CallbackMtl lit([](ShadeContext& sc) {
        Color withShadows = sc.DiffuseIllum();
        sc.shadow = FALSE;
        Color without = sc.DiffuseIllum();
        sc.shadow = TRUE;
        sc.out.c = Color(withShadows.r, without.r, 0.0f);
        sc.out.t = Color(0, 0, 0);
    });
    floor.mtl = &lit;
    host::ShadingSettings settings;
    host::SceneLight sun;
    sun.kind = host::LightKind::Directional;
    sun.direction = Normalize(Point3(1, 0, -1));
    sun.castShadows = true;
    settings.worldLights.push_back(sun);
    ASSERT_TRUE(host::ShadeView(ctx, host::ViewOfContext(ctx), settings, &output, {}).completed);
    const float cos45 = std::sqrt(0.5f);
    struct Case {
        Point3 world;
        float expected;
    } cases[] = {{Point3(10, 0, -30), 0.0f}, {Point3(10, -30, -30), cos45}};
    for (const Case& c : cases) {
        Point2 at = ctx.MapToScreen(c.world * ctx.worldToCam);
        BMM_Color_fl px = output.Pixel(static_cast<int>(at.x), static_cast<int>(at.y));
        EXPECT_NEAR(px.r, c.expected, 1e-4f) << c.world.y;
        EXPECT_NEAR(px.g, cos45, 1e-4f) << "without shadows";
    }
}

// Shadows of a sun on a sphere standing on a grid plane. Each pixel is classed as lit,
// shadowed or turned away from the light; a shadowed pixel amid lit ones is a shadow ray that
// met its own surface, a lit one amid shadowed ones a ray that slipped through a seam.
struct Sun {
    Point3 direction;
    int minShadowed = 0;  // pixels in shadow, to show the fixture casts some
};

class RendererShadowTest : public ::testing::TestWithParam<Sun> {
protected:
    static constexpr int Size = 160;
    enum Class { Background = 0, Lit = 1, Shadowed = 2, TurnedAway = 3 };

    std::vector<int> Classes(const Point3& sunDirection) {
        host::HostRenderContext ctx;
        host::CameraSetup camera;
        const Point3 eye(40.0f, -260.0f, 190.0f);
        const Point3 back = Normalize(eye - Point3(0.0f, 0.0f, 20.0f));
        const Point3 right = Normalize(CrossProd(Point3(0.0f, 0.0f, 1.0f), back));
        camera.worldToCam = Inverse(Matrix3(right, CrossProd(back, right), back, eye));
        camera.fov = 0.6f;
        ctx.SetCamera(camera, Size, Size);
        rendertest::CallbackMtl classify([](ShadeContext& sc) {
            const float with = sc.DiffuseIllum().r;
            sc.shadow = FALSE;
            const float without = sc.DiffuseIllum().r;
            sc.shadow = TRUE;
            const int c = without <= 0.0f ? TurnedAway : (with > 0.0f ? Lit : Shadowed);
            sc.out.c = Color(static_cast<float>(c), 0.0f, 0.0f);
            sc.out.t = Color(0, 0, 0);
        });
        auto add = [&](std::unique_ptr<Mesh> mesh, const Point3& at) {
            auto inst = std::make_unique<host::HostRenderInstance>();
            inst->SetOwnedMesh(std::move(mesh));
            inst->mtl = &classify;
            inst->SetTransforms(TransMatrix(at), ctx.worldToCam);
            inst->BuildNormals();
            ctx.AddInstance(std::move(inst));
        };
        add(hostkit::MakeGridPlane(150.0f, 24), Point3());
        add(std::make_unique<Mesh>(host::BuildSphereMesh(40.0f, 90, 45)),
            Point3(0.0f, 0.0f, 40.0f));
        host::ShadingSettings settings;
        settings.threadCount = 4;
        host::SceneLight sun;
        sun.kind = host::LightKind::Directional;
        sun.direction = Normalize(sunDirection);
        sun.castShadows = true;
        settings.worldLights.push_back(sun);
        Bitmap image(Size, Size);
        EXPECT_TRUE(host::ShadeView(ctx, host::ViewOfContext(ctx), settings, &image, {}).completed);
        std::vector<int> classes;
        for (int y = 0; y < Size; ++y)
            for (int x = 0; x < Size; ++x)
                classes.push_back(static_cast<int>(image.Pixel(x, y).r));
        host::ResetRenderState();
        return classes;
    }
};

TEST_P(RendererShadowTest, NoPixelIsShadedUnlikeAllItsNeighbours) {
    const std::vector<int> classes = Classes(GetParam().direction);
    auto at = [&](int x, int y) { return classes[static_cast<std::size_t>(y * Size + x)]; };
    int lit = 0, shadowed = 0;
    for (int y = 1; y + 1 < Size; ++y)
        for (int x = 1; x + 1 < Size; ++x) {
            lit += at(x, y) == Lit;
            shadowed += at(x, y) == Shadowed;
            if (at(x, y) != Lit && at(x, y) != Shadowed) continue;
            const int other = at(x, y) == Lit ? Shadowed : Lit;
            bool amidOther = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    amidOther = amidOther && ((dx == 0 && dy == 0) || at(x + dx, y + dy) == other);
            EXPECT_FALSE(amidOther)
                << "pixel " << x << "," << y << (other == Lit ? " dark" : " lit");
        }
    EXPECT_GT(lit, 1000) << "the fixture shows light";
    EXPECT_GE(shadowed, GetParam().minShadowed) << "and shadow";
}

// A sun high up, one low over the plane and one grazing it, where a shadow ray leaves the
// plane at 0.02 degrees.
INSTANTIATE_TEST_SUITE_P(Suns, RendererShadowTest,
                         ::testing::Values(Sun{Point3(1.0f, 0.4f, -1.5f), 1000},
                                           Sun{Point3(1.0f, 0.3f, -0.12f), 1000},
                                           Sun{Point3(1.0f, 0.2f, -0.0004f), 0}));

// Writes the standard material's lighting into its own element value.
class LightingElement : public rendertest::TestElement {
public:
    void PostIllum(ShadeContext& sc, IllumParams& ip) override {
        sc.out.SetElementVal(ShadeOutputIndex(), AColor(ip.diffIllumOut.r, ip.ambIllumOut.r,
                                                        ip.specIllumOut.r, ip.finalC.r));
    }
};

TEST_F(RendererTest, StandardMaterialHandsItsLightingToEnabledElements) {
    StdMat* standard = NewDefaultStdMat();
    for (int i = 0; i < ctx.NumRenderInstances(); ++i)
        ctx.GetRenderInstance(i)->mtl = standard;
    ctx.renderElementMgr = host::RenderElementManager();
    auto* on = new LightingElement;
    auto* off = new LightingElement;
    off->SetEnabled(FALSE);
    ctx.renderElementMgr->AddRenderElement(on);
    ctx.renderElementMgr->AddRenderElement(off);
    on->SetShadeOutputIndex(0);
    off->SetShadeOutputIndex(1);
    host::ShadingSettings settings;
    host::SceneLight head;  // straight down -Z onto the +Z sides
    head.kind = host::LightKind::Directional;
    settings.worldLights.push_back(head);
    Bitmap e0(Width, Height), e1(Width, Height);
    ASSERT_TRUE(
        host::ShadeView(ctx, host::ViewOfContext(ctx), settings, &output, {&e0, &e1}).completed);
    BMM_Color_fl v = e0.Pixel(50, 24);
    EXPECT_NEAR(v.r, 0.588f, 1e-5f) << "diffuse";
    EXPECT_NEAR(v.g, 0.0588f, 1e-5f) << "ambient";
    EXPECT_EQ(v.b, 0.0f) << "no specular level";
    EXPECT_NEAR(v.a, output.Pixel(50, 24).r, 1e-6f) << "the final colour";
    EXPECT_EQ(e1.Pixel(50, 24), BMM_Color_fl{}) << "a disabled element is not asked";
    for (int i = 0; i < ctx.NumRenderInstances(); ++i)
        ctx.GetRenderInstance(i)->mtl = nullptr;
    standard->DeleteThis();
}

class RendererThreads : public RendererTest, public ::testing::WithParamInterface<int> {};

TEST_P(RendererThreads, ImageIsTheSameForAnyThreadCount) {
    ASSERT_TRUE(Shade(1).completed);
    Bitmap single(Width, Height);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            BMM_Color_fl p = output.Pixel(x, y);
            single.PutPixels(x, y, 1, &p);
        }
    output.Fill({});
    mtl.Clear();
    ASSERT_TRUE(Shade(GetParam()).completed);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            ASSERT_EQ(output.Pixel(x, y), single.Pixel(x, y)) << x << "," << y;
    EXPECT_NE(mtl.At(50, 24).thread, GetCurrentThreadId()) << "shading runs on render threads";
}

TEST_P(RendererThreads, EnvironmentAndAtmosphereGiveTheSameImageForAnyThreadCount) {
    rendertest::DirectionMap env;
    rendertest::HalfFog fog;
    ctx.envMap = &env;
    ctx.atmos = &fog;
    ASSERT_TRUE(Shade(1).completed);
    std::vector<BMM_Color_fl> single;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            single.push_back(output.Pixel(x, y));
    output.Fill({});
    ASSERT_TRUE(Shade(GetParam()).completed);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            ASSERT_EQ(output.Pixel(x, y), single[static_cast<std::size_t>(y * Width + x)])
                << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Counts, RendererThreads, ::testing::Values(2, 4, 8));

}  // namespace

namespace {

TEST(BitmapRows, DifferentRowsCanBeWrittenAndReadFromSeveralThreads) {
    constexpr int W = 33;
    constexpr int H = 64;
    Bitmap b(W, H);
    std::vector<std::thread> threads;
    for (int k = 0; k < 4; ++k)
        threads.emplace_back([&b, k] {
            std::vector<BMM_Color_fl> row(W);
            for (int y = k; y < H; y += 4) {
                for (int x = 0; x < W; ++x)
                    row[x] = {float(y), float(x), 0, 1};
                b.PutPixels(0, y, W, row.data());
                std::vector<BMM_Color_fl> back(W);
                b.GetPixels(0, y, W, back.data());
                EXPECT_EQ(back, row);
            }
        });
    for (std::thread& t : threads)
        t.join();
    for (int y = 0; y < H; ++y)
        EXPECT_EQ(b.Pixel(W - 1, y), (BMM_Color_fl{float(y), W - 1, 0, 1}));
}

}  // namespace
