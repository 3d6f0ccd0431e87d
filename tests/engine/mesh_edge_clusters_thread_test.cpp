#include "engine/mesh_edge_clusters.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render_object_info_ex.h"
#include "engine/scene.h"
#include "engine/thread_manager.h"
#include "tests/engine/mesh_edge_clusters_fixtures.h"

namespace Lnt4Lib {
namespace {

constexpr int ObjectCount = 24;

struct ObjectClusters {
    std::vector<EdgeCluster> clusters;
    std::int32_t placed = -1;
};

// A fresh scene each time: the derived data is computed by whichever worker asks first.
std::vector<std::shared_ptr<RenderObject>> MakeObjects() {
    std::vector<std::shared_ptr<RenderObject>> objects;
    for (int i = 0; i < ObjectCount; ++i) {
        const auto seed = static_cast<std::uint32_t>(100 + i);
        objects.push_back(testing::MakeRandomMesh(seed, {8 + 3 * i, 6 + 2 * i, true}));
    }
    return objects;
}

// One slot per object; one work record per worker, made on its first object and reused.
std::vector<ObjectClusters> BuildAll(Scene& scene, ThreadManager& pool) {
    std::vector<ObjectClusters> results(static_cast<std::size_t>(scene.objectCount));
    std::vector<std::shared_ptr<CalcMeshEdgeClustersWork>> work(
        static_cast<std::size_t>(pool.GetThreadCount()));
    pool.ProcessFunc(
        [&](ThreadProcessInfo& info) {
            if (info.startIndex >= scene.objectCount) return false;
            auto& record = work[static_cast<std::size_t>(info.threadIndex)];
            if (!record) record = std::make_shared<CalcMeshEdgeClustersWork>();
            ObjectClusters& slot = results[static_cast<std::size_t>(info.startIndex)];
            slot.placed = CalcMeshEdgeClusters(
                *scene.objects[static_cast<std::size_t>(info.startIndex)]->info, slot.clusters,
                &scene, info, record);
            return true;
        },
        true, nullptr);
    return results;
}

class MeshEdgeClustersThreads : public ::testing::TestWithParam<int> {};

TEST_P(MeshEdgeClustersThreads, SameClustersForAnyWorkerCount) {
    Scene reference;
    reference.Setup(testing::MakeClusterView(), MakeObjects());
    const auto onePool = CreateThreadManager(1);
    const std::vector<ObjectClusters> expected = BuildAll(reference, *onePool);

    Scene scene;
    scene.Setup(testing::MakeClusterView(), MakeObjects());
    const auto pool = CreateThreadManager(GetParam());
    const std::vector<ObjectClusters> actual = BuildAll(scene, *pool);

    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t o = 0; o < expected.size(); ++o) {
        SCOPED_TRACE(o);
        EXPECT_GT(expected[o].placed, 0);
        EXPECT_EQ(actual[o].placed, expected[o].placed);
        ASSERT_EQ(actual[o].clusters.size(), expected[o].clusters.size());
        for (std::size_t c = 0; c < expected[o].clusters.size(); ++c) {
            EXPECT_EQ(actual[o].clusters[c].edges, expected[o].clusters[c].edges);
            EXPECT_EQ(actual[o].clusters[c].box, expected[o].clusters[c].box);
        }
    }
}

// Every worker helps with one shared build of a large messy mesh, cut into small chunks:
// the list is the one a single thread gets from CalcMeshEdgeClusters.
TEST_P(MeshEdgeClustersThreads, SharedBuildGivesTheSerialList) {
    Scene scene;
    scene.Setup(testing::MakeClusterView(), {testing::MakeRandomMesh(7, {120, 90, true})});
    RenderObjectInfoEx& info = *scene.objects[0]->info;
    ObjectClusters expected;
    expected.placed = CalcMeshEdgeClusters(info, expected.clusters, &scene, ThreadProcessInfo{},
                                           std::make_shared<CalcMeshEdgeClustersWork>());

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Fresh derived data too, so the face items are computed while the build runs.
        Scene fresh;
        fresh.Setup(testing::MakeClusterView(), {testing::MakeRandomMesh(7, {120, 90, true})});
        MeshEdgeClusterBuild build(*fresh.objects[0]->info, &fresh, 512);
        const auto pool = CreateThreadManager(GetParam());
        pool->ProcessFunc(
            [&](ThreadProcessInfo& process) {
                if (process.startIndex >= GetParam()) return false;
                build.Help();
                return true;
            },
            true, nullptr);
        const MeshEdgeClusterList list = build.Take();
        EXPECT_EQ(list.edgeCount, expected.placed);
        ASSERT_EQ(list.clusters.size(), expected.clusters.size());
        for (std::size_t c = 0; c < expected.clusters.size(); ++c) {
            EXPECT_EQ(list.clusters[c].edges, expected.clusters[c].edges);
            EXPECT_EQ(list.clusters[c].box, expected.clusters[c].box);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Workers, MeshEdgeClustersThreads, ::testing::Values(1, 2, 3, 8));

}  // namespace
}  // namespace Lnt4Lib
