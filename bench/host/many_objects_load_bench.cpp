// What loading a scene of many objects, each with its own material, costs per object, at
// 10^4, 2 x 10^4 and 5 x 10^4 objects: the CPU time per object must stay flat as the scene
// grows.
//   BM_ListSceneMtls   every node's material into one list without repeats, as the line
//                      plug-in gathers the scene's materials;
//   BM_ResolveNames    the host program's names of the scene, then every object and every
//                      material looked up by name, as a description naming each one does;
//   BM_PostLoadPass    the loader's post-load pass over a few callbacks per object, as the
//                      brushes, brush details and reductions of a file's line sets register
//                      them, in two priorities.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "host/ref/post_load_callback.h"
#include "host/scene/inode.h"
#include "host/scene/scene.h"
#include "host/shade/mtl_list.h"
#include "host/shade/std_mtl.h"
#include "lintra-host/object_builder.h"

namespace {

// Nodes Box0.. with materials M0.. under the root; the scene is reset when it goes.
class ManyObjects {
public:
    explicit ManyObjects(int count) {
        for (int i = 0; i < count; ++i) {
            INode* node = host::CreateNode((L"Box" + std::to_wstring(i)).c_str());
            StdMat* mtl = NewDefaultStdMat();
            mtl->SetName((L"M" + std::to_wstring(i)).c_str());
            node->SetMtl(mtl);
            nodes.push_back(node);
        }
    }
    ~ManyObjects() { host::ResetScene(); }
    ManyObjects(const ManyObjects&) = delete;
    ManyObjects& operator=(const ManyObjects&) = delete;

    std::vector<INode*> nodes;
};

void BM_ListSceneMtls(benchmark::State& state) {
    const ManyObjects scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        MtlList list;
        for (INode* node : scene.nodes)
            list.AddMtl(node->GetMtl(), TRUE);
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListSceneMtls)->Arg(10'000)->Arg(20'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

void BM_ResolveNames(benchmark::State& state) {
    const ManyObjects scene(static_cast<int>(state.range(0)));
    std::vector<std::wstring> nodeNames, mtlNames;
    for (INode* node : scene.nodes) {
        nodeNames.emplace_back(node->GetName());
        mtlNames.emplace_back(node->GetMtl()->GetName().data());
    }
    for (auto _ : state) {
        const lintrahost::SceneNames names;
        std::size_t found = 0;
        for (std::size_t i = 0; i < nodeNames.size(); ++i)
            found += names.Nodes(nodeNames[i]).size() + names.Mtls(mtlNames[i]).size();
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ResolveNames)->Arg(10'000)->Arg(20'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

// Counts its runs, so the pass has work to show.
class CountingCallback : public PostLoadCallback {
public:
    CountingCallback(int priority, long& runs) : priority(priority), runs(runs) {}
    void proc(ILoad*) override { ++runs; }
    int Priority() override { return priority; }

private:
    int priority;
    long& runs;
};

void BM_PostLoadPass(benchmark::State& state) {
    constexpr int PerObject = 4;
    long runs = 0;
    std::vector<CountingCallback> callbacks;
    const int count = static_cast<int>(state.range(0)) * PerObject;
    callbacks.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        callbacks.emplace_back(i % PerObject == 0 ? 5 : 6, runs);
    for (auto _ : state) {
        for (CountingCallback& cb : callbacks)
            host::RegisterPostLoadCallback(&cb);
        host::RunPostLoadCallbacks(nullptr);
    }
    benchmark::DoNotOptimize(runs);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PostLoadPass)->Arg(10'000)->Arg(20'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
