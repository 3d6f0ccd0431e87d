#include "host/scene/host_viewport.h"

#include <gtest/gtest.h>

#include "host/scene/modifier_stack.h"
#include "host/scene/scene.h"
#include "host/scene/tri_object.h"
#include "host/scene/viewport_draw.h"

namespace {

// A polyline is recorded as drawn: its points through the window's transform, its colour,
// whether it closes and the limits it was drawn under; picking records nothing.
TEST(GraphicsWindow, RecordsEachPolylineWithItsColourAndLimits) {
    host::HostGraphicsWindow gw;
    EXPECT_EQ(gw.getRndLimits(), GW_ILLUM | GW_Z_BUFFER);
    gw.setTransform(TransMatrix(Point3(10, 0, 0)));
    gw.setColor(LINE_COLOR, Point3(1, 0, 0));
    gw.setRndLimits(GW_ILLUM);
    Point3 square[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    gw.polyline(4, square, nullptr, nullptr, TRUE, nullptr);

    ASSERT_EQ(gw.DrawnPolylines().size(), 1u);
    const host::HostGraphicsWindow::Polyline& drawn = gw.DrawnPolylines()[0];
    EXPECT_EQ(drawn.points.size(), 4u);
    EXPECT_EQ(drawn.points[2], Point3(11, 1, 0));
    EXPECT_TRUE(drawn.closed);
    EXPECT_EQ(drawn.color, Point3(1, 0, 0));
    EXPECT_EQ(drawn.limits, DWORD(GW_ILLUM));
    EXPECT_EQ(gw.DrawnLines().size(), 4u);  // the closing segment included

    gw.setRndLimits(GW_PICK);
    gw.polyline(2, square, nullptr, nullptr, FALSE, nullptr);
    EXPECT_EQ(gw.DrawnPolylines().size(), 1u);
    gw.ClearDrawnLines();
    EXPECT_TRUE(gw.DrawnPolylines().empty());
    EXPECT_TRUE(gw.DrawnLines().empty());
}

// Draws a line from the node's pivot one unit up and reaches there in its box.
class MarkerModifier : public Modifier {
public:
    void ModifyObject(TimeValue, ModContext&, ObjectState*, INode*) override {}
    int Display(TimeValue t, INode* node, ViewExp* vpt, int, ModContext* mc) override {
        seenContext = mc;
        Point3 line[2] = {Point3(0, 0, 0), Point3(0, 0, 1)};
        vpt->getGW()->setTransform(node->GetNodeTM(t));
        vpt->getGW()->polyline(2, line, nullptr, nullptr, FALSE, nullptr);
        return 0;
    }
    void GetWorldBoundBox(TimeValue t, INode* node, ViewExp*, Box3& box, ModContext*) override {
        box += Point3(0, 0, 1) * node->GetNodeTM(t);
    }
    ModContext* seenContext = nullptr;
};

// Only a modifier the command panel edits draws over its node and widens its box.
TEST(DrawViewport, EditedModifiersDrawOverTheirNode) {
    auto* node = host::CreateNode(L"Box");
    node->SetObjectRef(CreateNewTriObject());  // the node owns it
    node->SetNodeTM(0, TransMatrix(Point3(5, 0, 0)));
    auto* marker = new MarkerModifier();  // the node's stack owns it
    ASSERT_TRUE(host::AddModifier(node, marker));
    host::HostViewport view;
    host::DrawViewport(view, 0);
    EXPECT_TRUE(view.getGW()->DrawnPolylines().empty());
    EXPECT_FALSE(host::NodeWorldBox(node, 0, view).Contains(Point3(5, 0, 1)));

    marker->SetAFlag(A_MOD_BEING_EDITED);
    host::DrawViewport(view, 0);
    ASSERT_EQ(view.getGW()->DrawnPolylines().size(), 1u);
    EXPECT_EQ(view.getGW()->DrawnPolylines()[0].points[1], Point3(5, 0, 1));
    ModContext* mc = nullptr;
    ASSERT_TRUE(host::FindModifier(node, marker, nullptr, &mc));
    EXPECT_EQ(marker->seenContext, mc);
    EXPECT_TRUE(host::NodeWorldBox(node, 0, view).Contains(Point3(5, 0, 1)));
    EXPECT_TRUE(host::NodeWorldBox(nullptr, 0, view).IsEmpty());
    host::ResetScene();
}

// A hidden node shows nothing in a viewport: neither its object nor its edited modifiers.
TEST(DrawViewport, HiddenNodesDrawNothing) {
    auto* node = host::CreateNode(L"Box");
    node->SetObjectRef(CreateNewTriObject());  // the node owns it
    auto* marker = new MarkerModifier();       // the node's stack owns it
    ASSERT_TRUE(host::AddModifier(node, marker));
    marker->SetAFlag(A_MOD_BEING_EDITED);
    node->Hide(true);
    host::HostViewport view;
    host::DrawViewport(view, 0);
    EXPECT_TRUE(view.getGW()->DrawnPolylines().empty());
    EXPECT_EQ(marker->seenContext, nullptr);
    host::ResetScene();
}

}  // namespace
