// Scene::Setup followed by the derived data every pass asks for first (camera and screen
// vertices, face flags, face normals, face boxes, camera box), on torus meshes made in code.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/engine/torus_scene.h"
#include "engine/render_object_info_ex.h"
#include "engine/scene.h"
#include "engine/testkit/scene_maker.h"
#include "engine/thread_manager.h"

namespace Lnt4Lib {
namespace {

using TorusScene::MakeTorus;
using TorusScene::MakeView;

void ComputeDerived(RenderObject& object) {
    const auto info = object.GetInfo();
    benchmark::DoNotOptimize(info->faceBounds.Get());
    benchmark::DoNotOptimize(info->faceNormals.Get());
    benchmark::DoNotOptimize(info->cameraBox.Get());
}

std::int64_t TriangleCount(const std::vector<std::shared_ptr<RenderObject>>& objects) {
    std::int64_t count = 0;
    for (const auto& object : objects)
        count += static_cast<std::int64_t>(object->faces.size());
    return count;
}

// One object: the calling thread computes everything.
void BM_SetupOneObject(benchmark::State& state) {
    const std::vector<std::shared_ptr<RenderObject>> objects{MakeTorus(state.range(0), 0.0f)};
    Scene scene;
    for (auto _ : state) {
        scene.Setup(MakeView(), objects);
        ComputeDerived(*scene.objects[0]);
    }
    state.SetItemsProcessed(state.iterations() * TriangleCount(objects));
}
BENCHMARK(BM_SetupOneObject)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// 64 objects sharing the triangles; pool workers ask for the derived data object by object.
void BM_SetupManyObjects(benchmark::State& state) {
    constexpr int ObjectCount = 64;
    std::vector<std::shared_ptr<RenderObject>> objects;
    for (int i = 0; i < ObjectCount; ++i) {
        objects.push_back(
            MakeTorus(state.range(0) / ObjectCount, static_cast<float>(i % 8) - 3.5f));
    }
    const auto pool = CreateThreadManager(static_cast<std::int32_t>(state.range(1)));
    Scene scene;
    for (auto _ : state) {
        scene.Setup(MakeView(), objects);
        pool->Run(
            [&](int item, int, int) {
                if (item >= scene.objectCount) return false;
                ComputeDerived(*scene.objects[static_cast<std::size_t>(item)]);
                return true;
            },
            true);
    }
    state.SetItemsProcessed(state.iterations() * TriangleCount(objects));
}
BENCHMARK(BM_SetupManyObjects)
    ->ArgsProduct({{100000, 1000000}, {1, 2, 4, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace Lnt4Lib

BENCHMARK_MAIN();
