// Detection over near copies, the scenes whose cost once grew with the square of their count:
// - BM_FlatCopiesThroughCameraPlane: one-triangle objects of one plane 1e-4 apart, each
//   crossing the camera plane, so that every screen rectangle reaches across the picture;
//   intersections alone, the search for pairs that may cut each other;
// - BM_FaceCopies: one object holding copies of one triangle, with self-intersections;
// - BM_ShiftedTriangles: one-triangle objects 1e-4 apart facing the camera, overlapping on
//   screen: their edges' visibility still tests each object against all the others.
// At 96 x 72 on 2 workers; but for the first, outline, object, normal-angle and material
// kinds in both halves, with intersections. Items are the copies.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/detect_lines.h"
#include "engine/scene.h"
#include "engine/testkit/scene_maker.h"
#include "engine/testkit/torus_frame.h"
#include "engine/thread_manager.h"

namespace Lnt4Lib {
namespace {

constexpr int Workers = 2;

std::shared_ptr<RenderObject> Triangle(Point3 a, Point3 b, Point3 c, int copies = 1) {
    RenderFace face;
    face.v = {0, 1, 2};
    face.smoothingGroups = 1;
    return SceneMaker::MakeObject(
        {a, b, c}, std::vector<RenderFace>(static_cast<std::size_t>(copies), face), AffineMatrix{});
}

void RunDetect(benchmark::State& state, std::vector<std::shared_ptr<RenderObject>> objects,
               bool intersectionsOnly = false) {
    Scene scene;
    scene.Setup(TorusFrame::MakeView(96, 72), std::move(objects));
    LineDetectionSettings settings = TorusFrame::MakeDetectSettings(scene.objectCount, true);
    if (intersectionsOnly) {
        for (EdgeKindFlags* half :
             {&settings.lineSetEdgeFlags[0].visible, &settings.lineSetEdgeFlags[0].hidden}) {
            half->kindEnabled = {};
            half->kindEnabled[static_cast<std::size_t>(EdgeKind::Intersection)] = true;
        }
    }
    auto pool = CreateThreadManager(Workers);
    for (auto _ : state) {
        LineDetectionResult result;
        std::string error;
        if (!DetectLines(result, settings, scene, *pool, {}, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_FlatCopiesThroughCameraPlane(benchmark::State& state) {
    std::vector<std::shared_ptr<RenderObject>> objects;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        const float x = 0.3f + 1e-4f * static_cast<float>(i);
        objects.push_back(Triangle({x, -0.5f, 2.0f}, {x, 0.5f, -10.0f}, {x, -0.5f, -10.0f}));
    }
    RunDetect(state, std::move(objects), true);
}

void BM_FaceCopies(benchmark::State& state) {
    RunDetect(state, {Triangle({-1, -1, -10}, {1, -1, -10}, {0, 1, -9},
                               static_cast<int>(state.range(0)))});
}

void BM_ShiftedTriangles(benchmark::State& state) {
    std::vector<std::shared_ptr<RenderObject>> objects;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        const float x = -0.5f + 1e-4f * static_cast<float>(i);
        objects.push_back(
            Triangle({x, -0.5f, -10.0f}, {x + 1.0f, -0.5f, -10.0f}, {x, 0.5f, -10.0f}));
    }
    RunDetect(state, std::move(objects));
}

BENCHMARK(BM_FlatCopiesThroughCameraPlane)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_FaceCopies)
    ->Arg(12500)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ShiftedTriangles)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace Lnt4Lib

BENCHMARK_MAIN();
