#pragma once
// The timed loop of the frame benchmarks: one whole frame of the current scene per
// iteration, width x height pixels on `threads` shading threads; a failed render ends the
// run with its error. The scene is reset afterwards; the last frame's image is answered
// (none when no frame completed).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "host/render/render_loop.h"
#include "host/scene/scene.h"

namespace benchsupport {

inline std::unique_ptr<Bitmap> RenderFrames(benchmark::State& state, int width, int height,
                                            int threads) {
    host::RenderOptions options;
    options.width = width;
    options.height = height;
    options.threadCount = threads;
    std::unique_ptr<Bitmap> last;
    for (auto _ : state) {
        host::RenderResult result = host::RenderScene(options);
        if (!result.completed) {
            state.SkipWithError(result.error.c_str());
            break;
        }
        benchmark::DoNotOptimize(result.output);
        last = std::move(result.output);
    }
    host::ResetScene();
    state.SetItemsProcessed(state.iterations() * std::int64_t{width} * height);
    return last;
}

}  // namespace benchsupport
