// What the file output costs a frame against drawing the same lines: the engine benchmarks'
// torus of 10^6 triangles and a box through it at 1920 x 1080, detected and connected once.
//
// BM_DrawRaster: the raster drawing of its lines (solid brushes, visible 2 px, hidden 1 px)
//   on 1 or 8 workers, the work buffer kept between frames as the host keeps it.
// BM_WriteVectorFile: what the file output adds for the same strokes, as OutputVectorFile
//   does it: a new image of the file type (0 Illustrator 8 EPS, 1 EPS) with its coordinate
//   set-up, the drawing pass on one worker feeding the file output's draw delegate, the
//   optimiser, the file written below a temporary root and the image freed; the first
//   three steps' times are counters. The delegate's pass always runs on one worker, so
//   compare it with the raster drawing on one worker, and see what eight buy the raster.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/scratch_folder.h"
#include "bench/support/time_raster_draw.h"
#include "engine/draw_lines.h"
#include "engine/raster.h"
#include "engine/testkit/torus_frame.h"
#include "engine/thread_manager.h"
#include "host/os/file_system.h"
#include "line/file_out_draw_delegate.h"
#include "line/lnt4_fileout.h"
#include "line/vector_image.h"

namespace fileoutbench {
namespace {

using namespace Lnt4Lib;

constexpr int Width = 1920;
constexpr int Height = 1080;
constexpr std::int64_t Triangles = 1000000;

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

const TorusFrame::Prepared& Frame() {
    static const std::unique_ptr<TorusFrame::Prepared> frame =
        TorusFrame::Prepare(Width, Height, TorusFrame::TorusAndBox(Triangles));
    return *frame;
}

// The stand-in's disks below a folder of this run's own, removed at the end.
class TempRoot {
public:
    TempRoot() {
        std::filesystem::create_directories(root / "C" / "out");
        host::SetFileSystemRoot(root);
    }
    ~TempRoot() { host::ResetFileSystem(); }
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;

    const benchsupport::ScratchFolder folder{"lnt4-file-output-bench"};
    const std::filesystem::path root = folder.path;
};

void BM_DrawRaster(benchmark::State& state) {
    TimeRasterDraw(state, Frame(), TorusFrame::MakeDrawSettings(),
                   static_cast<int>(state.range(0)));
}

BENCHMARK(BM_DrawRaster)
    ->ArgName("workers")
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    // CPU time of every thread, the workers' included: on a shared machine it varies far
    // less than the real time.
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_WriteVectorFile(benchmark::State& state) {
    const TorusFrame::Prepared& frame = Frame();
    const LineDrawSettings settings = TorusFrame::MakeDrawSettings();
    TempRoot disks;
    const wchar_t* path = L"C:\\out\\frame.eps";
    std::size_t commands = 0;
    double drawMs = 0.0, optimizeMs = 0.0, writeMs = 0.0;
    for (auto _ : state) {
        std::unique_ptr<VectorImage> image = MakeFileOutImage(static_cast<int>(state.range(0)));
        SetUpFileOutImage(*image, static_cast<float>(Width), static_cast<float>(Height));
        LineEffectDrawDelegateForFileOut delegate({L"Torus"}, static_cast<float>(Width),
                                                  static_cast<float>(Height), image.get(), {});
        // As the engine draws for a delegate: one worker, into a raster of one pixel.
        Raster<ColorFloat> pixel;
        pixel.Resize(1, 1);
        LineEffectRasterForColorFloatRaster target(&pixel);
        auto pool = CreateThreadManager(1);
        std::shared_ptr<LineEffectWorkBuffer> buffer;
        std::string error;
        const auto t0 = Clock::now();
        if (!DrawLines(&target, settings, frame.connection, frame.scene, *pool, {}, &error,
                       &delegate, buffer)) {
            state.SkipWithError(error.c_str());
            break;
        }
        const auto t1 = Clock::now();
        image->Optimize();
        const auto t2 = Clock::now();
        commands = image->Commands().size();
        if (image->Write(path) != VectorWriteResult::Written) {
            state.SkipWithError("the file was not written");
            break;
        }
        const auto t3 = Clock::now();
        drawMs += Milliseconds(t0, t1);
        optimizeMs += Milliseconds(t1, t2);
        writeMs += Milliseconds(t2, t3);
    }
    std::error_code ec;
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(
                                    disks.root / "C" / "out" / "frame.eps", ec)) /
                                (1024.0 * 1024.0);
    state.counters["commands"] = static_cast<double>(commands);
    const double n = static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["draw_ms"] = drawMs / n;
    state.counters["optimize_ms"] = optimizeMs / n;
    state.counters["write_ms"] = writeMs / n;
    state.counters["strokes"] = static_cast<double>(frame.strokes);
}

BENCHMARK(BM_WriteVectorFile)
    ->ArgName("type")
    ->Arg(FileOutAIEPS)
    ->Arg(FileOutEPS)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace
}  // namespace fileoutbench

BENCHMARK_MAIN();
