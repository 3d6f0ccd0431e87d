// A city of small boxes, one node each, under a line effect whose line set lists every
// box: the frame rendered with lines, and the clean-up of the scene afterwards (every node
// leaving the scene and the line set's object list); and one-triangle objects side by side
// along one row or one column of the image, whose time per object must stay flat as their
// count grows.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/line_scenes.h"
#include "bench/support/render_frames.h"
#include "host/scene/tri_object.h"
#include "host/shade/std_mtl.h"

namespace {

using benchsupport::BuildCity;
using benchsupport::CleanUpScene;

// `count` one-triangle objects, one unit apart along x (a row of the image) or y (a column).
void BuildLine(int count, bool column) {
    Mtl* shared = NewDefaultStdMat();
    Tab<INode*> nodes;
    for (int k = 0; k < count; ++k) {
        Mesh mesh;
        mesh.setNumVerts(3);
        mesh.setNumFaces(1);
        mesh.setVert(0, Point3(0.0f, 0.0f, 0.0f));
        mesh.setVert(1, Point3(0.9f, 0.0f, 0.0f));
        mesh.setVert(2, Point3(0.0f, 0.9f, 0.0f));
        mesh.faces[0].setVerts(0, 1, 2);
        mesh.faces[0].setEdgeVisFlags(true, true, true);
        const auto along = static_cast<float>(k);
        INode* node = benchsupport::AddMeshNode(
            L"Triangle" + std::to_wstring(k), std::move(mesh), shared,
            column ? Point3(0.0f, along, 0.0f) : Point3(along, 0.0f, 0.0f));
        nodes.Append(1, &node);
    }
    const float half = 0.5f * static_cast<float>(count);
    const Point3 target = column ? Point3(0.5f, half, 0.0f) : Point3(half, 0.5f, 0.0f);
    const Point3 eye = target + Point3(0.0f, 0.0f, 2.6f * half);
    benchsupport::AddCameraAndLight(eye, target, eye);
    benchsupport::AddLineEffect(nodes);
}

void BM_ManyObjectsRender(benchmark::State& state) {
    benchsupport::LoadPluginOnce();
    BuildCity(static_cast<int>(state.range(0)));
    benchsupport::RenderFrames(state, 640, 480, static_cast<int>(state.range(1)));
    CleanUpScene();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ManyObjectsRender)
    ->ArgsProduct({{300, 3000}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Arguments: objects, a column (1) or a row (0).
void BM_ObjectsInALineRender(benchmark::State& state) {
    benchsupport::LoadPluginOnce();
    BuildLine(static_cast<int>(state.range(0)), state.range(1) != 0);
    benchsupport::RenderFrames(state, 96, 72, 2);
    CleanUpScene();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ObjectsInALineRender)
    ->ArgsProduct({{10'000, 20'000, 40'000}, {0, 1}})
    ->ArgNames({"objects", "column"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The second argument 1 shuffles the line set's list: the scene's nodes then leave it
// from anywhere in the list.
void BM_ManyObjectsCleanUp(benchmark::State& state) {
    benchsupport::LoadPluginOnce();
    for (auto _ : state) {
        state.PauseTiming();
        BuildCity(static_cast<int>(state.range(0)), state.range(1) != 0);
        state.ResumeTiming();
        CleanUpScene();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ManyObjectsCleanUp)
    ->ArgsProduct({benchmark::CreateRange(500, 32000, 4), {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
