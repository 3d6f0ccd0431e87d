#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "host/scene/mesh.h"
#include "host/scene/mn_mesh.h"
#include "modifiers/switch_point_deformer.h"

namespace switch_point_deformer_test {
namespace {

constexpr double Pi = std::numbers::pi;

double TanHalfDeg(double deg) {
    return std::tan(deg * Pi / 360.0);
}

SWPointValues Point(float range, float fovDeg) {
    SWPointValues v;
    v.rangeValue = range;
    v.fov = fovDeg;
    return v;
}

CameraState Camera45() {
    CameraState cs;
    cs.fov = static_cast<float>(Pi / 4.0);
    return cs;
}

PerspectiveDeformer Built(const std::vector<SWPointValues>& values, float smoothing = 0.0f,
                          CameraState cs = Camera45(), Point2 offset = {}) {
    PerspectiveDeformer d;
    d.Build(0, values, cs, Matrix3(), smoothing, offset);
    return d;
}

void ExpectNear(const Point3& got, double x, double y, double z, double tol = 1e-3) {
    EXPECT_NEAR(got.x, x, tol);
    EXPECT_NEAR(got.y, y, tol);
    EXPECT_NEAR(got.z, z, tol);
}

// A switch point with the camera's own angle keeps every point where it is, before it,
// beyond it, and on or behind the camera plane.
TEST(PerspectiveDeformer, TheCamerasOwnAngleMovesNothing) {
    const PerspectiveDeformer d = Built({Point(100, 45)});
    for (Point3 p :
         {Point3(3, -2, -50), Point3(10, 20, -100), Point3(-7, 4, -350), Point3(1, 1, -0.5f)})
        ExpectNear(d.DeformPoint(p, 0.0f), p.x, p.y, p.z);
}

// Two switch points without falloff: between them the frame's half width, twist and
// offset go straight from one key to the next, and the point is scaled by the camera's
// half width over the frame's, turned by the twist and shifted by the offset.
TEST(PerspectiveDeformer, MovesAPointByTheStraightPathBetweenKeys) {
    SWPointValues near = Point(100, 45);
    SWPointValues far = Point(200, 20);
    far.twist = 30.0f;
    far.offsetHorizontal = 10.0f;
    far.offsetVartical = -5.0f;
    const PerspectiveDeformer d = Built({near, far});

    const double hw0 = TanHalfDeg(45) * 100;
    const double s1 = TanHalfDeg(20);
    const double hw1 = (hw0 / s1 + 200) * s1;
    const double twist1 = -30 * Pi / 180;
    const double ox1 = 10 * -0.01 * 200, oy1 = -5 * -0.01 * 200;
    ASSERT_EQ(d.Keys().size(), 3u);
    EXPECT_NEAR(d.Keys()[1].distance, 300, 1e-3);
    EXPECT_NEAR(d.Keys()[1].halfWidth, hw1, 1e-3);

    const double depth = 250, u = 0.75;
    const double hw = hw0 + (hw1 - hw0) * u;
    const double tw = twist1 * u;
    const double ox = ox1 * u, oy = oy1 * u;
    const double x = 12, y = -8;
    const double scale = TanHalfDeg(45) * depth / hw;
    const double xt = (x * std::cos(tw) - y * std::sin(tw)) * scale - ox;
    const double yt = (y * std::cos(tw) + x * std::sin(tw)) * scale - oy;
    ExpectNear(d.DeformPoint(Point3(12, -8, -250), 0.0f), xt, yt, -250);
}

// Beyond the last switch point the extra key carries on: the half width grows by the last
// slope, the offset by the last switch point's offset per unit depth.
TEST(PerspectiveDeformer, FollowsTheExtraKeyBeyondTheLastSwitchPoint) {
    SWPointValues only = Point(100, 30);
    only.offsetHorizontal = 20.0f;
    const PerspectiveDeformer d = Built({only});
    const double s = TanHalfDeg(30);
    // Beyond the extra key (depth 200) as well as between the two keys.
    for (double depth : {150.0, 400.0}) {
        const double hw = s * depth;
        const double ox = -0.2 * depth;
        const double scale = TanHalfDeg(45) * depth / hw;
        ExpectNear(d.DeformPoint(Point3(5, 5, static_cast<float>(-depth)), 0.0f), 5 * scale - ox,
                   5 * scale, -depth);
    }
}

// A point on or behind the camera plane lies at the nearest depth for the path, and its
// offset follows the first stretch's offset slope to its real depth.
TEST(PerspectiveDeformer, ExtrapolatesTheFirstOffsetBehindTheCamera) {
    SWPointValues first = Point(100, 45);
    first.offsetVartical = 50.0f;
    const PerspectiveDeformer d = Built({first}, 0.0f, Camera45(), Point2(3, 0));
    const double slopeX = (0 - 3) / 100.0, slopeY = (-0.5 * 100 - 0) / 100.0;
    const Point3 got = d.DeformPoint(Point3(4, 6, 20), 0.0f);
    // The origin key's offset (the modifier's), then the slope over -z - 0.
    const double keyOffX = 3 + slopeX * -20, keyOffY = 0 + slopeY * -20;
    ExpectNear(got, 4 - keyOffX, 6 - keyOffY, 20, 1e-2);
}

// A frame of zero width at the point's depth leaves x and y alone, not even turned.
TEST(PerspectiveDeformer, ZeroHalfWidthLeavesXAndY) {
    SWPointValues flat = Point(100, 0);
    flat.twist = 45.0f;
    const PerspectiveDeformer d = Built({flat});
    ExpectNear(d.DeformPoint(Point3(7, -3, -60), 0.0f), 7, -3, -60);
}

// The half width of each key and of the origin key under the angle switches: an inverted
// angle, a kept width (not at the first key, where the origin key takes it instead), and
// the camera's own angle on a perspective and on an orthographic camera.
TEST(PerspectiveDeformer, AngleSwitchesSetTheKeysHalfWidths) {
    auto with = [](SWPointValues v, int SWPointValues::*flag) {
        v.*flag = 1;
        return v;
    };
    CameraState ortho = Camera45();
    ortho.isOrtho = TRUE;
    ortho.tdist = 200.0f;
    const double t15 = TanHalfDeg(30), t22 = TanHalfDeg(45);
    struct Case {
        const char* name;
        std::vector<SWPointValues> values;
        CameraState camera;
        std::vector<double> halfWidths;  // the keys, the extra key last
        double originHalfWidth;
    };
    const Case cases[] = {
        {"inverted",
         {with(Point(100, 30), &SWPointValues::fovInvert)},
         Camera45(),
         {-t15 * 100, -t15 * 200},
         0},
        {"kept width",
         {Point(100, 45), with(Point(100, 30), &SWPointValues::fovOrtho)},
         Camera45(),
         {t22 * 100, t22 * 100, t22 * 100},
         0},
        {"kept at the first key",
         {with(Point(100, 30), &SWPointValues::fovOrtho)},
         Camera45(),
         {t15 * 100, t15 * 100},
         t15 * 100},
        {"camera's own angle",
         {with(Point(100, 10), &SWPointValues::fovInitial)},
         Camera45(),
         {t22 * 100, t22 * 200},
         0},
        {"orthographic camera's own angle",
         {with(Point(100, 10), &SWPointValues::fovInitial)},
         ortho,
         {t22 * 200, t22 * 200},
         t22 * 200},
    };
    for (const Case& c : cases) {
        const PerspectiveDeformer d = Built(c.values, 0.0f, c.camera);
        ASSERT_EQ(d.Keys().size(), c.halfWidths.size()) << c.name;
        for (std::size_t i = 0; i < c.halfWidths.size(); ++i)
            EXPECT_NEAR(d.Keys()[i].halfWidth, c.halfWidths[i], 1e-3) << c.name << " key " << i;
        EXPECT_NEAR(d.EvaluatePath(-1, 0.0f).halfWidth, c.originHalfWidth, 1e-3) << c.name;
    }
}

// A key's view frame: its half width along the twisted x axis, that over the aspect along
// y, shifted by the offset and pushed to the key's depth down -z.
TEST(PerspectiveDeformer, FrameCornersOfAKey) {
    PathKey key;
    key.distance = 10.0f;
    key.halfWidth = 4.0f;
    key.twist = static_cast<float>(Pi / 2);
    key.offset = Point2(1, 2);
    const auto corners = GetSWPointFrameCorners(key, 2.0f);
    ExpectNear(corners[0], 1, -6, -10);
    ExpectNear(corners[1], 1, 2, -10);
    ExpectNear(corners[2], -3, 2, -10);
    ExpectNear(corners[3], -3, -6, -10);
    // An aspect of 0 counts as the smallest one, not a division by zero.
    for (const Point3& c : GetSWPointFrameCorners(key, 0.0f))
        EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.y)) << c.x << " " << c.y;
}

// Corners rounded by falloff keep the path's depth: at every parameter the key lies at
// the depth of the straight path there, and the corners meet the straight parts.
TEST(PerspectiveDeformer, RoundedCornersKeepTheDepth) {
    for (float smoothing : {0.0f, 0.5f, 1.0f}) {
        const PerspectiveDeformer d =
            Built({Point(100, 45), Point(100, 10), Point(150, 60)}, smoothing);
        const auto& keys = d.Keys();
        for (int i = 0; i < static_cast<int>(keys.size()); ++i) {
            const float from = i == 0 ? 0.0f : keys[i - 1].distance;
            for (int j = 0; j <= 20; ++j) {
                const float u = j / 20.0f;
                EXPECT_NEAR(d.EvaluatePath(i, u).distance, from + (keys[i].distance - from) * u,
                            1e-2)
                    << "smoothing " << smoothing << " segment " << i << " u " << u;
            }
        }
        // At a key the rounded half width lies between its neighbours' (not the key's own
        // when rounded), and without falloff it is the key's.
        const float atKey = d.EvaluatePath(1, 1.0f).halfWidth;
        if (smoothing == 0.0f)
            EXPECT_FLOAT_EQ(atKey, keys[1].halfWidth);
        else
            EXPECT_NE(atKey, keys[1].halfWidth);
    }
}

// Falloff f rounds each corner over the share f / 2 of each stretch beside it: the middle
// of a stretch stays straight, and only its ends bend.
TEST(PerspectiveDeformer, FalloffRoundsEachCornerOverItsShareOfTheStretches) {
    for (float smoothing : {0.5f, 1.0f}) {
        SCOPED_TRACE(smoothing);
        const PerspectiveDeformer d =
            Built({Point(100, 45), Point(100, 10), Point(150, 60)}, smoothing);
        const auto& keys = d.Keys();
        const float h = smoothing / 2;
        for (float u : {h + 0.05f, 0.5f, 1.0f - h - 0.05f}) {
            if (u < h || u > 1.0f - h) continue;
            EXPECT_NEAR(d.EvaluatePath(1, u).halfWidth, LerpPathKey(keys[0], keys[1], u).halfWidth,
                        1e-3)
                << "straight at " << u;
        }
        for (float u : {h / 2, 1.0f - h / 2})
            EXPECT_GT(std::fabs(d.EvaluatePath(1, u).halfWidth -
                                LerpPathKey(keys[0], keys[1], u).halfWidth),
                      0.1f)
                << "rounded at " << u;
    }
}

// Lens distortion: 0 changes nothing; inside the frame's corner radius a point moves by
// the distortion curve; at or beyond it nothing moves.
TEST(PerspectiveDeformer, DistortsOnlyInsideTheCornerRadius) {
    const PerspectiveDeformer d = Built({Point(100, 45)});
    const double hw = TanHalfDeg(45) * 50;
    const Point3 inside(5, 0, -50);
    ExpectNear(d.DeformPoint(inside, 0.0f), 5, 0, -50);
    const double t = 5 * 0.70710677 / hw;
    const double gPos = std::sqrt(t) * (1 - t) + t * t;
    const double gNeg = (2 - t) * t * t;
    ExpectNear(d.DeformPoint(inside, 0.5f), 5 * (0.5 * (gPos - t) / t + 1), 0, -50);
    ExpectNear(d.DeformPoint(inside, -0.5f), 5 * (0.5 * (gNeg - t) / t + 1), 0, -50);
    const Point3 outside(static_cast<float>(hw * 1.5), 0, -50);
    ExpectNear(d.DeformPoint(outside, 0.9f), outside.x, 0, -50);
}

// No switch points, no path: meshes stay as they are.
TEST(PerspectiveDeformer, EmptyPathLeavesMeshes) {
    PerspectiveDeformer d;
    d.Build(0, {}, Camera45(), Matrix3(), 0.0f, Point2());
    EXPECT_TRUE(d.Empty());
    Mesh mesh;
    mesh.setNumVerts(1);
    mesh.setVert(0, Point3(1, 2, -30));
    d.DeformMesh(mesh, 0.0f);
    EXPECT_EQ(mesh.getVert(0), Point3(1, 2, -30));
}

// Which vertices move follows the selection: all at object level, the selected ones at
// vertex level, the ends of selected edges once each, and soft weights blend.
TEST(PerspectiveDeformer, MovesTheSelectedVertices) {
    const PerspectiveDeformer d = Built({Point(100, 20)});
    auto make = [] {
        Mesh mesh;
        mesh.setNumVerts(4);
        for (int i = 0; i < 4; ++i)
            mesh.setVert(i, Point3(10.0f + i, 5, -50));
        mesh.setNumFaces(2);
        mesh.faces[0].setVerts(0, 1, 2);
        mesh.faces[1].setVerts(0, 2, 3);
        return mesh;
    };
    auto moved = [&](const Mesh& before, const Mesh& after) {
        std::vector<bool> m;
        for (int i = 0; i < 4; ++i)
            m.push_back(!(before.getVert(i) == after.getVert(i)));
        return m;
    };
    const Mesh original = make();
    Mesh all = make();
    d.DeformMesh(all, 0.0f);
    EXPECT_EQ(moved(original, all), (std::vector<bool>{true, true, true, true}));

    Mesh byVertex = make();
    byVertex.SetSelLevel(MESH_VERTEX);
    byVertex.vertSel.Set(2);
    d.DeformMesh(byVertex, 0.0f);
    EXPECT_EQ(moved(original, byVertex), (std::vector<bool>{false, false, true, false}));

    Mesh byEdge = make();
    byEdge.SetSelLevel(MESH_EDGE);
    byEdge.edgeSel.Set(3 * 1 + 2);  // face 1, corner 2 to corner 0: vertices 3 and 0
    d.DeformMesh(byEdge, 0.0f);
    EXPECT_EQ(moved(original, byEdge), (std::vector<bool>{true, false, false, true}));
    EXPECT_EQ(byEdge.getVert(0), all.getVert(0));

    Mesh soft = make();
    soft.setVDataSupport(VDATA_SELECT);
    const float weights[] = {1.0f, 0.5f, 0.0f, 0.25f};
    std::copy(weights, weights + 4, soft.vertexFloat(VDATA_SELECT));
    d.DeformMesh(soft, 0.0f);
    for (int i = 0; i < 4; ++i) {
        const Point3 want =
            original.getVert(i) + (all.getVert(i) - original.getVert(i)) * weights[i];
        ExpectNear(soft.getVert(i), want.x, want.y, want.z, 1e-4);
    }

    MNMesh poly;
    poly.SetFromTri(make());
    poly.selLevel = MNM_SL_FACE;
    poly.F(1)->SetFlag(MN_SEL);
    d.DeformMNMesh(poly, 0.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(poly.P(i) == original.getVert(i), i == 1) << i;
}

}  // namespace
}  // namespace switch_point_deformer_test
