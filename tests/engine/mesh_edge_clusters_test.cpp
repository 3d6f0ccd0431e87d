#include "engine/mesh_edge_clusters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/render_object_info_ex.h"
#include "engine/scene.h"
#include "engine/thread_manager.h"
#include "tests/engine/aborted_delegates.h"
#include "tests/engine/box_near.h"
#include "tests/engine/mesh_edge_clusters_fixtures.h"

namespace Lnt4Lib {
namespace {

using testing::ExpectBoxNear;
using testing::MakeCameraSpaceObject;
using testing::MakeClusterView;
using testing::MakeFace;

struct Built {
    std::vector<EdgeCluster> clusters;
    std::int32_t placed = 0;
};

Built Build(Scene& scene, std::size_t objectIndex,
            const std::shared_ptr<CalcMeshEdgeClustersWork>& work =
                std::make_shared<CalcMeshEdgeClustersWork>()) {
    Built built;
    const ThreadProcessInfo processInfo;
    built.placed = CalcMeshEdgeClusters(*scene.objects[objectIndex]->info, built.clusters, &scene,
                                        processInfo, work);
    return built;
}

Built BuildOne(std::shared_ptr<RenderObject> object, const SceneView& view = MakeClusterView()) {
    Scene scene;
    scene.Setup(view, {std::move(object)});
    return Build(scene, 0);
}

// All clustered edges in cluster order.
std::vector<MeshEdge> Flatten(const std::vector<EdgeCluster>& clusters) {
    std::vector<MeshEdge> edges;
    for (const EdgeCluster& cluster : clusters)
        edges.insert(edges.end(), cluster.edges.begin(), cluster.edges.end());
    return edges;
}

// A unit quad at depth 10 facing the camera: on screen (280, 200) to (360, 280).
std::vector<Point3> QuadVertices() {
    return {{-1, -1, -10}, {1, -1, -10}, {1, 1, -10}, {-1, 1, -10}};
}

TEST(MeshEdgeClusters, SingleTriangleGivesThreeOpenEdges) {
    const Built built = BuildOne(
        MakeCameraSpaceObject({{-1, -1, -10}, {1, -1, -10}, {1, 1, -10}}, {MakeFace(0, 1, 2)}));
    EXPECT_EQ(built.placed, 3);
    std::vector<MeshEdge> edges = Flatten(built.clusters);
    ASSERT_EQ(edges.size(), 3u);
    std::map<std::pair<int, int>, MeshEdge> byEnds;
    for (const MeshEdge& e : edges)
        byEnds[{e.vertexA, e.vertexB}] = e;
    EXPECT_EQ(byEnds[std::pair(0, 1)], (MeshEdge{0, 1, 0, MeshEdgeOpen}));
    EXPECT_EQ(byEnds[std::pair(1, 2)], (MeshEdge{1, 2, 0, MeshEdgeOpen}));
    EXPECT_EQ(byEnds[std::pair(2, 0)], (MeshEdge{2, 0, 0, MeshEdgeOpen}));
}

// Two triangles sharing the diagonal: each of the five edges lands in its own cell pair,
// and the clusters come in ascending key order.
TEST(MeshEdgeClusters, QuadEdgesAndClusterKeys) {
    const Built built =
        BuildOne(MakeCameraSpaceObject(QuadVertices(), {MakeFace(0, 1, 2), MakeFace(0, 2, 3)}));
    EXPECT_EQ(built.placed, 5);
    struct Expected {
        int key;
        MeshEdge edge;
        Box2 box;
    };
    const Expected expected[] = {
        {0x19, {2, 3, 1, MeshEdgeOpen}, {{280, 200}, {360, 200}}},  // top, columns 0 and 3
        {0x89, {0, 1, 0, MeshEdgeOpen}, {{280, 280}, {360, 280}}},  // bottom
        {0x91, {3, 0, 1, MeshEdgeOpen}, {{280, 200}, {280, 280}}},  // left
        {0x98, {1, 2, 0, MeshEdgeOpen}, {{360, 200}, {360, 280}}},  // right
        {0x99, {2, 0, 0, 1}, {{280, 200}, {360, 280}}},             // shared, oriented like face 0
    };
    ASSERT_EQ(built.clusters.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].key);
        ASSERT_EQ(built.clusters[i].edges.size(), 1u);
        EXPECT_EQ(built.clusters[i].edges[0], expected[i].edge);
        ExpectBoxNear(built.clusters[i].box, expected[i].box);
    }
}

// Faces (0, 1, 2) and (0, 2, 4) face away from the camera, (0, 2, 3) faces it; all share
// the diagonal 0-2.
TEST(MeshEdgeClusters, CulledFacesDecideOrientationAndOtherFace) {
    const std::vector<Point3> vertices = {
        {-1, -1, -10}, {-1, 1, -10}, {1, 1, -10}, {-1, 0, -10}, {1, -1, -10}};
    struct Case {
        const char* name;
        std::vector<RenderFace> faces;
        std::vector<MeshEdge> expected;  // in list order
    };
    const Case cases[] = {
        {"earlier face culled",
         {MakeFace(0, 1, 2), MakeFace(0, 2, 3)},
         {{0, 2, 1, MeshEdgeCulled}, {2, 3, 1, MeshEdgeOpen}, {3, 0, 1, MeshEdgeOpen}}},
        {"later face culled",
         {MakeFace(0, 2, 3), MakeFace(0, 1, 2)},
         {{0, 2, 0, MeshEdgeCulled}, {2, 3, 0, MeshEdgeOpen}, {3, 0, 0, MeshEdgeOpen}}},
        {"two-sided back face is not culled",
         {MakeFace(0, 1, 2, RenderFaceFlag::TwoSided), MakeFace(0, 2, 3)},
         {{2, 0, 0, 1},
          {0, 1, 0, MeshEdgeOpen},
          {1, 2, 0, MeshEdgeOpen},
          {2, 3, 1, MeshEdgeOpen},
          {3, 0, 1, MeshEdgeOpen}}},
        {"both culled", {MakeFace(0, 1, 2), MakeFace(0, 2, 4)}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        scene.Setup(MakeClusterView(), {MakeCameraSpaceObject(vertices, c.faces)});
        const Built built = Build(scene, 0);
        std::vector<MeshEdge> edges = Flatten(built.clusters);
        // Clusters reorder the list; compare as sets, then the count.
        std::vector<MeshEdge> expected = c.expected;
        auto less = [](const MeshEdge& a, const MeshEdge& b) {
            return std::tie(a.vertexA, a.vertexB, a.face0, a.face1) <
                   std::tie(b.vertexA, b.vertexB, b.face0, b.face1);
        };
        std::sort(edges.begin(), edges.end(), less);
        std::sort(expected.begin(), expected.end(), less);
        EXPECT_EQ(edges, expected);
        EXPECT_EQ(built.placed, static_cast<std::int32_t>(c.expected.size()));
    }
}

// Vertex 0 lies in front of the near plane (z > -1); vertices 1 and 2 behind it. The
// edges from vertex 0 are boxed with their near-plane crossings, and each edge gets a
// cluster of its own.
TEST(MeshEdgeClusters, NearPlaneCrossingBoxesTheEdge) {
    const Built built = BuildOne(
        MakeCameraSpaceObject({{0, 0, -0.5f}, {2, 0, -10}, {2, 2, -10}}, {MakeFace(0, 1, 2)}));
    EXPECT_EQ(built.placed, 3);
    // Both edges from vertex 0 cross z = -1 at t = 0.5 / 9.5, projected at depth -1.
    const float t = 0.5f / 9.5f;
    const float crossX = 320.0f + 400.0f * 2.0f * t;
    const float crossY = 240.0f - 400.0f * 2.0f * t;
    struct Expected {
        MeshEdge edge;
        Box2 box;
    };
    const Expected expected[] = {
        {{2, 0, 0, MeshEdgeOpen}, {{crossX, 160}, {400, crossY}}},  // key 0x39
        {{0, 1, 0, MeshEdgeOpen}, {{crossX, 240}, {400, 240}}},     // key 0x89
        {{1, 2, 0, MeshEdgeOpen}, {{400, 160}, {400, 240}}},        // key 0x98
    };
    ASSERT_EQ(built.clusters.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(built.clusters[i].edges.size(), 1u);
        EXPECT_EQ(built.clusters[i].edges[0], expected[i].edge);
        ExpectBoxNear(built.clusters[i].box, expected[i].box);
    }
}

TEST(MeshEdgeClusters, EdgeWhollyInFrontOfNearPlaneIsInNoCluster) {
    const Built built = BuildOne(
        MakeCameraSpaceObject({{0, 0, -0.5f}, {1, 0, -0.5f}, {1, 1, -10}}, {MakeFace(0, 1, 2)}));
    EXPECT_EQ(built.placed, 2);
    const std::vector<MeshEdge> edges = Flatten(built.clusters);
    ASSERT_EQ(edges.size(), 2u);
    for (const MeshEdge& e : edges)
        EXPECT_TRUE(e.vertexA == 2 || e.vertexB == 2) << "edge 0-1 lies wholly in front";
}

// A two-sided face seen edge-on is a sliver on screen and gets no face box, so the grid
// has no extent: every edge falls into column 0 and row 0.
TEST(MeshEdgeClusters, NoFaceBoxesPutEverythingIntoCellZero) {
    const Built built = BuildOne(MakeCameraSpaceObject(
        {{0, -1, -10}, {0, 0, -10}, {0, 1, -10}}, {MakeFace(0, 1, 2, RenderFaceFlag::TwoSided)}));
    EXPECT_EQ(built.placed, 3);
    ASSERT_EQ(built.clusters.size(), 1u);
    EXPECT_EQ(built.clusters[0].edges.size(), 3u);
    ExpectBoxNear(built.clusters[0].box, {{320, 200}, {320, 280}});
}

TEST(MeshEdgeClusters, NothingToDoGivesNoClusters) {
    struct Case {
        const char* name;
        std::vector<Point3> vertices;
        std::vector<RenderFace> faces;
        bool aborted;
    };
    const Case cases[] = {
        {"no faces", QuadVertices(), {}, false},
        {"no vertices", {}, {}, false},
        {"aborted", QuadVertices(), {MakeFace(0, 1, 2)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        scene.Setup(MakeClusterView(), {MakeCameraSpaceObject(c.vertices, c.faces)});
        std::vector<EdgeCluster> clusters(3);  // stale output is emptied
        ThreadProcessInfo processInfo;
        if (c.aborted) processInfo.delegate = std::make_shared<AbortedPoll>();
        EXPECT_EQ(CalcMeshEdgeClusters(*scene.objects[0]->info, clusters, &scene, processInfo,
                                       std::make_shared<CalcMeshEdgeClustersWork>()),
                  0);
        EXPECT_TRUE(clusters.empty());
    }
}

TEST(MeshEdgeClusters, MissingWorkRecordUsesATemporaryOne) {
    Scene scene;
    scene.Setup(MakeClusterView(),
                {MakeCameraSpaceObject(QuadVertices(), {MakeFace(0, 1, 2), MakeFace(0, 2, 3)})});
    std::vector<EdgeCluster> clusters;
    EXPECT_EQ(CalcMeshEdgeClusters(*scene.objects[0]->info, clusters, &scene, {}, nullptr), 5);
    EXPECT_THROW(CalcMeshEdgeClusters(*scene.objects[0]->info, clusters, nullptr, {}, nullptr),
                 std::invalid_argument);
}

// The same edges, in the same order, the same clusters and boxes as the plain reference
// build, and the same count of clustered edges.
void ExpectReferenceClusters(RenderObjectInfoEx& info, const Scene& scene,
                             const std::vector<EdgeCluster>& clusters, std::int32_t placed) {
    std::int32_t expectedPlaced = 0;
    const std::vector<EdgeCluster> expected =
        testing::ReferenceClusters(info, scene, expectedPlaced);
    EXPECT_EQ(placed, expectedPlaced);
    ASSERT_EQ(clusters.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(clusters[i].edges, expected[i].edges) << "cluster " << i;
        EXPECT_EQ(clusters[i].box, expected[i].box) << "cluster " << i;
    }
}

// Any mesh: the same edges, in the same order, the same clusters and boxes as a plain
// reference build. One work record serves every mesh, largest first, so leftovers of a
// bigger object would show.
TEST(MeshEdgeClusters, MatchesReferenceOnRandomMeshes) {
    struct Case {
        std::uint32_t seed;
        int columns, rows;
        std::int32_t projection;
    };
    const Case cases[] = {{11, 60, 45, ProjectionPerspective}, {12, 40, 30, ProjectionOrthographic},
                          {13, 25, 25, ProjectionPerspective}, {14, 9, 7, ProjectionPerspective},
                          {15, 6, 4, ProjectionOrthographic},  {16, 2, 1, ProjectionPerspective},
                          {17, 1, 1, ProjectionPerspective}};
    const auto work = std::make_shared<CalcMeshEdgeClustersWork>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        Scene scene;
        scene.Setup(MakeClusterView(c.projection),
                    {testing::MakeRandomMesh(c.seed, {c.columns, c.rows, true})});
        const Built built = Build(scene, 0, work);
        ExpectReferenceClusters(*scene.objects[0]->info, scene, built.clusters, built.placed);
    }
}

// The shared build cut into chunks of every size, from one face to the whole mesh, gives
// the reference list: the pairing of same-direction and three-face edges, faces with a
// repeated vertex and the open edges' bucket order survive the cut.
TEST(MeshEdgeClusterBuild, MatchesReferenceForAnyChunkSize) {
    struct Case {
        std::uint32_t seed;
        int columns, rows;
        std::int32_t projection;
    };
    const Case cases[] = {{31, 40, 30, ProjectionPerspective},
                          {32, 25, 20, ProjectionOrthographic},
                          {33, 3, 2, ProjectionPerspective}};
    for (const Case& c : cases) {
        for (const std::int32_t chunk : {1, 7, 100, 1 << 20}) {
            SCOPED_TRACE(std::to_string(c.seed) + " chunk " + std::to_string(chunk));
            Scene scene;
            scene.Setup(MakeClusterView(c.projection),
                        {testing::MakeRandomMesh(c.seed, {c.columns, c.rows, true})});
            RenderObjectInfoEx& info = *scene.objects[0]->info;
            MeshEdgeClusterBuild build(info, &scene, chunk);
            const MeshEdgeClusterList list = build.Take();
            ExpectReferenceClusters(info, scene, list.clusters, list.edgeCount);
        }
    }
}

TEST(MeshEdgeClusterBuild, EmptyMeshesAndMissingScene) {
    const std::vector<RenderFace> oneFace = {MakeFace(0, 1, 2)};
    for (const auto& [vertices, faces] : {std::pair{QuadVertices(), std::vector<RenderFace>{}},
                                          std::pair{std::vector<Point3>{}, oneFace}}) {
        Scene scene;
        scene.Setup(MakeClusterView(), {MakeCameraSpaceObject(vertices, faces)});
        MeshEdgeClusterBuild build(*scene.objects[0]->info, &scene, 4);
        const MeshEdgeClusterList list = build.Take();
        EXPECT_TRUE(list.clusters.empty());
        EXPECT_EQ(list.edgeCount, 0);
    }
    Scene scene;
    scene.Setup(MakeClusterView(), {MakeCameraSpaceObject(QuadVertices(), oneFace)});
    MeshEdgeClusterBuild build(*scene.objects[0]->info, nullptr, 4);
    EXPECT_THROW(build.Help(), std::invalid_argument);
    EXPECT_THROW(build.Help(), std::invalid_argument);  // kept for every helper
}

// On a clean grid every undirected vertex pair with a face that is not culled is listed
// exactly once: face0 is such a face, the edge runs in its winding, and face1 is the
// other face, or -2 when that one is culled, or -1 on the border.
TEST(MeshEdgeClusters, CleanGridListsEveryVisibleEdgeOnce) {
    for (const std::uint32_t seed : {21u, 22u, 23u}) {
        SCOPED_TRACE(seed);
        Scene scene;
        scene.Setup(MakeClusterView(), {testing::MakeRandomMesh(seed, {30, 20, false})});
        RenderObjectInfoEx& info = *scene.objects[0]->info;
        const RenderObject& object = *info.object;
        const UnfilledList<std::uint8_t>& flags = info.faceFlags.Get();
        // Undirected pair -> (face, runs from the smaller vertex) for each face using it.
        std::map<std::pair<int, int>, std::vector<std::pair<int, bool>>> uses;
        for (std::size_t f = 0; f < object.faces.size(); ++f) {
            for (int j = 0; j < 3; ++j) {
                const int a = int(object.faces[f].v[std::size_t(j)]);
                const int b = int(object.faces[f].v[std::size_t((j + 1) % 3)]);
                uses[{std::min(a, b), std::max(a, b)}].push_back({int(f), a < b});
            }
        }
        const auto nearZ = scene.view.nearZ;
        const UnfilledList<Point3>& camera = info.cameraVertices.Get();
        const std::vector<MeshEdge> listed = Flatten(Build(scene, 0).clusters);
        std::map<std::pair<int, int>, MeshEdge> byPair;
        for (const MeshEdge& e : listed) {
            const auto key =
                std::pair(std::min(e.vertexA, e.vertexB), std::max(e.vertexA, e.vertexB));
            EXPECT_TRUE(byPair.emplace(key, e).second) << "listed twice";
        }
        for (const auto& [pair, faces] : uses) {
            ASSERT_LE(faces.size(), 2u);
            auto culled = [&](int f) { return IsCulledFace(flags[std::size_t(f)]); };
            const bool anyShown =
                !culled(faces[0].first) || (faces.size() == 2 && !culled(faces[1].first));
            const bool clustered = !(camera[std::size_t(pair.first)].z > nearZ &&
                                     camera[std::size_t(pair.second)].z > nearZ);
            const auto it = byPair.find(pair);
            if (!anyShown || !clustered) {
                EXPECT_TRUE(it == byPair.end());
                continue;
            }
            ASSERT_TRUE(it != byPair.end());
            const MeshEdge& e = it->second;
            const auto owner = faces[0].first == e.face0 ? faces[0] : faces[1];
            EXPECT_EQ(owner.first, e.face0);
            EXPECT_FALSE(culled(e.face0));
            EXPECT_EQ(owner.second, e.vertexA < e.vertexB) << "runs in face0's winding";
            if (faces.size() == 1) {
                EXPECT_EQ(e.face1, MeshEdgeOpen);
            } else {
                const int other = faces[0].first == e.face0 ? faces[1].first : faces[0].first;
                EXPECT_EQ(e.face1, culled(other) ? MeshEdgeCulled : other);
            }
        }
    }
}

}  // namespace
}  // namespace Lnt4Lib
