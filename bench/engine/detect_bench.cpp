// The detection pass end to end:
// - BM_Detect: a one-sided torus of 10^3 to 10^6 triangles (two material ids) with a box
//   cutting through it, at 1920 x 1080, outline, object, normal-angle, material and
//   intersection kinds on in both halves (or all but intersection), on 1 to 8 workers, with
//   the large jobs cut into parts (split 1) or not (split 0);
// - BM_DetectObjects: many small spheres;
// - BM_DetectInterpenetrating: spheres that cut into their neighbours, with intersection
//   lines on or off;
// - BM_DetectObjectsInALine: one-triangle objects side by side along a row or a column of
//   the image;
// - BM_DetectImage: the 10^6 torus at 640 x 480 to 3840 x 2160;
// - BM_DetectTarget: a dense sphere grid, a box through it and a torus, about 1.0M
//   triangles at 1920 x 1080;
// - BM_DetectTargetFirstPass, BM_DetectLargeFirstPass, BM_DetectSmallFirstPass: a new
//   scene's first pass.
// Every iteration rebuilds the face trees (the settings change them); camera-space vertices
// and the other derived data stay cached, as for the second pass of a frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/connect_lines.h"
#include "engine/detect_lines.h"
#include "engine/scene.h"
#include "engine/testkit/scene_maker.h"
#include "engine/testkit/torus_frame.h"
#include "engine/thread_manager.h"

namespace Lnt4Lib {
namespace {

using SceneMaker::MakeBox;
using SceneMaker::Tilted;

using TorusFrame::MakeView;

std::shared_ptr<RenderObject> MakeTorus(std::int64_t triangles, Point3 position = {0, 0, -6}) {
    return SceneMaker::MakeTorus(SceneMaker::BandedTorusOfAbout(triangles), Tilted(position));
}

// A UV sphere of about `triangles` triangles (one smoothing group, one material).
std::shared_ptr<RenderObject> MakeSphere(std::int64_t triangles, float radius, Point3 at) {
    const int rings =
        std::max(3, static_cast<int>(std::sqrt(static_cast<double>(triangles) / 4.0)));
    const int segments = std::max(3, static_cast<int>(triangles / (2 * rings)));
    auto object = std::make_shared<RenderObject>();
    const float pi = 3.14159265f;
    for (int r = 0; r <= rings; ++r) {
        const float theta = pi * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s < segments; ++s) {
            const float phi = 2.0f * pi * static_cast<float>(s) / static_cast<float>(segments);
            object->vertices.push_back({radius * std::sin(theta) * std::cos(phi),
                                        radius * std::cos(theta),
                                        radius * std::sin(theta) * std::sin(phi)});
        }
    }
    auto at2 = [&](int r, int s) {
        return static_cast<std::uint32_t>(r * segments + (s % segments));
    };
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            RenderFace a;
            a.v = {at2(r, s), at2(r + 1, s + 1), at2(r, s + 1)};
            a.smoothingGroups = 1;
            RenderFace b = a;
            b.v = {at2(r, s), at2(r + 1, s), at2(r + 1, s + 1)};
            object->faces.push_back(a);
            object->faces.push_back(b);
        }
    }
    for (const Point3& p : object->vertices)
        object->objectBox.Extend(p);
    object->objectToCamera = Tilted(at);
    object->normalToCamera = object->objectToCamera;
    object->normalToCamera.T = {};
    return object;
}

std::size_t CountPieces(const LineDetectionResult& result) {
    std::size_t pieces = 0;
    for (const LineSetEdges& lineSet : result.lineSets) {
        for (const auto* half : {&lineSet.visible, &lineSet.hidden}) {
            for (const ObjectEdges& object : *half) {
                for (const auto& list : object.edges)
                    pieces += list.Size();
            }
        }
    }
    for (const IntersectionRecord& record : result.intersections)
        pieces += record.visibleEdges.Size() + record.hiddenEdges.Size();
    return pieces;
}

std::int64_t CountTriangles(const Scene& scene) {
    std::int64_t triangles = 0;
    for (const auto& object : scene.objects)
        triangles += static_cast<std::int64_t>(object->faces.size());
    return triangles;
}

// Detects the scene once per iteration; items are triangles.
void RunDetect(benchmark::State& state, const Scene& scene, const LineDetectionSettings& settings,
               int workers, bool split) {
    auto pool = CreateThreadManager(workers);
    {
        // The first pass of a scene also computes the derived data that later passes share.
        LineDetectionResult warmUp;
        DetectLines(warmUp, settings, scene, *pool, {}, nullptr, DetectionOptions{split});
    }
    std::size_t pieces = 0;
    for (auto _ : state) {
        LineDetectionResult result;
        std::string error;
        if (!DetectLines(result, settings, scene, *pool, {}, &error, DetectionOptions{split})) {
            state.SkipWithError(error.c_str());
            break;
        }
        pieces = CountPieces(result);
        benchmark::DoNotOptimize(pieces);
    }
    state.counters["pieces"] = static_cast<double>(pieces);
    state.SetItemsProcessed(state.iterations() * CountTriangles(scene));
}

// Arguments: triangles, workers, intersection kind on, large jobs split.
void BM_Detect(benchmark::State& state) {
    Scene scene;
    scene.Setup(MakeView(), TorusFrame::TorusAndBox(state.range(0)));
    const LineDetectionSettings settings =
        TorusFrame::MakeDetectSettings(scene.objectCount, state.range(2) != 0);
    RunDetect(state, scene, settings, static_cast<int>(state.range(1)), state.range(3) != 0);
}

BENCHMARK(BM_Detect)
    ->ArgsProduct({{1000, 10000, 100000, 1000000}, {1, 2, 4, 8}, {1, 0}, {1}})
    ->ArgsProduct({{100000, 1000000}, {1, 2, 4, 8}, {1, 0}, {0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// `count` spheres of about `triangles` triangles in a square grid filling the view, radius
// `radius` grid steps; every third one `zStep` grid steps further back than the one before.
std::vector<std::shared_ptr<RenderObject>> SphereGrid(int count, std::int64_t triangles,
                                                      float radius, float zStep) {
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    const float spacing = 7.2f / static_cast<float>(side);
    std::vector<std::shared_ptr<RenderObject>> objects;
    for (int i = 0; i < count; ++i) {
        const float x = (static_cast<float>(i % side) + 0.5f) * spacing - 3.6f;
        const float y = (static_cast<float>(i / side) + 0.5f) * spacing - 3.6f;
        const float z = -8.0f - zStep * spacing * static_cast<float>(i % 3);
        objects.push_back(MakeSphere(triangles, spacing * radius, {x, y * 0.56f, z}));
    }
    return objects;
}

// Arguments: objects (spheres of 200 triangles in a grid), workers.
void BM_DetectObjects(benchmark::State& state) {
    Scene scene;
    scene.Setup(MakeView(), SphereGrid(static_cast<int>(state.range(0)), 200, 0.6f, 0.0f));
    const LineDetectionSettings settings = TorusFrame::MakeDetectSettings(scene.objectCount, true);
    RunDetect(state, scene, settings, static_cast<int>(state.range(1)), true);
}

BENCHMARK(BM_DetectObjects)
    ->ArgsProduct({{100, 1000, 10000}, {1, 2, 4, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Arguments: spheres (of 2000 triangles, each cutting into its neighbours), workers,
// intersection kind on.
void BM_DetectInterpenetrating(benchmark::State& state) {
    Scene scene;
    scene.Setup(MakeView(), SphereGrid(static_cast<int>(state.range(0)), 2000, 0.7f, 0.2f));
    const LineDetectionSettings settings =
        TorusFrame::MakeDetectSettings(scene.objectCount, state.range(2) != 0);
    RunDetect(state, scene, settings, static_cast<int>(state.range(1)), true);
}

BENCHMARK(BM_DetectInterpenetrating)
    ->ArgsProduct({{100, 500}, {1, 2, 4, 8}, {1, 0}})
    ->ArgNames({"spheres", "workers", "isect"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// `count` one-triangle objects side by side along a line across the view (a row, or a
// column), each turned its own way and overlapping its neighbours on the screen, so that
// neighbours cut each other: they share image rows (or columns) with the whole line.
std::vector<std::shared_ptr<RenderObject>> ObjectsInALine(int count, bool column) {
    const float length = column ? 10.0f : 14.0f;  // in view at depth 10
    const float step = length / static_cast<float>(count);
    const float half = 1.5f * step;
    std::vector<std::shared_ptr<RenderObject>> objects;
    for (int i = 0; i < count; ++i) {
        const float along = static_cast<float>(i) * step - 0.5f * length;
        const Point3 at = column ? Point3{0.0f, along, -10.0f} : Point3{along, 0.0f, -10.0f};
        AffineMatrix pose;
        const float turn = 0.2f * static_cast<float>(i % 5);
        pose.X = {std::cos(turn), 0.0f, -std::sin(turn)};
        pose.Z = {std::sin(turn), 0.0f, std::cos(turn)};
        pose.T = at;
        auto object = std::make_shared<RenderObject>();
        object->vertices = {{-half, -half, 0.0f}, {half, -half, 0.0f}, {0.0f, half, 0.0f}};
        RenderFace face;
        face.v = {0, 1, 2};
        object->faces.push_back(face);
        for (const Point3& p : object->vertices)
            object->objectBox.Extend(p);
        object->objectToCamera = pose;
        object->normalToCamera = pose;
        object->normalToCamera.T = {};
        objects.push_back(std::move(object));
    }
    return objects;
}

// Arguments: objects, a column (1) or a row (0); two workers.
void BM_DetectObjectsInALine(benchmark::State& state) {
    Scene scene;
    scene.Setup(MakeView(),
                ObjectsInALine(static_cast<int>(state.range(0)), state.range(1) != 0));
    const LineDetectionSettings settings = TorusFrame::MakeDetectSettings(scene.objectCount, true);
    RunDetect(state, scene, settings, 2, true);
}

BENCHMARK(BM_DetectObjectsInALine)
    ->ArgsProduct({{10000, 20000, 40000}, {0, 1}})
    ->ArgNames({"objects", "column"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Arguments: image width (height 9/16 of it, 480 for 640), workers.
void BM_DetectImage(benchmark::State& state) {
    const auto width = static_cast<int>(state.range(0));
    const int height = width == 640 ? 480 : width * 9 / 16;
    Scene scene;
    scene.Setup(MakeView(width, height), TorusFrame::TorusAndBox(1000000));
    const LineDetectionSettings settings = TorusFrame::MakeDetectSettings(scene.objectCount, true);
    RunDetect(state, scene, settings, static_cast<int>(state.range(1)), true);
}

BENCHMARK(BM_DetectImage)
    ->ArgsProduct({{640, 1920, 3840}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The target scene: 10 x 10 spheres of 6400 triangles, a box through a row of them and a
// torus of 360000 triangles in front, cutting into some: about 1.0M triangles.
std::unique_ptr<Scene> MakeTargetScene() {
    std::vector<std::shared_ptr<RenderObject>> objects;
    for (int i = 0; i < 100; ++i) {
        const float x = static_cast<float>(i % 10) * 0.8f - 3.6f;
        const float y = static_cast<float>(i / 10) * 0.45f - 2.0f;
        objects.push_back(MakeSphere(6400, 0.33f, {x, y, -7.5f}));
    }
    objects.push_back(MakeBox({4.2f, 0.15f, 0.5f}, Tilted({0, -0.2f, -7.5f})));
    objects.push_back(MakeTorus(360000, {0.5f, 0, -6.5f}));
    auto scene = std::make_unique<Scene>();
    scene->Setup(MakeView(), std::move(objects));
    return scene;
}

// Arguments: workers, large jobs split.
void BM_DetectTarget(benchmark::State& state) {
    const auto scene = MakeTargetScene();
    const LineDetectionSettings settings = TorusFrame::MakeDetectSettings(scene->objectCount, true);
    RunDetect(state, *scene, settings, static_cast<int>(state.range(0)), state.range(1) != 0);
}

BENCHMARK(BM_DetectTarget)
    ->ArgsProduct({{1, 2, 4, 8}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The first pass over each new scene from makeScene, which also computes every derived
// item (camera and screen vertices, face flags, normals and boxes, edge lists).
template <typename MakeScene>
void RunFirstPass(benchmark::State& state, MakeScene&& makeScene) {
    auto pool = CreateThreadManager(static_cast<std::int32_t>(state.range(0)));
    std::int64_t triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Scene> scene = makeScene();
        const LineDetectionSettings settings =
            TorusFrame::MakeDetectSettings(scene->objectCount, true);
        triangles = CountTriangles(*scene);
        state.ResumeTiming();
        LineDetectionResult result;
        std::string error;
        if (!DetectLines(result, settings, *scene, *pool, {}, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.PauseTiming();
        benchmark::DoNotOptimize(CountPieces(result));
        scene.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * triangles);
}

// The first pass over a new target scene. Argument: workers.
void BM_DetectTargetFirstPass(benchmark::State& state) {
    RunFirstPass(state, MakeTargetScene);
}

BENCHMARK(BM_DetectTargetFirstPass)
    ->ArgsProduct({{1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The first pass over a scene of one large object, the torus of 10^6 triangles with the
// box: the derived data, the edge list and the tree of that one object come first.
// Argument: workers.
void BM_DetectLargeFirstPass(benchmark::State& state) {
    RunFirstPass(state, [] {
        auto scene = std::make_unique<Scene>();
        scene->Setup(MakeView(), TorusFrame::TorusAndBox(1000000));
        return scene;
    });
}

// A first pass on 1 and 8 workers. The CPU column counts every thread of the process, the
// pool's workers included.
void FirstPassRuns(benchmark::internal::Benchmark* runs) {
    runs->ArgsProduct({{1, 8}})
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime();
}

BENCHMARK(BM_DetectLargeFirstPass)->Apply(FirstPassRuns);

// The first pass over a small scene of a few meshes, as one frame of the reference scene
// has: a sphere of about 9600 triangles that a box cuts into and a torus of about 6000
// beside it. Its jobs are few, so how the largest of them split decides the pass's length.
// Argument: workers.
void BM_DetectSmallFirstPass(benchmark::State& state) {
    RunFirstPass(state, [] {
        std::vector<std::shared_ptr<RenderObject>> objects;
        objects.push_back(MakeSphere(9600, 1.0f, {0, 0, -6}));
        objects.push_back(MakeBox({0.5f, 0.5f, 0.5f}, Tilted({0.9f, 0.2f, -5.6f})));
        objects.push_back(MakeTorus(6000, {-1.8f, -0.3f, -7}));
        auto scene = std::make_unique<Scene>();
        scene->Setup(MakeView(), std::move(objects));
        return scene;
    });
}

BENCHMARK(BM_DetectSmallFirstPass)->Apply(FirstPassRuns);

// The connection pass on the same scene. Connecting writes its links into the detection
// result, so every iteration detects afresh outside the timed part.
void BM_ConnectDetected(benchmark::State& state) {
    Scene scene;
    scene.Setup(MakeView(), TorusFrame::TorusAndBox(state.range(0)));
    const LineDetectionSettings settings = TorusFrame::MakeDetectSettings(scene.objectCount, true);
    const LineConnectionSettings connect = TorusFrame::MakeConnectSettings();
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
