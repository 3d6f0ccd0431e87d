#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "frame/module_seams.h"
#include "host/base/strings.h"
#include "host/core/command_panel.h"
#include "host/core/interface.h"
#include "host/gdi/gdi_api.h"
#include "host/gdi/image_list.h"
#include "host/notify/notify.h"
#include "host/pb2/iparam_block2.h"
#include "host/ref/hold.h"
#include "host/scene/camera_object.h"
#include "host/scene/host_viewport.h"
#include "host/scene/inode.h"
#include "host/scene/modifier_stack.h"
#include "host/scene/scene.h"
#include "host/scene/tri_object.h"
#include "host/scene/viewport_draw.h"
#include "host/testkit/image_list_pixels.h"
#include "host/testkit/list_box_rows.h"
#include "host/ui/color_manager.h"
#include "host/ui/cust_button.h"
#include "host/ui/custom_controls.h"
#include "host/ui/host_dialogs.h"
#include "host/ui/pick_mode.h"
#include "host/ui/spinner_control.h"
#include "host/win/button.h"
#include "host/win/message_pump.h"
#include "host/win/win_api.h"
#include "modifiers/lnt4_persp_cam_mod.h"
#include "modifiers/lnt4_persp_cam_mod_dlg_proc.h"
#include "modifiers/lnt4_persp_obj_mod.h"
#include "modifiers/lnt4_persp_sw_point.h"
#include "modifiers/lnt4_persp_sw_point_dlg_proc.h"
#include "tests/frame/plugin_test_env.h"
#include "tests/modifiers/camera_modifier_fixture.h"

namespace persp_cam_mod_rollout_test {
namespace {

using Proc = Lnt4PerspectiveCamModDlgProc;
using Names = std::vector<std::wstring>;

// A camera carrying a camera modifier that the modify panel edits, and three meshes.
class CamModRollout : public CameraModifierFixture {
protected:
    void SetUp() override {
        CameraModifierFixture::SetUp();
        for (const wchar_t* name : {L"Box", L"Ball", L"Cone"})
            meshes.push_back(MeshNode(name));
    }
    void TearDown() override {
        CameraModifierFixture::TearDown();
        EXPECT_EQ(host::UnconsumedHostDialogScripts(), 0u);
    }
    void Open() {
        GetCOREInterface7()->SetCurEditObject(camMod, cameraNode);
        ASSERT_NE(Rollout(), nullptr);
        ASSERT_NE(Rollout()->Window(), nullptr);
    }
    Proc* Rollout() { return camMod->OpenRollout(); }
    HWND Item(int id) { return GetDlgItem(Rollout()->Window(), id); }
    bool Enabled(int id) { return IsWindowEnabled(Item(id)) != FALSE; }
    void Click(int id) {
        HWND item = Item(id);
        ASSERT_TRUE(GetICustButton(item) ? host::ClickCustButton(item) : host::ClickButton(item));
    }
    Names Rows(int listId) { return host::ListBoxRows(Item(listId)); }
    int SelectedRow(int listId) {
        return static_cast<int>(SendMessageW(Item(listId), LB_GETCURSEL, 0, 0));
    }
    // Picks nodes in the select-by-name dialog of Add or Delete; the binding runs later.
    void Pick(int buttonId, std::vector<INode*> nodes) {
        host::ScriptSelectByName(std::move(nodes));
        Click(buttonId);
        host::PumpMessages();
    }
    bool Bound(INode* node) { return FindObjModFor(node, camMod, cameraNode) != nullptr; }

    std::vector<INode*> meshes;
};

TEST_F(CamModRollout, EditingSetsTheFlagAndOpensTheListedRollout) {
    Open();
    EXPECT_TRUE(camMod->TestAFlag(A_MOD_BEING_EDITED));
    EXPECT_EQ(camMod->GetEditedCameraNode(), cameraNode);
    EXPECT_EQ(Rows(Proc::SWPointListId), (Names{L"Point1"}));
    EXPECT_EQ(SelectedRow(Proc::SWPointListId), 0);
    host::ResetCommandPanel();
    EXPECT_FALSE(camMod->TestAFlag(A_MOD_BEING_EDITED));
    EXPECT_EQ(camMod->OpenRollout(), nullptr);
    EXPECT_EQ(camMod->GetEditedCameraNode(), nullptr);
}

TEST_F(CamModRollout, SwitchPointCommandsEditTheListOneUndoStepEach) {
    Open();
    // With one switch point there is nothing to delete or move, and no falloff.
    for (int id : {Proc::DeleteSWPointId, Proc::MoveSWPointUpId, Proc::MoveSWPointDownId,
                   Proc::FalloffEditId})
        EXPECT_FALSE(Enabled(id)) << id;
    Click(Proc::AddSWPointId);
    Click(Proc::AddSWPointId);
    EXPECT_EQ(Rows(Proc::SWPointListId), (Names{L"Point1", L"Point2", L"Point3"}));
    for (int id : {Proc::DeleteSWPointId, Proc::MoveSWPointUpId, Proc::MoveSWPointDownId,
                   Proc::FalloffEditId})
        EXPECT_TRUE(Enabled(id)) << id;

    // Adding after the second of three copies it as the third, by value, and selects it.
    IParamBlock2* second = AsSWPoint(camMod->SWPoints()[1])->GetParamBlock(0);
    theHold.Suspend();
    second->SetValue(swpoint_rangeType, 0, 1);
    second->SetValue(swpoint_rangeValue, 0, 250.0f);
    theHold.Resume();
    SendMessageW(Item(Proc::SWPointListId), LB_SETCURSEL, 1, 0);
    SendMessageW(Rollout()->Window(), WM_COMMAND, MAKEWPARAM(Proc::SWPointListId, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(Item(Proc::SWPointListId)));
    EXPECT_EQ(camMod->SelectedSWPoint(), 1);
    const std::vector<ReferenceTarget*> before = camMod->SWPoints();
    Click(Proc::AddSWPointId);
    EXPECT_EQ(Rows(Proc::SWPointListId), (Names{L"Point1", L"Point2", L"Point4", L"Point3"}));
    EXPECT_EQ(camMod->SelectedSWPoint(), 2);
    EXPECT_EQ(SelectedRow(Proc::SWPointListId), 2);
    IParamBlock2* copy = AsSWPoint(camMod->SWPoints()[2])->GetParamBlock(0);
    EXPECT_NE(copy, second);
    EXPECT_EQ(copy->GetInt(swpoint_rangeType, 0), 0);
    EXPECT_EQ(copy->GetFloat(swpoint_rangeValue, 0), 250.0f);
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(camMod->SWPoints(), before);
    EXPECT_EQ(Rows(Proc::SWPointListId), (Names{L"Point1", L"Point2", L"Point3"}));
    EXPECT_EQ(camMod->SelectedSWPoint(), 1);

    // Moves exchange with the neighbour; the first cannot move up.
    Click(Proc::MoveSWPointDownId);
    EXPECT_EQ(Rows(Proc::SWPointListId), (Names{L"Point1", L"Point3", L"Point2"}));
    EXPECT_EQ(camMod->SelectedSWPoint(), 2);
    Click(Proc::MoveSWPointDownId);  // already last
    EXPECT_EQ(Rows(Proc::SWPointListId), (Names{L"Point1", L"Point3", L"Point2"}));
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(Rows(Proc::SWPointListId), (Names{L"Point1", L"Point2", L"Point3"}));
    camMod->SelectSWPoint(0);
    Click(Proc::MoveSWPointUpId);
    EXPECT_EQ(Rows(Proc::SWPointListId), (Names{L"Point1", L"Point2", L"Point3"}));

    // Delete keeps the last switch point.
    camMod->SelectSWPoint(2);
    Click(Proc::DeleteSWPointId);
    EXPECT_EQ(Rows(Proc::SWPointListId), (Names{L"Point1", L"Point2"}));
    EXPECT_EQ(camMod->SelectedSWPoint(), 1);
    Click(Proc::DeleteSWPointId);
    EXPECT_EQ(Rows(Proc::SWPointListId), (Names{L"Point1"}));
    EXPECT_FALSE(Enabled(Proc::DeleteSWPointId));
    SendMessageW(Rollout()->Window(), WM_COMMAND, MAKEWPARAM(Proc::DeleteSWPointId, BN_CLICKED), 0);
    EXPECT_EQ(camMod->SWPoints().size(), 1u);
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(Rows(Proc::SWPointListId), (Names{L"Point1", L"Point2"}));
}

TEST_F(CamModRollout, AnOffsetEnablesFalloffWithOneSwitchPoint) {
    Open();
    IParamBlock2* block = camMod->GetParamBlock(0);
    for (ParamID id : {perspcam_offsetH, perspcam_offsetV}) {
        SCOPED_TRACE(id);
        block->SetValue(id, 0, 5.0f);
        EXPECT_TRUE(Enabled(Proc::FalloffEditId));
        block->SetValue(id, 0, 0.0f);
        EXPECT_FALSE(Enabled(Proc::FalloffEditId));
    }
}

TEST_F(CamModRollout, PickedObjectsAreBoundAndUnboundInOneUndoStep) {
    auto* head = host::CreateNode(L"Group");
    head->SetGroupHead(true);
    INode* memberA = MeshNode(L"MemberA");
    INode* memberB = MeshNode(L"MemberB");
    for (INode* member : std::initializer_list<INode*>{memberA, memberB}) {
        member->SetGroupMember(true);
        head->AttachChild(member);
    }
    Open();
    EXPECT_FALSE(Enabled(Proc::DeleteTargetsId));

    // The camera is never offered; a closed group binds every member and lists as its head.
    PersCamObjectAddCallback offered(Rollout());
    EXPECT_FALSE(offered.filter(cameraNode));
    EXPECT_TRUE(offered.filter(meshes[0]));
    Pick(Proc::AddTargetsId, {cameraNode, meshes[0], head});
    EXPECT_EQ(host::NumModifiers(cameraNode), 1);
    EXPECT_TRUE(Bound(meshes[0]));
    EXPECT_TRUE(Bound(memberA));
    EXPECT_TRUE(Bound(memberB));
    EXPECT_FALSE(Bound(meshes[1]));
    EXPECT_EQ(Rows(Proc::TargetListId), (Names{L"Box", L"[Group]"}));
    EXPECT_TRUE(Enabled(Proc::DeleteTargetsId));
    EXPECT_EQ(GetCOREInterface7()->GetCurEditObject(), camMod);

    // Picking a bound object again adds nothing.
    Pick(Proc::AddTargetsId, {meshes[0], meshes[1]});
    EXPECT_EQ(host::NumModifiers(meshes[0]), 1);
    EXPECT_TRUE(Bound(meshes[1]));
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(host::NumModifiers(meshes[1]), 0);
    EXPECT_TRUE(Bound(meshes[0]));

    Pick(Proc::DeleteTargetsId, {head, meshes[2]});  // the cone is not offered
    EXPECT_FALSE(Bound(memberA));
    EXPECT_FALSE(Bound(memberB));
    EXPECT_TRUE(Bound(meshes[0]));
    EXPECT_EQ(Rows(Proc::TargetListId), (Names{L"Box"}));
    ASSERT_TRUE(host::Undo());
    EXPECT_TRUE(Bound(memberA));
    EXPECT_TRUE(Bound(memberB));
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(host::NumModifiers(memberA), 0);
}

// A group's members are bound once each: one bound on its own before its group is picked,
// and one picked beside its group, each end with one object modifier; the group, all bound,
// is then offered only for Delete.
TEST_F(CamModRollout, GroupMembersBoundOnTheirOwnKeepOneObjectModifier) {
    std::vector<INode*> heads;
    std::vector<INode*> members;
    for (const wchar_t* name : {L"First", L"Second"}) {
        auto* head = host::CreateNode(name);
        head->SetGroupHead(true);
        for (const wchar_t* suffix : {L"A", L"B"}) {
            INode* member = MeshNode((std::wstring(name) + suffix).c_str());
            member->SetGroupMember(true);
            head->AttachChild(member);
            members.push_back(member);
        }
        heads.push_back(head);
    }
    Open();
    Pick(Proc::AddTargetsId, {members[0]});
    ASSERT_EQ(host::NumModifiers(members[0]), 1);
    Pick(Proc::AddTargetsId, {heads[0], heads[1], members[3]});
    for (INode* member : members) {
        SCOPED_TRACE(host::ToUtf8(member->GetName()));
        EXPECT_EQ(host::NumModifiers(member), 1);
        EXPECT_TRUE(Bound(member));
    }
    EXPECT_EQ(Rows(Proc::TargetListId), (Names{L"[First]", L"[Second]"}));
    // A group whose members are all bound is offered for Delete, no more for Add.
    EXPECT_FALSE(PersCamObjectAddCallback(Rollout()).filter(heads[0]));
    EXPECT_TRUE(PersCamObjectDeleteCallback(Rollout()).filter(heads[0]));
}

// The viewports show the path while the modifier is edited and its camera selected.
TEST_F(CamModRollout, TheEditedModifierShowsItsPathInTheViewports) {
    cameraNode->SetSelected(true);
    auto frames = [] {
        host::HostViewport view;
        host::DrawViewport(view, 0);
        int count = 0;
        for (const host::HostGraphicsWindow::Polyline& drawn : view.getGW()->DrawnPolylines())
            count += drawn.closed && drawn.color == GetUIColor(90) ? 1 : 0;
        return count;
    };
    EXPECT_EQ(frames(), 0);
    Open();
    EXPECT_EQ(frames(), 1);
    host::HostViewport view;
    EXPECT_TRUE(host::NodeWorldBox(cameraNode, 0, view).Contains(Point3(0, 0, -100)));
    host::ResetCommandPanel();
    EXPECT_EQ(frames(), 0);
}

// The colour of pixel (x, y) of the button's image over white.
COLORREF ButtonPixel(HWND buttonWindow, int x, int y) {
    ICustButton* button = GetICustButton(buttonWindow);
    HIMAGELIST list = button ? host::AsCustButton(button)->GetImageList() : nullptr;
    ReleaseICustButton(button);
    return host::ImageListPixel(list, 0, 16, 15, x, y);
}

// The arrows show their bitmaps in the interface's text colour, and again in the new one
// after the colour scheme changes; a closed rollout no longer listens.
TEST_F(CamModRollout, ArrowButtonsFollowTheColourScheme) {
    Open();
    struct Case {
        int id;
        COLORREF tip;       // (7, 3): on both arrows
        COLORREF barbEdge;  // (2, 8): the up arrow's widest row, outside the down arrow
    };
    const COLORREF text = GetColorManager()->GetColor(1);
    const COLORREF white = RGB(255, 255, 255);
    for (const Case& c :
         {Case{Proc::MoveSWPointUpId, text, text}, Case{Proc::MoveSWPointDownId, text, white}}) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(ButtonPixel(Item(c.id), 7, 3), c.tip);
        EXPECT_EQ(ButtonPixel(Item(c.id), 2, 8), c.barbEdge);
    }
    host::SetCustomColor(1, RGB(200, 10, 20));
    BroadcastNotification(NOTIFY_COLOR_CHANGE);
    EXPECT_EQ(ButtonPixel(Item(Proc::MoveSWPointUpId), 7, 3), RGB(200, 10, 20));
    EXPECT_EQ(ButtonPixel(Item(Proc::MoveSWPointDownId), 7, 3), RGB(200, 10, 20));
    host::ResetColorManager();
    host::ResetCommandPanel();
    BroadcastNotification(NOTIFY_COLOR_CHANGE);
}

// An object modifier that rebinds (here after an undo) to this camera modifier by its
// idString appears in the open rollout's list.
TEST_F(CamModRollout, ARebindShowsTheObjectInTheOpenRollout) {
    auto* other =
        static_cast<Lnt4PerspectiveCamMod*>(GetLnt4PerspectiveCamModDesc()->Create(FALSE));
    other->GetParamBlock(0)->SetValue(perspcam_idString, 0, camMod->GetIdString().c_str());
    auto* objMod =
        static_cast<Lnt4PerspectiveObjMod*>(GetLnt4PerspectiveObjModDesc()->Create(FALSE));
    objMod->BindObjMod(other, cameraNode);
    ASSERT_TRUE(host::AddModifier(meshes[0], objMod));
    Open();
    EXPECT_EQ(Rows(Proc::TargetListId), Names{});
    BroadcastNotification(NOTIFY_SCENE_UNDO);
    EXPECT_EQ(objMod->GetObjModCamMod(), camMod);
    EXPECT_EQ(Rows(Proc::TargetListId), (Names{L"Box"}));
}

// Empty slots have no row: the selected slot selects its own row, and a clicked row selects
// its own slot, past an empty one.
TEST_F(CamModRollout, ListRowsAndSlotsMapBothWays) {
    Open();
    auto* third =
        static_cast<Lnt4PerspectiveSWPoint*>(GetLnt4PerspectiveSWPointDesc()->Create(FALSE));
    third->SetSWPointNameFromNumber(3);
    camMod->SetSWPointList({camMod->SWPoints()[0], nullptr, third}, 2);
    EXPECT_EQ(Rows(Proc::SWPointListId), (Names{L"Point1", L"Point3"}));
    EXPECT_EQ(SelectedRow(Proc::SWPointListId), 1);
    const auto clickRow = [&](int row) {
        SendMessageW(Item(Proc::SWPointListId), LB_SETCURSEL, row, 0);
        SendMessageW(Rollout()->Window(), WM_COMMAND,
                     MAKEWPARAM(Proc::SWPointListId, LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(Item(Proc::SWPointListId)));
    };
    clickRow(0);
    EXPECT_EQ(camMod->SelectedSWPoint(), 0);
    clickRow(1);
    EXPECT_EQ(camMod->SelectedSWPoint(), 2);
    EXPECT_EQ(SelectedRow(Proc::SWPointListId), 1);
    // The empty slot selected shows no row selected.
    camMod->SelectSWPoint(1);
    Rollout()->RefreshSWPointList();
    EXPECT_EQ(SelectedRow(Proc::SWPointListId), -1);
}

// The copy that Add makes watches the range node too, and forgets it when the node goes.
TEST_F(CamModRollout, AnAddedCopyForgetsADeletedRangeObject) {
    Open();
    Lnt4PerspectiveSWPoint* first = AsSWPoint(camMod->SWPoints()[0]);
    first->GetParamBlock(0)->SetValue(swpoint_rangeType, 0, 1);
    first->SetSWPointRangeObject(meshes[0]);
    ASSERT_EQ(first->GetSWPointRangeObject(), meshes[0]);
    Click(Proc::AddSWPointId);
    ASSERT_EQ(camMod->SWPoints().size(), 2u);
    Lnt4PerspectiveSWPoint* copy = AsSWPoint(camMod->SWPoints()[1]);
    EXPECT_EQ(copy->GetSWPointRangeObject(), meshes[0]);
    ASSERT_TRUE(host::DeleteNode(meshes[0]));
    EXPECT_EQ(copy->GetSWPointRangeObject(), nullptr);
    Interval valid = FOREVER;
    camMod->EvaluateSWPoints(0, valid);
    // Undoing the Add leaves the copy's monitor behind without a node to read.
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(camMod->SWPoints().size(), 1u);
}

TEST_F(CamModRollout, DoubleClickingAnObjectEditsItsObjectModifier) {
    Open();
    Pick(Proc::AddTargetsId, {meshes[1]});
    ASSERT_EQ(Rows(Proc::TargetListId), (Names{L"Ball"}));
    SendMessageW(Item(Proc::TargetListId), LB_SETCURSEL, 0, 0);
    SendMessageW(Rollout()->Window(), WM_COMMAND, MAKEWPARAM(Proc::TargetListId, LBN_DBLCLK),
                 reinterpret_cast<LPARAM>(Item(Proc::TargetListId)));
    host::PumpMessages();
    EXPECT_EQ(GetCOREInterface7()->GetCurEditObject(),
              FindObjModFor(meshes[1], camMod, cameraNode));
}

// The selected switch point's rollout under the camera modifier's.
class SWPointRollout : public CamModRollout {
protected:
    using SWProc = Lnt4PerspectiveSWPointDlgProc;
    SWProc* Shown() {
        Lnt4PerspectiveSWPoint* point = AsSWPoint(camMod->SWPoints()[camMod->SelectedSWPoint()]);
        IParamMap2* map = point->GetParamBlock(0)->GetMap();
        return map ? dynamic_cast<SWProc*>(map->GetUserDlgProc()) : nullptr;
    }
    HWND SWItem(int id) { return GetDlgItem(Shown()->Window(), id); }
    void SWClick(int id) { ASSERT_TRUE(host::ClickButton(SWItem(id))); }
    IParamBlock2* SelectedBlock() {
        return AsSWPoint(camMod->SWPoints()[camMod->SelectedSWPoint()])->GetParamBlock(0);
    }
};

TEST_F(SWPointRollout, FollowsTheSelectionAndClosesWithTheModifier) {
    Open();
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(Shown()->GetSWPoint(), AsSWPoint(camMod->SWPoints()[0]));
    Click(Proc::AddSWPointId);
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(Shown()->GetSWPoint(), AsSWPoint(camMod->SWPoints()[1]));
    EXPECT_EQ(AsSWPoint(camMod->SWPoints()[0])->GetParamBlock(0)->GetMap(), nullptr);
    host::ResetCommandPanel();
    for (ReferenceTarget* point : camMod->SWPoints())
        EXPECT_EQ(AsSWPoint(point)->GetParamBlock(0)->GetMap(), nullptr);
}

TEST_F(SWPointRollout, LensPresetsSetTheAngleOnceAndInitialDisablesThem) {
    Open();
    IParamBlock2* block = SelectedBlock();
    const int presets50 = SWProc::FirstPresetId + 5;
    SWClick(presets50);
    EXPECT_NEAR(block->GetFloat(swpoint_fov, 0), 39.598f, 0.001f);
    ASSERT_TRUE(host::Undo());
    EXPECT_FLOAT_EQ(block->GetFloat(swpoint_fov, 0), 45.0f);
    ASSERT_TRUE(host::Redo());
    SWClick(presets50);  // the same angle: no second step
    ASSERT_TRUE(host::Undo());
    EXPECT_FLOAT_EQ(block->GetFloat(swpoint_fov, 0), 45.0f);

    EXPECT_NEAR(FovToLens(LensToFov(18.0f)), 18.0f, 1e-4f);
    EXPECT_NEAR(LensToFov(18.0f), 90.0f, 1e-4f);

    SWClick(SWProc::FovInitialId);
    EXPECT_EQ(block->GetInt(swpoint_fovInitial, 0), 1);
    for (int id : {SWProc::FovEditId, SWProc::LensSpinnerId, SWProc::FovOrthoId, presets50})
        EXPECT_FALSE(IsWindowEnabled(SWItem(id))) << id;
    SWClick(SWProc::RangeByObjectId);
    EXPECT_EQ(block->GetInt(swpoint_rangeType, 0), 1);
    EXPECT_TRUE(IsWindowEnabled(SWItem(SWProc::RangeObjectPickId)));
    EXPECT_FALSE(IsWindowEnabled(SWItem(SWProc::RangeValueSpinnerId)));
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(block->GetInt(swpoint_rangeType, 0), 0);
    EXPECT_FALSE(IsWindowEnabled(SWItem(SWProc::RangeObjectPickId)));
}

// Each preset button sets the angle of its lens: twice the angle whose tangent is half the
// 36 mm frame over the lens.
TEST_F(SWPointRollout, EveryLensPresetSetsItsAngle) {
    Open();
    IParamBlock2* block = SelectedBlock();
    const float lenses[] = {15, 20, 24, 28, 35, 50, 85, 135, 200};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(lenses[i]);
        SWClick(SWProc::FirstPresetId + i);
        const double expected = 2.0 * std::atan(18.0 / lenses[i]) * 180.0 / 3.14159265358979;
        EXPECT_NEAR(block->GetFloat(swpoint_fov, 0), expected, 1e-3);
    }
}

// The pick takes every node: the switch point's own camera and an object the camera
// deforms, each in one undo step.
TEST_F(SWPointRollout, TheCameraAndADeformedObjectArePickedAsAnyNode) {
    Open();
    Pick(Proc::AddTargetsId, {meshes[0]});
    ASSERT_TRUE(Bound(meshes[0]));
    Lnt4PerspectiveSWPoint* point = Shown()->GetSWPoint();
    SelectedBlock()->SetValue(swpoint_rangeType, 0, 1);
    for (INode* node : std::initializer_list<INode*>{cameraNode, meshes[0]}) {
        SCOPED_TRACE(host::ToUtf8(node->GetName()));
        const std::size_t steps = host::UndoStepLabels().size();
        SWClick(SWProc::RangeObjectPickId);
        ASSERT_TRUE(host::ScriptViewportClick(node));
        EXPECT_EQ(GetCOREInterface()->GetCurPickMode(), nullptr);
        EXPECT_EQ(point->GetSWPointRangeObject(), node);
        EXPECT_EQ(host::UndoStepLabels().size(), steps + 1);
        wchar_t text[64] = {};
        GetWindowTextW(SWItem(SWProc::RangeObjectPickId), text, 64);
        EXPECT_EQ(std::wstring(text), node->GetName());
    }
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(point->GetSWPointRangeObject(), cameraNode);
}

TEST_F(SWPointRollout, TheRangeObjectIsPickedInAViewportInOneUndoStep) {
    Open();
    IParamBlock2* block = SelectedBlock();
    Lnt4PerspectiveSWPoint* point = Shown()->GetSWPoint();
    block->SetValue(swpoint_rangeType, 0, 1);
    HWND button = SWItem(SWProc::RangeObjectPickId);
    SWClick(SWProc::RangeObjectPickId);
    ASSERT_NE(GetCOREInterface()->GetCurPickMode(), nullptr);
    EXPECT_EQ(SendMessageW(button, BM_GETCHECK, 0, 0), BST_CHECKED);
    // Empty space is no pick: the mode goes on.
    ASSERT_TRUE(host::ScriptViewportClick(nullptr));
    EXPECT_NE(GetCOREInterface()->GetCurPickMode(), nullptr);
    EXPECT_EQ(point->GetSWPointRangeObject(), nullptr);

    ASSERT_TRUE(host::ScriptViewportClick(meshes[2]));
    EXPECT_EQ(GetCOREInterface()->GetCurPickMode(), nullptr);
    EXPECT_EQ(SendMessageW(button, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(point->GetSWPointRangeObject(), meshes[2]);
    wchar_t text[64] = {};
    GetWindowTextW(button, text, 64);
    EXPECT_EQ(std::wstring(text), L"Cone");
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(point->GetSWPointRangeObject(), nullptr);
    GetWindowTextW(button, text, 64);
    EXPECT_EQ(std::wstring(text), L"None");
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(point->GetSWPointRangeObject(), meshes[2]);
    GetWindowTextW(button, text, 64);
    EXPECT_EQ(std::wstring(text), L"Cone");

    // Closing the rollout ends a pending pick.
    SWClick(SWProc::RangeObjectPickId);
    host::ResetCommandPanel();
    EXPECT_EQ(GetCOREInterface()->GetCurPickMode(), nullptr);
}

// The lens is the angle seen as a focal length: it shows the angle's key at the current time.
TEST_F(SWPointRollout, TheLensShowsKeyBracketsWhenTheAngleIsKeyedNow) {
    Open();
    ISpinnerControl* lens = GetISpinner(SWItem(SWProc::LensSpinnerId));
    ASSERT_NE(lens, nullptr);
    const TimeValue now = GetCOREInterface()->GetTime();
    SelectedBlock()->SetValue(swpoint_fov, now, 30.0f);
    EXPECT_FALSE(host::AsSpinnerControl(lens)->IsKeyBrackets());
    host::SetAnimateMode(true);
    SelectedBlock()->SetValue(swpoint_fov, now + 160, 35.0f);
    EXPECT_FALSE(host::AsSpinnerControl(lens)->IsKeyBrackets());
    SelectedBlock()->SetValue(swpoint_fov, now, 40.0f);
    host::SetAnimateMode(false);
    EXPECT_TRUE(host::AsSpinnerControl(lens)->IsKeyBrackets());
    EXPECT_NEAR(lens->GetFVal(), FovToLens(40.0f), 1e-3f);
    ReleaseISpinner(lens);
}

TEST_F(SWPointRollout, RenamingUpdatesTheModifiersList) {
    Open();
    SelectedBlock()->SetValue(swpoint_name, 0, L"Near");
    EXPECT_EQ(Rows(Proc::SWPointListId), (Names{L"Near"}));
}

}  // namespace
}  // namespace persp_cam_mod_rollout_test
