// What specific transparency costs a frame: a UV sphere of about 10^6 triangles wearing a
// toon material, cut by a box whose material the toon material lists, 1920 x 1080, rendered
// by the stand-in renderer with the specific transparency off (0) or on (1), on 1 or 8
// shading threads. Each iteration is a whole frame: with the transparency on it includes
// the frame render info the tracer reads and the traces of every sphere pixel.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "bench/support/plugin_in_process.h"
#include "bench/support/render_frames.h"
#include "frame/module_seams.h"
#include "host/pb2/iparam_block2.h"
#include "host/ref/single_ref_maker.h"
#include "host/scene/camera_object.h"
#include "host/scene/inode.h"
#include "host/scene/light_object.h"
#include "host/scene/scene.h"
#include "host/scene/simple_camera.h"
#include "host/scene/simple_object.h"
#include "host/scene/tri_object.h"
#include "host/shade/std_mtl.h"
#include "material/lnt4_mtl.h"
#include "material/lnt4_mtl_ex.h"
#include "tests/material/toon_scene.h"

namespace transpbench {
namespace {

constexpr int Width = 1920;
constexpr int Height = 1080;
constexpr std::int64_t Triangles = 1000000;

INode* AddNode(const wchar_t* name, Object* object, const Matrix3& tm, Mtl* mtl) {
    auto* node = host::CreateNode(name);
    node->SetObjectRef(object);
    node->SetNodeTM(0, tm);
    if (mtl) node->SetMtl(mtl);
    return node;
}

// The sphere fills most of the view's height; the box cuts into its right side.
void BuildScene(Mtl* sphereMtl, Mtl* boxMtl) {
    const int rings = static_cast<int>(std::sqrt(static_cast<double>(Triangles) / 4.0));
    auto* sphere = new SimpleObject();
    sphere->mesh = host::BuildSphereMesh(50.0f, rings * 2, rings);
    AddNode(L"Sphere", sphere, Matrix3(), sphereMtl);
    TriObject* box = CreateNewTriObject();
    box->mesh = host::BuildBoxMesh(60.0f, 60.0f, 60.0f);
    AddNode(L"Box", box, RotateZMatrix(0.5f) * TransMatrix(Point3(45.0f, 20.0f, 0.0f)), boxMtl);
    auto* camera = new host::SimpleCamera();
    camera->SetFOV(60.0f * std::numbers::pi_v<float> / 180.0f);
    const Point3 eye(0.0f, -220.0f, 40.0f);
    camera->SetTDist(Length(eye));
    host::SetRenderCameraNode(AddNode(L"Camera", camera, host::LookAtTM(eye, Point3()), nullptr));
    auto* light = new LightObject(LightKind::Directional);
    AddNode(L"Light", light, host::LookAtTM(Point3(-200.0f, -300.0f, 300.0f), Point3()), nullptr);
}

void BM_SpecificTransparencyFrame(benchmark::State& state) {
    static benchsupport::PluginInProcess plugin("lnt4_transp_bench");
    const bool transparency = state.range(0) != 0;
    host::ResetScene();
    SingleRefMaker holder;
    Lnt4Mtl* toon = toonscene::MakeToonMtl(toonscene::ThreeZones(), Color(0.8f, 0.8f, 0.9f));
    holder.SetRef(toon);
    StdMat* boxMtl = NewDefaultStdMat();
    boxMtl->SetDiffuse(Color(0.3f, 0.5f, 0.8f), 0);
    auto* settings = static_cast<Lnt4MtlEx*>(toon->GetSubMtl(1));
    settings->AddMaterials({boxMtl});
    settings->SetTranspMaterialValues({80.0f});
    settings->GetParamBlock(0)->SetValue(mtlex_specificTranspEnable, 0, transparency ? 1 : 0);
    BuildScene(toon, boxMtl);
    benchsupport::RenderFrames(state, Width, Height, static_cast<int>(state.range(1)));
    state.SetLabel(transparency ? "specific transparency" : "plain");
}
BENCHMARK(BM_SpecificTransparencyFrame)
    ->ArgsProduct({{0, 1}, {1, 8}})
    ->ArgNames({"transparency", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace transpbench

BENCHMARK_MAIN();
