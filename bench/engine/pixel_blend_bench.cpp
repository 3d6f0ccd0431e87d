// Compositing blend loops and the positional noise: a blend mode chosen per pixel against
// one chosen once per row, over rows of an image made in code.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/lattice_noise.h"
#include "engine/pixel_blend_mode.h"

namespace Lnt4Lib {
namespace {

constexpr int RowWidth = 1920;

std::vector<ColorFloat> MakeRow() {
    std::vector<ColorFloat> row(RowWidth);
    for (int i = 0; i < RowWidth; ++i) {
        const float f = static_cast<float>(i) / RowWidth;
        row[static_cast<std::size_t>(i)] = {f, 1.0f - f, 0.5f * f + 0.25f, 1.0f};
    }
    return row;
}

std::vector<float> MakeOpacities() {
    std::vector<float> opacities(RowWidth);
    for (int i = 0; i < RowWidth; ++i)
        opacities[static_cast<std::size_t>(i)] = static_cast<float>((i * 37) % 101) / 100.0f;
    return opacities;
}

constexpr ColorFloat LineColor{0.2f, 0.4f, 0.9f, 1.0f};

// The mode is looked up for every pixel, as a compositor that switches per fragment does.
void BM_BlendPixelEach(benchmark::State& state) {
    const std::int32_t mode = static_cast<std::int32_t>(state.range(0));
    const std::vector<ColorFloat> source = MakeRow();
    const std::vector<float> opacities = MakeOpacities();
    std::vector<ColorFloat> row = source;
    for (auto _ : state) {
        row = source;
        for (std::size_t i = 0; i < row.size(); ++i)
            BlendPixel(row[i], LineColor, opacities[i], mode);
        benchmark::DoNotOptimize(row.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * RowWidth);
}

// The mode is chosen once for the row.
void BM_BlendPixelRow(benchmark::State& state) {
    const std::int32_t mode = static_cast<std::int32_t>(state.range(0));
    const std::vector<ColorFloat> source = MakeRow();
    const std::vector<float> opacities = MakeOpacities();
    std::vector<ColorFloat> row = source;
    for (auto _ : state) {
        row = source;
        BlendPixelRow(row, LineColor, opacities, mode);
        benchmark::DoNotOptimize(row.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * RowWidth);
}

// Modes: Normal, Multiply, Overlay, Soft Light, Hue (through HSV).
BENCHMARK(BM_BlendPixelEach)->Arg(0)->Arg(3)->Arg(5)->Arg(7)->Arg(12);
BENCHMARK(BM_BlendPixelRow)->Arg(0)->Arg(3)->Arg(5)->Arg(7)->Arg(12);

// One stroke's worth of noise: place the lattice, then read the per-stroke values.
void BM_LatticeNoise(benchmark::State& state) {
    LatticeNoise noise;
    noise.SetSeed(1234);
    float x = 0.0f;
    float sum = 0.0f;
    for (auto _ : state) {
        x += 1.37f;
        noise.SetPoint({x, 0.5f * x}, 8.0f);
        for (std::int32_t key : {3790, 34382, 14814, 222, 814, 320, 19136, 22814, 15886})
            sum += noise.Value(key);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LatticeNoise);

}  // namespace
}  // namespace Lnt4Lib

BENCHMARK_MAIN();
