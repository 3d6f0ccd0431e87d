// The geometry modifiers' cost on a banded torus against the line effect's frame of the
// same mesh:
//   BM_PerspectiveDeform  the perspective deformation of every vertex of the 2M-triangle
//                         torus (1M vertices; two switch points, falloff 50, twist and
//                         offset), on the modifier's one thread;
//   BM_NormalCopy         the normal copy's evaluation of the 1M-face torus from a source of
//                         the same structure (the destination's normals built, matched and
//                         blended in), on its one thread;
//   BM_LineFrame          the line effect's frame at 1920 x 1080 of the 1M- and 2M-triangle
//                         tori: the scene set up from the mesh, lines detected, connected and
//                         drawn, on 1 and 4 workers.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/connect_lines.h"
#include "engine/detect_lines.h"
#include "engine/draw_lines.h"
#include "engine/line_effect_raster.h"
#include "engine/raster.h"
#include "engine/scene.h"
#include "engine/testkit/scene_maker.h"
#include "engine/testkit/torus_frame.h"
#include "engine/thread_manager.h"
#include "host/scene/mesh.h"
#include "host/scene/mesh_normals.h"
#include "modifiers/normal_copy.h"
#include "modifiers/switch_point_deformer.h"

namespace {

constexpr std::int64_t DeformTriangles = 2'000'000;  // 1M vertices
constexpr std::int64_t CopyTriangles = 1'000'000;

std::shared_ptr<Lnt4Lib::RenderObject> TheTorus(std::int64_t triangles) {
    static std::map<std::int64_t, std::shared_ptr<Lnt4Lib::RenderObject>> tori;
    auto& torus = tori[triangles];
    if (!torus)
        torus = Lnt4Lib::SceneMaker::MakeTorus(Lnt4Lib::SceneMaker::BandedTorusOfAbout(triangles),
                                               Lnt4Lib::SceneMaker::Tilted({0, 0, -6}));
    return torus;
}

// The torus in camera space (the deformer's world, with the camera at the origin).
Mesh CameraSpaceMesh(const Lnt4Lib::RenderObject& torus) {
    Mesh mesh;
    mesh.setNumVerts(static_cast<int>(torus.vertices.size()));
    for (std::size_t i = 0; i < torus.vertices.size(); ++i) {
        const Lnt4Lib::Point3 p = Lnt4Lib::TransformPoint(torus.objectToCamera, torus.vertices[i]);
        mesh.verts[i] = Point3(p.x, p.y, p.z);
    }
    mesh.setNumFaces(static_cast<int>(torus.faces.size()));
    for (std::size_t f = 0; f < torus.faces.size(); ++f)
        mesh.faces[f].setVerts(torus.faces[f].v[0], torus.faces[f].v[1], torus.faces[f].v[2]);
    return mesh;
}

void BM_PerspectiveDeform(benchmark::State& state) {
    const Mesh original = CameraSpaceMesh(*TheTorus(DeformTriangles));
    SWPointValues near;
    near.rangeValue = 5.0f;
    near.fov = 45.0f;
    SWPointValues far;
    far.rangeValue = 3.0f;
    far.fov = 30.0f;
    far.twist = 10.0f;
    far.offsetHorizontal = 5.0f;
    CameraState camera;
    PerspectiveDeformer deformer;
    deformer.Build(0, {near, far}, camera, Matrix3(), 0.5f, Point2());
    Mesh mesh = original;
    for (auto _ : state) {
        state.PauseTiming();
        mesh.verts = original.verts;
        state.ResumeTiming();
        deformer.DeformMesh(mesh, 0.0f);
        benchmark::DoNotOptimize(mesh.verts.data());
    }
    state.SetItemsProcessed(state.iterations() * original.getNumVerts());
    state.counters["vertices"] = original.getNumVerts();
}
BENCHMARK(BM_PerspectiveDeform)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NormalCopy(benchmark::State& state) {
    Mesh source = CameraSpaceMesh(*TheTorus(CopyTriangles));
    for (Face& f : source.faces)
        f.setSmGroup(1);
    MeshNormalSpec from;
    from.SetParent(&source);
    from.CheckNormals();
    from.SetParent(nullptr);
    const Mesh flat = source;
    std::vector<int> map;
    for (auto _ : state) {
        state.PauseTiming();
        Mesh dest = flat;
        state.ResumeTiming();
        dest.SpecifyNormals();
        MeshNormalSpec* to = dest.GetSpecifiedNormals();
        to->SetParent(&dest);
        to->CheckNormals();
        if (!CopyTriNormalsToTri(dest, from, *to, map, NormalCopySettings{})) {
            state.SkipWithError("the structures do not match");
            break;
        }
        benchmark::DoNotOptimize(to);
    }
    state.counters["faces"] = source.getNumFaces();
}
BENCHMARK(BM_NormalCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LineFrame(benchmark::State& state) {
    using namespace Lnt4Lib;
    const std::int64_t triangles = state.range(0);
    const auto workers = static_cast<std::int32_t>(state.range(1));
    const LineDetectionSettings detect = TorusFrame::MakeDetectSettings(1, false);
    const LineConnectionSettings connect = TorusFrame::MakeConnectSettings();
    const LineDrawSettings draw = TorusFrame::MakeDrawSettings();
    auto pool = CreateThreadManager(workers);
    Raster<ColorFloat> raster;
    raster.Resize(1920, 1080);
    LineEffectRasterForColorFloatRaster target(&raster);
    std::shared_ptr<LineEffectWorkBuffer> buffer;
    for (auto _ : state) {
        state.PauseTiming();
        raster.Fill({1.0f, 1.0f, 1.0f, 1.0f});
        // A fresh copy of the object: the mesh changed since the last frame.
        auto torus = std::make_shared<RenderObject>(*TheTorus(triangles));
        state.ResumeTiming();
        Scene scene;
        LineDetectionResult detection;
        LineConnectionResult connection;
        std::string error;
        const bool ok =
            scene.Setup(TorusFrame::MakeView(), {torus}) &&
            DetectLines(detection, detect, scene, *pool, {}, &error) &&
            ConnectLines(connection, connect, detection, scene, *pool, {}, &error) &&
            DrawLines(&target, draw, connection, scene, *pool, {}, &error, nullptr, buffer);
        if (!ok) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    state.counters["triangles"] = static_cast<double>(TheTorus(triangles)->faces.size());
}
BENCHMARK(BM_LineFrame)
    ->ArgNames({"triangles", "workers"})
    ->ArgsProduct({{CopyTriangles, DeformTriangles}, {1, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
