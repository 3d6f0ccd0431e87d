// Scene::Setup followed by the derived data every pass asks for first (camera and screen
// vertices, face flags, face normals, face boxes, camera box), on torus meshes made in code.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render_object_info_ex.h"
#include "engine/scene.h"
#include "engine/thread_manager.h"

namespace Lnt4Lib {
namespace {

// A torus of about `triangles` triangles, `offsetX` to the side, 8 units in front of the
// camera; roughly half its faces face away.
std::shared_ptr<RenderObject> MakeTorus(std::int64_t triangles, float offsetX) {
    const int rings =
        std::max(3, static_cast<int>(std::sqrt(static_cast<double>(triangles) / 2.0)));
    const int segments = std::max(3, static_cast<int>(triangles / (2 * rings)));
    auto object = std::make_shared<RenderObject>();
    const float pi = 3.14159265f;
    const float major = 2.0f, minor = 0.7f;
    for (int r = 0; r < rings; ++r) {
        const float u = 2.0f * pi * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s < segments; ++s) {
            const float v = 2.0f * pi * static_cast<float>(s) / static_cast<float>(segments);
            const float radius = major + minor * std::cos(v);
            object->vertices.push_back(
                {radius * std::cos(u), minor * std::sin(v), radius * std::sin(u)});
        }
    }
    auto at = [&](int r, int s) {
        return static_cast<std::uint32_t>((r % rings) * segments + (s % segments));
    };
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            RenderFace a;
            a.v = {at(r, s), at(r + 1, s), at(r + 1, s + 1)};
            RenderFace b;
            b.v = {at(r, s), at(r + 1, s + 1), at(r, s + 1)};
            object->faces.push_back(a);
            object->faces.push_back(b);
        }
    }
    object->objectBox = {{-major - minor, -minor, -major - minor},
                         {major + minor, minor, major + minor}};
    object->objectToCamera.X = {1, 0, 0};
    object->objectToCamera.Y = {0, 0.6f, 0.8f};  // tilted towards the camera
    object->objectToCamera.Z = {0, -0.8f, 0.6f};
    object->objectToCamera.T = {offsetX, 0, -8};
    return object;
}

SceneView MakeView() {
    SceneView view;
    view.width = 1920;
    view.height = 1080;
    view.center = {960, 540};
    view.scale = {-1500, 1500};
    view.nearZ = -0.1f;
    return view;
}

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
