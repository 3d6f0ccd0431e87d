// The detection pass end to end: a one-sided torus of 10^3 to 10^6 triangles (two material
// ids) with a box cutting through it, at 1920 x 1080, outline, object, normal-angle,
// material and intersection kinds on in both halves (or all but intersection), on 1 to 8
// workers. Every iteration
// rebuilds the face trees (the settings change them); camera-space vertices stay cached.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/connect_lines.h"
#include "engine/detect_lines.h"
#include "engine/scene.h"
#include "engine/thread_manager.h"

namespace Lnt4Lib {
namespace {

SceneView MakeView() {
    SceneView view;
    view.width = 1920;
    view.height = 1080;
    view.center = {960, 540};
    view.scale = {-1200, 1200};
    view.nearZ = -0.1f;
    view.farZ = -1000.0f;
    return view;
}

AffineMatrix Tilted(Point3 at) {
    AffineMatrix m;
    m.Y = {0, 0.6f, 0.8f};
    m.Z = {0, -0.8f, 0.6f};
    m.T = at;
    return m;
}

std::shared_ptr<RenderObject> MakeTorus(std::int64_t triangles) {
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
            a.v = {at(r, s), at(r, s + 1), at(r + 1, s + 1)};
            a.materialId = static_cast<std::uint16_t>((r / 4) % 2);
            a.smoothingGroups = 1;
            RenderFace b = a;
            b.v = {at(r, s), at(r + 1, s + 1), at(r + 1, s)};
            object->faces.push_back(a);
            object->faces.push_back(b);
        }
    }
    for (const Point3& p : object->vertices)
        object->objectBox.Extend(p);
    object->objectToCamera = Tilted({0, 0, -6});
    object->normalToCamera = object->objectToCamera;
    object->normalToCamera.T = {};
    return object;
}

std::shared_ptr<RenderObject> MakeBox(Point3 h, Point3 at) {
    auto object = std::make_shared<RenderObject>();
    for (int i = 0; i < 8; ++i)
        object->vertices.push_back({i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z});
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) {
        RenderFace a;
        a.v = {static_cast<std::uint32_t>(q[0]), static_cast<std::uint32_t>(q[1]),
               static_cast<std::uint32_t>(q[2])};
        RenderFace b;
        b.v = {static_cast<std::uint32_t>(q[0]), static_cast<std::uint32_t>(q[2]),
               static_cast<std::uint32_t>(q[3])};
        object->faces.push_back(a);
        object->faces.push_back(b);
    }
    for (const Point3& p : object->vertices)
        object->objectBox.Extend(p);
    object->objectToCamera = Tilted(at);
    object->normalToCamera = object->objectToCamera;
    object->normalToCamera.T = {};
    return object;
}

LineDetectionSettings MakeSettings(int objectCount, bool intersections) {
    LineDetectionSettings settings;
    settings.lineSetEdgeFlags.resize(1);
    for (EdgeKindFlags* half :
         {&settings.lineSetEdgeFlags[0].visible, &settings.lineSetEdgeFlags[0].hidden}) {
        for (EdgeKind kind : {EdgeKind::Outline, EdgeKind::Object, EdgeKind::NormalAngle,
                              EdgeKind::MaterialId, EdgeKind::Intersection}) {
            half->kindEnabled[static_cast<std::size_t>(kind)] = true;
        }
        half->kindEnabled[static_cast<std::size_t>(EdgeKind::Intersection)] = intersections;
        half->cosNormalMin = 0.5f;
    }
    settings.objectSettings.resize(static_cast<std::size_t>(objectCount));
    for (auto& object : settings.objectSettings)
        object.lineSetIndex = 0;
    return settings;
}

void BM_Detect(benchmark::State& state) {
    Scene scene;
    scene.Setup(MakeView(), {MakeTorus(state.range(0)), MakeBox({0.6f, 1.2f, 0.6f}, {2, 0, -6})});
    // Third argument 0: no intersection kind, which leaves only the object jobs.
    const LineDetectionSettings settings = MakeSettings(scene.objectCount, state.range(2) != 0);
    auto pool = CreateThreadManager(static_cast<std::int32_t>(state.range(1)));
    std::size_t pieces = 0;
    for (auto _ : state) {
        LineDetectionResult result;
        std::string error;
        if (!DetectLines(result, settings, scene, *pool, {}, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        pieces = 0;
        for (const auto& half : {&result.lineSets[0].visible, &result.lineSets[0].hidden}) {
            for (const ObjectEdges& object : *half) {
                for (const auto& list : object.edges)
                    pieces += list.Size();
            }
        }
        for (const IntersectionRecord& record : result.intersections)
            pieces += record.visibleEdges.Size() + record.hiddenEdges.Size();
        benchmark::DoNotOptimize(pieces);
    }
    state.counters["pieces"] = static_cast<double>(pieces);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_Detect)
    ->ArgsProduct({{1000, 10000, 100000, 1000000}, {1, 2, 4, 8}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The connection pass on the same scene. Connecting writes its links into the detection
// result, so every iteration detects afresh outside the timed part.
void BM_ConnectDetected(benchmark::State& state) {
    Scene scene;
    scene.Setup(MakeView(), {MakeTorus(state.range(0)), MakeBox({0.6f, 1.2f, 0.6f}, {2, 0, -6})});
    const LineDetectionSettings settings = MakeSettings(scene.objectCount, true);
    LineConnectionSettings connect;
    connect.lineSets.resize(1);
    auto pool = CreateThreadManager(static_cast<std::int32_t>(state.range(1)));
    std::size_t strokes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto detection = std::make_unique<LineDetectionResult>();
        auto result = std::make_unique<LineConnectionResult>();
        std::string error;
        bool detected = DetectLines(*detection, settings, scene, *pool, {}, &error);
        state.ResumeTiming();
        if (!detected || !ConnectLines(*result, connect, *detection, scene, *pool, {}, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.PauseTiming();
        strokes = 0;
        for (const LineSetStrokes& lineSet : result->lineSets) {
            for (const auto& list : lineSet.visible)
                strokes += list.Size();
            for (const auto& list : lineSet.hidden)
                strokes += list.Size();
        }
        result.reset();
        detection.reset();
        state.ResumeTiming();
    }
    state.counters["strokes"] = static_cast<double>(strokes);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_ConnectDetected)
    ->ArgsProduct({{1000, 10000, 100000, 1000000}, {1, 2, 4, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace Lnt4Lib

BENCHMARK_MAIN();
