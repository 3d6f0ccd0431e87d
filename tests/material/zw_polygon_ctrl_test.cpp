#include "material/zw_polygon_ctrl.h"

#include <gtest/gtest.h>

#include <numbers>

#include "host/pb2/iparam_block2.h"
#include "tests/frame/plugin_test_env.h"

namespace {

struct PolygonCtrlTest : ::testing::Test {
    void SetUp() override {
        ctrl = static_cast<ZWPolygonCtrl*>(GetZWPolygonCtrlDesc()->Create(FALSE));
        ASSERT_NE(ctrl, nullptr);
    }
    void TearDown() override { ctrl->DeleteThis(); }
    ZWPolygonCtrl* ctrl = nullptr;
};

TEST_F(PolygonCtrlTest, StartsWithSixCornersOnTheUnitCircle) {
    constexpr float Pi = std::numbers::pi_v<float>;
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
    const Case cases[] = {
        {0, {0.5f, 0.8f, 0, 0, 0, 0, 0}},
        {1, {0.5f, 0.8f, 1, 0.1f, 0.2f, -0.1f, -0.2f}},  // smooth: mirrored outgoing handle
        {2, {0.5f, 0.8f, 2, 0.1f, 0.2f, 0.3f, 0.4f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ctrl->ResetPolygonNodes(3);
        PolygonNode node = written;
        node.type = c.type;
        ctrl->SetPolygonNode(1, node);
        EXPECT_EQ(ctrl->GetPolygonNode(1), c.expected);
    }
}

TEST_F(PolygonCtrlTest, OutOfRangeIndicesChangeNothing) {
    ctrl->SetPolygonNode(6, PolygonNode{1, 2, 2, 3, 4, 5, 6});
    ctrl->SetPolygonNode(-1, PolygonNode{1, 2, 2, 3, 4, 5, 6});
    EXPECT_EQ(ctrl->GetPolygonNodeCount(), 6);
    EXPECT_EQ(ctrl->GetPolygonNode(6), PolygonNode{});
    ctrl->ResetPolygonNodes(-3);
    EXPECT_EQ(ctrl->GetPolygonNodeCount(), 0);
}

}  // namespace
