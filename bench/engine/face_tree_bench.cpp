// Face tree build over torus meshes of 10^3 to 10^6 triangles (alone, and in parts on 1 to 8
// workers), and face queries at depth
// complexity 1, 4 and 16 (that many screen-filling sheets, one object each), asked the way
// the detection pass asks them: a query rectangle per tile, candidates per short segment,
// one question per sample.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/face_tree_query.h"
#include "engine/isect_tree.h"
#include "engine/render_object_info_ex.h"
#include "engine/scene.h"
#include "engine/testkit/scene_maker.h"
#include "engine/thread_manager.h"

namespace Lnt4Lib {
namespace {

SceneView MakeView() {
    return SceneMaker::MakeView({.width = 1920, .height = 1080, .nearZ = -0.1f, .farZ = -1000.0f});
}

// A two-sided torus of about `triangles` triangles filling most of the image.
std::shared_ptr<RenderObject> MakeTorus(std::int64_t triangles) {
    SceneMaker::TorusShape shape = SceneMaker::TorusOfAbout(triangles);
    shape.winding = SceneMaker::TorusWinding::RingFirst;
    shape.faceFlags = RenderFaceFlag::TwoSided;
    return SceneMaker::MakeTorus(shape, SceneMaker::Tilted({0, 0, -6}));
}

// A wavy sheet of 2 x grid x grid triangles at depth z, a little larger than the view.
std::shared_ptr<RenderObject> MakeSheet(float z, int grid) {
    auto object = std::make_shared<RenderObject>();
    const float halfWidth = 0.85f * -z, halfHeight = 0.5f * -z;
    for (int j = 0; j <= grid; ++j) {
        for (int i = 0; i <= grid; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(grid);
            const float v = static_cast<float>(j) / static_cast<float>(grid);
            object->vertices.push_back({(2 * u - 1) * halfWidth, (2 * v - 1) * halfHeight,
                                        z + 0.3f * std::sin(17 * u) * std::cos(13 * v)});
        }
    }
    auto at = [&](int i, int j) { return static_cast<std::uint32_t>(j * (grid + 1) + i); };
    for (int j = 0; j < grid; ++j) {
        for (int i = 0; i < grid; ++i) {
            RenderFace a;
            a.v = {at(i, j), at(i + 1, j), at(i + 1, j + 1)};
            a.flags = RenderFaceFlag::TwoSided;
            RenderFace b;
            b.v = {at(i, j), at(i + 1, j + 1), at(i, j + 1)};
            b.flags = RenderFaceFlag::TwoSided;
            object->faces.push_back(a);
            object->faces.push_back(b);
        }
    }
    for (const Point3& p : object->vertices)
        object->objectBox.Extend(p);
    return object;
}

// Everything the tree build reads, computed before timing.
void PrepareDerivedData(const RenderObject& object) {
    object.info->faceBounds.Get();
    object.info->faceNormals.Get();
}

void BM_BuildFaceTree(benchmark::State& state) {
    Scene scene;
    scene.Setup(MakeView(), {MakeTorus(state.range(0))});
    const RenderObject& object = *scene.objects[0];
    PrepareDerivedData(object);
    std::size_t leaves = 0;
    for (auto _ : state) {
        ISectTree tree = CalcISectTree(&scene, &object, 0);
        leaves = tree.nodes.size();
        benchmark::DoNotOptimize(tree);
    }
    state.counters["nodes"] = static_cast<double>(leaves);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(object.faces.size()));
}
BENCHMARK(BM_BuildFaceTree)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same build cut into parts that `workers` threads of one pool share, as the detection
// pass builds a large object's tree. Arguments: triangles, workers.
void BM_BuildFaceTreeParts(benchmark::State& state) {
    Scene scene;
    scene.Setup(MakeView(), {MakeTorus(state.range(0))});
    const RenderObject& object = *scene.objects[0];
    PrepareDerivedData(object);
    auto pool = CreateThreadManager(static_cast<std::int32_t>(state.range(1)));
    const auto cut = static_cast<std::int64_t>(object.faces.size()) / RenderObjectInfoEx::TreeParts;
    for (auto _ : state) {
        ISectTreeBuild build(&scene, &object, cut);
        pool->ProcessFunc(
            [&build](ThreadProcessInfo&) {
                build.Help();
                return false;
            },
            true, nullptr);
        ISectTree tree = build.Take();
        benchmark::DoNotOptimize(tree);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(object.faces.size()));
}
BENCHMARK(BM_BuildFaceTreeParts)
    ->ArgsProduct({{100000, 1000000}, {1, 2, 4, 8}})
    ->ArgNames({"triangles", "workers"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// `layers` sheets 2 units apart, from depth 5 back, each an object of 20000 triangles
// (about 20 x 12 pixels each), with their trees built. Object 0 is the farthest sheet, so
// the object order favours no answer.
std::unique_ptr<Scene> MakeLayeredScene(int layers) {
    std::vector<std::shared_ptr<RenderObject>> objects;
    for (int k = layers - 1; k >= 0; --k)
        objects.push_back(MakeSheet(-5.0f - 2.0f * static_cast<float>(k), 100));
    auto scene = std::make_unique<Scene>();
    scene->Setup(MakeView(), std::move(objects));
    for (const auto& object : scene->objects)
        object->info->faceTree.Get();
    return scene;
}

// Where the tested segment ends: behind every sheet (always hidden), or at the mean depth
// of the nearest, wavy sheet (hidden about half the time; the visible half tests every face
// of that sheet under the point).
enum class Target { BehindAll = 0, AtFront = 1 };

// Samples along short segments over the whole image, as an edge cluster's samples.
template <typename Ask>
void RunSamples(benchmark::State& state, const Scene& scene, Ask ask) {
    FaceTreeQuery query(&scene);
    constexpr int Tile = 64, SegmentsPerTile = 8, SamplesPerSegment = 12;
    std::int64_t samples = 0;
    for (auto _ : state) {
        for (int ty = 0; ty < scene.view.height; ty += Tile) {
            for (int tx = 0; tx < scene.view.width; tx += Tile) {
                const float x0 = static_cast<float>(tx), y0 = static_cast<float>(ty);
                query.SetQueryRect({{x0, y0}, {x0 + Tile, y0 + Tile}});
                std::int32_t hint = 0;
                for (int k = 0; k < SegmentsPerTile; ++k) {
                    const float sx = x0 + 4.0f + 7.0f * static_cast<float>(k);
                    const float sy = y0 + 3.0f + 7.5f * static_cast<float>(k);
                    query.CollectCandidatesNearSegment(sx, sy, sx + 8.0f, sy + 2.0f, 0.0f);
                    for (int i = 0; i < SamplesPerSegment; ++i) {
                        const float t = (static_cast<float>(i) + 0.5f) / SamplesPerSegment;
                        ask(query, Point2{sx + 8.0f * t, sy + 2.0f * t}, hint);
                        ++samples;
                    }
                }
            }
        }
    }
    state.SetItemsProcessed(samples);
}

// The camera-space view ray through a screen point.
void ViewRay(const SceneView& view, Point2 s, Point3& dir) {
    const float u = -(s.x - view.center.x) / view.scale.x;
    const float w = -(s.y - view.center.y) / view.scale.y;
    const float length = std::sqrt(u * u + w * w + 1.0f);
    dir = {u / length, w / length, -1.0f / length};
}

void BM_IsOccluded(benchmark::State& state) {
    const auto scene = MakeLayeredScene(static_cast<int>(state.range(0)));
    const auto target = static_cast<Target>(state.range(1));
    const float depth =
        target == Target::BehindAll ? 5.0f + 2.0f * static_cast<float>(state.range(0)) : 5.0f;
    const LineDetectionSettings settings;
    std::int64_t hidden = 0;
    RunSamples(state, *scene, [&](FaceTreeQuery& query, Point2 s, std::int32_t& hint) {
        Point3 dir;
        ViewRay(scene->view, s, dir);
        const Point3 end = (depth / -dir.z) * dir;
        hidden += query.IsOccluded(s, Point3{}, end, {}, {}, &hint, settings);
    });
    state.counters["hiddenShare"] =
        static_cast<double>(hidden) / static_cast<double>(state.items_processed());
}
BENCHMARK(BM_IsOccluded)
    ->ArgsProduct({{1, 4, 16},
                   {static_cast<int>(Target::BehindAll), static_cast<int>(Target::AtFront)}})
    ->ArgNames({"layers", "atFront"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_NearestDepth(benchmark::State& state) {
    const auto scene = MakeLayeredScene(static_cast<int>(state.range(0)));
    const ObjectMask all(static_cast<std::size_t>(state.range(0)), true);
    double sum = 0.0;
    RunSamples(state, *scene, [&](FaceTreeQuery& query, Point2 s, std::int32_t&) {
        Point3 dir;
        ViewRay(scene->view, s, dir);
        sum += query.NearestDepth(s, dir, Point3{}, all, {}, {});
    });
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_NearestDepth)
    ->ArgsProduct({{1, 4, 16}})
    ->ArgNames({"layers"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace Lnt4Lib

BENCHMARK_MAIN();
