#include "host/render/ray_caster.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/scene/simple_object.h"
#include "host/testkit/test_meshes.h"

namespace {

// A sphere of 2 x 160 x 79 triangles: enough that the tree's top levels are split
// side by side and its subtrees laid out after them.
std::vector<host::RayTriangle> SphereTriangles() {
    return hostkit::RayTrianglesOf(host::BuildSphereMesh(10.0f, 160, 80));
}

Point3 Centroid(const host::RayTriangle& t) {
    return (t.p0 + t.p1 + t.p2) * (1.0f / 3.0f);
}

class RayCasterThreads : public ::testing::TestWithParam<int> {};

// On a closed convex mesh, a ray coming in along a triangle's normal to its centroid meets
// that triangle first: a node laid out in the wrong place loses some of them.
TEST_P(RayCasterThreads, RaysTowardEachTriangleFindIt) {
    const std::vector<host::RayTriangle> triangles = SphereTriangles();
    const host::RayCaster caster(triangles, {}, GetParam());
    int tested = 0;
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        const host::RayTriangle& t = triangles[i];
        const Point3 n = CrossProd(t.p1 - t.p0, t.p2 - t.p0);
        if (Length(n) < 1e-4f) continue;
        const Point3 dir = -Normalize(n);
        const Point3 origin = Centroid(t) - dir * 5.0f;
        const host::RayHit hit = caster.Intersect(origin, dir, 0.0f, 100.0f);
        ASSERT_EQ(hit.triangle, static_cast<int>(i));
        EXPECT_NEAR(hit.t, 5.0f, 1e-3f);
        EXPECT_FALSE(caster.Occluded(origin, dir, 0.0f, 4.9f, -1)) << "stops short of it";
        EXPECT_TRUE(caster.Occluded(origin, dir, 0.0f, 5.1f, -1));
        ++tested;
    }
    EXPECT_GT(tested, 25000);
}

// The hits of rays in many directions through the sphere are the same, bit for bit, as
// those of a tree built on one thread.
TEST_P(RayCasterThreads, HitsAreTheSameAsWithOneThread) {
    const std::vector<host::RayTriangle> triangles = SphereTriangles();
    const host::RayCaster single(triangles, {}, 1);
    const host::RayCaster caster(triangles, {}, GetParam());
    for (int i = 0; i < 4000; ++i) {
        // Origins on a ring outside the sphere, aimed at points scattered inside it.
        const float a = 0.0157f * static_cast<float>(i);
        const Point3 origin(25.0f * std::cos(a), 25.0f * std::sin(a),
                            0.37f * static_cast<float>(i % 50) - 9.0f);
        const Point3 target(std::sin(0.7f * i) * 6.0f, std::cos(1.3f * i) * 6.0f,
                            std::sin(2.9f * i) * 6.0f);
        const Point3 dir = target - origin;
        const host::RayHit want = single.Intersect(origin, dir, 0.0f, 10.0f);
        const host::RayHit got = caster.Intersect(origin, dir, 0.0f, 10.0f);
        ASSERT_EQ(got.triangle, want.triangle) << i;
        ASSERT_EQ(got.t, want.t) << i;
        ASSERT_EQ(got.u, want.u) << i;
        ASSERT_EQ(got.v, want.v) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Workers, RayCasterThreads, ::testing::Values(1, 2, 3, 8));

// A dense mesh seen from afar: small triangles far from the rays' origin, with rays aimed
// at points on the edges they share. Each pair of neighbours must agree on the side of
// their edge a ray passes, or the ray slips between them to whatever lies behind.
TEST(RayCaster, RaysAtSharedEdgesHitTheMesh) {
    constexpr float Half = 1.0f;
    const std::unique_ptr<Mesh> grid = hostkit::MakeGridPlane(Half, 64);
    const Point3 away(0.31f, -0.27f, -9.0f);
    for (int i = 0; i < grid->getNumVerts(); ++i)
        grid->setVert(i, grid->getVert(i) + away);
    const std::vector<host::RayTriangle> triangles = hostkit::RayTrianglesOf(*grid);
    const host::RayCaster caster(triangles, {}, 1);
    int missed = 0;
    int aimed = 0;
    for (const host::RayTriangle& t : triangles) {
        const Point3 corners[3] = {t.p0, t.p1, t.p2};
        for (int k = 0; k < 3; ++k) {
            const Point3 a = corners[k];
            const Point3 b = corners[(k + 1) % 3];
            for (float f : {0.2f, 0.5f, 0.7f}) {
                const Point3 target = a + (b - a) * f;
                const Point3 local = target - away;
                if (std::fabs(std::fabs(local.x) - Half) < 1e-3f ||
                    std::fabs(std::fabs(local.y) - Half) < 1e-3f)
                    continue;  // the grid's border has no neighbour behind it
                ++aimed;
                missed += caster.Intersect(Point3(), target, 0.0f, 2.0f).triangle < 0;
            }
        }
    }
    EXPECT_GT(aimed, 60000);
    EXPECT_EQ(missed, 0);
}

// Copies of one triangle at one spot, between triangles elsewhere: a ray through them hits
// the lowest copy, and skipping that one, as a shadow ray from it does, still finds the
// others. 10000 copies make a leaf of the tree's top levels, 100 one of a subtree.
TEST(RayCaster, StackedCopiesHitLikeTheLowestOne) {
    struct Case {
        int copies;
        int workers;
    };
    for (const Case& c : {Case{1, 1}, Case{100, 1}, Case{100, 8}, Case{10000, 1}, Case{10000, 8}}) {
        SCOPED_TRACE(testing::Message() << c.copies << " copies, " << c.workers << " workers");
        std::vector<host::RayTriangle> triangles;
        for (int i = 0; i < c.copies; ++i) {
            const Point3 off(100.0f + static_cast<float>(i), 0.0f, 0.0f);
            triangles.push_back(
                {Point3(-1, -1, 0) + off, Point3(1, -1, 0) + off, Point3(0, 1, 0) + off, 0, 2 * i});
            triangles.push_back(
                {Point3(-1, -1, 0), Point3(1, -1, 0), Point3(0, 1, 0), 0, 2 * i + 1});
        }
        const host::RayCaster caster(triangles, {}, c.workers);
        for (const Point3 origin :
             {Point3(0, 0, 10), Point3(0.3f, -0.5f, 10), Point3(-0.2f, 0.4f, 10)}) {
            const host::RayHit hit = caster.Intersect(origin, Point3(0, 0, -1), 0.0f, 100.0f);
            EXPECT_EQ(hit.triangle, 1);
            EXPECT_EQ(hit.t, 10.0f);
            EXPECT_EQ(caster.Occluded(origin, Point3(0, 0, -1), 0.0f, 100.0f, 1), c.copies > 1);
            EXPECT_TRUE(caster.Occluded(origin, Point3(0, 0, -1), 0.0f, 100.0f, 3))
                << "a copy skipped, or none";
            EXPECT_FALSE(caster.Occluded(origin, Point3(0, 0, -1), 0.0f, 9.9f, -1));
        }
        EXPECT_EQ(caster.Intersect(Point3(0, 0, -10), Point3(0, 0, 1), 0.0f, 100.0f).triangle, 1)
            << "from behind";
    }
}

// Three planes x = -1, 0, 1 of 12000 triangles each: every centroid shares its x with a
// whole plane, so the top split's middle falls inside a run of equal keys that spans its
// measuring chunks. A triangle put in the wrong half or lost shows as a wrong or missing hit
// when rays along x start just before each plane in turn.
TEST_P(RayCasterThreads, SplitsThroughRunsOfEqualCentroidsKeepEveryTriangle) {
    constexpr int Planes = 3;
    constexpr int PerPlane = 12000;
    constexpr int Columns = 130;
    constexpr float Cell = 0.015f;
    std::vector<host::RayTriangle> triangles;
    for (int p = 0; p < Planes; ++p) {
        const auto x = static_cast<float>(p - 1);
        for (int j = 0; j < PerPlane; ++j) {
            const float y = static_cast<float>(j % Columns) * Cell;
            const float z = static_cast<float>(j / Columns) * Cell;
            triangles.push_back({Point3(x, y, z), Point3(x, y + Cell, z), Point3(x, y, z + Cell), 0,
                                 p * PerPlane + j});
        }
    }
    const host::RayCaster caster(triangles, {}, GetParam());
    // Slightly off the axis: an axis-aligned ray keeps every box it is level with.
    const Point3 dir(1.0f, 0.0005f, 0.0003f);
    int wrong = 0;
    for (int j = 0; j < PerPlane; ++j) {
        const Point3 origin(-5.0f, static_cast<float>(j % Columns) * Cell + 0.002f,
                            static_cast<float>(j / Columns) * Cell + 0.002f);
        for (int p = 0; p < Planes; ++p) {
            // Just before plane p, so planes nearer the origin are out of range.
            const float tMin = 3.5f + static_cast<float>(p);
            const host::RayHit hit = caster.Intersect(origin, dir, tMin, 100.0f);
            if (hit.triangle != p * PerPlane + j || std::fabs(hit.t - tMin - 0.5f) > 1e-4f) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(RayCaster, AnEmptyCasterHitsNothing) {
    const host::RayCaster caster({}, {}, 8);
    EXPECT_EQ(caster.Intersect(Point3(), Point3(0, 0, -1), 0.0f, 100.0f).triangle, -1);
    EXPECT_FALSE(caster.Occluded(Point3(), Point3(0, 0, -1), 0.0f, 100.0f, -1));
}

}  // namespace
