/*
 * Tests the polygon control's node list and the radius table that GetPolygonRadius reads. The node
 * list covers the six-node default, which handles each node type keeps, and index bounds; Reset
 * and Clone are checked too. The fixture creates the control through its class descriptor and
 * frees it with DeleteThis. Rebuild sends a change message for all parts and then calls Update.
 * Tests call it after editing nodes, because GetPolygonRadius keeps returning the old table until
 * an Update follows a change. SampledRadius is a brute-force reference: it walks one cubic Bezier
 * segment to find where it crosses a direction.
 */
#include "material/zw_polygon_ctrl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "host/pb2/iparam_block2.h"
#include "host/ref/remap_dir.h"
#include "tests/frame/plugin_test_env.h"

namespace {

struct PolygonCtrlTest : ::testing::Test {
    void SetUp() override {
        ctrl = static_cast<ZWPolygonCtrl*>(GetZWPolygonCtrlDesc()->Create(FALSE));
        ASSERT_NE(ctrl, nullptr);
    }
    void TearDown() override { ctrl->DeleteThis(); }
    void Rebuild() {
        // The change message invalidates the table; Update at time 0 then rebuilds it.
        ctrl->NotifyRefChanged(FOREVER, nullptr, part, REFMSG_CHANGE, TRUE);
        Interval valid = FOREVER;
        ctrl->Update(0, valid);
    }
    ZWPolygonCtrl* ctrl = nullptr;
    PartID part = PART_ALL;
};

constexpr float PolyPi = std::numbers::pi_v<float>;

// The outline's distance along a direction, found independently by walking the cubic
// segment in fine steps to where it crosses the ray (y-down frame, 0 up, clockwise).
float SampledRadius(const PolygonNode& a, const PolygonNode& b, float angle) {
    // A node sits at radius r along its angle in a y-down frame: angle 0 gives (0, -r) and pi/2
    // gives (r, 0).
    const double sx = a.radius * std::sin(a.angle), sy = -a.radius * std::cos(a.angle);
    const double ex = b.radius * std::sin(b.angle), ey = -b.radius * std::cos(b.angle);
    // The inner control points are a's position plus its outgoing handle and b's position plus its
    // incoming handle.
    const double c1x = sx + a.handle1x, c1y = sy + a.handle1y;
    const double c2x = ex + b.handle0x, c2y = ey + b.handle0y;
    const double dx = std::sin(angle), dy = -std::cos(angle);
    double prev = 0.0;
    for (int i = 0; i <= 100000; ++i) {
        const double t = i / 100000.0, u = 1.0 - t;
        const double x =
            u * u * u * sx + 3 * u * u * t * c1x + 3 * u * t * t * c2x + t * t * t * ex;
        const double y =
            u * u * u * sy + 3 * u * u * t * c1y + 3 * u * t * t * c2y + t * t * t * ey;
        // The sign of the cross product tells which side of the ray a sample lies on. The first
        // change from non-negative to negative is the clockwise crossing, and its distance from
        // the origin is returned; -1 means no crossing, which the caller rejects.
        const double cross = x * dy - y * dx;
        if (i > 0 && prev >= 0.0 && cross < 0.0) return static_cast<float>(std::hypot(x, y));
        prev = cross;
    }
    return -1.0f;
}

TEST_F(PolygonCtrlTest, StartsWithSixCornersOnTheUnitCircle) {
    constexpr float Pi = std::numbers::pi_v<float>;
    // Reset angles are i times 60 degrees, wrapped below pi, so 180 degrees becomes -pi.
    const float angles[] = {0, Pi / 3, 2 * Pi / 3, -Pi, -2 * Pi / 3, -Pi / 3};
    ASSERT_EQ(ctrl->GetPolygonNodeCount(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        PolygonNode node = ctrl->GetPolygonNode(i);
        EXPECT_NEAR(node.angle, angles[i], 1e-6f);
        EXPECT_EQ(node.radius, 1.0f);
        EXPECT_EQ(node.type, 0);
    }
    EXPECT_EQ(ctrl->GetParamBlock(0)->GetInt(2), 6);  // polyNodeResetNum
}

TEST_F(PolygonCtrlTest, NodesKeepOnlyTheHandlesTheirTypeUses) {
    struct Case {
        int type;
        PolygonNode expected;
    };
    const PolygonNode written{0.5f, 0.8f, 0, 0.1f, 0.2f, 0.3f, 0.4f};
    // Type 0 clears every handle. Type 1 keeps the incoming handle and stores its negation as the
    // outgoing one, so (0.3, 0.4) becomes (-0.1, -0.2). Type 2 keeps both handles.
    const Case cases[] = {
        {0, {0.5f, 0.8f, 0, 0, 0, 0, 0}},
        {1, {0.5f, 0.8f, 1, 0.1f, 0.2f, -0.1f, -0.2f}},  // smooth: mirrored outgoing handle
        {2, {0.5f, 0.8f, 2, 0.1f, 0.2f, 0.3f, 0.4f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Each case starts from a fresh reset, so the previous case leaves nothing behind.
        ctrl->ResetPolygonNodes(3);
        PolygonNode node = written;
        node.type = c.type;
        ctrl->SetPolygonNode(1, node);
        EXPECT_EQ(ctrl->GetPolygonNode(1), c.expected);
    }
}

TEST_F(PolygonCtrlTest, OutOfRangeIndicesChangeNothing) {
    // Index 6 equals the count and -1 is below zero; both writes are ignored.
    ctrl->SetPolygonNode(6, PolygonNode{1, 2, 2, 3, 4, 5, 6});
    ctrl->SetPolygonNode(-1, PolygonNode{1, 2, 2, 3, 4, 5, 6});
    EXPECT_EQ(ctrl->GetPolygonNodeCount(), 6);
    EXPECT_EQ(ctrl->GetPolygonNode(6), PolygonNode{});
    // A negative count gives an empty list rather than an error.
    ctrl->ResetPolygonNodes(-3);
    EXPECT_EQ(ctrl->GetPolygonNodeCount(), 0);
}

TEST_F(PolygonCtrlTest, FreshControlIsAHexagon) {
    Rebuild();
    // A regular n-gon through the unit circle: r = cos(pi/n) / cos(angle to the edge middle).
    for (float angle : {0.0f, PolyPi / 6, 0.3f, PolyPi / 3, 1.3f, -PolyPi / 2, -2.9f, 3.0f}) {
        SCOPED_TRACE(angle);
        const float sector = PolyPi / 3;
        // The offset from the middle of the current 60-degree sector is used. For example, angle
        // 0.3 gives 0.3 - 0.5236 = -0.2236, so the expected radius is 0.866 / 0.975 = 0.888; angle
        // 0 gives a corner of radius 1.
        const float fromMiddle = angle - (std::floor(angle / sector) * sector + sector / 2);
        EXPECT_NEAR(ctrl->GetPolygonRadius(angle), std::cos(PolyPi / 6) / std::cos(fromMiddle),
                    3e-3f);
    }
    // Pi/6 is the middle of the edge between nodes 0 and 1.
    EXPECT_NEAR(ctrl->GetPolygonRadius(PolyPi / 6), 0.866f, 1e-3f);
}

TEST_F(PolygonCtrlTest, BezierSegmentsFollowTheirHandles) {
    ctrl->ResetPolygonNodes(4);
    // Smooth nodes with handles along the circle's tangents bulge the square outwards.
    for (int i = 0; i < 4; ++i) {
        PolygonNode node = ctrl->GetPolygonNode(i);
        node.type = i == 2 ? 2 : 1;
        const float h = 0.55f;  // incoming handle points back along the clockwise tangent
        // At angle 0 the node is at (0, -1) and this handle is (-0.55, 0), pointing left, against
        // the clockwise direction.
        node.handle0x = -h * std::cos(node.angle);
        node.handle0y = -h * std::sin(node.angle);
        // A Bezier corner keeps its own, shorter outgoing handle.
        node.handle1x = 0.3f * std::cos(node.angle);
        node.handle1y = 0.3f * std::sin(node.angle);
        ctrl->SetPolygonNode(i, node);
    }
    Rebuild();
    for (float angle : {0.2f, PolyPi / 4, 1.2f, 2.0f, 2.8f, -2.5f, -PolyPi / 4, -0.1f}) {
        SCOPED_TRACE(angle);
        // The angle is folded into [0, 2pi) so that its quarter picks the segment's first node.
        // For example, -2.5 becomes 3.78, which gives segment 2 (node 2 to node 3).
        const float a = std::fmod(angle + 2 * PolyPi, 2 * PolyPi);
        const int seg = static_cast<int>(a / (PolyPi / 2));
        const float expected =
            SampledRadius(ctrl->GetPolygonNode(seg), ctrl->GetPolygonNode((seg + 1) % 4), angle);
        ASSERT_GT(expected, 0.0f);
        EXPECT_NEAR(ctrl->GetPolygonRadius(angle), expected, 0.01f);
    }
    EXPECT_GT(ctrl->GetPolygonRadius(PolyPi / 4), 0.95f);  // a square's corner gap is 0.707
}

TEST_F(PolygonCtrlTest, DirectionsNoSegmentHoldsGiveTheUnitCircle) {
    // Three nodes of radius 2 that do not run around the centre: only the directions
    // between them (and opposite the closing segment) are held.
    ctrl->ResetPolygonNodes(3);
    // The chords between these nodes cover only directions from 0 to 1 radian.
    const float angles[] = {0.0f, 0.5f, 1.0f};
    for (int i = 0; i < 3; ++i)
        ctrl->SetPolygonNode(i, PolygonNode{angles[i], 2.0f, 0});
    Rebuild();
    // The chord from 0 to 0.5 lies 2cos(0.25) from the centre and has its middle at 0.25, so the
    // expected radius is about 1.938.
    EXPECT_NEAR(ctrl->GetPolygonRadius(0.25f), 2.0f * std::cos(0.25f) / std::cos(0.0f), 0.02f);
    for (float angle : {-PolyPi / 2, 2.0f, -0.5f}) {
        SCOPED_TRACE(angle);
        // These directions lie outside the covered range, so they get exactly 1.
        EXPECT_EQ(ctrl->GetPolygonRadius(angle), 1.0f);
    }
    // Fewer than three nodes: a circle.
    ctrl->ResetPolygonNodes(2);
    Rebuild();
    for (float angle : {0.0f, 0.25f, 2.5f, -1.7f})
        EXPECT_EQ(ctrl->GetPolygonRadius(angle), 1.0f);
}

TEST_F(PolygonCtrlTest, AnglesWrapOntoTheEntryStraightDown) {
    // Four nodes are reset at 0, pi/2, -pi and -pi/2.
    ctrl->ResetPolygonNodes(4);  // node 2 points straight down
    PolygonNode down = ctrl->GetPolygonNode(2);
    down.radius = 2.0f;
    ctrl->SetPolygonNode(2, down);
    Rebuild();
    const float entry0 = ctrl->GetPolygonRadius(-PolyPi);
    EXPECT_NEAR(entry0, 2.0f, 0.02f);
    // Every odd multiple of pi points straight down and must read the same entry as -pi.
    for (float angle : {PolyPi, 3 * PolyPi, -3 * PolyPi, 101 * PolyPi}) {
        SCOPED_TRACE(angle);
        EXPECT_NEAR(ctrl->GetPolygonRadius(angle), entry0, 5e-3f);
    }
}

TEST_F(PolygonCtrlTest, TableChangesOnlyAtUpdateAfterAChange) {
    Interval valid = FOREVER;
    ctrl->Update(0, valid);
    // An Update with nothing changed leaves the validity untouched.
    EXPECT_EQ(valid, FOREVER);
    const float before = ctrl->GetPolygonRadius(0.0f);
    PolygonNode node = ctrl->GetPolygonNode(0);
    node.radius = 0.5f;
    ctrl->SetPolygonNode(0, node);  // the block's change message empties the validity
    // Until Update runs, the table still holds the old shape.
    EXPECT_EQ(ctrl->GetPolygonRadius(0.0f), before);
    valid = FOREVER;
    ctrl->Update(10, valid);
    EXPECT_NEAR(ctrl->GetPolygonRadius(0.0f), 0.5f, 0.01f);
}

TEST_F(PolygonCtrlTest, ResetAndCloneCarryTheNodes) {
    // Parameter 2 is set to 9, but the explicit count 4 in the next call decides the node count.
    ctrl->GetParamBlock(0)->SetValue(2, 0, 9);
    ctrl->ResetPolygonNodes(4);
    ctrl->SetPolygonNode(1, PolygonNode{1.0f, 0.7f, 2, 0.1f, 0.2f, 0.3f, 0.4f});

    RemapDir remap;
    auto* copy = static_cast<ZWPolygonCtrl*>(ctrl->Clone(remap));
    ASSERT_NE(copy, nullptr);
    // The clone has its own parameter block rather than sharing one.
    ASSERT_NE(copy->GetParamBlock(0), ctrl->GetParamBlock(0));
    ASSERT_EQ(copy->GetPolygonNodeCount(), 4);
    EXPECT_EQ(copy->GetPolygonNode(1), ctrl->GetPolygonNode(1));
    copy->DeleteThis();

    // Reset restores the reset count to 6 along with the hexagon; after an Update, the edge middle
    // reads 0.866 again.
    ctrl->Reset();
    EXPECT_EQ(ctrl->GetParamBlock(0)->GetInt(2), 6);
    EXPECT_EQ(ctrl->GetPolygonNodeCount(), 6);
    Interval valid = FOREVER;
    ctrl->Update(0, valid);
    EXPECT_NEAR(ctrl->GetPolygonRadius(PolyPi / 6), 0.866f, 1e-3f);
}

}  // namespace
