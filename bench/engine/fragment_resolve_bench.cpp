// The resolve filter alone: a sample layer at supersampling 2 of a 1920 x 1080 image, filled
// with thick lines of a few keys as a brush pass leaves it, filtered into the pixel layer on
// one worker as one band. BM_Resolve/dense holds as many samples as the city of 2000 boxes
// (about 2.7 million records), BM_Resolve/sparse as many as the 15.8k-triangle scene (about 140
// thousand). The pixel layer's memory is made before timing. The CPU column is the figure to
// compare; records/s counts sample records.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "engine/fragment_resolve.h"

namespace Lnt4Lib {
namespace {

constexpr int Width = 1920;
constexpr int Height = 1080;
constexpr int OverSampling = 2;

struct ResolveScene {
    SampleLayer samples;
    PixelLayer pixels;
    CoverageMask mask;
    ResolveFilter filter = MakeResolveFilter(1.0f, OverSampling);
    std::int64_t records = 0;
};

// Adds a sample of `key` unless the sample holds one already, as a stroke flush merges them.
void AddSample(ResolveScene& scene, int x, int y, int key, float opacity, float depth) {
    const ChunkArray<SampleFragment>& own = scene.samples.RowRecords(y);
    for (std::int32_t i = scene.samples.Head(x, y); i >= 0;) {
        const SampleFragment& s = own[static_cast<std::size_t>(i)];
        if (s.key == key) return;
        i = s.next;
    }
    SampleFragment& s = scene.samples.PushFront(x, y);
    s.opacity = opacity;
    s.opacitySum = opacity;
    s.depth = depth;
    s.redSum = 0.1f * opacity;
    s.greenSum = 0.2f * opacity;
    s.blueSum = 0.3f * opacity;
    s.key = key;
    scene.mask.At(x / OverSampling, y / OverSampling) = 1;
    ++scene.records;
}

// Random lines 3 samples thick until the layer holds `target` records.
void FillLines(ResolveScene& scene, std::int64_t target) {
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const int sw = Width * OverSampling;
    const int sh = Height * OverSampling;
    while (scene.records < target) {
        const float x0 = unit(random) * static_cast<float>(sw);
        const float y0 = unit(random) * static_cast<float>(sh);
        const float angle = unit(random) * 6.2831853f;
        const float length = 40.0f + 400.0f * unit(random);
        const int key = static_cast<int>(random() % 7) * 10;
        const float depth = -1.0f - 100.0f * unit(random);
        for (float d = 0.0f; d < length; d += 0.5f) {
            const int cx = static_cast<int>(x0 + d * std::cos(angle));
            const int cy = static_cast<int>(y0 + d * std::sin(angle));
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = cx + dx;
                    const int y = cy + dy;
                    if (x < 0 || y < 0 || x >= sw || y >= sh) continue;
                    AddSample(scene, x, y, key, dx == 0 && dy == 0 ? 1.0f : 0.5f, depth);
                }
        }
    }
}

void BM_Resolve(benchmark::State& state) {
    ResolveScene scene;
    scene.samples.Resize(Width * OverSampling, Height * OverSampling, 1);
    scene.samples.Clear();
    scene.pixels.Resize(Width, Height, 1);
    scene.pixels.Clear();
    scene.mask.Resize(Width, Height);
    scene.mask.Clear();
    FillLines(scene, state.range(0) == 0 ? 2'700'000 : 140'000);
    // Once untimed, so the pixel layer and the worker's buffers hold their memory as a kept
    // work buffer does.
    BandResolver resolver;
    resolver.Resolve(scene.pixels, scene.samples, scene.mask, scene.filter, 0, {0, 0, Height});
    scene.pixels.Clear();
    for (auto _ : state) {
        resolver.Resolve(scene.pixels, scene.samples, scene.mask, scene.filter, 0, {0, 0, Height});
        state.PauseTiming();
        scene.pixels.Clear();
        state.ResumeTiming();
    }
    state.counters["records/s"] = benchmark::Counter(
        static_cast<double>(scene.records) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Resolve)->ArgName("sparse")->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Lnt4Lib

BENCHMARK_MAIN();
