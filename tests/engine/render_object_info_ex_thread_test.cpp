// Derived data asked for from several threads at once: each item runs once and every
// thread sees the same result as a single-threaded run.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/render_object_info_ex.h"
#include "engine/scene.h"
#include "engine/testkit/scene_maker.h"
#include "tests/engine/face_tree_fixtures.h"

namespace Lnt4Lib {
namespace {

// Runs body(t) on `threads` threads that all start at the same moment.
template <typename Body>
void RunTogether(int threads, Body body) {
    // Start barrier: the last thread to arrive wakes the others. The wait predicate covers
    // spurious wakeups and threads that arrive after that notify.
    std::mutex mutex;
    std::condition_variable ready;
    int waiting = 0;  // guarded by mutex
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // t is captured by value because the loop variable changes. The rest is captured by
        // reference, which stays valid since all workers are joined before returning.
        workers.emplace_back([&, t] {
            {
                std::unique_lock lock(mutex);
                if (++waiting == threads) ready.notify_all();
                ready.wait(lock, [&] { return waiting == threads; });
            }
            body(t);
        });
    }
    for (auto& worker : workers)
        worker.join();
}

TEST(DeferredThreads, JobRunsOnceForManyAskers) {
    // Fifty rounds give many chances for the eight first Gets to overlap.
    for (int round = 0; round < 50; ++round) {
        std::atomic<int> runs{0};
        Deferred<std::vector<int>> item([&] {
            runs.fetch_add(1);
            return std::vector<int>(1000, round);
        });
        std::vector<const std::vector<int>*> seen(8);
        // Each thread stores the address it got, so equal addresses show one shared result rather
        // than per-thread copies.
        RunTogether(8, [&](int t) { seen[static_cast<std::size_t>(t)] = &item.Get(); });
        ASSERT_EQ(runs.load(), 1);
        for (const auto* result : seen)
            ASSERT_EQ(result, seen[0]);
        // Checks that the content comes from this round's job.
        ASSERT_EQ((*seen[0])[999], round);
    }
}

TEST(DeferredThreads, FailureReachesEveryAsker) {
    std::atomic<int> runs{0};
    Deferred<int> item([&]() -> int {
        runs.fetch_add(1);
        throw std::length_error("too long");
    });
    std::atomic<int> failures{0};
    // All eight threads must see the exception, not only the one whose Get ran the job.
    RunTogether(8, [&](int) {
        try {
            item.Get();
        } catch (const std::length_error&) {
            failures.fetch_add(1);
        }
    });
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(failures.load(), 8);
}

// A UV sphere of radius 1 at camera depth `depth`; some faces lie behind it (culled).
std::shared_ptr<RenderObject> MakeSphere(int rings, int segments, float depth, float x) {
    auto object = std::make_shared<RenderObject>();
    const float pi = 3.14159265f;
    // Builds rings + 1 rows of segments vertices each, so 24 and 32 give 800 vertices and 1536
    // faces. The first and last rows all sit at a pole, so some faces touching them have two
    // coincident vertices.
    for (int r = 0; r <= rings; ++r) {
        const float theta = pi * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s < segments; ++s) {
            const float phi = 2.0f * pi * static_cast<float>(s) / static_cast<float>(segments);
            object->vertices.push_back({std::sin(theta) * std::cos(phi),
                                        std::sin(theta) * std::sin(phi), std::cos(theta)});
        }
    }
    // s % segments joins the last column to the first, so s + 1 = 32 reads column 0.
    auto at = [&](int r, int s) { return static_cast<std::uint32_t>(r * segments + s % segments); };
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            RenderFace a;
            a.v = {at(r, s), at(r + 1, s), at(r + 1, s + 1)};
            RenderFace b;
            b.v = {at(r, s), at(r + 1, s + 1), at(r, s + 1)};
            object->faces.push_back(a);
            object->faces.push_back(b);
        }
    }
    object->objectBox = {{-1, -1, -1}, {1, 1, 1}};
    // Only translated: the box stays the radius-1 box in object space.
    object->objectToCamera.T = {x, 0, depth};
    return object;
}

std::vector<std::shared_ptr<RenderObject>> MakeSpheres() {
    std::vector<std::shared_ptr<RenderObject>> objects;
    for (int i = 0; i < 6; ++i) {
        // The last one straddles the near plane.
        const float depth = i == 5 ? -0.5f : -5.0f - static_cast<float>(i);
        // x runs from -2.5 to 2.5 in steps of 1, which spreads the six spheres across the view.
        objects.push_back(MakeSphere(24, 32, depth, static_cast<float>(i) - 2.5f));
    }
    return objects;
}

SceneView MakeSphereView() {
    // The near plane is moved to -0.1 so that only the last sphere crosses it; the far plane is
    // the SceneView default.
    return SceneMaker::MakeView({.nearZ = -0.1f, .farZ = SceneView{}.farZ});
}

class DerivedDataThreads : public ::testing::TestWithParam<int> {};

TEST_P(DerivedDataThreads, ItemsMatchASingleThreadedRun) {
    // reference is asked only later on the main thread, after the workers finish, and gives the
    // expected single-threaded values.
    Scene reference;
    reference.Setup(MakeSphereView(), MakeSpheres());
    Scene shared;
    shared.Setup(MakeSphereView(), MakeSpheres());
    const int threads = GetParam();
    RunTogether(threads, [&](int t) {
        // Threads walk the objects and items in different orders, so dependent items are
        // first asked from different places.
        for (std::size_t k = 0; k < shared.objects.size(); ++k) {
            const auto info =
                shared.objects[(k + static_cast<std::size_t>(t)) % shared.objects.size()]
                    ->GetInfo();
            if (t % 2 == 0) {
                info->faceBounds.Get();
                info->faceNormals.Get();
                info->cameraBox.Get();
            } else {
                info->cameraBox.Get();
                info->faceFlags.Get();
                info->screenVertices.Get();
                info->faceBounds.Get();
            }
        }
    });
    for (std::size_t i = 0; i < shared.objects.size(); ++i) {
        SCOPED_TRACE(i);
        const auto expected = reference.objects[i]->GetInfo();
        const auto actual = shared.objects[i]->GetInfo();
        EXPECT_EQ(actual->faceFlags.Get(), expected->faceFlags.Get());
        EXPECT_EQ(actual->faceNormals.Get(), expected->faceNormals.Get());
        EXPECT_EQ(actual->screenVertices.Get(), expected->screenVertices.Get());
        EXPECT_EQ(actual->faceBounds.Get().faceBoxes, expected->faceBounds.Get().faceBoxes);
        EXPECT_EQ(actual->faceBounds.Get().bounds, expected->faceBounds.Get().bounds);
        EXPECT_EQ(actual->cameraBox.Get(), expected->cameraBox.Get());
    }
}

// Items computed in chunks, with any number of threads helping, are the ones the
// whole-object jobs give: near-clipped, degenerate and mirrored faces, settings bits and
// both projections included.
TEST_P(DerivedDataThreads, ChunkedItemsMatchTheWholeObjectJobs) {
    for (const std::int32_t projection : {ProjectionPerspective, ProjectionOrthographic}) {
        SCOPED_TRACE(projection);
        const auto scene = TestScenes::MakeRandomScene(5, 2, 3000, projection);
        const LineDetectionSettings settings = TestScenes::MakeFlagSettings(2);
        for (std::int32_t o = 0; o < 2; ++o) {
            SCOPED_TRACE(o);
            RenderObject* object = scene->objects[static_cast<std::size_t>(o)].get();
            // The two infos differ only in their last constructor argument: 0 for the whole-object
            // jobs and 700 for the chunked ones.
            RenderObjectInfoEx whole(scene.get(), object, o, 0);
            RenderObjectInfoEx chunked(scene.get(), object, o, 700);
            whole.Update(scene.get(), &settings);
            chunked.Update(scene.get(), &settings);
            // Even threads help with chunks while odd threads ask for the face boxes, so chunks
            // are taken both by helpers and by askers. With one thread only the helper path runs
            // before the Gets below.
            RunTogether(GetParam(), [&](int t) {
                if (t % 2 == 0) {
                    chunked.HelpComputeFaceData();
                } else {
                    chunked.faceBounds.Get();
                }
            });
            // The whole-object results are computed here on the main thread, after the workers
            // have finished.
            EXPECT_EQ(chunked.cameraVertices.Get(), whole.cameraVertices.Get());
            EXPECT_EQ(chunked.screenVertices.Get(), whole.screenVertices.Get());
            EXPECT_EQ(chunked.cameraBox.Get(), whole.cameraBox.Get());
            EXPECT_EQ(chunked.faceFlags.Get(), whole.faceFlags.Get());
            EXPECT_EQ(chunked.faceNormals.Get(), whole.faceNormals.Get());
            EXPECT_EQ(chunked.faceBounds.Get().faceBoxes, whole.faceBounds.Get().faceBoxes);
            EXPECT_EQ(chunked.faceBounds.Get().bounds, whole.faceBounds.Get().bounds);
        }
    }
}

// One thread gives a baseline with no overlap; 2, 3 and 8 threads add contention.
INSTANTIATE_TEST_SUITE_P(Workers, DerivedDataThreads, ::testing::Values(1, 2, 3, 8));

}  // namespace
}  // namespace Lnt4Lib
