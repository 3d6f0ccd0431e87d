// The drawing pass alone, and the whole engine (Detect + Connect + Draw).
//
// BM_Draw: the strokes of a torus of 10^5 triangles with a box through it, detected and
// connected once, drawn with a solid brush (visible 2 px, hidden 1 px) at 640 x 480 to
// 3840 x 2160 with supersampling 1 to 4 on 1 to 8 workers; the work buffer is allocated
// before timing and kept between draws, as the host keeps it.
// BM_DrawMemory: bytes held by the work buffer's layers after one draw (the drawing pass's
// peak: the layers are its only large allocation), against the float raster's own bytes.
// BM_Engine: the detection benchmark's scene (a torus of 10^6 triangles and a box) at
// 1920 x 1080, Detect + Connect + Draw per iteration, with per-pass times as counters.
// BM_EngineManyObjects: the same on 400 small boxes, for the parallel efficiency.
// BM_DrawManyObjects: the drawing pass alone on those boxes, with the workers' busy share.
// BM_DrawManyObjectsCopies: that draw on 1 worker, 1 to 8 copies at once: the machine's
// capacity, which the parallel efficiency is measured against.
// BM_DrawSmallScenes: the drawing pass alone on the two small frames whose line time is
// mostly drawing, at 1920 x 1080 with the effect's default supersampling of 2 on 2 workers:
// a torus of about 15,800 triangles with a box through it, and a city of 500 boxes; with a
// fresh work buffer per draw (a frame drawn once in a process, as lintra-host draws it) or
// the buffer kept (a sequence). On a busy machine the CPU column (both workers' time) is the
// steadier figure.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/time_raster_draw.h"
#include "engine/connect_lines.h"
#include "engine/detect_lines.h"
#include "engine/draw_lines.h"
#include "engine/fragment_layer.h"
#include "engine/raster.h"
#include "engine/scene.h"
#include "engine/testkit/scene_maker.h"
#include "engine/testkit/torus_frame.h"
#include "engine/thread_manager.h"

namespace Lnt4Lib {
namespace {

constexpr int Resolutions[][2] = {{640, 480}, {1920, 1080}, {3840, 2160}};

using TorusFrame::MakeDrawSettings;
using TorusFrame::Prepare;
using TorusFrame::TorusAndBox;
using Clock = std::chrono::steady_clock;

void BM_Draw(benchmark::State& state) {
    const int width = Resolutions[state.range(0)][0];
    const int height = Resolutions[state.range(0)][1];
    const auto prepared = Prepare(width, height, TorusAndBox(100000));
    TimeRasterDraw(state, *prepared, MakeDrawSettings(static_cast<int>(state.range(1))),
                   static_cast<int>(state.range(2)));
    state.counters["Mpix/s"] = benchmark::Counter(
        static_cast<double>(width) * height * static_cast<double>(state.iterations()) * 1e-6,
        benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Draw)
    ->ArgNames({"res", "ss", "workers"})
    ->ArgsProduct({{0, 1, 2}, {1, 2, 3, 4}, {1, 2, 4, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_DrawMemory(benchmark::State& state) {
    const int width = Resolutions[state.range(0)][0];
    const int height = Resolutions[state.range(0)][1];
    const auto prepared = Prepare(width, height, TorusAndBox(100000));
    const LineDrawSettings settings = MakeDrawSettings(static_cast<int>(state.range(1)));
    auto pool = CreateThreadManager(8);
    Raster<ColorFloat> raster;
    raster.Resize(width, height);
    LineEffectRasterForColorFloatRaster target(&raster);
    std::shared_ptr<LineEffectWorkBuffer> buffer;
    for (auto _ : state) {
        buffer.reset();
        raster.Fill({1.0f, 1.0f, 1.0f, 1.0f});
        if (!DrawLines(&target, settings, prepared->connection, prepared->scene, *pool, {}, nullptr,
                       nullptr, buffer)) {
            state.SkipWithError("draw failed");
            break;
        }
    }
    const double bufferBytes = buffer ? static_cast<double>(buffer->impl->ByteCount()) : 0.0;
    const double rasterBytes = static_cast<double>(width) * height * sizeof(ColorFloat);
    state.counters["buffer_MB"] = bufferBytes / (1024.0 * 1024.0);
    state.counters["raster_MB"] = rasterBytes / (1024.0 * 1024.0);
    state.counters["ratio"] = bufferBytes / rasterBytes;
    if (buffer) {
        const LineEffectWorkBuffer::Impl& layers = *buffer->impl;
        const auto megabytes = [](std::int64_t bytes) {
            return static_cast<double>(bytes) / (1024.0 * 1024.0);
        };
        std::int64_t bandBytes = 0;
        for (const BandLayers& band : layers.bands)
            bandBytes += band.ByteCount();
        state.counters["bands_MB"] = megabytes(bandBytes);
        state.counters["pixels_MB"] = megabytes(layers.pixels.ByteCount());
    }
}

// 500 boxes of varied height on a square grid, seen obliquely from above and in front,
// the whole grid in view.
std::vector<std::shared_ptr<RenderObject>> MakeCity() {
    constexpr int BoxCount = 500;
    constexpr int Side = 23;
    std::vector<std::shared_ptr<RenderObject>> objects;
    for (int k = 0; k < BoxCount; ++k) {
        const float height = 0.25f + 0.02f * static_cast<float>((k * 7919) % 23);
        const float x = static_cast<float>(k % Side - Side / 2) * 0.5f;
        const float ground = static_cast<float>(k / Side - Side / 2) * 0.5f;
        // The ground runs away from the camera, tilted towards it.
        AffineMatrix m;
        m.Y = {0, 0.6f, 0.8f};
        m.Z = {0, -0.8f, 0.6f};
        m.T = {x, -1.8f + 0.6f * ground + 0.8f * height, -16.0f - 0.8f * ground};
        objects.push_back(SceneMaker::MakeBox({0.15f, height, 0.15f}, m));
    }
    return objects;
}

const TorusFrame::Prepared& SmallScene(int scene) {
    static const auto torus = Prepare(1920, 1080, TorusAndBox(15816));
    static const auto city = Prepare(1920, 1080, MakeCity());
    return scene == 0 ? *torus : *city;
}

void BM_DrawSmallScenes(benchmark::State& state) {
    const TorusFrame::Prepared& frame = SmallScene(static_cast<int>(state.range(0)));
    const bool fresh = state.range(1) == 0;
    TimeRasterDraw(state, frame, MakeDrawSettings(2), 2, fresh);
    state.SetLabel(std::string(state.range(0) == 0 ? "torus" : "city500") +
                   (fresh ? ", fresh buffer" : ", kept buffer"));
}

BENCHMARK(BM_DrawSmallScenes)
    ->ArgNames({"scene", "kept"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The drawing pass alone on the many-object scene, `workers` to a pool, timed per draw;
// answers the seconds of process CPU and of real time the draws took.
std::pair<double, double> DrawManyObjects(benchmark::State& state, int workers) {
    static const auto prepared = Prepare(1920, 1080, SceneMaker::MakeBoxGrid());
    auto pool = CreateThreadManager(workers);
    Raster<ColorFloat> raster;
    raster.Resize(1920, 1080);
    LineEffectRasterForColorFloatRaster target(&raster);
    std::shared_ptr<LineEffectWorkBuffer> buffer;
    const LineDrawSettings settings = MakeDrawSettings(1);
    DrawLines(&target, settings, prepared->connection, prepared->scene, *pool, {}, nullptr, nullptr,
              buffer);
    double cpuSeconds = 0.0, realSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        raster.Fill({1.0f, 1.0f, 1.0f, 1.0f});
        state.ResumeTiming();
        const std::clock_t cpu0 = std::clock();
        const auto t0 = Clock::now();
        std::string error;
        const bool ok = DrawLines(&target, settings, prepared->connection, prepared->scene, *pool,
                                  {}, &error, nullptr, buffer);
        realSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        cpuSeconds += static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
        if (!ok) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    return {cpuSeconds, realSeconds};
}

// The CPU column sums every thread's time (process CPU); busy is that time over workers x
// real time of the draws alone, the share of the pass the workers spent drawing rather than
// waiting (on a quiet machine).
void BM_DrawManyObjects(benchmark::State& state) {
    const auto workers = static_cast<int>(state.range(0));
    const auto [cpuSeconds, realSeconds] = DrawManyObjects(state, workers);
    state.counters["busy"] = realSeconds > 0.0 ? cpuSeconds / (workers * realSeconds) : 0.0;
}

BENCHMARK(BM_DrawManyObjects)
    ->ArgName("workers")
    ->DenseRange(1, 8)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// What the machine's cores give together: 1 to 8 independent 1-worker draws at once, each
// with its own pool, layers and raster. The time is the run's real time over all copies'
// draws, so n copies compare directly with BM_DrawManyObjects on n workers: on a virtual
// machine the cores slow each other down (shared physical cores, caches, memory), and a
// pass on n workers is weighed against n copies here, not against one draw alone.
void BM_DrawManyObjectsCopies(benchmark::State& state) {
    DrawManyObjects(state, 1);
}

BENCHMARK(BM_DrawManyObjectsCopies)
    ->DenseThreadRange(1, 8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_DrawMemory)
    ->ArgNames({"res", "ss"})
    ->ArgsProduct({{1, 2}, {1, 2, 3, 4}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

double Milliseconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void RunEngine(benchmark::State& state, std::vector<std::shared_ptr<RenderObject>> objects,
               std::int64_t triangles) {
    Scene scene;
    scene.Setup(TorusFrame::MakeView(1920, 1080), std::move(objects));
    const LineDetectionSettings detect = TorusFrame::MakeDetectSettings(scene.objectCount);
    const LineConnectionSettings connect = TorusFrame::MakeConnectSettings();
    const LineDrawSettings draw = MakeDrawSettings(1);
    auto pool = CreateThreadManager(static_cast<std::int32_t>(state.range(0)));
    Raster<ColorFloat> raster;
    raster.Resize(1920, 1080);
    LineEffectRasterForColorFloatRaster target(&raster);
    std::shared_ptr<LineEffectWorkBuffer> buffer;
    double detectMs = 0.0, connectMs = 0.0, drawMs = 0.0;
    {
        // One untimed frame first: the work buffer is allocated and the objects' derived
        // data cached, as from the second frame of a render on.
        LineDetectionResult detection;
        LineConnectionResult connection;
        DetectLines(detection, detect, scene, *pool, {}, nullptr);
        ConnectLines(connection, connect, detection, scene, *pool, {}, nullptr);
        DrawLines(&target, draw, connection, scene, *pool, {}, nullptr, nullptr, buffer);
    }
    for (auto _ : state) {
        state.PauseTiming();
        raster.Fill({1.0f, 1.0f, 1.0f, 1.0f});
        state.ResumeTiming();
        // Fresh results every frame, as the line effect releases its engine object per frame.
        LineDetectionResult detection;
        LineConnectionResult connection;
        std::string error;
        const auto t0 = Clock::now();
        bool ok = DetectLines(detection, detect, scene, *pool, {}, &error);
        const auto t1 = Clock::now();
        ok = ok && ConnectLines(connection, connect, detection, scene, *pool, {}, &error);
        const auto t2 = Clock::now();
        ok = ok && DrawLines(&target, draw, connection, scene, *pool, {}, &error, nullptr, buffer);
        const auto t3 = Clock::now();
        if (!ok) {
            state.SkipWithError(error.c_str());
            break;
        }
        detectMs += Milliseconds(t0, t1);
        connectMs += Milliseconds(t1, t2);
        drawMs += Milliseconds(t2, t3);
    }
    const double n = static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["detect_ms"] = detectMs / n;
    state.counters["connect_ms"] = connectMs / n;
    state.counters["draw_ms"] = drawMs / n;
    state.SetItemsProcessed(state.iterations() * triangles);
}

void BM_Engine(benchmark::State& state) {
    RunEngine(state, TorusAndBox(1000000), 1000000);
}

BENCHMARK(BM_Engine)
    ->ArgName("workers")
    ->DenseRange(1, 8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_EngineManyObjects(benchmark::State& state) {
    RunEngine(state, SceneMaker::MakeBoxGrid(), 400 * 12);
}

BENCHMARK(BM_EngineManyObjects)
    ->ArgName("workers")
    ->DenseRange(1, 8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace Lnt4Lib

BENCHMARK_MAIN();
