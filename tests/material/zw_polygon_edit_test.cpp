#include "material/zw_polygon_edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace zw_polygon_edit_test {
namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// n corner nodes of radius 1, evenly spaced from angle 0 clockwise, as a reset makes them.
PolygonNodes EvenNodes(int n) {
    PolygonNodes nodes(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        float angle = i * 2.0f * Pi / n;
        if (angle >= Pi) angle -= 2.0f * Pi;
        nodes[static_cast<std::size_t>(i)].angle = angle;
    }
    return nodes;
}

float Cross(float ax, float ay, float bx, float by) {
    return ax * by - ay * bx;
}

TEST(ZWPolygonEdit, DeletingBelowThreeNodesChangesNothing) {
    PolygonNodes nodes = EvenNodes(3);
    NodeSelection selection(3, true);
    const PolygonNodes before = nodes;
    const int one[] = {1};
    EXPECT_FALSE(DeleteNodes(nodes, selection, one));
    EXPECT_EQ(nodes, before);
    PolygonNodes five = EvenNodes(5);
    const int three[] = {0, 2, 4};
    EXPECT_FALSE(DeleteNodes(five, selection, three));
    EXPECT_EQ(five.size(), 5u);
    const int unordered[] = {2, 1};
    EXPECT_FALSE(DeleteNodes(five, selection, unordered));
    const int outside[] = {5};
    EXPECT_FALSE(DeleteNodes(five, selection, outside));
}

TEST(ZWPolygonEdit, ADeletionLeavingMoreThanHalfATurnFillsTheGapWithATinyCorner) {
    PolygonNodes nodes = EvenNodes(6);  // 0, 60, 120, 180, -120, -60 degrees
    NodeSelection selection(6, true);
    const int gone[] = {1, 2, 3};
    ASSERT_TRUE(DeleteNodes(nodes, selection, gone));
    // 0 to -120 is a gap of 240 degrees: a corner of radius 0.0001 at 120 degrees.
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_NEAR(nodes[1].angle, 2.0f * Pi / 3.0f, 1e-5f);
    EXPECT_FLOAT_EQ(nodes[1].radius, 0.0001f);
    EXPECT_EQ(nodes[1].type, 0);
    EXPECT_EQ(selection, NodeSelection(4, false));
    // A gap of exactly half a turn is left alone.
    PolygonNodes four = EvenNodes(6);
    const int two[] = {1, 2};
    ASSERT_TRUE(DeleteNodes(four, selection, two));
    EXPECT_EQ(four.size(), 4u);
}

TEST(ZWPolygonEdit, InsertedNodesGoBetweenTheirNeighboursSelectedWithTheType) {
    PolygonNodes nodes = EvenNodes(4);  // 0, 90, 180, -90 degrees
    NodeSelection selection;
    const std::pair<float, float> added[] = {{Pi / 4.0f, 0.5f}, {-Pi / 4.0f, 0.8f}};
    InsertNodes(nodes, selection, added, 2);
    // -45 degrees lies between the last node (-90) and node 0, so it goes first.
    ASSERT_EQ(nodes.size(), 6u);
    EXPECT_FLOAT_EQ(nodes[0].angle, -Pi / 4.0f);
    EXPECT_FLOAT_EQ(nodes[2].angle, Pi / 4.0f);
    EXPECT_FLOAT_EQ(nodes[2].radius, 0.5f);
    EXPECT_EQ(selection, (NodeSelection{true, false, true, false, false, false}));
    EXPECT_EQ(nodes[0].type, 2);
    EXPECT_EQ(nodes[2].type, 2);
    EXPECT_EQ(nodes[1].type, 0);
}

TEST(ZWPolygonEdit, AutomaticHandlesPointTowardThePreviousNodeAndMirror) {
    for (int type : {1, 2}) {
        SCOPED_TRACE(type);
        PolygonNodes nodes = EvenNodes(3);
        SetNodesType(nodes, NodeSelection(3, true), type);
        for (const PolygonNode& node : nodes) {
            EXPECT_EQ(node.type, type);
            EXPECT_FLOAT_EQ(node.handle1x, -node.handle0x);
            EXPECT_FLOAT_EQ(node.handle1y, -node.handle0y);
            const float length = std::hypot(node.handle0x, node.handle0y);
            EXPECT_GT(length, 0.05f);
            EXPECT_LE(length, 0.4f + 1e-6f);
            // The incoming handle turns against the clockwise order.
            const float px = std::sin(node.angle), py = -std::cos(node.angle);
            EXPECT_LE(Cross(px, py, px + node.handle0x, py + node.handle0y), 0.0f);
        }
    }
    // Type 0 changes only the type; other types change nothing.
    PolygonNodes nodes = EvenNodes(3);
    nodes[0].handle0x = 0.3f;
    SetNodesType(nodes, NodeSelection{true, false, false}, 0);
    EXPECT_FLOAT_EQ(nodes[0].handle0x, 0.3f);
    SetNodesType(nodes, NodeSelection{true, false, false}, 3);
    EXPECT_EQ(nodes[0].type, 0);
}

TEST(ZWPolygonEdit, HandlesReachingPastANeighboursRayAreShortened) {
    PolygonNodes nodes = EvenNodes(4);
    nodes[0].type = 2;
    // From the node at (0, -1) the first handle reaches (-2, 1), past the previous node's
    // ray (to the left at -90 degrees); it is cut where it meets it, at (-1, 0).
    nodes[0].handle0x = -2.0f;
    nodes[0].handle0y = 2.0f;
    nodes[0].handle1x = 0.1f;
    ClampHandlesToNeighbours(nodes);
    EXPECT_NEAR(nodes[0].handle0x, -1.0f, 1e-6f);
    EXPECT_NEAR(nodes[0].handle0y, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(nodes[0].handle1x, 0.1f);
}

}  // namespace
}  // namespace zw_polygon_edit_test
