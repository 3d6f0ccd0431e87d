// The mesh edge clusters of torus meshes made in code: one object on one thread, and many
// objects spread over the pool's workers. The derived data is computed before timing, so
// only the edge list and the clusters are measured.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/engine/torus_scene.h"
#include "engine/mesh_edge_clusters.h"
#include "engine/render_object_info_ex.h"
#include "engine/scene.h"
#include "engine/testkit/scene_maker.h"
#include "engine/thread_manager.h"

namespace Lnt4Lib {
namespace {

using TorusScene::MakeTorus;
using TorusScene::MakeView;

void PrepareDerived(Scene& scene) {
    for (const auto& object : scene.objects)
        benchmark::DoNotOptimize(object->info->faceBounds.Get());
}

std::int64_t TriangleCount(const Scene& scene) {
    std::int64_t count = 0;
    for (const auto& object : scene.objects)
        count += static_cast<std::int64_t>(object->faces.size());
    return count;
}

// One object, one reused work record: what one detection worker does per object.
void BM_MeshEdgeClustersOneObject(benchmark::State& state) {
    Scene scene;
    scene.Setup(MakeView(), {MakeTorus(state.range(0), 0.0f)});
    PrepareDerived(scene);
    const auto work = std::make_shared<CalcMeshEdgeClustersWork>();
    const ThreadProcessInfo processInfo;
    std::vector<EdgeCluster> clusters;
    std::int32_t placed = 0;
    for (auto _ : state) {
        placed = CalcMeshEdgeClusters(*scene.objects[0]->info, clusters, &scene, processInfo, work);
        benchmark::DoNotOptimize(clusters.data());
    }
    state.counters["edges"] = static_cast<double>(placed);
    state.counters["clusters"] = static_cast<double>(clusters.size());
    state.SetItemsProcessed(state.iterations() * TriangleCount(scene));
}
BENCHMARK(BM_MeshEdgeClustersOneObject)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// 64 objects sharing the triangles, one work item per object, one work record per worker.
void BM_MeshEdgeClustersManyObjects(benchmark::State& state) {
    constexpr int ObjectCount = 64;
    std::vector<std::shared_ptr<RenderObject>> objects;
    for (int i = 0; i < ObjectCount; ++i) {
        objects.push_back(
            MakeTorus(state.range(0) / ObjectCount, static_cast<float>(i % 8) - 3.5f));
    }
    Scene scene;
    scene.Setup(MakeView(), objects);
    PrepareDerived(scene);
    const auto pool = CreateThreadManager(static_cast<std::int32_t>(state.range(1)));
    std::vector<std::shared_ptr<CalcMeshEdgeClustersWork>> work(
        static_cast<std::size_t>(pool->GetThreadCount()));
    for (auto& record : work)
        record = std::make_shared<CalcMeshEdgeClustersWork>();
    std::vector<std::vector<EdgeCluster>> clusters(ObjectCount);
    for (auto _ : state) {
        pool->ProcessFunc(
            [&](ThreadProcessInfo& info) {
                if (info.startIndex >= scene.objectCount) return false;
                const auto o = static_cast<std::size_t>(info.startIndex);
                CalcMeshEdgeClusters(*scene.objects[o]->info, clusters[o], &scene, info,
                                     work[static_cast<std::size_t>(info.threadIndex)]);
                return true;
            },
            true, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * TriangleCount(scene));
}
BENCHMARK(BM_MeshEdgeClustersManyObjects)
    ->ArgsProduct({{100000, 1000000}, {1, 2, 4, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One large object's edge list as a frame makes it: in fresh memory, either by one thread
// with a fresh work record (workers 0) or as the shared build helped by every worker.
void BM_MeshEdgeClustersLargeObject(benchmark::State& state) {
    Scene scene;
    scene.Setup(MakeView(), {MakeTorus(state.range(0), 0.0f)});
    PrepareDerived(scene);
    RenderObjectInfoEx& info = *scene.objects[0]->info;
    const auto workers = static_cast<std::int32_t>(state.range(1));
    const auto pool = CreateThreadManager(std::max(workers, 1));
    std::int32_t placed = 0;
    for (auto _ : state) {
        if (workers == 0) {
            std::vector<EdgeCluster> clusters;
            placed = CalcMeshEdgeClusters(info, clusters, &scene, ThreadProcessInfo{},
                                          std::make_shared<CalcMeshEdgeClustersWork>());
            benchmark::DoNotOptimize(clusters.data());
            continue;
        }
        MeshEdgeClusterBuild build(info, &scene, RenderObjectInfoEx::FaceDataChunk);
        pool->ProcessFunc(
            [&](ThreadProcessInfo& process) {
                if (process.startIndex >= workers) return false;
                build.Help();
                return true;
            },
            true, nullptr);
        placed = build.Take().edgeCount;
    }
    state.counters["edges"] = static_cast<double>(placed);
    state.SetItemsProcessed(state.iterations() * TriangleCount(scene));
}
// CPU time of the whole process: the helpers' work counts.
BENCHMARK(BM_MeshEdgeClustersLargeObject)
    ->ArgsProduct({{100000, 1000000}, {0, 1, 2, 4, 8}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace
}  // namespace Lnt4Lib

BENCHMARK_MAIN();
