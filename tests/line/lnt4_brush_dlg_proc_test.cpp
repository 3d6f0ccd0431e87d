#include "line/lnt4_brush_dlg_proc.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "frame/module_seams.h"
#include "frame/reference_holder.h"
#include "frame/sub_object_editor.h"
#include "host/core/interface.h"
#include "host/gdi/gdi_api.h"
#include "host/pb2/iparam_block2.h"
#include "host/ref/hold.h"
#include "host/res/module_image.h"
#include "host/shade/checker_map.h"
#include "host/testkit/host_fixture.h"
#include "host/ui/color_swatch.h"
#include "host/ui/cust_button.h"
#include "host/ui/custom_controls.h"
#include "host/ui/host_dialogs.h"
#include "host/ui/spinner_control.h"
#include "host/win/button.h"
#include "host/win/combo_box.h"
#include "host/win/message_pump.h"
#include "host/win/win_api.h"
#include "line/brush_detail_rollouts.h"
#include "line/lnt4_brush.h"
#include "line/lnt4_brush_detail.h"
#include "tests/frame/plugin_test_env.h"
#include "tests/line/parent_mouse_record.h"
#include "tests/line/preview_golden.h"

namespace lnt4_brush_dlg_proc_test {
namespace {

const auto* const pluginEnvironment =
    ::testing::AddGlobalTestEnvironment(new PluginTestEnvironment);  // gtest owns it

constexpr int StretchSpinnerId = 1116;
constexpr int AngleSpinnerId = 1118;

// The line set's basic rollout as the embedded form sees it: the brush it shows, and what
// was put into the line set.
class FakeFormOwner : public LinesetBrushFormOwner {
public:
    Lnt4Brush* GetShownBrush() override { return shown; }
    void SetShownBrush(ReferenceTarget* brush) override { put.push_back(brush); }
    Lnt4Brush* shown = nullptr;
    std::vector<ReferenceTarget*> put;
};

class BrushRolloutTest : public host::HostFixture {
protected:
    void SetUp() override {
        GetCOREInterface()->GetMAXHWnd();
        host::RegisterCustomControls();
        HostFixture::SetUp();
        // The previews' timers run on the host's fake clock, which the tests advance.
        host::AdvanceClock(0);
        brush = Make();
    }
    void TearDown() override {
        if (form && formIsChild) DestroyChildRParamMap2(form);
        if (form && !formIsChild) DestroyModelessParamMap2(form);
        for (ReferenceTarget* object : objects) {
            auto* made = static_cast<Lnt4Brush*>(object);
            if (Lnt4BrushDetail* detail = made->GetDetail()) DestroySubObjectEditors(detail);
            DestroySubObjectEditors(made);
        }
        host::PumpMessages();
        host::ClearUndo();
        scene.SetCount(0);
        host::ClearHostDialogScripts();
        HostFixture::TearDown();
    }
    Lnt4Brush* Make() {
        auto* made = new Lnt4Brush();
        objects.push_back(made);
        scene.SetReferenceList(objects);
        return made;
    }
    // Opens the brush's own editor and answers its rollout's map.
    static IParamMap2* Open(Lnt4Brush* b) {
        ShowSubObjectEditor(b, b);
        host::PumpMessages();
        IParamMap2* map = b->GetParamBlock(0)->GetMap(brush_editor_map);
        EXPECT_NE(map, nullptr);
        EXPECT_NE(map ? map->GetHWnd() : nullptr, nullptr);
        return map;
    }
    static HWND Item(IParamMap2* map, int id) { return GetDlgItem(map->GetHWnd(), id); }
    static Lnt4BrushDlgProc* Proc(IParamMap2* map) {
        return static_cast<Lnt4BrushDlgProc*>(map->GetUserDlgProc());
    }
    static std::wstring ButtonText(HWND button) {
        wchar_t text[64] = {};
        ICustButton* custom = GetICustButton(button);
        EXPECT_NE(custom, nullptr);
        if (custom) custom->GetText(text, 64);
        return text;
    }
    // The embedded form on map 1 of the brush's block: a child map as the line set rollout
    // makes it (the host places a child map, so where the form puts itself shows only in a
    // map of its own).
    IParamMap2* OpenForm(FakeFormOwner& owner, int x, int y, bool child = true) {
        auto* proc = new Lnt4BrushDlgProcForLineset(&owner, x, y);  // the map owns it
        IParamBlock2* block = owner.shown->GetParamBlock(0);
        HWND parent = GetCOREInterface()->GetMAXHWnd();
        const LPCWSTR dialog = MAKEINTRESOURCEW(Lnt4Brush::DialogId);
        formIsChild = child;
        form = child ? CreateChildRParamMap2(brush_lineset_map, block, nullptr, Lnt4ModuleImage(),
                                             parent, dialog, L"", proc)
                     : CreateModelessParamMap2(brush_lineset_map, block, 0, Lnt4ModuleImage(),
                                               dialog, parent, proc);
        return form;
    }

    ReferenceHolder<ReferenceTarget> scene;
    std::vector<ReferenceTarget*> objects;
    Lnt4Brush* brush = nullptr;
    IParamMap2* form = nullptr;
    bool formIsChild = true;
};

using parent_mouse_record::MouseRecord;

TEST_F(BrushRolloutTest, MousePressesGoToTheParentUnchangedOrMovedByTheFormsOffset) {
    IParamMap2* map = Open(brush);
    const LPARAM point = MAKELPARAM(3, 4);
    EXPECT_EQ(MouseRecord::Forwarded(map->GetHWnd()),
              (std::vector<std::pair<UINT, LPARAM>>{
                  {WM_MOUSEMOVE, point}, {WM_LBUTTONDOWN, point}, {WM_RBUTTONDOWN, point}}));
    FakeFormOwner owner;
    owner.shown = brush;
    IParamMap2* embedded = OpenForm(owner, 12, 30);
    const LPARAM moved = MAKELPARAM(15, 34);
    EXPECT_EQ(MouseRecord::Forwarded(embedded->GetHWnd()),
              (std::vector<std::pair<UINT, LPARAM>>{
                  {WM_MOUSEMOVE, moved}, {WM_LBUTTONDOWN, moved}, {WM_RBUTTONDOWN, moved}}));
}

TEST_F(BrushRolloutTest, TheSizeMapButtonShowsWhetherAMapIsSetOnceThePostedRefreshRuns) {
    IParamMap2* map = Open(brush);
    HWND button = Item(map, Lnt4BrushDlgProc::SizeMapButtonId);
    EXPECT_EQ(ButtonText(button), L" ");
    EXPECT_EQ(host::AsCustButton(GetICustButton(button))->Tooltip(), L"");

    auto* checker = new host::CheckerMap();
    checker->SetName(L"Grain");
    theHold.Suspend();
    brush->GetParamBlock(0)->SetValue(brush_sizeMap, 0, static_cast<ReferenceTarget*>(checker));
    theHold.Resume();
    EXPECT_EQ(ButtonText(button), L" ");
    host::PumpMessages();
    EXPECT_EQ(ButtonText(button), L"M");
    EXPECT_EQ(host::AsCustButton(GetICustButton(button))->Tooltip(), checker->GetFullName().data());
}

TEST_F(BrushRolloutTest, TheAngleSpinnerChangesTheDetailAndEveryOtherRolloutFollows) {
    Lnt4Brush* other = Make();
    Lnt4BrushDetail* shared = brush->GetDetail();
    theHold.Suspend();
    other->SetDetail(shared);
    theHold.Resume();
    IParamMap2* map = Open(brush);
    IParamMap2* otherMap = Open(other);
    ShowSubObjectEditor(shared, shared);
    host::PumpMessages();

    ASSERT_TRUE(host::DragSpinner(Item(map, AngleSpinnerId), 10));
    host::PumpMessages();
    const float angle = shared->GetParamBlock(0)->GetFloat(brushdetail_angle);
    EXPECT_NEAR(angle, 1.0f, 1e-4f);
    ISpinnerControl* otherSpinner = GetISpinner(Item(otherMap, AngleSpinnerId));
    EXPECT_FLOAT_EQ(otherSpinner->GetFVal(), angle);
    ISpinnerControl* detailSpinner =
        GetISpinner(GetDlgItem(shared->GetParamBlock(0)->GetMap(0)->GetHWnd(), AngleSpinnerId));
    EXPECT_FLOAT_EQ(detailSpinner->GetFVal(), angle);

    theHold.Suspend();
    shared->GetParamBlock(0)->SetValue(brushdetail_stretch, 0, 25.0f);
    theHold.Resume();
    host::PumpMessages();
    EXPECT_FLOAT_EQ(GetISpinner(Item(map, StretchSpinnerId))->GetFVal(), 25.0f);
    EXPECT_FLOAT_EQ(GetISpinner(Item(otherMap, StretchSpinnerId))->GetFVal(), 25.0f);
}

// Each detail spinner brackets its own parameter's key at the current time, and no other.
TEST_F(BrushRolloutTest, DetailSpinnersShowKeyBracketsWhenTheirValueIsKeyedNow) {
    struct Case {
        ParamID keyed;
        int keyedSpinner;
        int otherSpinner;
    };
    for (const Case& c : {Case{brushdetail_stretch, StretchSpinnerId, AngleSpinnerId},
                          Case{brushdetail_angle, AngleSpinnerId, StretchSpinnerId}}) {
        SCOPED_TRACE(c.keyedSpinner);
        Lnt4Brush* shown = Make();
        IParamMap2* map = Open(shown);
        IParamBlock2* detail = shown->GetDetail()->GetParamBlock(0);
        const TimeValue now = GetCOREInterface()->GetTime();
        auto brackets = [&](int id) {
            host::PumpMessages();
            return host::AsSpinnerControl(GetISpinner(Item(map, id)))->IsKeyBrackets() != FALSE;
        };
        EXPECT_FALSE(brackets(c.keyedSpinner));
        host::SetAnimateMode(true);
        detail->SetValue(c.keyed, now + 160, 5.0f);
        host::SetAnimateMode(false);
        EXPECT_FALSE(brackets(c.keyedSpinner));
        host::SetAnimateMode(true);
        detail->SetValue(c.keyed, now, 4.0f);
        host::SetAnimateMode(false);
        EXPECT_TRUE(brackets(c.keyedSpinner));
        EXPECT_FALSE(brackets(c.otherSpinner));
    }
}

// The floating editor's map leaves its map buttons to the rollout: a click opens the map
// browser once (a second, unscripted one fails the test) and fills that button's slot in one
// undo step; a cancel changes nothing.
TEST_F(BrushRolloutTest, TheEditorsMapButtonsBrowseAndFillTheirOwnSlot) {
    IParamMap2* map = Open(brush);
    IParamBlock2* block = brush->GetParamBlock(0);
    struct Case {
        int button;
        ParamID slot, other;
    };
    for (const Case& c : {Case{Lnt4BrushDlgProc::ColorMapButtonId, brush_colorMap, brush_sizeMap},
                          Case{Lnt4BrushDlgProc::SizeMapButtonId, brush_sizeMap, brush_colorMap}}) {
        SCOPED_TRACE(c.button);
        host::ClearUndo();
        host::CheckerMap* picked = host::NewCheckerMap();
        host::ScriptMaterialBrowser(picked);
        ASSERT_TRUE(host::ClickCustButton(Item(map, c.button)));
        EXPECT_EQ(host::UnconsumedHostDialogScripts(), 0u);
        EXPECT_EQ(host::LastBrowseFlags(), BROWSE_MAPSONLY | BROWSE_INCNONE);
        EXPECT_EQ(block->GetTexmap(c.slot), picked);
        EXPECT_NE(block->GetTexmap(c.other), picked);
        EXPECT_EQ(host::UndoStepLabels(), (std::vector<std::wstring>{L"Param Change"}));
        host::ScriptMaterialBrowser(std::nullopt);  // cancelled
        ASSERT_TRUE(host::ClickCustButton(Item(map, c.button)));
        EXPECT_EQ(block->GetTexmap(c.slot), picked);
        EXPECT_EQ(host::UndoStepLabels().size(), 1u);
    }
}

TEST_F(BrushRolloutTest, TheBlendComboSetsTheModeInOneUndoStepAndFollowsTheBlock) {
    IParamMap2* map = Open(brush);
    HWND combo = Item(map, Lnt4BrushDlgProc::BlendComboId);
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 16);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
    host::ClearUndo();
    ASSERT_TRUE(host::SelectComboItem(combo, 3));
    EXPECT_EQ(brush->GetBlend(0), 3);
    EXPECT_EQ(host::UndoStepLabels(), (std::vector<std::wstring>{L"Param Change"}));
    theHold.Suspend();
    brush->SetBlend(0, 5);
    theHold.Resume();
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 5);
}

TEST_F(BrushRolloutTest, TheSlotButtonShowsTheDetailAndOpensItInTheBrushsEditor) {
    IParamMap2* map = Open(brush);
    Lnt4BrushDetail* detail = brush->GetDetail();
    theHold.Suspend();
    detail->SetName(L"Ink Details");
    theHold.Resume();
    Proc(map)->RefreshBrushRolloutLabels(map);
    HWND slot = Item(map, Lnt4BrushDlgProc::SlotButtonId);
    EXPECT_EQ(ButtonText(slot), L"Ink Details");
    ASSERT_TRUE(host::ClickCustButton(slot));
    host::PumpMessages();
    SubObjectEditor* editor = FindSubObjectEditor(brush);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Content(), static_cast<BrushModelessDlgUser*>(detail));
}

TEST_F(BrushRolloutTest, TheTipPreviewIsTheDetailsTipAsTheBasicRolloutShowsIt) {
    Lnt4BrushDetail* detail = brush->GetDetail();
    theHold.Suspend();
    detail->SetType(0, 0);
    detail->GetParamBlock(0)->SetValue(brushdetail_groove, 0, 60.0f);
    theHold.Resume();
    IParamMap2* map = Open(brush);
    HWND preview = Item(map, Lnt4BrushDlgProc::PreviewId);
    SendMessageW(preview, WM_PAINT, 0, 0);
    preview_golden::ExpectMatchesGolden(host::WindowBitmap(preview), "rollout_tip_grooved");
}

TEST_F(BrushRolloutTest, DialogOpenFlagsReportAndDriveTheBrushsEditor) {
    IParamBlock2* block = brush->GetParamBlock(0);
    EXPECT_EQ(block->GetInt(brush_dialogOpen), 0);
    EXPECT_EQ(block->GetInt(brush_detailDialogOpen), 0);
    block->SetValue(brush_dialogOpen, 0, 1);
    host::PumpMessages();
    ASSERT_NE(FindSubObjectEditor(brush), nullptr);
    EXPECT_EQ(block->GetInt(brush_dialogOpen), 1);
    EXPECT_EQ(block->GetInt(brush_detailDialogOpen), 0);

    block->SetValue(brush_detailDialogOpen, 0, 1);
    host::PumpMessages();
    EXPECT_EQ(block->GetInt(brush_dialogOpen), 0);
    EXPECT_EQ(block->GetInt(brush_detailDialogOpen), 1);
    EXPECT_EQ(FindSubObjectEditor(brush)->Content(),
              static_cast<BrushModelessDlgUser*>(brush->GetDetail()));

    block->SetValue(brush_dialogOpen, 0, 0);
    host::PumpMessages();
    EXPECT_EQ(FindSubObjectEditor(brush), nullptr);
    EXPECT_EQ(block->GetInt(brush_detailDialogOpen), 0);

    // Another owner is left alone.
    PB2Value value;
    value.i = 1;
    GetBrushDialogPBAccessor()->Set(value, brush->GetDetail(), brush_dialogOpen, 0, 0);
    host::PumpMessages();
    EXPECT_EQ(FindSubObjectEditor(brush->GetDetail()), nullptr);
    Interval valid = FOREVER;
    GetBrushDialogPBAccessor()->Get(value, brush->GetDetail(), brush_dialogOpen, 0, 0, valid);
    EXPECT_EQ(value.i, 0);
}

TEST_F(BrushRolloutTest, TheLinesetFormSitsAtItsOffsetAndItsSlotHoldsTheShownBrush) {
    FakeFormOwner owner;
    owner.shown = brush;
    theHold.Suspend();
    brush->SetName(L"Outline Brush");
    theHold.Resume();
    IParamMap2* map = OpenForm(owner, 12, 30, false);
    ASSERT_NE(map, nullptr);
    RECT client{};
    GetClientRect(map->GetHWnd(), &client);
    RECT placed{};
    GetWindowRect(map->GetHWnd(), &placed);
    RECT parent{};
    GetWindowRect(GetParent(map->GetHWnd()), &parent);
    EXPECT_EQ(placed.left - parent.left, 12);
    EXPECT_EQ(placed.top - parent.top, 30);

    HWND slot = Item(map, Lnt4BrushDlgProc::SlotButtonId);
    EXPECT_EQ(ButtonText(slot), L"Outline Brush");
    ASSERT_TRUE(host::ClickCustButton(slot));
    host::PumpMessages();
    SubObjectEditor* editor = FindSubObjectEditor(brush);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Content(), static_cast<BrushModelessDlgUser*>(brush->GetDetail()));

    Lnt4Brush* other = Make();
    Proc(map)->SetSlotObject(0, other);
    EXPECT_EQ(owner.put, (std::vector<ReferenceTarget*>{other}));
    owner.shown = nullptr;
    EXPECT_EQ(Proc(map)->GetSlotCaption(0), L"");
    EXPECT_EQ(Proc(map)->GetBrush(), nullptr);
}

// The brush's own editor (map 0) and the line set's embedded form (map 1) each show and
// drive every control of the brush's block.
TEST_F(BrushRolloutTest, BothFormsShowAndDriveEveryControlOfTheBrush) {
    IParamBlock2* block = brush->GetParamBlock(0);
    auto* colorMap = new host::CheckerMap();
    theHold.Suspend();
    Color colour(0.2f, 0.4f, 0.6f);
    block->SetValue(brush_color, 0, colour);
    block->SetValue(brush_colorMapOpacity, 0, 30.0f);
    block->SetValue(brush_alpha, 0, 40.0f);
    block->SetValue(brush_size, 0, 2.5f);
    block->SetValue(brush_sizeMapAmount, 0, 60.0f);
    block->SetValue(brush_colorMap, 0, static_cast<ReferenceTarget*>(colorMap));
    theHold.Resume();
    MSTR colorMapLabel;
    colorMap->GetClassName(colorMapLabel);

    FakeFormOwner owner;
    owner.shown = brush;
    IParamMap2* forms[] = {Open(brush), OpenForm(owner, 0, 0)};
    struct Spinner {
        int id;
        float value;
    };
    const Spinner spinners[] = {{1110, 30.0f}, {1107, 40.0f}, {1114, 2.5f}, {1120, 60.0f}};
    for (IParamMap2* form : forms) {
        ASSERT_NE(form, nullptr);
        SCOPED_TRACE(form->GetMapID() == brush_editor_map ? "editor" : "line set form");
        HWND dialog = form->GetHWnd();
        EXPECT_EQ(GetIColorSwatch(GetDlgItem(dialog, 1108))->GetColor(), RGB(51, 102, 153));
        for (const Spinner& spinner : spinners) {
            SCOPED_TRACE(spinner.id);
            EXPECT_FLOAT_EQ(GetISpinner(GetDlgItem(dialog, spinner.id))->GetFVal(), spinner.value);
        }
        EXPECT_EQ(IsDlgButtonChecked(dialog, 1111), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, 1121), BST_CHECKED);
        EXPECT_EQ(ButtonText(GetDlgItem(dialog, 1112)), colorMapLabel.data());
    }

    // Edits through each form reach the block.
    float alpha = 10.0f;
    for (IParamMap2* form : forms) {
        SCOPED_TRACE(form->GetMapID() == brush_editor_map ? "editor" : "line set form");
        HWND dialog = form->GetHWnd();
        alpha += 10.0f;
        ASSERT_TRUE(host::TypeSpinnerValue(GetDlgItem(dialog, 1107), std::to_wstring(alpha)));
        EXPECT_FLOAT_EQ(block->GetFloat(brush_alpha), alpha);
        ASSERT_TRUE(host::ClickButton(GetDlgItem(dialog, 1111)));
        EXPECT_EQ(block->GetInt(brush_colorMapEnable), 0);
        ASSERT_TRUE(host::ClickButton(GetDlgItem(dialog, 1111)));
        EXPECT_EQ(block->GetInt(brush_colorMapEnable), 1);
        auto* sizeMap = new host::CheckerMap();
        host::ScriptMaterialBrowser(sizeMap);
        ASSERT_TRUE(host::ClickCustButton(GetDlgItem(dialog, Lnt4BrushDlgProc::SizeMapButtonId)));
        EXPECT_EQ(block->GetTexmap(brush_sizeMap), sizeMap);
    }
}

}  // namespace
}  // namespace lnt4_brush_dlg_proc_test
