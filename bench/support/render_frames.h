#pragma once
// The timed loop of the frame benchmarks: one whole frame of the current scene per
// iteration, width x height pixels on `threads` shading threads; a failed render ends the
// run with its error. The scene is reset afterwards.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "host/render/render_loop.h"
#include "host/scene/scene.h"

namespace benchsupport {

inline void RenderFrames(benchmark::State& state, int width, int height, int threads) {
    host::RenderOptions options;
    options.width = width;
    options.height = height;
    options.threadCount = threads;
    for (auto _ : state) {
        host::RenderResult result = host::RenderScene(options);
        if (!result.completed) {
            state.SkipWithError(result.error.c_str());
            break;
        }
        benchmark::DoNotOptimize(result.output);
    }
    host::ResetScene();
    state.SetItemsProcessed(state.iterations() * std::int64_t{width} * height);
}

}  // namespace benchsupport
