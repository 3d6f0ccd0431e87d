// The rollouts of the perspective object modifier and the select edge modifier, driven
// through the modify panel and real window messages.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/language.h"
#include "frame/module_seams.h"
#include "frame/select_edge_mark.h"
#include "host/core/command_panel.h"
#include "host/core/interface.h"
#include "host/notify/notify.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/pb2/param_map2.h"
#include "host/ref/hold.h"
#include "host/ref/remap_dir.h"
#include "host/scene/camera_object.h"
#include "host/scene/inode.h"
#include "host/scene/modifier_stack.h"
#include "host/scene/scene.h"
#include "host/scene/tri_object.h"
#include "host/testkit/list_box_rows.h"
#include "host/testkit/ref_table.h"
#include "host/ui/custom_controls.h"
#include "host/ui/rollup_window.h"
#include "host/ui/spinner_control.h"
#include "host/win/button.h"
#include "host/win/message_pump.h"
#include "host/win/win_api.h"
#include "modifiers/lnt4_persp_cam_mod.h"
#include "modifiers/lnt4_persp_cam_mod_dlg_proc.h"
#include "modifiers/lnt4_persp_obj_mod.h"
#include "modifiers/lnt4_select_edge_mod.h"
#include "tests/frame/plugin_test_env.h"
#include "tests/modifiers/camera_modifier_fixture.h"

namespace modifier_rollouts_test {
namespace {

// A dependent of one modifier that keeps the messages it hears.
class Listener : public host::RefTable {
public:
    Listener() : host::RefTable(1) {}
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message,
                               BOOL) override {
        heard.push_back(message);
        return REF_SUCCEED;
    }
    std::vector<RefMessage> heard;
};

std::wstring Text(HWND window) {
    wchar_t buffer[256] = {};
    GetWindowTextW(window, buffer, 256);
    return buffer;
}

// A camera carrying a camera modifier, and a mesh; the modify panel edits what a test puts
// on the mesh.
class ModifierRollouts : public CameraModifierFixture {
protected:
    void SetUp() override {
        CameraModifierFixture::SetUp();
        mesh = MeshNode(L"Box");
    }
    void TearDown() override {
        host::ResetCommandPanel();
        host::PumpMessages();
        listener.DeleteAllRefs();
        CameraModifierFixture::TearDown();
    }
    template <class M>
    M* Put(ClassDesc2* desc) {
        auto* mod = static_cast<M*>(desc->Create(FALSE));
        EXPECT_TRUE(host::AddModifier(mesh, mod));
        listener.ReplaceReference(0, mod);
        return mod;
    }
    void Edit(ReferenceTarget* mod) { GetCOREInterface7()->SetCurEditObject(mod, mesh); }
    static IParamMap2* MapOf(Modifier* mod) { return mod->GetParamBlock(0)->GetMap(); }
    static HWND Item(Modifier* mod, int id) { return GetDlgItem(MapOf(mod)->GetHWnd(), id); }

    INode* mesh = nullptr;
    Listener listener;
};

TEST_F(ModifierRollouts, EditingOpensTheTitledRolloutAndTellsTheDependents) {
    struct Case {
        ClassDesc2* desc;
        const wchar_t* title;
    };
    for (const Case& c : {Case{GetLnt4PerspectiveObjModDesc(), L"Basic Parameters"},
                          Case{GetLnt4SelectEdgeModDesc(), L"Parameters"}}) {
        SCOPED_TRACE(c.title);
        Modifier* mod = Put<Modifier>(c.desc);
        Edit(mod);
        ASSERT_NE(MapOf(mod), nullptr);
        IRollupWindow* panel = host::CommandPanelRollup();
        ASSERT_EQ(panel->GetNumPanels(), 1);
        EXPECT_STREQ(host::AsRollupWindow(panel)->GetPanelTitle(0), c.title);
        EXPECT_TRUE(mod->TestAFlag(A_MOD_BEING_EDITED));
        EXPECT_EQ(listener.heard,
                  (std::vector<RefMessage>{REFMSG_BEGIN_EDIT, REFMSG_MOD_DISPLAY_ON}));

        listener.heard.clear();
        host::ResetCommandPanel();
        EXPECT_EQ(MapOf(mod), nullptr);
        EXPECT_EQ(panel->GetNumPanels(), 0);
        EXPECT_FALSE(mod->TestAFlag(A_MOD_BEING_EDITED));
        EXPECT_EQ(listener.heard,
                  (std::vector<RefMessage>{REFMSG_END_EDIT, REFMSG_MOD_DISPLAY_OFF}));

        // Ending an edit that never began only clears the flag.
        listener.heard.clear();
        mod->SetAFlag(A_MOD_BEING_EDITED);
        mod->EndEditParams(host::ObjParam(), 0);
        EXPECT_FALSE(mod->TestAFlag(A_MOD_BEING_EDITED));
        EXPECT_TRUE(listener.heard.empty());
        ASSERT_TRUE(host::DeleteModifier(mesh, mod));
    }
}

TEST_F(ModifierRollouts, TheObjectRolloutNamesItsCameraAndEditsItsModifierLater) {
    using Proc = Lnt4PerspectiveObjModDlgProc;
    auto* objMod = Put<Lnt4PerspectiveObjMod>(GetLnt4PerspectiveObjModDesc());
    objMod->BindObjMod(camMod, cameraNode);
    Edit(objMod);
    ASSERT_NE(MapOf(objMod), nullptr);
    EXPECT_EQ(Text(Item(objMod, Proc::CameraNameId)), L"Camera");

    // The modify panel changes its object after the click's own message, with undo.
    const std::size_t steps = host::UndoStepLabels().size();
    ASSERT_TRUE(host::ClickButton(Item(objMod, Proc::SelectCameraId)));
    EXPECT_EQ(GetCOREInterface7()->GetCurEditObject(), objMod);
    host::PumpMessages();
    EXPECT_EQ(GetCOREInterface7()->GetCurEditObject(), camMod);
    EXPECT_EQ(host::CurrentEditNode(), cameraNode);
    EXPECT_EQ(GetCOREInterface()->GetCommandPanelTaskMode(), 1);
    EXPECT_EQ(host::UndoStepLabels().size(), steps + 1);
    EXPECT_FALSE(objMod->TestAFlag(A_MOD_BEING_EDITED));
}

TEST_F(ModifierRollouts, AnUnboundObjectRolloutShowsNoneAndSelectsNothing) {
    using Proc = Lnt4PerspectiveObjModDlgProc;
    auto* objMod = Put<Lnt4PerspectiveObjMod>(GetLnt4PerspectiveObjModDesc());
    Edit(objMod);
    ASSERT_NE(MapOf(objMod), nullptr);
    EXPECT_EQ(Text(Item(objMod, Proc::CameraNameId)), L"(none)");
    ASSERT_TRUE(host::ClickButton(Item(objMod, Proc::SelectCameraId)));
    host::PumpMessages();
    EXPECT_EQ(GetCOREInterface7()->GetCurEditObject(), objMod);

    // Bound to a camera modifier without a camera node it still selects nothing.
    objMod->ReplaceReference(1, camMod);
    ASSERT_TRUE(host::ClickButton(Item(objMod, Proc::SelectCameraId)));
    host::PumpMessages();
    EXPECT_EQ(GetCOREInterface7()->GetCurEditObject(), objMod);
}

TEST_F(ModifierRollouts, TheObjectRolloutFollowsTheModifierItIsHanded) {
    using Proc = Lnt4PerspectiveObjModDlgProc;
    auto* objMod = Put<Lnt4PerspectiveObjMod>(GetLnt4PerspectiveObjModDesc());
    Edit(objMod);
    auto* proc = dynamic_cast<Proc*>(MapOf(objMod)->GetUserDlgProc());
    ASSERT_NE(proc, nullptr);
    EXPECT_EQ(proc->GetObjMod(), objMod);

    auto* otherCamera = host::CreateNode(L"Far Camera");
    auto* other =
        static_cast<Lnt4PerspectiveObjMod*>(GetLnt4PerspectiveObjModDesc()->Create(FALSE));
    host::RefTable holder(1);  // keeps the unplaced modifier alive
    holder.ReplaceReference(0, other);
    other->BindObjMod(camMod, otherCamera);
    proc->SetThing(other);
    EXPECT_EQ(proc->GetObjMod(), other);
    EXPECT_EQ(Text(Item(objMod, Proc::CameraNameId)), L"Far Camera");
    proc->SetThing(camMod);  // not an object modifier: nothing is named
    EXPECT_EQ(Text(Item(objMod, Proc::CameraNameId)), L"(none)");
    host::ResetCommandPanel();
    holder.DeleteAllRefs();
}

// An object modifier left bound to a camera modifier that is not on its camera node (as a
// clone or an undo leaves it) rebinds to the one there with its idString, and that camera
// modifier's open rollout lists the object again.
TEST_F(ModifierRollouts, RebindingRefillsTheCameraRolloutsObjectList) {
    auto* objMod = Put<Lnt4PerspectiveObjMod>(GetLnt4PerspectiveObjModDesc());
    BroadcastNotification(NOTIFY_PRE_CLONE_PASS);
    DefaultRemapDir remap;
    auto* twin = static_cast<Lnt4PerspectiveCamMod*>(camMod->Clone(remap));
    objMod->BindObjMod(twin, cameraNode);
    GetCOREInterface7()->SetCurEditObject(camMod, cameraNode);
    Lnt4PerspectiveCamModDlgProc* rollout = camMod->OpenRollout();
    ASSERT_NE(rollout, nullptr);
    HWND list = GetDlgItem(rollout->Window(), Lnt4PerspectiveCamModDlgProc::TargetListId);
    EXPECT_TRUE(host::ListBoxRows(list).empty());

    BroadcastNotification(NOTIFY_POST_CLONE_PASS);
    EXPECT_EQ(objMod->GetObjModCamMod(), camMod);
    EXPECT_EQ(host::ListBoxRows(list), (std::vector<std::wstring>{L"Box"}));
}

TEST_F(ModifierRollouts, TheSelectEdgeRolloutSetsChannelAndBoundary) {
    constexpr int ChannelSpinnerId = 1013;
    constexpr int BoundaryCheckId = 1016;
    auto* mod = Put<Lnt4SelectEdgeMod>(GetLnt4SelectEdgeModDesc());
    Edit(mod);
    ASSERT_NE(MapOf(mod), nullptr);
    IParamBlock2* block = mod->GetParamBlock(0);
    ISpinnerControl* spinner = GetISpinner(Item(mod, ChannelSpinnerId));
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->GetIVal(), 98);
    EXPECT_EQ(IsDlgButtonChecked(MapOf(mod)->GetHWnd(), BoundaryCheckId), BST_UNCHECKED);

    ASSERT_TRUE(host::TypeSpinnerValue(Item(mod, ChannelSpinnerId), L"7"));
    EXPECT_EQ(block->GetInt(selectedge_mapChannel, 0), 7);
    EXPECT_EQ(GetSelectEdgeChannel(mesh), 7);
    // The channel stays within 1 to 99.
    for (const wchar_t* typed : {L"0", L"250"}) {
        SCOPED_TRACE(typed);
        ASSERT_TRUE(host::TypeSpinnerValue(Item(mod, ChannelSpinnerId), typed));
        const int channel = block->GetInt(selectedge_mapChannel, 0);
        EXPECT_GE(channel, 1);
        EXPECT_LE(channel, 99);
    }
    ASSERT_TRUE(host::ClickButton(Item(mod, BoundaryCheckId)));
    EXPECT_EQ(block->GetInt(selectedge_applyBoundaryOnly, 0), 1);

    // Undo reaches the block and the controls.
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(block->GetInt(selectedge_applyBoundaryOnly, 0), 0);
    EXPECT_EQ(IsDlgButtonChecked(MapOf(mod)->GetHWnd(), BoundaryCheckId), BST_UNCHECKED);
    ASSERT_TRUE(host::Undo());
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(block->GetInt(selectedge_mapChannel, 0), 7);
    EXPECT_EQ(spinner->GetIVal(), 7);
}

// The labels and titles the blocks name must exist, or the host shows empty names.
TEST(ModifierResources, BlocksOfTheObjectAndSelectEdgeModifiersNameTheirTexts) {
    for (ClassDesc2* desc : {GetLnt4PerspectiveObjModDesc(), GetLnt4SelectEdgeModDesc(),
                             GetLnt4PerspectiveSWPointDesc()}) {
        ParamBlockDesc2* block = desc->GetParamBlockDesc(0);
        ASSERT_NE(block, nullptr);
        SCOPED_TRACE(block->int_name);
        if (block->title != 0) {
            EXPECT_FALSE(StringOrEmpty(block->title).empty());
        }
        for (int i = 0; i < block->Count(); ++i) {
            const ParamDef* def = block->GetParamDefByIndex(i);
            ASSERT_NE(def, nullptr);
            SCOPED_TRACE(def->int_name);
            EXPECT_FALSE(StringOrEmpty(def->local_name).empty());
        }
    }
}

}  // namespace
}  // namespace modifier_rollouts_test
