// One object whose every triangle has a material of its own (a multi-material of as many
// sub-materials), as exporters that give each face its own material make them, rendered
// with lines at 96 x 72 on two threads; the same triangles with one material beside it.
// The frame's cost must grow with the triangles, not with their square.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "frame/module_entry.h"
#include "frame/module_seams.h"
#include "host/base/tab.h"
#include "host/core/interface.h"
#include "host/core/render_state.h"
#include "host/render/render_loop.h"
#include "host/res/module_image.h"
#include "host/scene/camera_object.h"
#include "host/scene/light_object.h"
#include "host/scene/scene.h"
#include "host/scene/tri_object.h"
#include "host/shade/multi_mtl.h"
#include "host/shade/std_mtl.h"
#include "line/lnt4_line.h"
#include "line/lnt4_lineset.h"

namespace {

void LoadPlugin() {
    static const bool loaded = [] {
        DllMain(Lnt4ModuleImage(), 1, nullptr);
        LibInitialize();
        return true;
    }();
    (void)loaded;
}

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
    MultiMtl* multi = NewDefaultMultiMtl(materials);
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
    auto* camera = new CameraObject();
    camera->SetFOV(45.0f * std::numbers::pi_v<float> / 180.0f);
    const Point3 eye{centre, centre, 2.6f * static_cast<float>(side)}, target{centre, centre, 0.0f};
    camera->SetTDist(Length(target - eye));
    INode* cameraNode = host::CreateNode(L"Camera");
    cameraNode->SetObjectRef(camera);
    cameraNode->SetNodeTM(0, host::LookAtTM(eye, target));
    host::SetRenderCameraNode(cameraNode);
    INode* light = host::CreateNode(L"Light");
    light->SetObjectRef(new LightObject(LightKind::Omni));
    light->SetNodeTM(0, TransMatrix(eye));

    auto* line = static_cast<Lnt4Line*>(GetLnt4LineDesc()->Create(FALSE));
    GetCOREInterface()->AddEffect(line);  // the effect list holds it
    auto* lineset = static_cast<Lnt4Lineset*>(GetLnt4LinesetDesc()->Create(FALSE));
    Tab<ReferenceTarget*> linesets;
    ReferenceTarget* entry = lineset;
    linesets.Append(1, &entry);
    line->SetLinesets(linesets);
    Tab<INode*> nodes;
    nodes.Append(1, &node);
    lineset->AddObjects(nodes);
}

// Arguments: triangles, a material each (1) or one for all (0).
void BM_ManyMaterialsRender(benchmark::State& state) {
    LoadPlugin();
    BuildScene(static_cast<int>(state.range(0)), state.range(1) != 0);
    host::RenderOptions options;
    options.width = 96;
    options.height = 72;
    options.threadCount = 2;
    for (auto _ : state) {
        host::RenderResult result = host::RenderScene(options);
        if (!result.completed) state.SkipWithError(result.error.c_str());
        benchmark::DoNotOptimize(result.output);
    }
    host::ResetScene();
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
