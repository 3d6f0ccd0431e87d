// Detection over near copies, the scenes whose cost once grew with the square of their count:
// - BM_FlatCopiesThroughCameraPlane: one-triangle objects of one plane 1e-4 apart, each
//   crossing the camera plane, so that every screen rectangle reaches across the picture;
//   intersections alone, the search for pairs that may cut each other;
// - BM_FaceCopies: one object holding copies of one triangle, with self-intersections;
// - BM_ShiftedTriangles: one-triangle objects 1e-4 apart facing the camera, overlapping on
//   screen;
// - BM_OutsideCopies: the same copies 22 px beside the picture, inside the detection margin,
//   with the kinds of a new line set;
// - BM_SharedEdgeFan: one object of faces that share one edge, their third corners around a
//   circle, with the kinds of a new line set.
// At 96 x 72 on 2 workers; but for the first and the last two, outline, object, normal-angle
// and material kinds in both halves, with intersections. Items are the copies.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/detect_lines.h"
#include "engine/scene.h"
#include "engine/testkit/scene_maker.h"
#include "engine/testkit/torus_frame.h"
#include "engine/thread_manager.h"

namespace Lnt4Lib {
namespace {

constexpr int Workers = 2;

std::shared_ptr<RenderObject> Triangle(Point3 a, Point3 b, Point3 c, int copies = 1) {
    RenderFace face;
    face.v = {0, 1, 2};
    face.smoothingGroups = 1;
    return SceneMaker::MakeObject(
        {a, b, c}, std::vector<RenderFace>(static_cast<std::size_t>(copies), face), AffineMatrix{});
}

enum class Kinds { Bench, IntersectionsOnly, NewLineSet };

void RunDetect(benchmark::State& state, std::vector<std::shared_ptr<RenderObject>> objects,
               Kinds kinds = Kinds::Bench) {
    Scene scene;
    scene.Setup(TorusFrame::MakeView(96, 72), std::move(objects));
    LineDetectionSettings settings = TorusFrame::MakeDetectSettings(scene.objectCount, true);
    if (kinds == Kinds::IntersectionsOnly) {
        for (EdgeKindFlags* half :
             {&settings.lineSetEdgeFlags[0].visible, &settings.lineSetEdgeFlags[0].hidden}) {
            half->kindEnabled = {};
            half->kindEnabled[static_cast<std::size_t>(EdgeKind::Intersection)] = true;
        }
    } else if (kinds == Kinds::NewLineSet) {
        // Visible outlines, object borders, intersections, smoothing, material and selected
        // edges, no hidden lines, and the default offscreen margins.
        EdgeKindFlags& visible = settings.lineSetEdgeFlags[0].visible;
        visible.kindEnabled = {};
        for (EdgeKind kind :
             {EdgeKind::Outline, EdgeKind::Object, EdgeKind::Intersection, EdgeKind::SmoothingGroup,
              EdgeKind::MaterialId, EdgeKind::SelectedEdge})
            visible.kindEnabled[static_cast<std::size_t>(kind)] = true;
        settings.lineSetEdgeFlags[0].hidden.kindEnabled = {};
        settings.marginXMin = settings.marginXMax = 150.0f;
        settings.marginYMin = settings.marginYMax = 150.0f;
    }
    auto pool = CreateThreadManager(Workers);
    for (auto _ : state) {
        LineDetectionResult result;
        std::string error;
        if (!DetectLines(result, settings, scene, *pool, {}, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_FlatCopiesThroughCameraPlane(benchmark::State& state) {
    std::vector<std::shared_ptr<RenderObject>> objects;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        const float x = 0.3f + 1e-4f * static_cast<float>(i);
        objects.push_back(Triangle({x, -0.5f, 2.0f}, {x, 0.5f, -10.0f}, {x, -0.5f, -10.0f}));
    }
    RunDetect(state, std::move(objects), Kinds::IntersectionsOnly);
}

void BM_FaceCopies(benchmark::State& state) {
    RunDetect(state, {Triangle({-1, -1, -10}, {1, -1, -10}, {0, 1, -9},
                               static_cast<int>(state.range(0)))});
}

void BM_ShiftedTriangles(benchmark::State& state) {
    std::vector<std::shared_ptr<RenderObject>> objects;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        const float x = -0.5f + 1e-4f * static_cast<float>(i);
        objects.push_back(
            Triangle({x, -0.5f, -10.0f}, {x + 1.0f, -0.5f, -10.0f}, {x, 0.5f, -10.0f}));
    }
    RunDetect(state, std::move(objects));
}

void BM_OutsideCopies(benchmark::State& state) {
    std::vector<std::shared_ptr<RenderObject>> objects;
    // 6 px a unit at this depth: from 22 px beside the picture outwards.
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        const float x = 11.7f + 1e-4f * static_cast<float>(i);
        objects.push_back(
            Triangle({x, -0.5f, -10.0f}, {x + 1.0f, -0.5f, -10.0f}, {x, 0.5f, -10.0f}));
    }
    RunDetect(state, std::move(objects), Kinds::NewLineSet);
}

void BM_SharedEdgeFan(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    std::vector<Point3> vertices{{0.0f, 0.0f, -10.0f}, {0.0f, 1.0f, -10.0f}};
    std::vector<RenderFace> faces;
    for (std::int64_t i = 0; i < n; ++i) {
        const double angle =
            2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
        vertices.push_back({static_cast<float>(std::cos(angle)), 0.5f,
                            static_cast<float>(-10.0 + std::sin(angle))});
        RenderFace face;
        face.v = {0, 1, static_cast<std::uint32_t>(i + 2)};
        face.smoothingGroups = 1;
        faces.push_back(face);
    }
    RunDetect(state,
              {SceneMaker::MakeObject(std::move(vertices), std::move(faces), AffineMatrix{})},
              Kinds::NewLineSet);
}

BENCHMARK(BM_FlatCopiesThroughCameraPlane)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_FaceCopies)
    ->Arg(12500)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ShiftedTriangles)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_OutsideCopies)
    ->Arg(625)
    ->Arg(1250)
    ->Arg(2500)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SharedEdgeFan)
    ->Arg(3125)
    ->Arg(6250)
    ->Arg(12500)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace Lnt4Lib

BENCHMARK_MAIN();
