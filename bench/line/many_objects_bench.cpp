// A city of small boxes, one node each, under a line effect whose line set lists every
// box: the frame rendered with lines, and the clean-up of the scene afterwards (every node
// leaving the scene and the line set's object list).

#include <benchmark/benchmark.h>

#include "bench/support/line_scenes.h"
#include "frame/module_entry.h"
#include "frame/module_seams.h"
#include "host/render/render_loop.h"
#include "host/res/module_image.h"

namespace {

using benchsupport::BuildCity;

void LoadPlugin() {
    static const bool loaded = [] {
        DllMain(Lnt4ModuleImage(), 1, nullptr);
        LibInitialize();
        return true;
    }();
    (void)loaded;
}

void CleanUp() {
    benchsupport::CleanUpScene();
}

void BM_ManyObjectsRender(benchmark::State& state) {
    LoadPlugin();
    BuildCity(static_cast<int>(state.range(0)));
    host::RenderOptions options;
    options.width = 640;
    options.height = 480;
    options.threadCount = static_cast<int>(state.range(1));
    for (auto _ : state) {
        host::RenderResult result = host::RenderScene(options);
        if (!result.completed) state.SkipWithError(result.error.c_str());
        benchmark::DoNotOptimize(result.output);
    }
    CleanUp();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ManyObjectsRender)
    ->ArgsProduct({{300, 3000}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The second argument 1 shuffles the line set's list: the scene's nodes then leave it
// from anywhere in the list.
void BM_ManyObjectsCleanUp(benchmark::State& state) {
    LoadPlugin();
    for (auto _ : state) {
        state.PauseTiming();
        BuildCity(static_cast<int>(state.range(0)), state.range(1) != 0);
        state.ResumeTiming();
        CleanUp();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ManyObjectsCleanUp)
    ->ArgsProduct({benchmark::CreateRange(500, 32000, 4), {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
