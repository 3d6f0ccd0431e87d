// The stand-in renderer's own cost on a UV sphere of 10^4 to 10^6 triangles:
//   BM_BuildRayTree  the ray caster's tree, on 1 to 8 threads;
//   BM_StackedRays   rays through a stack of 256 to 16384 copies of one triangle (as many
//                    objects placed at one spot give): the time per ray must not grow with
//                    the stack;
//   BM_Frame         a whole 1920 x 1080 frame of the sphere under a sun (the instance with
//                    its normals, the triangles, the tree and the shading), without and with
//                    shadows, on 1 to 8 threads.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/core/render_state.h"
#include "host/render/host_render_context.h"
#include "host/render/host_render_instance.h"
#include "host/render/ray_caster.h"
#include "host/render/renderer.h"
#include "host/scene/simple_object.h"
#include "host/shade/mtl.h"
#include "host/shade/shade_context.h"
#include "host/testkit/plain_mtl.h"
#include "host/testkit/test_meshes.h"

namespace {

// A sphere of about `triangles` triangles, twice as many segments as rings.
std::unique_ptr<Mesh> SphereOf(std::int64_t triangles) {
    const int rings =
        std::max(2, static_cast<int>(std::sqrt(static_cast<double>(triangles) / 4.0)));
    return std::make_unique<Mesh>(host::BuildSphereMesh(50.0f, rings * 2, rings));
}

void BM_BuildRayTree(benchmark::State& state) {
    const std::vector<host::RayTriangle> triangles =
        hostkit::RayTrianglesOf(*SphereOf(state.range(0)));
    const int workers = static_cast<int>(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<host::RayTriangle> copy = triangles;  // the caster takes its own
        state.ResumeTiming();
        host::RayCaster caster(std::move(copy), {}, workers);
        benchmark::DoNotOptimize(caster.TriangleCount());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(triangles.size()));
    state.counters["triangles"] = static_cast<double>(triangles.size());
}
BENCHMARK(BM_BuildRayTree)
    ->ArgsProduct({{10000, 100000, 1000000}, {1, 2, 4, 8}})
    ->ArgNames({"triangles", "workers"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_StackedRays(benchmark::State& state) {
    const auto copies = static_cast<std::size_t>(state.range(0));
    std::vector<host::RayTriangle> triangles(copies);
    for (std::size_t i = 0; i < copies; ++i)
        triangles[i] = {Point3(-1, -1, 0), Point3(1, -1, 0), Point3(0, 1, 0), 0,
                        static_cast<int>(i)};
    const host::RayCaster caster(std::move(triangles));
    constexpr int Grid = 32;
    const Point3 dir(0.0f, 0.0f, -1.0f);
    for (auto _ : state) {
        int hits = 0;
        for (int y = 0; y < Grid; ++y) {
            for (int x = 0; x < Grid; ++x) {
                const Point3 origin(-0.5f + static_cast<float>(x) / Grid,
                                    -0.5f + static_cast<float>(y) / Grid, 10.0f);
                hits += caster.Intersect(origin, dir, 0.0f, 100.0f).triangle >= 0 ? 1 : 0;
                hits += caster.Occluded(origin, dir, 0.0f, 100.0f, 0) ? 1 : 0;
            }
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * Grid * Grid);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StackedRays)
    ->RangeMultiplier(4)
    ->Range(256, 16384)
    ->ArgName("copies")
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);

// Lambert under the scene's lights: the renderer's rays and the lights' shadow tests, with
// little shading of its own.
class LambertMtl final : public host::PlainMtl {
public:
    void Shade(ShadeContext& sc) override {
        sc.out.c = sc.DiffuseIllum();
        sc.out.t = Color(0, 0, 0);
    }
};

void BM_Frame(benchmark::State& state) {
    constexpr int Width = 1920;
    constexpr int Height = 1080;
    const std::unique_ptr<Mesh> sphere = SphereOf(state.range(0));
    LambertMtl mtl;
    host::ShadingSettings settings;
    settings.threadCount = static_cast<int>(state.range(2));
    host::SceneLight sun;
    sun.kind = host::LightKind::Directional;
    sun.direction = Normalize(Point3(1.0f, 0.5f, -1.0f));
    sun.castShadows = state.range(1) != 0;
    settings.worldLights.push_back(sun);
    host::CameraSetup camera;
    camera.worldToCam = Inverse(TransMatrix(Point3(0.0f, 0.0f, 140.0f)));
    camera.fov = 0.7f;
    Bitmap output(Width, Height);
    for (auto _ : state) {
        host::HostRenderContext ctx;
        ctx.SetCamera(camera, Width, Height);
        auto inst = std::make_unique<host::HostRenderInstance>();
        inst->SetSharedMesh(sphere.get());
        inst->mtl = &mtl;
        inst->SetTransforms(Matrix3(), ctx.worldToCam);
        inst->BuildNormals(settings.threadCount);
        ctx.AddInstance(std::move(inst));
        benchmark::DoNotOptimize(
            host::ShadeView(ctx, host::ViewOfContext(ctx), settings, &output, {}).completed);
    }
    host::ResetRenderState();
    state.SetItemsProcessed(state.iterations() * Width * Height);
    state.counters["triangles"] = static_cast<double>(sphere->getNumFaces());
}
BENCHMARK(BM_Frame)
    ->ArgsProduct({{10000, 1000000}, {0, 1}, {1, 8}})
    ->ArgNames({"triangles", "shadows", "workers"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
