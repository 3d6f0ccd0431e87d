// Dispatch overhead of the worker pool: starting an empty process, at once or after the
// owner worked alone, and handing out many tiny work items, for 1 to N workers.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/line_effect_thread_manager_delegate.h"
#include "engine/thread_manager.h"

namespace Lnt4Lib {
namespace {

// Every call finds no item: the cost is waking the workers and waiting for them.
void BM_EmptyProcess(benchmark::State& state) {
    auto pool = CreateThreadManager(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state)
        pool->Run([](int, int, int) { return false; }, true);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EmptyProcess)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();

// An empty process after the owner has worked alone for a while, as a pass does between
// its processes: short gaps find the workers still watching, long ones find them blocked.
// The CPU column counts every thread, so it shows what the watching costs.
void BM_ProcessAfterOwnerWork(benchmark::State& state) {
    const auto gap = std::chrono::microseconds(state.range(0));
    auto pool = CreateThreadManager(static_cast<std::int32_t>(state.range(1)));
    for (auto _ : state) {
        const auto end = std::chrono::steady_clock::now() + gap;
        while (std::chrono::steady_clock::now() < end) {
        }
        pool->Run([](int, int, int) { return false; }, true);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProcessAfterOwnerWork)
    ->ArgNames({"gapUs", "workers"})
    ->ArgsProduct({{20, 200}, {1, 8}})
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Items that do almost nothing: the cost is the shared counter and the per-item call.
void BM_TinyItems(benchmark::State& state) {
    const int itemCount = static_cast<int>(state.range(0));
    auto pool = CreateThreadManager(static_cast<std::int32_t>(state.range(1)));
    for (auto _ : state) {
        pool->Run(
            [&](int start, int, int) {
                benchmark::DoNotOptimize(start);
                return start < itemCount;
            },
            true);
    }
    state.SetItemsProcessed(state.iterations() * itemCount);
}
BENCHMARK(BM_TinyItems)->ArgsProduct({{100000}, {1, 2, 4, 8}})->UseRealTime();

class SilentHost final : public LineEffectDelegate {
public:
    bool IsQuiet() override { return false; }
    void SetText(const std::string&) override {}
    void SetThreadText(int, const std::string&) override {}
    void SetProgress(float) override {}
    void SetThreadProgress(int, float) override {}
    bool IsAborted() override { return false; }
};

// The same items through a pass's polling loop with a listening host: every item also
// buffers its worker's text and progress under the delegate's lock.
void BM_TinyItemsPolled(benchmark::State& state) {
    const int itemCount = static_cast<int>(state.range(0));
    const auto workers = static_cast<std::int32_t>(state.range(1));
    auto pool = CreateThreadManager(workers);
    auto host = std::make_shared<SilentHost>();
    auto process = std::make_shared<FuncThreadProcess>(
        [&](ThreadProcessInfo& info) { return !info.IsAborted() && info.startIndex < itemCount; });
    for (auto _ : state) {
        auto delegate = std::make_shared<LineEffectThreadManagerDelegate>(host, workers);
        RunPolled(*pool, process, delegate);
    }
    state.SetItemsProcessed(state.iterations() * itemCount);
}
BENCHMARK(BM_TinyItemsPolled)->ArgsProduct({{100000}, {1, 2, 4, 8}})->UseRealTime();

}  // namespace
}  // namespace Lnt4Lib

BENCHMARK_MAIN();
