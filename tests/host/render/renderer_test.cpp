#include "host/render/renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <thread>

#include "host/core/interface.h"
#include "host/core/render_state.h"
#include "host/render/host_render_context.h"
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

    RenderInstance& AddBox(const Point3& at, float half) {
        auto inst = std::make_unique<RenderInstance>();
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
        ctx.GetRenderInstance(i)->SetTransforms(ctx.GetRenderInstance(i)->objToWorld,
                                                ctx.worldToCam);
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
    auto inst = std::make_unique<RenderInstance>();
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
    RenderInstance* right = ctx.GetRenderInstance(1);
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
    class Throwing : public Mtl {
        void Shade(ShadeContext&) override { throw std::runtime_error("bad material"); }
    } bad;
    for (int i = 0; i < ctx.NumRenderInstances(); ++i)
        ctx.GetRenderInstance(i)->mtl = &bad;
    host::ShadingResult r = Shade(3);
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(r.error, "bad material");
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
