// Detection over stacks of coincident faces, the cost that grows with the depth of a stack:
// - BM_CoincidentFaces: one object holding 10 to 2000 copies of a tilted square;
// - BM_CoincidentObjects: as many objects of one square each, all in one place;
// - BM_ParallelObjects: as many squares stacked 0.01 apart along the view axis.
// At 1920 x 1080 on 1 and 8 workers, outline, object, normal-angle and material kinds in
// both halves, with and without intersections. Items are the copies. The CPU column counts
// every thread of the process, so it shows the work the workers do.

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

void RunDetect(benchmark::State& state, std::vector<std::shared_ptr<RenderObject>> objects) {
    Scene scene;
    scene.Setup(TorusFrame::MakeView(), std::move(objects));
    const LineDetectionSettings settings =
        TorusFrame::MakeDetectSettings(scene.objectCount, state.range(2) != 0);
    auto pool = CreateThreadManager(static_cast<int>(state.range(1)));
    {
        // Derived data is made once per scene, as for the second pass of a frame.
        LineDetectionResult warmUp;
        DetectLines(warmUp, settings, scene, *pool, {}, nullptr);
    }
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

const AffineMatrix StackPlace = SceneMaker::Tilted({0, 0, -6});

// Arguments: copies, workers, intersections.
void BM_CoincidentFaces(benchmark::State& state) {
    RunDetect(state,
              {SceneMaker::MakeQuadStack(static_cast<int>(state.range(0)), 2.0f, StackPlace)});
}

void BM_CoincidentObjects(benchmark::State& state) {
    std::vector<std::shared_ptr<RenderObject>> objects;
    for (std::int64_t i = 0; i < state.range(0); ++i)
        objects.push_back(SceneMaker::MakeQuadStack(1, 2.0f, StackPlace));
    RunDetect(state, std::move(objects));
}

void BM_ParallelObjects(benchmark::State& state) {
    std::vector<std::shared_ptr<RenderObject>> objects;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        const float depth = -6.0f - 0.01f * static_cast<float>(i);
        objects.push_back(SceneMaker::MakeQuadStack(1, 2.0f, SceneMaker::Tilted({0, 0, depth})));
    }
    RunDetect(state, std::move(objects));
}

BENCHMARK(BM_CoincidentFaces)
    ->ArgsProduct({{10, 20, 50, 100, 500, 2000}, {1, 8}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_CoincidentObjects)
    ->ArgsProduct({{10, 20, 50, 100, 500, 2000}, {1, 8}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_ParallelObjects)
    ->ArgsProduct({{100, 500, 2000}, {1, 8}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace
}  // namespace Lnt4Lib

BENCHMARK_MAIN();
