/*
 * Tests the polygon editor window that ShowEditor opens inside a parent window. The tests cover
 * layout, redraw on block changes, mouse editing of nodes and handles, selection, inserting and
 * deleting nodes, the point-type popup menu, reset, and painting compared with stored pictures.
 * SetUp clears the host's undo, message-box and popup-menu records, creates a control and a 430 x
 * 300 parent, shows the editor, and takes its dialog proc. The proc is used to map units to pixels
 * and to read the selection and the projected outline points. Mouse helpers send messages straight
 * to the editor window with client coordinates packed into lParam. Each edit is checked to be
 * exactly one undoable "Param Change" step.
 */
#include "material/zw_polygon_editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "host/gdi/gdi_api.h"
#include "host/pb2/iparam_block2.h"
#include "host/ref/hold.h"
#include "host/res/dialog_template.h"
#include "host/res/module_image.h"
#include "host/res/resource_loader.h"
#include "host/win/button.h"
#include "host/win/update_region.h"
#include "host/win/win_api.h"
#include "material/zw_polygon_ctrl.h"
#include "tests/frame/plugin_test_env.h"
#include "tests/material/window_picture.h"

namespace zw_polygon_editor_test {

constexpr float Pi = std::numbers::pi_v<float>;
// The undo labels expected after a single edit.
const std::vector<std::wstring> OneParamChange{L"Param Change"};

// The editor of a fresh control (six corner nodes on the unit circle) in a 430 x 300 parent:
// a 300 x 300 canvas beside the 130-pixel control column, the unit circle of radius 137.5
// pixels around (150, 150).
class PolygonEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::ClearUndo();
        host::ClearMessageBoxes();
        host::ClearPopupMenus();
        ctrl = static_cast<ZWPolygonCtrl*>(GetZWPolygonCtrlDesc()->Create(FALSE));
        parent = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 430, 300, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
        ctrl->ShowEditor(parent);
        ASSERT_NE(ctrl->EditorMap(), nullptr);
        window = ctrl->EditorMap()->GetHWnd();
        proc = dynamic_cast<ZWPolygonCtrlDlgProc*>(ctrl->EditorMap()->GetUserDlgProc());
        ASSERT_NE(proc, nullptr);
    }
    void TearDown() override {
        // Releases Ctrl so that a failing test does not leave it held for the next one.
        host::SetKeyDown(VK_CONTROL, false);
        ctrl->DeleteThis();
        DestroyWindow(parent);
        // Every popup answer scripted by a test must have been used by a menu.
        EXPECT_EQ(host::UnconsumedPopupMenuScripts(), 0u);
        host::ClearUndo();
    }

    IParamBlock2* Block() { return ctrl->GetParamBlock(0); }
    PolygonNode Node(int i) { return ctrl->GetPolygonNode(i); }
    POINT NodePoint(int i) { return proc->ToScreen(NodePosition(Node(i))); }
    POINT At(float x, float y) { return proc->ToScreen({x, y}); }

    LRESULT Send(UINT message, POINT p, WPARAM keys = 0) {
        // Each coordinate is cut to 16 bits, as MAKELPARAM packs client points.
        return SendMessageW(window, message, keys,
                            MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
    }
    void Click(POINT p) {
        Send(WM_LBUTTONDOWN, p);
        Send(WM_LBUTTONUP, p);
    }
    void Drag(POINT from, POINT to) {
        Send(WM_LBUTTONDOWN, from);
        // A midpoint move before the end, so the drag goes through an in-between position.
        Send(WM_MOUSEMOVE, {(from.x + to.x) / 2, (from.y + to.y) / 2});
        Send(WM_MOUSEMOVE, to);
        Send(WM_LBUTTONUP, to);
    }
    void DoubleClick(POINT p) {
        // Follows the order Windows uses for a double click: down and up, then WM_LBUTTONDBLCLK
        // and a second up.
        Click(p);
        Send(WM_LBUTTONDBLCLK, p);
        Send(WM_LBUTTONUP, p);
    }
    void Command(int id) { SendMessageW(window, WM_COMMAND, static_cast<WPARAM>(id), 0); }
    std::vector<PolygonNode> Nodes() {
        std::vector<PolygonNode> nodes;
        for (int i = 0; i < ctrl->GetPolygonNodeCount(); ++i)
            nodes.push_back(Node(i));
        return nodes;
    }
    // The edit is one "Param Change" step that undoes to `before` and redoes to its result.
    void ExpectOneUndoStep(const std::vector<PolygonNode>& before) {
        const std::vector<PolygonNode> after = Nodes();
        EXPECT_NE(after, before);
        EXPECT_EQ(host::UndoStepLabels(), OneParamChange);
        ASSERT_TRUE(host::Undo());
        EXPECT_EQ(Nodes(), before);
        ASSERT_TRUE(host::Redo());
        EXPECT_EQ(Nodes(), after);
    }

    ZWPolygonCtrl* ctrl = nullptr;
    HWND parent = nullptr;
    HWND window = nullptr;
    ZWPolygonCtrlDlgProc* proc = nullptr;
};

TEST_F(PolygonEditorTest, FillsTheParentWithTheControlsRightOfTheCanvas) {
    RECT r{};
    GetClientRect(window, &r);
    EXPECT_EQ(r.right, 430);
    EXPECT_EQ(r.bottom, 300);
    EXPECT_EQ(proc->Canvas().right, 300);
    GetWindowRect(GetDlgItem(window, 1074), &r);
    POINT topLeft{r.left, r.top};
    ScreenToClient(window, &topLeft);
    // 1074 is the delete-selected command used below; it sits 10 pixels right of the 300-pixel
    // canvas.
    EXPECT_EQ(topLeft.x, 300 + 10) << "the button keeps its offset, now from the canvas edge";
    // Control 1134 is the point-type radio that the label test finds without BS_MULTILINE, and it
    // starts checked.
    EXPECT_EQ(IsDlgButtonChecked(window, 1134), BST_CHECKED);
    EXPECT_EQ(NodePoint(0).x, 150);
    // 150 - 137.5 = 12.5, which rounds to 13.
    EXPECT_EQ(NodePoint(0).y, 13) << "150 - 137.5, halves away from zero";
    const auto& points = proc->ScreenPoints();
    ASSERT_EQ(points.size(), 19u);
    // The first and last outline points are both node 0, so the drawn outline is closed.
    EXPECT_EQ(points.front().x, points.back().x);
    EXPECT_EQ(points.front().y, points.back().y);

    // Reopening replaces the editor; a null parent closes it.
    ctrl->ShowEditor(parent);
    EXPECT_NE(ctrl->EditorMap(), nullptr);
    ctrl->ShowEditor(nullptr);
    EXPECT_EQ(ctrl->EditorMap(), nullptr);
}

// The two longer point-type labels wrap inside their narrow radios, in both languages.
TEST_F(PolygonEditorTest, OnlyTheBezierRadiosWrapTheirLabels) {
    struct Case {
        int id;
        bool multiLine;
    };
    // The same three radios are checked in each dialog template, and then in the live window.
    for (WORD dialogId : {WORD{9128}, WORD{9528}}) {
        const host::DialogTemplate* dialog = host::FindDialogTemplate(Lnt4ModuleImage(), dialogId);
        ASSERT_NE(dialog, nullptr) << dialogId;
        for (const Case& c : {Case{1134, false}, Case{1135, true}, Case{1136, true}}) {
            const host::DialogControl* control = nullptr;
            for (const host::DialogControl& each : dialog->controls)
                if (each.id == c.id) control = &each;
            ASSERT_NE(control, nullptr) << dialogId << " " << c.id;
            EXPECT_EQ((control->style & BS_MULTILINE) != 0, c.multiLine) << dialogId << " " << c.id;
        }
    }
    EXPECT_NE(GetWindowLongPtrW(GetDlgItem(window, 1136), GWL_STYLE) & BS_MULTILINE, 0);
}

TEST_F(PolygonEditorTest, AChangeOfTheBlockRedrawsTheOutline) {
    UpdateWindow(window);
    // Node 0's radius is set through the block alone, and the outline's first and last points
    // follow it to (0, -0.5).
    Block()->SetValue(polyNodeRadius, 0, 0.5f, 0);
    EXPECT_EQ(proc->ScreenPoints()[0].y, At(0.0f, -0.5f).y);
    EXPECT_EQ(proc->ScreenPoints().back().y, At(0.0f, -0.5f).y);
}

TEST_F(PolygonEditorTest, ClosingTheParentForgetsTheEditor) {
    DestroyWindow(parent);
    parent = nullptr;
    EXPECT_EQ(ctrl->EditorMap(), nullptr);
    // A block change after that reaches no editor.
    Block()->SetValue(polyNodeRadius, 0, 0.5f, 0);
}

TEST_F(PolygonEditorTest, NodeDraggedBeyondTheCircleStopsOnIt) {
    // Pixel (150, 2) lies straight above node 0 at (150, 13), outside the circle, so the node
    // stays at radius 1 and no undo step is made.
    Drag(NodePoint(0), {150, 2});
    EXPECT_TRUE(host::UndoStepLabels().empty()) << "straight out: it stays where it was";
    const auto before = Nodes();
    // Up and right by 0.3 units each: it lands on the circle in the direction of (0.3, -1.3).
    Drag(NodePoint(0), {150 + 41, 13 - 41});
    EXPECT_NEAR(Node(0).radius, 1.0f, 1e-4f);
    EXPECT_NEAR(Node(0).angle, std::atan2(0.3f, 1.3f), 0.01f);
    // Dragging an unselected node selects only that node.
    EXPECT_EQ(proc->Selection(), (NodeSelection{true, false, false, false, false, false}));
    ExpectOneUndoStep(before);
}

// A drag counts up to two units of mouse travel: 1.5 units to the right of the top node
// aim it at (1.5, -1), back on the circle.
TEST_F(PolygonEditorTest, ADragTakesUpToTwoUnitsOfTravel) {
    const POINT top = NodePoint(0);
    // 206 pixels / 137.5 = 1.498 units, so the aim is (1.5, -1) at atan2(1.5, 1) = 0.98 radians.
    Drag(top, {top.x + 206, top.y});  // 1.5 units at 137.5 pixels per unit
    EXPECT_NEAR(Node(0).radius, 1.0f, 1e-4f);
    EXPECT_NEAR(Node(0).angle, std::atan2(1.5f, 1.0f), 0.01f);
}

TEST_F(PolygonEditorTest, NodeDraggedInwardKeepsItsDirection) {
    const auto before = Nodes();
    Drag(NodePoint(0), At(0.0f, -0.5f));
    EXPECT_NEAR(Node(0).radius, 0.5f, 0.01f);
    EXPECT_NEAR(Node(0).angle, 0.0f, 1e-3f);
    ExpectOneUndoStep(before);
}

TEST_F(PolygonEditorTest, NodeDraggedPastItsNeighbourSlidesAlongTheNeighboursRay) {
    // Node 0 (up) toward node 1's direction and beyond: it may not cross node 1's ray.
    const float a1 = Node(1).angle;
    // (0.9, 0.1) lies at about 1.46 radians, past node 1 at pi/3 = 1.047, so node 0 must stop just
    // short of that ray.
    Drag(NodePoint(0), At(0.9f, 0.1f));
    EXPECT_LE(Node(0).angle, a1 + 1e-3f);
    EXPECT_GT(Node(0).angle, a1 - 0.1f) << "it slid up to the ray";
    EXPECT_NEAR(Node(1).angle, a1, 1e-6f) << "the unselected neighbour stays";
}

TEST_F(PolygonEditorTest, RightClickDuringADragCancelsIt) {
    const auto before = Nodes();
    Send(WM_LBUTTONDOWN, NodePoint(0));
    Send(WM_MOUSEMOVE, At(0.0f, -0.5f));
    EXPECT_NE(proc->ScreenPoints()[0].y, NodePoint(0).y) << "the drag shows on the canvas";
    // The right button ends the drag before the left button is released, so the release writes
    // nothing and the outline returns to the stored nodes.
    Send(WM_RBUTTONDOWN, At(0.0f, -0.5f));
    Send(WM_LBUTTONUP, At(0.0f, -0.5f));
    EXPECT_EQ(Nodes(), before);
    EXPECT_TRUE(host::UndoStepLabels().empty());
    EXPECT_EQ(proc->ScreenPoints()[0].y, NodePoint(0).y);
}

TEST_F(PolygonEditorTest, ClicksSelectAndCtrlClicksToggle) {
    Click(NodePoint(2));
    EXPECT_EQ(proc->Selection(), (NodeSelection{false, false, true, false, false, false}));
    host::SetKeyDown(VK_CONTROL, true);
    // With Ctrl held, clicks toggle: node 4 is added and node 2 is removed.
    Click(NodePoint(4));
    Click(NodePoint(2));
    EXPECT_EQ(proc->Selection(), (NodeSelection{false, false, false, false, true, false}));
    host::SetKeyDown(VK_CONTROL, false);
    // A plain click on empty canvas clears the whole selection.
    Click(At(0.1f, 0.1f));
    EXPECT_EQ(proc->Selection(), NodeSelection(6, false));
    EXPECT_TRUE(host::UndoStepLabels().empty()) << "selecting writes nothing";
}

// Where two nodes' boxes overlap, a click takes the node of the lower index.
TEST_F(PolygonEditorTest, AClickWhereNodesOverlapTakesTheLowerIndex) {
    PolygonNode moved = Node(3);
    // 0.02 radians at 137.5 pixels is about 2.75 pixels.
    moved.angle = Node(2).angle + 0.02f;  // under 3 pixels from node 2
    ctrl->SetPolygonNode(3, moved);
    Click(NodePoint(3));
    EXPECT_EQ(proc->Selection(), (NodeSelection{false, false, true, false, false, false}));
}

TEST_F(PolygonEditorTest, RubberBandSelectsTheNodesItMeets) {
    // Around nodes 1 and 2 (right side).
    Drag(At(0.5f, -0.8f), At(1.1f, 0.8f));
    EXPECT_EQ(proc->Selection(), (NodeSelection{false, true, true, false, false, false}));
    EXPECT_TRUE(host::UndoStepLabels().empty());
}

TEST_F(PolygonEditorTest, DoubleClickInsertsANodeOfTheNewPointType) {
    // 1135 sets the point type for new nodes to 1, as the reset test confirms through
    // NewPointType.
    Command(1135);
    const auto before = Nodes();
    // (0.5, -0.5) is at 45 degrees and radius 0.707, between nodes 0 and 1, so the new node lands
    // at index 1.
    DoubleClick(At(0.5f, -0.5f));
    ASSERT_EQ(ctrl->GetPolygonNodeCount(), 7);
    EXPECT_NEAR(Node(1).angle, Pi / 4.0f, 1e-3f);
    EXPECT_NEAR(Node(1).radius, std::sqrt(0.5f), 0.01f);
    EXPECT_EQ(Node(1).type, 1);
    EXPECT_EQ(proc->Selection()[1], true);
    ExpectOneUndoStep(before);
}

TEST_F(PolygonEditorTest, DoubleClickOnANodeDeletesItButNeverBelowThree) {
    const auto before = Nodes();
    DoubleClick(NodePoint(1));
    EXPECT_EQ(ctrl->GetPolygonNodeCount(), 5);
    ExpectOneUndoStep(before);

    Block()->SetValue(polyNodeResetNum, 0, 3);
    // 1075 resets the nodes to the block's reset count of 3; the undo record is cleared so that
    // only the refused delete could appear.
    Command(1075);
    host::ClearUndo();
    const auto three = Nodes();
    DoubleClick(NodePoint(0));
    EXPECT_EQ(Nodes(), three);
    // A refused delete beeps once and changes nothing.
    EXPECT_EQ(host::MessageBeepCount(), 1);
    EXPECT_TRUE(host::UndoStepLabels().empty());
}

TEST_F(PolygonEditorTest, DeleteSelectedRemovesTheSelectedNodes) {
    Drag(At(0.5f, -0.8f), At(1.1f, 0.8f));
    const auto before = Nodes();
    Command(1074);
    ASSERT_EQ(ctrl->GetPolygonNodeCount(), 4);
    EXPECT_NEAR(Node(1).angle, Nodes()[1].angle, 0.0f);
    // With nodes 1 and 2 removed, the old node 3 moves to index 1.
    EXPECT_NEAR(Node(1).angle, before[3].angle, 1e-6f);
    ExpectOneUndoStep(before);
}

TEST_F(PolygonEditorTest, RightClickSelectsTheNodeAndTheMenuSetsTheType) {
    Click(NodePoint(1));
    // The next popup menu answers with item 60002; the right click below opens it on node 3.
    host::ScriptPopupMenu(60002);
    const auto before = Nodes();
    Send(WM_RBUTTONDOWN, NodePoint(3));
    EXPECT_EQ(proc->Selection(), (NodeSelection{false, false, false, true, false, false}));
    const auto menus = host::TrackedMenus();
    ASSERT_EQ(menus.size(), 1u);
    ASSERT_EQ(menus[0].items.size(), 3u);
    // The first of the three items is checked because node 3 is still a corner.
    EXPECT_EQ(menus[0].items[0].flags & MF_CHECKED, MF_CHECKED) << "node 3 is a corner";
    EXPECT_EQ(Node(3).type, 1);
    // Choosing type 1 from the menu also fills in automatic handles.
    EXPECT_NE(Node(3).handle0x, 0.0f) << "automatic handles";
    ExpectOneUndoStep(before);

    // Outside a node no menu opens.
    Send(WM_RBUTTONDOWN, At(0.1f, 0.1f));
    // TrackedMenus counts every menu opened so far, so the count must still be 1.
    EXPECT_EQ(host::TrackedMenus().size(), 1u);
}

TEST_F(PolygonEditorTest, ResetWithBezierSmoothGivesSmoothNodesAndNoSelection) {
    Block()->SetValue(polyNodeResetNum, 0, 3);
    Command(1135);
    EXPECT_EQ(proc->NewPointType(), 1);
    const auto before = Nodes();
    Command(1075);
    ASSERT_EQ(ctrl->GetPolygonNodeCount(), 3);
    for (const PolygonNode& node : Nodes()) {
        EXPECT_EQ(node.type, 1);
        // After reset with the Bezier-smooth type, each node gets automatic handles longer than
        // 0.04.
        EXPECT_GT(std::hypot(node.handle0x, node.handle0y), 0.04f);
    }
    EXPECT_EQ(proc->Selection(), NodeSelection(3, false));
    ExpectOneUndoStep(before);
}

class PolygonEditorHandles : public PolygonEditorTest {
protected:
    void SetUp() override {
        PolygonEditorTest::SetUp();
        // Node 0 smooth and selected, its handles shown.
        Click(NodePoint(0));
        host::ScriptPopupMenu(60002);
        Send(WM_RBUTTONDOWN, NodePoint(0));
        host::ClearUndo();
    }
    POINT Handle(int which) {
        const auto& points = proc->ScreenPoints();
        // Handle 1 is the second-to-last outline point and any other value gives the second point;
        // the tests treat these as the incoming and outgoing handles of node 0.
        return which == 1 ? points[points.size() - 2] : points[1];
    }
};

TEST_F(PolygonEditorHandles, DraggingTheOutgoingHandleMirrorsTheIncomingOne) {
    const auto before = Nodes();
    const POINT from = Handle(2);
    // The outgoing handle moves by (3, -6) pixels, and the incoming one must mirror it around the
    // node to within a pixel.
    Drag(from, {from.x + 3, from.y - 6});
    const PolygonNode node = Node(0);
    EXPECT_EQ(node.type, 1);
    // The stored first handle is the mirror of the dragged outgoing one.
    const POINT out = Handle(2);
    const POINT in = Handle(1);
    const POINT centre = NodePoint(0);
    EXPECT_NEAR(out.x - centre.x, -(in.x - centre.x), 1);
    EXPECT_NEAR(out.y - centre.y, -(in.y - centre.y), 1);
    EXPECT_NEAR(out.x, from.x + 3, 1);
    EXPECT_NEAR(out.y, from.y - 6, 1);
    ExpectOneUndoStep(before);
}

TEST_F(PolygonEditorHandles, AClickOnAHandleLeavesIt) {
    const auto before = Nodes();
    // A click without movement on a handle writes nothing.
    Click(Handle(2));
    EXPECT_EQ(Nodes(), before);
    EXPECT_TRUE(host::UndoStepLabels().empty());
}

TEST_F(PolygonEditorHandles, AHandleOnTheWrongSideGoesBackOntoTheRay) {
    // The outgoing handle (pointing right) dragged far left of the node's vertical ray.
    const POINT from = Handle(2);
    // Moving 60 pixels left carries the outgoing handle across node 0's vertical ray at x = 0.
    Drag(from, {from.x - 60, from.y + 10});
    const PolygonNode node = Node(0);
    // Node 0 points up: its ray is x = 0; the outgoing handle stays 0.001 to its right.
    EXPECT_NEAR(node.handle1x, 0.001f, 1e-5f);
    EXPECT_NEAR(node.handle0x, -0.001f, 1e-5f);
}

// Painting, compared with stored pictures pixel for pixel.
class PolygonEditorPaint : public PolygonEditorTest {
protected:
    void ExpectPicture(const std::string& name) {
        // Compares the window's pixels with the stored picture of that name.
        material_test::ExpectWindowPicture(window, name);
    }
};

TEST_F(PolygonEditorPaint, DefaultHexagon) {
    ExpectPicture("polygon_editor_default");
}

TEST_F(PolygonEditorPaint, SelectedBezierNodesWithHandles) {
    // Node 1 gets menu answer 60002 (type 1); node 4 is then added to the selection with Ctrl and
    // given menu answer 60003.
    Click(NodePoint(1));
    host::ScriptPopupMenu(60002);
    Send(WM_RBUTTONDOWN, NodePoint(1));
    host::SetKeyDown(VK_CONTROL, true);
    Click(NodePoint(4));
    host::SetKeyDown(VK_CONTROL, false);
    host::ScriptPopupMenu(60003);
    Send(WM_RBUTTONDOWN, NodePoint(4));
    ExpectPicture("polygon_editor_bezier");
}

TEST_F(PolygonEditorPaint, RubberBandWhileTheButtonIsHeld) {
    Send(WM_LBUTTONDOWN, At(-0.9f, -0.9f));
    Send(WM_MOUSEMOVE, At(-0.2f, 0.3f));
    // The picture is taken while the button is still held, so the rubber band is drawn; the
    // release comes afterwards.
    ExpectPicture("polygon_editor_rubber_band");
    Send(WM_LBUTTONUP, At(-0.2f, 0.3f));
}

}  // namespace zw_polygon_editor_test
