// The geometry modifiers' cost on a banded torus of about 2M triangles (1M vertices),
// against the line effect's frame of the same mesh:
//   BM_PerspectiveDeform  the perspective deformation of every vertex (two switch points,
//                         falloff 50, twist and offset), on the modifier's one thread;
//   BM_LineFrame          the line effect's frame at 1920 x 1080: the scene set up from the
//                         mesh, lines detected, connected and drawn, on 1 and 4 workers.

#include <benchmark/benchmark.h>

#include <cstdint>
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
#include "modifiers/perspective_deformer.h"

namespace {

constexpr std::int64_t Triangles = 2'000'000;

std::shared_ptr<Lnt4Lib::RenderObject> TheTorus() {
    static const auto torus =
        Lnt4Lib::SceneMaker::MakeTorus(Lnt4Lib::SceneMaker::BandedTorusOfAbout(Triangles),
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
    const Mesh original = CameraSpaceMesh(*TheTorus());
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

void BM_LineFrame(benchmark::State& state) {
    using namespace Lnt4Lib;
    const auto workers = static_cast<std::int32_t>(state.range(0));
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
        auto torus = std::make_shared<RenderObject>(*TheTorus());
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
    state.counters["triangles"] = static_cast<double>(TheTorus()->faces.size());
}
BENCHMARK(BM_LineFrame)
    ->ArgName("workers")
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
