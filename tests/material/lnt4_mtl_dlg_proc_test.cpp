#include "material/lnt4_mtl_dlg_proc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/module_seams.h"
#include "host/core/interface.h"
#include "host/notify/notify.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_map2.h"
#include "host/ref/hold.h"
#include "host/shade/checker_map.h"
#include "host/shade/mtl_base.h"
#include "host/shade/param_dlg.h"
#include "host/ui/cust_button.h"
#include "host/ui/custom_controls.h"
#include "host/ui/spinner_control.h"
#include "host/win/button.h"
#include "host/win/combo_box.h"
#include "host/win/dialog.h"
#include "host/win/win_api.h"
#include "material/lnt4_mtl.h"
#include "material/lnt4_zone.h"
#include "tests/material/toon_mtl_fixture.h"

namespace lnt4_mtl_dlg_proc_test {
namespace {

// The material's rollouts in the stand-in's material editor, driven through their controls.
class ToonRolloutTest : public material_test::ToonMtlFixture {
protected:
    void SetUp() override {
        GetCOREInterface()->GetMAXHWnd();
        host::RegisterCustomControls();
        host::MaterialEditorParams();  // the editor's window outlives the tests
        ToonMtlFixture::SetUp();
    }
    void TearDown() override {
        Close();
        host::PumpMessages();
        ToonMtlFixture::TearDown();
    }
    void Open() {
        dlg = mtl->CreateParamDlg(nullptr, host::MaterialEditorParams());
        ASSERT_NE(dlg, nullptr);
        proc = GetBasicDlgProc(mtl);
        ASSERT_NE(proc, nullptr);
        ASSERT_NE(proc->Window(), nullptr);
    }
    void Close() {
        if (dlg) dlg->DeleteThis();
        dlg = nullptr;
        proc = nullptr;
    }
    HWND Item(int id) { return GetDlgItem(proc->Window(), id); }
    bool Enabled(int id) { return IsWindowEnabled(Item(id)) != FALSE; }
    void Click(int id) { ASSERT_TRUE(host::ClickButton(Item(id))); }
    std::wstring ButtonText(int id) {
        ICustButton* button = GetICustButton(Item(id));
        wchar_t text[64] = {};
        button->GetText(text, 64);
        ReleaseICustButton(button);
        return text;
    }
    std::wstring Tooltip(int id) {
        ICustButton* button = GetICustButton(Item(id));
        std::wstring tip = host::AsCustButton(button)->Tooltip();
        ReleaseICustButton(button);
        return tip;
    }
    int ComboSelection() {
        return static_cast<int>(
            SendDlgItemMessageW(proc->Window(), Lnt4MtlDlgProc::BlendComboId, CB_GETCURSEL, 0, 0));
    }

    ParamDlg* dlg = nullptr;
    Lnt4MtlDlgProc* proc = nullptr;
};

TEST_F(ToonRolloutTest, OpeningFillsTheBlendComboAndNamesTheSubMaterialButtons) {
    Basic()->SetValue(mtl_hiBlend, 0, 6);
    Open();
    EXPECT_EQ(SendDlgItemMessageW(proc->Window(), Lnt4MtlDlgProc::BlendComboId, CB_GETCOUNT, 0, 0),
              16);
    EXPECT_EQ(ComboSelection(), 6);
    EXPECT_EQ(ButtonText(Lnt4MtlDlgProc::AdvancedMaterialButtonId), L"Advanced Settings");
    EXPECT_EQ(ButtonText(Lnt4MtlDlgProc::LineFunctionsButtonId), L"Line Related Functions");
    // The current zone's rollout is open below, on zone 1.
    ASSERT_NE(proc->GetZoneMap(), nullptr);
    EXPECT_EQ(proc->GetZoneMap()->GetParamBlock(), mtl->GetZone(0)->GetParamBlock(0));
    // A change from elsewhere reselects the combo.
    Basic()->SetValue(mtl_hiBlend, 0, 2);
    EXPECT_EQ(ComboSelection(), 2);
}

// The editor showing another material in the same rollouts moves the zone rollout to that
// material's current zone, and back.
TEST_F(ToonRolloutTest, ShowingAnotherMaterialRebindsTheZoneRollout) {
    Open();
    Lnt4Mtl* other = New();
    ASSERT_EQ(other->SelectZone(1), 1);
    dlg->SetThing(other);
    ASSERT_NE(proc->GetZoneMap(), nullptr);
    EXPECT_EQ(proc->GetZoneMap()->GetParamBlock(), other->GetZone(1)->GetParamBlock(0));
    dlg->SetThing(mtl);
    ASSERT_NE(proc->GetZoneMap(), nullptr);
    EXPECT_EQ(proc->GetZoneMap()->GetParamBlock(), mtl->GetZone(0)->GetParamBlock(0));
}

TEST_F(ToonRolloutTest, TheZoneRolloutClosesWithTheBasicRollout) {
    Open();
    ASSERT_NE(proc->GetZoneMap(), nullptr);
    HWND zoneWindow = proc->GetZoneMap()->GetHWnd();
    ASSERT_TRUE(IsWindow(zoneWindow));
    // The host closes the panel's window before it lets the map and its procedure go.
    DestroyWindow(proc->Window());
    EXPECT_FALSE(IsWindow(zoneWindow));
    Close();
    EXPECT_FALSE(IsWindow(zoneWindow));
}

// An edge moved in the zone rollout pushes the neighbour's edge and moves the current
// zone's spinner limits with it.
TEST_F(ToonRolloutTest, AnEdgeEditedInTheZoneRolloutMovesTheNeighbourAndTheLimits) {
    Open();
    ASSERT_EQ(mtl->SelectZone(1), 1);
    mtl->GetZone(1)->SetPosMax(60.0f);
    EXPECT_EQ(mtl->GetZone(2)->GetPosMin(), 60.0f);
    mtl->GetZone(1)->SetPosMax(40.0f);
    EXPECT_EQ(mtl->GetZone(2)->GetPosMin(), 60.0f) << "a gap is left as it is";
    ISpinnerControl* minSpin = GetISpinner(GetDlgItem(proc->GetZoneMap()->GetHWnd(), 1014));
    ASSERT_NE(minSpin, nullptr);
    minSpin->SetValue(45.0f, TRUE);
    EXPECT_EQ(minSpin->GetFVal(), 40.0f);
    ReleaseISpinner(minSpin);
}

TEST_F(ToonRolloutTest, ChoosingABlendModeIsOneUndoStepOnlyWhenItChanges) {
    Open();
    host::ClearUndo();
    HWND combo = Item(Lnt4MtlDlgProc::BlendComboId);
    ASSERT_TRUE(host::SelectComboItem(combo, 0));
    EXPECT_TRUE(host::UndoStepLabels().empty());
    ASSERT_TRUE(host::SelectComboItem(combo, 9));
    EXPECT_EQ(Basic()->GetInt(mtl_hiBlend), 9);
    EXPECT_EQ(host::UndoStepLabels(), (std::vector<std::wstring>{L"Param Change"}));
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(Basic()->GetInt(mtl_hiBlend), 0);
    EXPECT_EQ(ComboSelection(), 0);
}

TEST_F(ToonRolloutTest, DependentControlsFollowTheirSwitches) {
    Open();
    struct Case {
        int control;    // the dependent control
        int switchBox;  // the check box of its switch
    };
    const Case cases[] = {{1050, 1049}, {1051, 1037}, {1024, 1023}, {1025, 1023}, {1026, 1022}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        EXPECT_FALSE(Enabled(c.control));
        Click(c.switchBox);
        host::PumpMessages();  // the map runs the procedure's Update after the change
        EXPECT_TRUE(Enabled(c.control));
        Click(c.switchBox);
        host::PumpMessages();
        EXPECT_FALSE(Enabled(c.control));
    }
}

TEST_F(ToonRolloutTest, HighlightMapButtonsShowWhetherAMapIsSet) {
    Open();
    EXPECT_EQ(ButtonText(Lnt4MtlDlgProc::HiGlossMapButtonId), L" ");
    EXPECT_EQ(Tooltip(Lnt4MtlDlgProc::HiGlossMapButtonId), L"");
    auto* map = new host::CheckerMap();  // the material's reference owns it
    map->SetName(L"Gloss pattern");
    mtl->SetSubTexmap(2, map);
    EXPECT_EQ(ButtonText(Lnt4MtlDlgProc::HiGlossMapButtonId), L"M");
    EXPECT_EQ(Tooltip(Lnt4MtlDlgProc::HiGlossMapButtonId), map->GetFullName().data());
    EXPECT_EQ(ButtonText(Lnt4MtlDlgProc::HiLevelMapButtonId), L" ");
    mtl->SetSubTexmap(2, nullptr);
    EXPECT_EQ(ButtonText(Lnt4MtlDlgProc::HiGlossMapButtonId), L" ");
    EXPECT_EQ(Tooltip(Lnt4MtlDlgProc::HiGlossMapButtonId), L"");
}

TEST_F(ToonRolloutTest, ACurrentZoneBeyondTheTableOpensOnTheLastZone) {
    auto zonesOf = [this](int count) {
        Tab<Lnt4Zone*> zones;
        for (int i = 0; i < count; ++i) {
            Lnt4Zone* zone = NewZone(i * 100.0f / count, (i + 1) * 100.0f / count);
            zones.Append(1, &zone);
        }
        mtl->SetZones(zones);
    };
    zonesOf(8);
    ASSERT_EQ(mtl->SelectZone(7), 1);
    zonesOf(3);
    Open();
    EXPECT_EQ(mtl->GetCurrentZoneIndex(), 2);
    ASSERT_NE(proc->GetZoneMap(), nullptr);
    EXPECT_EQ(proc->GetZoneMap()->GetParamBlock(), mtl->GetZone(2)->GetParamBlock(0));
    // Selecting another zone rebinds the rollout.
    ASSERT_EQ(mtl->SelectZone(0), 1);
    EXPECT_EQ(proc->GetZoneMap()->GetParamBlock(), mtl->GetZone(0)->GetParamBlock(0));
}

}  // namespace
}  // namespace lnt4_mtl_dlg_proc_test
