// What a line effect costs a small frame at 1920 x 1080 on two threads, beside the same
// frame without it: a sphere with a box cutting it, and a city of 500 boxes, each rendered
// without a line effect, with a line set that draws nothing (its one object is behind the
// camera) and with a line set over every object. That object is in every scene, so that
// the frames differ only in the effect. The line time is the difference of the
// medians with and without the effect; on small scenes it is mostly what the effect costs
// whatever the scene: its passes' set-up, its rasters and its threads.
//
//   line_effect_fixed_cost_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "bench/support/line_scenes.h"
#include "bench/support/plugin_in_process.h"
#include "bench/support/render_frames.h"

namespace {

enum class Scene : int { Sphere = 0, City = 1 };
enum class Lines : int { None = 0, Nothing = 1, Every = 2 };

constexpr int Width = 1920;
constexpr int Height = 1080;
constexpr int Threads = 2;
constexpr int CityBoxes = 500;

const Point3 SphereEye{0.0f, -90.0f, 25.0f};

// The city's camera, as BuildCity places it.
Point3 CityEye() {
    const float extent = std::ceil(std::sqrt(static_cast<float>(CityBoxes))) * 20.0f;
    return {0.0f, -1.6f * extent, 0.9f * extent};
}

// A small box just behind the eye, looking at the origin: in the scene, never in sight.
INode* AddBoxBehind(const Point3& eye) {
    const Point3 behind = eye + Normalize(eye) * 10.0f;
    return benchsupport::AddMeshNode(L"Behind", host::BuildBoxMesh(1.0f, 1.0f, 1.0f),
                                     NewDefaultStdMat(), behind);
}

// About 10,000 triangles of sphere and a box through its side, seen from the front.
Tab<INode*> BuildSphereScene() {
    Mtl* shared = NewDefaultStdMat();
    Tab<INode*> nodes;
    INode* sphere = benchsupport::AddMeshNode(L"Sphere", host::BuildSphereMesh(15.0f, 70, 70),
                                              shared, {0.0f, 0.0f, 0.0f});
    INode* box = benchsupport::AddMeshNode(L"Box", host::BuildBoxMesh(16.0f, 16.0f, 16.0f), shared,
                                           {12.0f, -6.0f, -4.0f});
    nodes.Append(1, &sphere);
    nodes.Append(1, &box);
    benchsupport::AddCameraAndLight(SphereEye, {0.0f, 0.0f, 0.0f}, {-40.0f, -60.0f, 80.0f});
    return nodes;
}

void BuildScene(Scene scene, Lines lines) {
    Tab<INode*> listed;
    if (scene == Scene::City) {
        // The city comes with its line effect over every box.
        benchsupport::BuildCity(CityBoxes);
        if (lines != Lines::Every) {
            while (GetCOREInterface()->NumEffects() > 0)
                GetCOREInterface()->DeleteEffect(0);
        }
    } else {
        listed = BuildSphereScene();
    }
    INode* behind = AddBoxBehind(scene == Scene::City ? CityEye() : SphereEye);
    if (lines == Lines::Nothing) {
        listed.SetCount(0);
        listed.Append(1, &behind);
    }
    if (lines == Lines::Nothing || (lines == Lines::Every && scene == Scene::Sphere))
        benchsupport::AddLineEffect(listed);
}

void BM_LineEffectFixedCost(benchmark::State& state) {
    static benchsupport::PluginInProcess plugin("line_effect_fixed_cost_bench");
    const auto scene = static_cast<Scene>(state.range(0));
    const auto lines = static_cast<Lines>(state.range(1));
    BuildScene(scene, lines);
    benchsupport::RenderFrames(state, Width, Height, Threads);
    benchsupport::CleanUpScene();
    const char* const sceneNames[] = {"sphere", "city500"};
    const char* const lineNames[] = {"no effect", "draws nothing", "every object"};
    state.SetLabel(std::string(sceneNames[state.range(0)]) + ", " + lineNames[state.range(1)]);
}
BENCHMARK(BM_LineEffectFixedCost)
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
