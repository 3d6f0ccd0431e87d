#include "material/lnt4_mtl_grad_dlg_proc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frame/mem_ini_handler.h"
#include "frame/module_entry.h"
#include "host/core/interface.h"
#include "host/os/file_system.h"
#include "host/pb2/param_map2.h"
#include "host/ref/hold.h"
#include "host/win/combo_box.h"
#include "host/win/message_box.h"
#include "host/win/message_pump.h"
#include "host/win/win_api.h"
#include "material/gradation_files.h"
#include "tests/frame/plugin_test_env.h"
#include "tests/material/open_gradations_rollout.h"
#include "tests/material/toon_mtl_fixture.h"

namespace lnt4_mtl_grad_dlg_proc_test {

using material_test::ToonMtlFixture;

class GradationsRollout : public ToonMtlFixture {
protected:
    void SetUp() override {
        ToonMtlFixture::SetUp();
        ClearZonePositionClipboard();
        map = material_test::OpenGradationsRollout(mtl);
        ASSERT_NE(map, nullptr);
        dialog = map->GetHWnd();
    }
    void TearDown() override {
        if (map) DestroyMParamMap2(map);
        EXPECT_EQ(host::UnconsumedDialogScripts(), 0u);
        EXPECT_TRUE(host::DialogScriptFailures().empty());
        host::ClearDialogScripts();
        ClearZonePositionClipboard();
        GetGradationDefaultsIni().Clear();
        GetGradationPresetList().Clear();
        ToonMtlFixture::TearDown();
    }
    void Click(int id) { SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
    // Copies the positions of a material with zones of these edges.
    void CopyFrom(const std::vector<std::pair<float, float>>& edges) {
        Lnt4Mtl* source = New();
        SetEdges(source, edges);
        map->GetUserDlgProc()->SetThing(source);
        Click(PresetDlgProc::CopyId);
        map->GetUserDlgProc()->SetThing(mtl);
    }
    void SetEdges(Lnt4Mtl* m, const std::vector<std::pair<float, float>>& edges) {
        Tab<Lnt4Zone*> zones;
        for (std::size_t i = 0; i < edges.size(); ++i) {
            Lnt4Zone* z = NewZone(edges[i].first, edges[i].second);
            z->SetZoneID(static_cast<int>(i) + 1);
            const float grey = 0.2f * static_cast<float>(i);
            z->SetZoneColor(Color(grey, grey, grey), 0);
            zones.Append(1, &z);
        }
        m->SetZones(zones);
    }
    static void Choose(int option) {
        host::ScriptModalDialog(9133, {host::ClickControl(option), host::ClickControl(IDOK)});
    }
    float Grey(int i) {
        Color c;
        mtl->GetZone(i)->GetColor(c, 0);
        return c.r;
    }

    IParamMap2* map = nullptr;
    HWND dialog = nullptr;
};

const std::vector<std::pair<float, float>> Five = {
    {0, 10}, {10, 30}, {30, 60}, {60, 90}, {90, 100}};

TEST_F(GradationsRollout, PasteIntoFewerZonesAddsOnTheRightWithAWhiteRamp) {
    CopyFrom(Five);
    ASSERT_EQ(GetZonePositionClipboardCount(), 5);
    SetEdges(mtl, {{0, 30}, {30, 60}, {60, 100}});
    const float base = Grey(2);
    Choose(1042);
    host::ClearUndo();
    Click(PresetDlgProc::PasteId);
    ASSERT_EQ(mtl->GetZoneCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(mtl->GetZone(i)->GetPosMin(), Five[i].first);
        EXPECT_EQ(mtl->GetZone(i)->GetPosMax(), Five[i].second);
        EXPECT_EQ(mtl->GetZone(i)->GetZoneID(), i + 1);
    }
    EXPECT_FLOAT_EQ(Grey(3), base + (1.0f - base) / 3.0f);
    EXPECT_FLOAT_EQ(Grey(4), base + (1.0f - base) * 2.0f / 3.0f);
    EXPECT_EQ(host::UndoStepLabels(), std::vector<std::wstring>{L"Zone Change"});
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(mtl->GetZoneCount(), 3);
}

TEST_F(GradationsRollout, PasteIntoFewerZonesAddsOnTheLeftWithARampFromBlack) {
    CopyFrom(Five);
    SetEdges(mtl, {{0, 30}, {30, 60}, {60, 100}});
    for (int i = 0; i < 3; ++i)
        mtl->GetZone(i)->SetZoneColor(Color(0.6f, 0.6f, 0.6f), 0);
    Lnt4Zone* first = mtl->GetZone(0);
    Choose(1043);
    Click(PresetDlgProc::PasteId);
    ASSERT_EQ(mtl->GetZoneCount(), 5);
    EXPECT_EQ(mtl->GetZone(2), first);
    EXPECT_EQ(mtl->GetZone(2)->GetPosMin(), 30.0f);
    EXPECT_FLOAT_EQ(Grey(0), 0.6f - 0.6f * 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(Grey(1), 0.6f - 0.6f / 3.0f);
    EXPECT_FLOAT_EQ(Grey(2), 0.6f);
}

TEST_F(GradationsRollout, PasteIntoMoreZonesDeletesOnTheLeft) {
    CopyFrom({{0, 20}, {20, 70}, {70, 100}});
    SetEdges(mtl, Five);
    Lnt4Zone* kept = mtl->GetZone(2);
    Choose(1043);
    Click(PresetDlgProc::PasteId);
    ASSERT_EQ(mtl->GetZoneCount(), 3);
    EXPECT_EQ(mtl->GetZone(0), kept);
    EXPECT_EQ(mtl->GetZone(0)->GetPosMax(), 20.0f);
    EXPECT_EQ(mtl->GetZone(2)->GetZoneID(), 3);

    // The dialog opens with the option chosen last: OK alone keeps the left side deleted.
    SetEdges(mtl, Five);
    Lnt4Zone* right = mtl->GetZone(4);
    host::ScriptModalDialog(9133, {host::ClickControl(IDOK)});
    Click(PresetDlgProc::PasteId);
    EXPECT_EQ(mtl->GetZone(2), right);
}

TEST_F(GradationsRollout, PasteIntoAMaterialWithoutZonesKeepsDefaultColours) {
    CopyFrom({{0, 40}, {40, 100}});
    mtl->SetZones(Tab<Lnt4Zone*>());
    ASSERT_EQ(mtl->GetZoneCount(), 0);
    Choose(1043);
    Click(PresetDlgProc::PasteId);
    ASSERT_EQ(mtl->GetZoneCount(), 2);
    EXPECT_EQ(Grey(0), 0.5f);
    EXPECT_EQ(Grey(1), 0.5f);
    EXPECT_EQ(mtl->GetZone(1)->GetPosMin(), 40.0f);
}

TEST_F(GradationsRollout, EmptyClipboardBeepsAndClosedDialogChangesNothing) {
    host::ClearMessageBoxes();
    Click(PresetDlgProc::PasteId);
    EXPECT_EQ(host::MessageBeepCount(), 1);

    CopyFrom({{0, 100}});
    host::ScriptModalDialog(9133, {host::ClickControl(IDCANCEL)});
    host::ClearUndo();
    Click(PresetDlgProc::PasteId);
    EXPECT_EQ(mtl->GetZoneCount(), 4);
    EXPECT_TRUE(host::UndoStepLabels().empty());
}

TEST_F(GradationsRollout, MakeDefaultWritesOnlyTheDefaultSection) {
    std::filesystem::create_directories(
        host::MapPath(GetGradationDefaultsIni().GetPath()).parent_path());
    GetGradationDefaultsIni().WriteString(L"Old", L"ZoneNum", L"1");
    SetEdges(mtl, {{0, 50}, {50, 100}});
    Click(PresetDlgProc::MakeDefaultId);
    MemIniHandler file;
    ASSERT_TRUE(file.LoadFromFile(GetGradationDefaultsIni().GetPath()));
    ASSERT_EQ(file.Sections().size(), 1u);
    EXPECT_EQ(file.Sections()[0].name, L"Default");
    EXPECT_EQ(New()->GetZoneCount(), 2) << "a new material starts from it";
}

TEST_F(GradationsRollout, PresetsSaveAndLoadAsOneUndoStep) {
    std::filesystem::create_directories(
        host::MapPath(GetGradationPresetList().GetPath()).parent_path());
    SetEdges(mtl, {{0, 50}, {50, 100}});
    SetDlgItemTextW(dialog, PresetDlgProc::PresetComboId, L"Two");
    Click(PresetDlgProc::AddPresetId);
    ASSERT_NE(GetGradationPresetList().FindKey(L"Two", L"ZoneNum"), nullptr);

    SetEdges(mtl, Five);
    host::ClearUndo();
    HWND combo = GetDlgItem(dialog, PresetDlgProc::PresetComboId);
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(PresetDlgProc::PresetComboId, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
    EXPECT_EQ(mtl->GetZoneCount(), 2);
    EXPECT_EQ(host::UndoStepLabels(), std::vector<std::wstring>{L"Param Change"});
}

TEST_F(GradationsRollout, ControlFollowsTheMaterialAndTheTime) {
    GradCtrl& control = GetGradDlgProc(mtl)->Control();
    EXPECT_EQ(control.State().Count(), 4);
    mtl->AddZoneAt(60.0f);
    EXPECT_EQ(control.State().Count(), 5) << "the material refreshes its controls";
    EXPECT_EQ(control.State().current, 2);
    Lnt4Mtl* other = New();
    SetEdges(other, {{0, 100}});
    map->GetUserDlgProc()->SetThing(other);
    EXPECT_EQ(control.State().Count(), 1);
    map->GetUserDlgProc()->SetThing(mtl);
    GetCOREInterface()->SetTime(160);
    EXPECT_EQ(control.State().Count(), 5);
}

TEST_F(GradationsRollout, ProcedureInstalledOnAnOpenMapServesOnlyWhileItsWindowLives) {
    Lnt4MtlGradDlgProc* proc = GetGradDlgProc(mtl);
    ASSERT_NE(proc, nullptr);
    EXPECT_EQ(proc->Control().Window(), GetDlgItem(dialog, GradCtrl::ControlId));
    EXPECT_EQ(proc->Control().State().Count(), 4);
    // The host may close the panel before it lets the map go.
    DestroyWindow(dialog);
    EXPECT_EQ(GetGradDlgProc(mtl), nullptr);
    EXPECT_EQ(mtl->SelectZone(1), 1);
}

}  // namespace lnt4_mtl_grad_dlg_proc_test
