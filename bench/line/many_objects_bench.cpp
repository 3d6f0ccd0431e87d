// A city of small boxes, one node each, under a line effect whose line set lists every
// box: the frame rendered with lines, and the clean-up of the scene afterwards (every node
// leaving the scene and the line set's object list). And one-triangle objects side by side
// along one image row or column, rendered with lines at 96 x 72 on two threads: the frame's
// cost must grow with the objects, not with their square.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "bench/support/line_scene.h"
#include "bench/support/render_frames.h"
#include "host/core/render_state.h"
#include "host/scene/simple_object.h"
#include "host/scene/tri_object.h"
#include "host/shade/std_mtl.h"

namespace {

// A square grid of boxes of varied height sharing one material, a camera that sees them
// all, one light, and a line effect with one line set over every box, listed in the order
// they were made or shuffled.
void BuildCity(int boxCount, bool shuffledList = false) {
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(boxCount))));
    Mtl* shared = NewDefaultStdMat();
    Tab<INode*> boxes;
    for (int k = 0; k < boxCount; ++k) {
        TriObject* box = CreateNewTriObject();  // the node's reference owns it
        const float height = 10.0f + static_cast<float>((k * 7919) % 23);
        box->mesh = host::BuildBoxMesh(12.0f, 12.0f, height);
        INode* node = host::CreateNode((L"Box" + std::to_wstring(k)).c_str());
        node->SetObjectRef(box);
        node->SetMtl(shared);
        const float x = static_cast<float>(k % side - side / 2) * 20.0f;
        const float y = static_cast<float>(k / side - side / 2) * 20.0f;
        node->SetNodeTM(0, TransMatrix({x, y, 0.0f}));
        boxes.Append(1, &node);
    }
    const float extent = static_cast<float>(side) * 20.0f;
    benchsupport::AddCamera({0.0f, -1.6f * extent, 0.9f * extent}, {0.0f, 0.0f, 0.0f});
    benchsupport::AddLight({-extent, -extent, extent});
    if (shuffledList) std::shuffle(boxes.begin(), boxes.end(), std::mt19937(12345));
    benchsupport::AddLineEffect(boxes);
}

// `count` one-triangle objects, one unit apart along x (a row of the image) or y (a column).
void BuildLine(int count, bool column) {
    Mtl* shared = NewDefaultStdMat();
    Tab<INode*> nodes;
    for (int k = 0; k < count; ++k) {
        TriObject* triangle = CreateNewTriObject();  // the node's reference owns it
        Mesh& mesh = triangle->mesh;
        mesh.setNumVerts(3);
        mesh.setNumFaces(1);
        mesh.setVert(0, Point3(0.0f, 0.0f, 0.0f));
        mesh.setVert(1, Point3(0.9f, 0.0f, 0.0f));
        mesh.setVert(2, Point3(0.0f, 0.9f, 0.0f));
        mesh.faces[0].setVerts(0, 1, 2);
        mesh.faces[0].setEdgeVisFlags(true, true, true);
        INode* node = host::CreateNode((L"Triangle" + std::to_wstring(k)).c_str());
        node->SetObjectRef(triangle);
        node->SetMtl(shared);
        const auto along = static_cast<float>(k);
        node->SetNodeTM(0, TransMatrix(column ? Point3(0.0f, along, 0.0f)
                                              : Point3(along, 0.0f, 0.0f)));
        nodes.Append(1, &node);
    }
    const float half = 0.5f * static_cast<float>(count);
    const Point3 target = column ? Point3(0.5f, half, 0.0f) : Point3(half, 0.5f, 0.0f);
    const Point3 eye = target + Point3(0.0f, 0.0f, 2.6f * half);
    benchsupport::AddCamera(eye, target);
    benchsupport::AddLight(eye);
    benchsupport::AddLineEffect(nodes);
}

void CleanUp() {
    host::ResetScene();
    host::ResetRenderState();
}

void BM_ManyObjectsRender(benchmark::State& state) {
    benchsupport::LoadPluginOnce();
    BuildCity(static_cast<int>(state.range(0)));
    benchsupport::RenderFrames(state, 640, 480, static_cast<int>(state.range(1)));
    CleanUp();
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
    CleanUp();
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
