// The connection pass on hand-made detection results: a grid of objects with outlines,
// zigzags, dashed lines and intersection lines, about 19 pieces per object.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <cmath>
#include <random>

#include "engine/connect_lines.h"
#include "tests/engine/connection_fixtures.h"

namespace Lnt4Lib {
namespace {

constexpr std::int64_t PiecesPerObject = 19;

void BM_Connect(benchmark::State& state) {
    const auto objects = static_cast<std::int32_t>(state.range(0) / PiecesPerObject);
    LineDetectionResult detection = ConnectionTest::MakeObjectGrid(objects);
    const LineConnectionSettings settings = ConnectionTest::GridSettings();
    auto pool = CreateThreadManager(static_cast<std::int32_t>(state.range(1)));
    const Scene scene;
    // The pass rewrites every link it uses, so one detection result serves every run.
    for (auto _ : state) {
        LineConnectionResult result;
        std::string error;
        if (!ConnectLines(result, settings, detection, scene, *pool,
                          std::weak_ptr<LineEffectDelegate>{}, &error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * objects * PiecesPerObject);
}
BENCHMARK(BM_Connect)
    ->ArgsProduct({{1000, 10000, 100000, 1000000}, {1, 2, 4, 8}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

double HeapMegabytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// The memory of a grid of many small objects: the detection result and its strokes held
// together, and the process's peak (meaningful when run alone, --benchmark_filter).
void BM_ConnectGridMemory(benchmark::State& state) {
    const auto objects = static_cast<std::int32_t>(state.range(0) / PiecesPerObject);
    const LineConnectionSettings settings = ConnectionTest::GridSettings();
    auto pool = CreateThreadManager(8);
    const Scene scene;
    const double before = HeapMegabytes();
    double held = 0.0;
    for (auto _ : state) {
        LineDetectionResult detection = ConnectionTest::MakeObjectGrid(objects);
        LineConnectionResult result;
        ConnectLines(result, settings, detection, scene, *pool, std::weak_ptr<LineEffectDelegate>{},
                     nullptr);
        held = HeapMegabytes() - before;
        benchmark::DoNotOptimize(result);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["heldMB"] = held;
    state.counters["peakRssMB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["objects"] = objects;
}
BENCHMARK(BM_ConnectGridMemory)
    ->Arg(1000000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A detection result of one line set with one object, whose visible pieces the caller adds.
LineDetectionResult OneObjectDetection() {
    LineDetectionResult detection;
    detection.lineSets.resize(1);
    detection.lineSets[0].visible.resize(1);
    detection.lineSets[0].hidden.resize(1);
    return detection;
}

// Connects the pieces on one worker with default settings, every iteration.
void RunOneObject(benchmark::State& state, LineDetectionResult& detection) {
    LineConnectionSettings settings;
    settings.lineSets.resize(1);
    auto pool = CreateThreadManager(1);
    const Scene scene;
    for (auto _ : state) {
        LineConnectionResult result;
        ConnectLines(result, settings, detection, scene, *pool, std::weak_ptr<LineEffectDelegate>{},
                     nullptr);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Every piece in one object, rows of unit pieces: one job, and 256 hash buckets would hold
// thousands of ends each; the grouped matching stays n log n.
void BM_ConnectOneObject(benchmark::State& state) {
    LineDetectionResult detection = OneObjectDetection();
    auto& list = detection.lineSets[0].visible[0].edges[0];
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        const float x = static_cast<float>(i % 1000);
        const float y = static_cast<float>(i / 1000);
        list.Append(ConnectionTest::MakeEdge(0, {x, y}, {x + 1.0f, y}));
    }
    RunOneObject(state, detection);
}
BENCHMARK(BM_ConnectOneObject)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Spokes of one object leaving one point in every direction (the pole of a fine sphere,
// a fan of many triangles): every start shares one coincident group, so a pairwise
// matching costs n^2 per sweep. Half of the spokes are outlines, half object edges; their
// lengths vary so that the far ends lie apart, as at a real pole.
void BM_ConnectCoincidentEnds(benchmark::State& state) {
    LineDetectionResult detection = OneObjectDetection();
    auto& edges = detection.lineSets[0].visible[0].edges;
    constexpr double GoldenTurn = 2.399963229728653;  // radians
    constexpr double PlasticShare = 0.7548776662466927;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        const auto n = static_cast<double>(i);
        const auto a = static_cast<float>(GoldenTurn * n);
        const auto r =
            static_cast<float>(100.0 + 2000.0 * (PlasticShare * n - std::floor(PlasticShare * n)));
        const std::size_t kind = i % 2 == 0 ? 0 : 1;
        edges[kind].Append(ConnectionTest::MakeEdge(static_cast<std::int32_t>(kind), {0.0f, 0.0f},
                                                    {r * std::cos(a), r * std::sin(a)}));
    }
    RunOneObject(state, detection);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ConnectCoincidentEnds)
    ->RangeMultiplier(4)
    ->Range(1000, 64000)
    ->Complexity()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// Short strokes packed into a few pixels, as a dense mesh far away draws them: every end
// lies within the link length of thousands of others in one grid cell, so a pairwise far
// connect costs n^2 per sweep. The second argument spreads them over that many objects.
void BM_FarConnectCrowded(benchmark::State& state) {
    LineDetectionResult detection;
    detection.lineSets.resize(1);
    const auto objects = static_cast<std::int32_t>(state.range(1));
    detection.lineSets[0].visible.resize(static_cast<std::size_t>(objects));
    detection.lineSets[0].hidden.resize(static_cast<std::size_t>(objects));
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(0.0f, 6.0f);
    std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        const Point2 a{coordinate(random), coordinate(random)};
        const float t = angle(random);
        const Point2 b{a.x + 0.4f * std::cos(t), a.y + 0.4f * std::sin(t)};
        const auto object = static_cast<std::int32_t>(i % objects);
        detection.lineSets[0].visible[static_cast<std::size_t>(object)].edges[0].Append(
            ConnectionTest::MakeEdge(0, a, b, object));
    }
    RunOneObject(state, detection);
}
BENCHMARK(BM_FarConnectCrowded)
    ->ArgsProduct({{1000, 2000, 4000, 8000}, {1, 100}})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Lnt4Lib

BENCHMARK_MAIN();
