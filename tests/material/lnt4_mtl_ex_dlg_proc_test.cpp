#include "material/lnt4_mtl_ex_dlg_proc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/mem_ini_handler.h"
#include "frame/module_seams.h"
#include "frame/select_material_dialog.h"
#include "host/core/interface.h"
#include "host/pb2/iparam_block2.h"
#include "host/ref/hold.h"
#include "host/scene/inode.h"
#include "host/scene/light_object.h"
#include "host/scene/scene.h"
#include "host/scene/simple_object.h"
#include "host/shade/param_dlg.h"
#include "host/shade/std_mtl.h"
#include "host/testkit/list_box_rows.h"
#include "host/ui/custom_controls.h"
#include "host/ui/host_dialogs.h"
#include "host/ui/spinner_control.h"
#include "host/win/button.h"
#include "host/win/combo_box.h"
#include "host/win/dialog.h"
#include "host/win/list_box.h"
#include "host/win/win_api.h"
#include "material/lnt4_mtl.h"
#include "material/lnt4_mtl_ex.h"
#include "material/zw_polygon_ctrl.h"
#include "tests/material/toon_mtl_fixture.h"

namespace lnt4_mtl_ex_dlg_proc_test {
namespace {

using Proc = Lnt4MtlExDlgProc;
using Names = std::vector<std::wstring>;

// The advanced settings rollout in the stand-in's material editor, driven by its controls.
class AdvancedRolloutTest : public material_test::ToonMtlFixture {
protected:
    void SetUp() override {
        GetCOREInterface()->GetMAXHWnd();
        host::RegisterCustomControls();
        host::MaterialEditorParams();  // the editor's window outlives the tests
        ToonMtlFixture::SetUp();
        host::AdvanceClock(0);
        ResetMtlSelectDlgState();
        ex = static_cast<Lnt4MtlEx*>(mtl->GetSubMtl(1));
        block = ex->GetParamBlock(0);
    }
    void TearDown() override {
        if (dialog) dialog->DeleteThis();
        host::PumpMessages();
        host::ClearUndo();
        host::ResetScene();
        EXPECT_EQ(host::UnconsumedDialogScripts(), 0u);
        EXPECT_EQ(host::UnconsumedHostDialogScripts(), 0u);
        ToonMtlFixture::TearDown();
    }
    void Open() {
        dialog = ex->CreateParamDlg(nullptr, host::MaterialEditorParams());
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(ex->GetDlgProc(), nullptr);
    }
    HWND Item(int id) { return GetDlgItem(ex->GetDlgProc()->Window(), id); }
    bool Enabled(int id) { return IsWindowEnabled(Item(id)) != FALSE; }
    bool SpinnerEnabled(int id) {
        ISpinnerControl* spinner = GetISpinner(Item(id));
        const bool on = spinner->IsEnabled() != FALSE;
        ReleaseISpinner(spinner);
        return on;
    }
    float SpinnerValue(int id) {
        ISpinnerControl* spinner = GetISpinner(Item(id));
        const float v = spinner->GetFVal();
        ReleaseISpinner(spinner);
        return v;
    }
    void Click(int id) { ASSERT_TRUE(host::ClickButton(Item(id))); }
    // The list refills run from their timers, after the change.
    void LetListsRefill() {
        host::PumpMessages();
        host::AdvanceClock(2);
        host::PumpMessages();
    }
    Names Rows(int listId) { return host::ListBoxRows(Item(listId)); }
    int SelectedRow(int listId) {
        return static_cast<int>(SendMessageW(Item(listId), LB_GETCURSEL, 0, 0));
    }
    int ComboSelection(int id) {
        return static_cast<int>(SendMessageW(Item(id), CB_GETCURSEL, 0, 0));
    }
    void Set(ParamID id, int value) {
        theHold.Suspend();
        block->SetValue(id, 0, value);
        theHold.Resume();
    }
    static INode* Light(const wchar_t* name) {
        auto* node = host::CreateNode(name);
        node->SetObjectRef(new LightObject());  // the node owns it
        return node;
    }

    Lnt4MtlEx* ex = nullptr;
    IParamBlock2* block = nullptr;
    ParamDlg* dialog = nullptr;
};

TEST(AdvancedRolloutRowText, ValuesAreRoundedAwayFromZeroAndTheBarsLineUp) {
    struct Case {
        float value;
        const wchar_t* text;
    };
    for (const Case& c :
         {Case{7.5f, L"   8 | Key"}, Case{-12.5f, L"-13 | Key"}, Case{0.0f, L"   0 | Key"},
          Case{-0.4f, L"   0 | Key"}, Case{100.0f, L" 100 | Key"}, Case{-999.9f, L"-1000 | Key"}})
        EXPECT_EQ(Proc::RowText(c.value, L"Key"), c.text) << c.value;
}

TEST_F(AdvancedRolloutTest, LightsArePickedByNameWithOneUndoStepEach) {
    INode* key = Light(L"Key");
    INode* fill = Light(L"Fill");
    auto* box = host::CreateNode(L"Box");
    box->SetObjectRef(new SimpleObject());
    Set(mtlex_specificLightsEnable, 1);
    Open();

    // Only lights are offered.
    host::ScriptSelectByName(std::vector<INode*>{key, box, fill});
    Click(Proc::AddLightsId);
    LetListsRefill();
    EXPECT_EQ(ex->GetLights(), (std::vector<INode*>{key, fill}));
    EXPECT_EQ(Rows(Proc::LightsListId), (Names{L" 100 | Key", L" 100 | Fill"}));
    // The add selected the last entry, and the spinner shows its strength.
    EXPECT_EQ(SelectedRow(Proc::LightsListId), 1);
    EXPECT_TRUE(SpinnerEnabled(Proc::StrengthSpinnerId));

    host::ScriptSelectByName(std::nullopt);  // cancelled: no step
    Click(Proc::AddLightsId);
    host::ScriptSelectByName(std::vector<INode*>{fill, box});
    Click(Proc::DeleteLightsId);
    LetListsRefill();
    EXPECT_EQ(Rows(Proc::LightsListId), Names{L" 100 | Key"});
    EXPECT_EQ(host::UndoStepLabels(), (Names{L"Param Change", L"Param Change"}));

    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(ex->GetLights(), (std::vector<INode*>{key, fill}));
    LetListsRefill();
    EXPECT_EQ(Rows(Proc::LightsListId), (Names{L" 100 | Key", L" 100 | Fill"}));
}

TEST_F(AdvancedRolloutTest, StrengthsAreEditedOnTheSelectedRow) {
    INode* key = Light(L"Key");
    INode* fill = Light(L"Fill");
    theHold.Suspend();
    ex->AddLights({key, fill});
    ex->SetLightStrengths({7.5f, 100.0f});
    theHold.Resume();
    Set(mtlex_specificLightsEnable, 1);
    Open();
    EXPECT_EQ(Rows(Proc::LightsListId), (Names{L"   8 | Key", L" 100 | Fill"}));

    ASSERT_TRUE(host::ClickListBoxItem(Item(Proc::LightsListId), 0));
    EXPECT_EQ(ex->GetSelectedLight(), 0);
    EXPECT_FLOAT_EQ(SpinnerValue(Proc::StrengthSpinnerId), 7.5f);
    ASSERT_TRUE(host::TypeSpinnerValue(Item(Proc::StrengthSpinnerId), L"-12.5"));
    EXPECT_EQ(ex->GetLightStrengths(), (std::vector<float>{-12.5f, 100.0f}));
    EXPECT_EQ(Rows(Proc::LightsListId), (Names{L"-13 | Key", L" 100 | Fill"}));
    EXPECT_EQ(SelectedRow(Proc::LightsListId), 0);
}

// A deleted light leaves an empty entry without a row; the rows still reach their entries.
TEST_F(AdvancedRolloutTest, DeletedLightsLeaveNoRow) {
    INode* key = Light(L"Key");
    INode* fill = Light(L"Fill");
    INode* rim = Light(L"Rim");
    theHold.Suspend();
    ex->AddLights({key, fill, rim});
    theHold.Resume();
    Set(mtlex_specificLightsEnable, 1);
    Open();
    ASSERT_TRUE(host::DeleteNode(key));
    // The list itself keeps no pointer to the deleted node, which a later edit would give
    // back to the container.
    EXPECT_EQ((*block->GetTab(mtlex_specificLights))[0].r, nullptr);
    LetListsRefill();
    EXPECT_EQ(Rows(Proc::LightsListId), (Names{L" 100 | Fill", L" 100 | Rim"}));
    ASSERT_TRUE(host::ClickListBoxItem(Item(Proc::LightsListId), 1));
    EXPECT_EQ(ex->GetSelectedLight(), 2);
    ASSERT_TRUE(host::ClickListBoxItem(Item(Proc::LightsListId), 0));
    EXPECT_EQ(ex->GetSelectedLight(), 1);
}

TEST_F(AdvancedRolloutTest, ListControlsFollowTheirSwitchesAndTheSelection) {
    Open();
    for (int on : {0, 1}) {
        SCOPED_TRACE(on);
        Set(mtlex_specificLightsEnable, on);
        Set(mtlex_specificTranspEnable, on);
        for (int id : {Proc::LightsListId, Proc::AddLightsId, Proc::DeleteLightsId,
                       Proc::MaterialsListId, Proc::AddMaterialsId, Proc::DeleteMaterialsId,
                       // the transparency map's switch, button and amount
                       1070, 1071, 1072})
            EXPECT_EQ(Enabled(id), on == 1) << id;
        // Nothing listed, nothing selected: the value spinners stay off.
        EXPECT_FALSE(SpinnerEnabled(Proc::StrengthSpinnerId));
        EXPECT_FALSE(SpinnerEnabled(Proc::TranspSpinnerId));
    }
    theHold.Suspend();
    ex->AddLights({Light(L"Key")});
    theHold.Resume();
    LetListsRefill();
    EXPECT_TRUE(SpinnerEnabled(Proc::StrengthSpinnerId));
    Set(mtlex_specificLightsEnable, 0);
    EXPECT_FALSE(SpinnerEnabled(Proc::StrengthSpinnerId));
    EXPECT_FALSE(Enabled(Proc::LightsListId));
}

TEST_F(AdvancedRolloutTest, MaterialsArePickedFromTheScenesMaterials) {
    Mtl* paint = NewDefaultStdMat();
    paint->SetName(L"Paint");
    Mtl* steel = NewDefaultStdMat();
    steel->SetName(L"Steel");
    host::CreateNode(L"Box")->SetMtl(paint);
    host::CreateNode(L"Pipe")->SetMtl(steel);
    Set(mtlex_specificTranspEnable, 1);
    Open();

    // Rows sorted by name: Paint, Steel.
    host::ScriptModalDialog(
        SelectMaterialDialog::DialogId,
        {host::SelectRow(SelectMaterialDialog::ListId, 1), host::ClickControl(IDOK)});
    Click(Proc::AddMaterialsId);
    LetListsRefill();
    EXPECT_EQ(Rows(Proc::MaterialsListId), Names{L" 100 | Steel"});
    EXPECT_EQ(ex->GetSelectedMaterial(), 0);
    // Cancelled: no step.
    host::ScriptModalDialog(SelectMaterialDialog::DialogId, {host::ClickControl(IDCANCEL)});
    Click(Proc::AddMaterialsId);
    host::ScriptModalDialog(
        SelectMaterialDialog::DialogId,
        {host::SelectRow(SelectMaterialDialog::ListId, 0), host::ClickControl(IDOK)});
    Click(Proc::DeleteMaterialsId);
    LetListsRefill();
    EXPECT_TRUE(Rows(Proc::MaterialsListId).empty());
    EXPECT_EQ(ex->GetSelectedMaterial(), -1);
    EXPECT_EQ(host::UndoStepLabels(), (Names{L"Param Change", L"Param Change"}));
}

TEST_F(AdvancedRolloutTest, BlendModeCombosTakeOneUndoStepPerChange) {
    Open();
    EXPECT_EQ(ComboSelection(Proc::ShadowBlendComboId), 0);
    ASSERT_TRUE(host::SelectComboItem(Item(Proc::ShadowBlendComboId), 0));  // already set
    EXPECT_TRUE(host::UndoStepLabels().empty());
    ASSERT_TRUE(host::SelectComboItem(Item(Proc::ShadowBlendComboId), 3));
    ASSERT_TRUE(host::SelectComboItem(Item(Proc::LightColorBlendComboId), 5));
    EXPECT_EQ(ex->GetShadowBlendMode(0), 3);
    EXPECT_EQ(ex->GetLightColorBlend(0), 5);
    EXPECT_EQ(host::UndoStepLabels(), (Names{L"Param Change", L"Param Change"}));
    // Undo changes the block; the combo follows it.
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(ComboSelection(Proc::LightColorBlendComboId), 0);
    EXPECT_EQ(ComboSelection(Proc::ShadowBlendComboId), 3);
}

TEST_F(AdvancedRolloutTest, HighlightPresetsHoldTheShapeOnly) {
    auto* shape = static_cast<ZWPolygonCtrl*>(ex->GetReference(Lnt4MtlEx::REF_HI_DESIGN_SHAPE));
    MemIniHandler& presets = GetHighlightDesignPresetList();
    const MemIniHandler saved = presets;
    Open();
    Proc* proc = ex->GetDlgProc();
    shape->ResetPolygonNodes(4);
    proc->SavePreset(L"Square");
    shape->ResetPolygonNodes(8);
    theHold.Suspend();
    block->SetValue(mtlex_hiDesignAmount, 0, 50.0f);
    block->SetValue(mtlex_hiDesignAngle, 0, 30.0f);
    theHold.Resume();

    proc->FillPresetCombo(proc->Window());
    const int row = static_cast<int>(SendMessageW(Item(Proc::PresetComboId), CB_FINDSTRINGEXACT,
                                                  static_cast<WPARAM>(-1),
                                                  reinterpret_cast<LPARAM>(L"Square")));
    ASSERT_GE(row, 0);
    ASSERT_TRUE(host::SelectComboItem(Item(Proc::PresetComboId), row));
    EXPECT_EQ(shape->GetPolygonNodeCount(), 4);
    EXPECT_FLOAT_EQ(block->GetFloat(mtlex_hiDesignAmount, 0), 50.0f);
    EXPECT_FLOAT_EQ(block->GetFloat(mtlex_hiDesignAngle, 0), 30.0f);
    EXPECT_EQ(host::UndoStepLabels(), Names{L"Param Change"});
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(shape->GetPolygonNodeCount(), 8);
    presets = saved;
}

}  // namespace
}  // namespace lnt4_mtl_ex_dlg_proc_test
