#pragma once
// The drawing pass timed as a frame of the host draws it: the strokes of a prepared frame
// drawn into a white raster of the view's size on `workers` workers, the work buffer
// allocated before timing and kept between draws, as the host keeps it, or made afresh by
// every draw (`freshBuffer`), as in a process that draws one frame; the pages of the
// engine's shared pool then stay with the process, as they do between a host's frames.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/draw_lines.h"
#include "engine/raster.h"
#include "engine/testkit/torus_frame.h"
#include "engine/thread_manager.h"

namespace Lnt4Lib {

inline void TimeRasterDraw(benchmark::State& state, const TorusFrame::Prepared& frame,
                           const LineDrawSettings& settings, int workers,
                           bool freshBuffer = false) {
    auto pool = CreateThreadManager(static_cast<std::int32_t>(workers));
    Raster<ColorFloat> raster;
    raster.Resize(frame.scene.view.width, frame.scene.view.height);
    LineEffectRasterForColorFloatRaster target(&raster);
    std::shared_ptr<LineEffectWorkBuffer> buffer;
    DrawLines(&target, settings, frame.connection, frame.scene, *pool, {}, nullptr, nullptr,
              buffer);
    for (auto _ : state) {
        state.PauseTiming();
        raster.Fill({1.0f, 1.0f, 1.0f, 1.0f});
        if (freshBuffer) buffer.reset();
        state.ResumeTiming();
        std::string error;
        if (!DrawLines(&target, settings, frame.connection, frame.scene, *pool, {}, &error, nullptr,
                       buffer)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    state.counters["strokes"] = static_cast<double>(frame.strokes);
}

}  // namespace Lnt4Lib
