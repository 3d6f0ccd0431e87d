// One object whose every triangle has a material of its own (a multi-material of as many
// sub-materials), as exporters that give each face its own material make them, rendered
// with lines at 96 x 72 on two threads; the same triangles with one material beside it.
// The frame's cost must grow with the triangles, not with their square.

#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/support/line_scenes.h"
#include "bench/support/render_frames.h"
#include "host/core/render_state.h"
#include "host/scene/tri_object.h"
#include "host/shade/multi_mtl.h"
#include "host/shade/std_mtl.h"

namespace {

// A square grid of separate triangles in one mesh, triangle k with material id k when
// `materialEach`, else 0; a camera above it, a light and a line effect over the object.
void BuildScene(int triangles, bool materialEach) {
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(triangles))));
    auto* object = CreateNewTriObject();  // the node's reference owns it
    Mesh& mesh = object->mesh;
    mesh.setNumVerts(3 * triangles);
    mesh.setNumFaces(triangles);
    for (int k = 0; k < triangles; ++k) {
        const float x = static_cast<float>(k % side);
        const float y = static_cast<float>(k / side);
        mesh.setVert(3 * k, Point3(x, y, 0.0f));
        mesh.setVert(3 * k + 1, Point3(x + 0.9f, y, 0.0f));
        mesh.setVert(3 * k + 2, Point3(x, y + 0.9f, 0.0f));
        Face& face = mesh.faces[static_cast<std::size_t>(k)];
        face.setVerts(3 * k, 3 * k + 1, 3 * k + 2);
        face.setEdgeVisFlags(true, true, true);
        face.setSmGroup(1);
        face.setMatID(static_cast<MtlID>(materialEach ? k : 0));
    }
    const int materials = materialEach ? triangles : 1;
    host::MultiSubMtl* multi = host::NewMultiSubMtl(materials);
    for (int m = 0; m < materials; ++m) {
        StdMat* sub = NewDefaultStdMat();
        sub->SetDiffuse(Color(static_cast<float>(m % 7) / 7.0f, static_cast<float>(m % 5) / 5.0f,
                              static_cast<float>(m % 3) / 3.0f),
                        0);
        multi->SetSubMtl(m, sub);
    }
    INode* node = host::CreateNode(L"Triangles");
    node->SetObjectRef(object);
    node->SetMtl(multi);

    const float centre = static_cast<float>(side) * 0.5f;
    const Point3 eye{centre, centre, 2.6f * static_cast<float>(side)};
    benchsupport::AddCamera(eye, {centre, centre, 0.0f});
    benchsupport::AddLight(eye);
    Tab<INode*> nodes;
    nodes.Append(1, &node);
    benchsupport::AddLineEffect(nodes);
}

// Arguments: triangles, a material each (1) or one for all (0).
void BM_ManyMaterialsRender(benchmark::State& state) {
    benchsupport::LoadPluginOnce();
    BuildScene(static_cast<int>(state.range(0)), state.range(1) != 0);
    benchsupport::RenderFrames(state, 96, 72, 2);
    host::ResetRenderState();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ManyMaterialsRender)
    ->ArgsProduct({{5'000, 20'000, 50'000}, {1, 0}})
    ->ArgNames({"triangles", "materialEach"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
