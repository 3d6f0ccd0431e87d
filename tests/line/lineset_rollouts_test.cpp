#include "line/lineset_rollouts.h"

#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/half.h"
#include "frame/brush_button_user.h"
#include "frame/language.h"
#include "frame/module_seams.h"
#include "frame/reference_holder.h"
#include "frame/sub_object_editor.h"
#include "host/core/interface.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/pb2/param_map2.h"
#include "host/ref/hold.h"
#include "host/res/dialog_template.h"
#include "host/res/module_image.h"
#include "host/res/resource_loader.h"
#include "host/testkit/host_fixture.h"
#include "host/ui/cust_button.h"
#include "host/ui/custom_controls.h"
#include "host/ui/rollup_window.h"
#include "host/win/button.h"
#include "host/win/combo_box.h"
#include "host/win/menu.h"
#include "host/win/message_pump.h"
#include "host/win/tab_control.h"
#include "host/win/win_api.h"
#include "line/lnt4_brush.h"
#include "line/lnt4_brush_dlg_proc.h"
#include "line/lnt4_line_reduction.h"
#include "line/lnt4_lineset.h"
#include "line/lnt4_lineset_basic_dlg_proc.h"
#include "line/lnt4_lineset_blocks.h"
#include "line/lnt4_lineset_damproll_dlg_proc.h"
#include "line/lnt4_lineset_slot_dlg_procs.h"
#include "tests/frame/plugin_test_env.h"
#include "tests/line/parent_mouse_record.h"

namespace lineset_rollouts_test {
namespace {

using Lnt4Lib::Half;
constexpr int TabId = 1030;
constexpr int OutlineSlotId = 1079;
constexpr int WireSlotId = 1080;
constexpr int SizeSlotId = 1014;
constexpr int AlphaSlotId = 1015;
constexpr UINT CopyItem = 1;
constexpr UINT PasteInstanceItem = 3;

// The main rollout as the line set rollouts see it: the half it shows, and the tab changes
// it is told of, which it hands back to every child.
class FakeOwner : public LinesetRolloutOwner {
public:
    Half GetShownHalf() override { return half; }
    void ShowHalf(Half h) override {
        half = h;
        UpdateLinesetRolloutHalf(maps);
    }
    Half half = Half::Visible;
    LinesetRolloutMaps maps;
};

// Line sets held as a scene holds them, with their rollouts in the stand-in's render
// effects dialog.
class LinesetRolloutTest : public host::HostFixture {
protected:
    void SetUp() override {
        GetCOREInterface()->GetMAXHWnd();
        host::RegisterCustomControls();
        // The dialog's windows live from the first test on, like the host's main window.
        host::RenderEffectsParams()->GetIRollup();
        HostFixture::SetUp();
        // The brush form's preview timer runs on the host's fake clock.
        host::AdvanceClock(0);
        lineset = MakeLineset();
    }
    void TearDown() override {
        DestroyLinesetRollouts(owner.maps);
        for (ReferenceTarget* made : objects)
            for (int i = 0; i < made->NumRefs(); ++i)
                if (auto* editable = dynamic_cast<BrushModelessDlgUser*>(made->GetReference(i)))
                    DestroySubObjectEditors(editable);
        host::PumpMessages();
        ClearSlotClipboard();
        host::ClearUndo();
        scene.SetCount(0);
        HostFixture::TearDown();
    }
    Lnt4Lineset* MakeLineset() {
        auto* made = static_cast<Lnt4Lineset*>(GetLnt4LinesetDesc()->Create(FALSE));
        objects.push_back(made);
        scene.SetReferenceList(objects);
        return made;
    }
    void Open() {
        owner.maps = CreateLinesetRollouts(host::RenderEffectsParams(), lineset, &owner);
        ASSERT_NE(owner.maps.basic, nullptr);
        ASSERT_NE(owner.maps.dampRoll, nullptr);
    }
    void ShowTab(Half half) {
        ASSERT_TRUE(
            host::SelectTab(GetDlgItem(owner.maps.basic->GetHWnd(), TabId), Lnt4Lib::Index(half)));
        ASSERT_EQ(owner.half, half);
    }
    Lnt4LinesetBasicDlgProc* Basic() {
        return static_cast<Lnt4LinesetBasicDlgProc*>(owner.maps.basic->GetUserDlgProc());
    }
    Lnt4LinesetDamprollDlgProc* DampRoll() {
        return static_cast<Lnt4LinesetDamprollDlgProc*>(owner.maps.dampRoll->GetUserDlgProc());
    }
    IParamMap2* BrushChild() { return lineset->GetEmbeddedBrushRolloutMap(); }
    IParamMap2* EdgeChild() { return Basic()->GetEdgeChildMap(); }
    IParamMap2* DampChild() { return DampRoll()->GetChildMap(); }
    HWND EdgeItem(int id) { return GetDlgItem(EdgeChild()->GetHWnd(), id); }
    HWND DampItem(int id) { return GetDlgItem(DampChild()->GetHWnd(), id); }
    bool EdgeEnabled(int id) { return IsWindowEnabled(EdgeItem(id)) != FALSE; }
    IParamBlock2* Block(BlockID id) { return lineset->GetParamBlockByID(id); }
    static IParamBlock2* EdgeBlockOf(Lnt4Lineset* l, Half half) {
        return l->GetParamBlockByID(half == Half::Visible ? lineset_edgeVisible_block
                                                          : lineset_edgeHidden_block);
    }
    static std::wstring ButtonText(HWND button) {
        wchar_t text[128] = {};
        ICustButton* custom = GetICustButton(button);
        EXPECT_NE(custom, nullptr);
        if (custom) custom->GetText(text, 128);
        return text;
    }
    // The top of a window in its parent's client area.
    static int TopInParent(HWND window) {
        RECT rect{};
        GetWindowRect(window, &rect);
        POINT topLeft{rect.left, rect.top};
        ScreenToClient(GetParent(window), &topLeft);
        return topLeft.y;
    }
    static int Height(HWND window) {
        RECT rect{};
        GetWindowRect(window, &rect);
        return rect.bottom - rect.top;
    }

    ReferenceHolder<ReferenceTarget> scene;
    std::vector<ReferenceTarget*> objects;
    Lnt4Lineset* lineset = nullptr;
    FakeOwner owner;
};

TEST_F(LinesetRolloutTest, TwoPagesOfTheRenderDialogWithTheChildrenOverTheirPlaceholders) {
    Open();
    IRollupWindow* rollup = host::RenderEffectsParams()->GetIRollup();
    ASSERT_EQ(rollup->GetNumPanels(), 2);
    EXPECT_STREQ(host::AsRollupWindow(rollup)->GetPanelTitle(0), L"Line Set");
    EXPECT_STREQ(host::AsRollupWindow(rollup)->GetPanelTitle(1), L"Reduction");
    EXPECT_EQ(rollup->GetPanelDlg(0), owner.maps.basic->GetHWnd());
    EXPECT_EQ(owner.maps.basic->GetParamBlock(), Block(lineset_main_block));
    EXPECT_EQ(owner.maps.dampRoll->GetParamBlock(), Block(lineset_dampRoll_block));
    EXPECT_EQ(lineset->GetBasicDlgProc(), Basic());

    HWND basic = owner.maps.basic->GetHWnd();
    HWND tab = GetDlgItem(basic, TabId);
    ASSERT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 2);
    const std::pair<int, const wchar_t*> tabs[] = {{0, L"Visibile Lines"}, {1, L"Hidden Lines"}};
    for (const auto& [index, text] : tabs) {
        wchar_t buffer[64] = {};
        TCITEMW item;
        item.mask = TCIF_TEXT;
        item.pszText = buffer;
        item.cchTextMax = 64;
        SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&item));
        EXPECT_STREQ(buffer, text);
    }
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0);

    ASSERT_NE(BrushChild(), nullptr);
    EXPECT_EQ(BrushChild()->GetParamBlock(),
              lineset->GetMainBrush(Half::Visible)->GetParamBlock(0));
    EXPECT_EQ(EdgeChild()->GetParamBlock(), Block(lineset_edgeVisible_block));
    EXPECT_EQ(DampChild()->GetParamBlock(), Block(lineset_dampVisible_block));
    const int brushTop = TopInParent(GetDlgItem(basic, 1046));
    const int edgeTop = TopInParent(GetDlgItem(basic, 1047));
    EXPECT_GT(edgeTop, brushTop);
    EXPECT_EQ(GetParent(BrushChild()->GetHWnd()), basic);
    EXPECT_EQ(TopInParent(BrushChild()->GetHWnd()), brushTop);
    EXPECT_EQ(TopInParent(EdgeChild()->GetHWnd()), edgeTop);
    // The reduction page is as tall as its switches.
    EXPECT_EQ(Height(owner.maps.dampRoll->GetHWnd()), Height(DampChild()->GetHWnd()));
    EXPECT_EQ(TopInParent(DampChild()->GetHWnd()), 0);
}

TEST_F(LinesetRolloutTest, TheHiddenTabShowsTheHiddenHalfInTheSameChildWindows) {
    Open();
    const HWND brushWindow = BrushChild()->GetHWnd();
    const HWND edgeWindow = EdgeChild()->GetHWnd();
    const HWND dampWindow = DampChild()->GetHWnd();
    const std::size_t mapCount = host::LiveParamMaps().size();
    lineset->GetSpecificBrush(Half::Hidden, 0)->SetModelessName(L"Hidden Outline");

    ShowTab(Half::Hidden);
    EXPECT_EQ(BrushChild()->GetParamBlock(), lineset->GetMainBrush(Half::Hidden)->GetParamBlock(0));
    EXPECT_EQ(EdgeChild()->GetParamBlock(), Block(lineset_edgeHidden_block));
    EXPECT_EQ(DampChild()->GetParamBlock(), Block(lineset_dampHidden_block));
    // The hidden block's own defaults: its edge kinds are off.
    EXPECT_EQ(IsDlgButtonChecked(EdgeChild()->GetHWnd(), 1053), BST_UNCHECKED);
    EXPECT_EQ(ButtonText(EdgeItem(OutlineSlotId)), L"Hidden Outline");

    ShowTab(Half::Visible);
    EXPECT_EQ(BrushChild()->GetParamBlock(),
              lineset->GetMainBrush(Half::Visible)->GetParamBlock(0));
    EXPECT_EQ(EdgeChild()->GetParamBlock(), Block(lineset_edgeVisible_block));
    EXPECT_EQ(DampChild()->GetParamBlock(), Block(lineset_dampVisible_block));
    EXPECT_EQ(IsDlgButtonChecked(EdgeChild()->GetHWnd(), 1053), BST_CHECKED);
    EXPECT_EQ(ButtonText(EdgeItem(OutlineSlotId)),
              std::wstring(lineset->GetSpecificBrush(Half::Visible, 0)->GetName().data()));

    EXPECT_EQ(BrushChild()->GetHWnd(), brushWindow);
    EXPECT_EQ(EdgeChild()->GetHWnd(), edgeWindow);
    EXPECT_EQ(DampChild()->GetHWnd(), dampWindow);
    EXPECT_EQ(host::LiveParamMaps().size(), mapCount);
}

TEST_F(LinesetRolloutTest, AHalfWithoutAMainBrushShowsNoBrushChildAndItsKindsCountOnlySpecific) {
    lineset->SetMainBrush(Half::Hidden, nullptr);
    IParamBlock2* hiddenEdges = Block(lineset_edgeHidden_block);
    hiddenEdges->SetValue(lineset_edgeOutline, 0, 1);
    Open();
    ASSERT_NE(BrushChild(), nullptr);

    ShowTab(Half::Hidden);
    EXPECT_EQ(BrushChild(), nullptr);
    EXPECT_EQ(Basic()->GetBrushChildMap(), nullptr);
    // The outline is switched on but has no brush to draw it.
    EXPECT_FALSE(EdgeEnabled(1045));
    ASSERT_TRUE(host::ClickButton(EdgeItem(1124)));
    EXPECT_EQ(hiddenEdges->GetInt(lineset_specificOutlineEnable), 1);
    EXPECT_TRUE(EdgeEnabled(1045));

    ShowTab(Half::Visible);
    ASSERT_NE(BrushChild(), nullptr);
    EXPECT_EQ(BrushChild()->GetParamBlock(),
              lineset->GetMainBrush(Half::Visible)->GetParamBlock(0));

    // Emptying the shown half's main brush takes the form away at once.
    lineset->SetMainBrush(Half::Visible, nullptr);
    EXPECT_EQ(BrushChild(), nullptr);
}

TEST_F(LinesetRolloutTest, ANewMainBrushIsShownInTheSameFormWithItsBlendModeAndName) {
    Open();
    const HWND form = BrushChild()->GetHWnd();
    auto* replacement = static_cast<Lnt4Brush*>(GetLnt4BrushDesc()->Create(FALSE));
    replacement->SetName(L"Marker");
    replacement->SetBlend(0, 3);

    lineset->SetMainBrush(Half::Visible, replacement);
    ASSERT_NE(BrushChild(), nullptr);
    EXPECT_EQ(BrushChild()->GetHWnd(), form);
    EXPECT_EQ(BrushChild()->GetParamBlock(), replacement->GetParamBlock(0));
    EXPECT_EQ(SendMessageW(GetDlgItem(form, Lnt4BrushDlgProc::BlendComboId), CB_GETCURSEL, 0, 0),
              3);
    EXPECT_EQ(ButtonText(GetDlgItem(form, Lnt4BrushDlgProc::SlotButtonId)), L"Marker");
    // The brush now finds the form as one of its open rollouts.
    replacement->SetBlend(0, 5);
    EXPECT_EQ(SendMessageW(GetDlgItem(form, Lnt4BrushDlgProc::BlendComboId), CB_GETCURSEL, 0, 0),
              5);

    // A change of the other half's main brush leaves the form alone.
    lineset->SetMainBrush(Half::Hidden, nullptr);
    EXPECT_EQ(BrushChild()->GetParamBlock(), replacement->GetParamBlock(0));
}

TEST_F(LinesetRolloutTest, AKindsOptionsAreEnabledOnlyWhileTheKindIsDrawn) {
    struct Case {
        int switchId;
        ParamID switchParam;
        std::vector<int> options;
    };
    const Case cases[] = {
        {1053, lineset_edgeOutline, {1045}},
        {1048, lineset_edgeObject, {1046}},
        {1052, lineset_edgeIsect, {1044}},
        {1050, lineset_edgeNormal, {1056, 1057, 1054, 1055}},
    };
    Open();
    IParamBlock2* edges = Block(lineset_edgeVisible_block);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switchId);
        const bool wasOn = edges->GetInt(c.switchParam) != 0;
        for (int option : c.options)
            EXPECT_EQ(EdgeEnabled(option), wasOn) << option;
        ASSERT_TRUE(host::ClickButton(EdgeItem(c.switchId)));
        EXPECT_EQ(edges->GetInt(c.switchParam) != 0, !wasOn);
        for (int option : c.options)
            EXPECT_EQ(EdgeEnabled(option), !wasOn) << option;
    }
    // The switch only decides which brush draws: the slot still shows the specific brush.
    EXPECT_EQ(edges->GetInt(lineset_specificOutlineEnable), 0);
    EXPECT_EQ(ButtonText(EdgeItem(OutlineSlotId)),
              std::wstring(lineset->GetSpecificBrush(Half::Visible, 0)->GetName().data()));
}

TEST_F(LinesetRolloutTest, EdgeCheckBoxesWriteTheShownHalfsBlockOnly) {
    struct Case {
        Half half;
        int controlId;
        ParamID param;
    };
    const Case cases[] = {
        {Half::Visible, 1124, lineset_specificOutlineEnable},
        {Half::Visible, 1060, lineset_groupOutline},
        {Half::Hidden, 1058, lineset_edgeWire},
        {Half::Hidden, 1126, lineset_specificSelEnable},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.controlId);
        ShowTab(c.half);
        IParamBlock2* shown = EdgeBlockOf(lineset, c.half);
        IParamBlock2* other =
            EdgeBlockOf(lineset, c.half == Half::Visible ? Half::Hidden : Half::Visible);
        const int before = shown->GetInt(c.param);
        const int otherBefore = other->GetInt(c.param);
        ASSERT_TRUE(host::ClickButton(EdgeItem(c.controlId)));
        EXPECT_EQ(shown->GetInt(c.param), 1 - before);
        EXPECT_EQ(other->GetInt(c.param), otherBefore);
    }
    // The reduction switches follow the shown half too.
    ASSERT_TRUE(host::ClickButton(DampItem(1065)));
    EXPECT_EQ(Block(lineset_dampHidden_block)->GetInt(lineset_alphaReductionEnable), 1);
    EXPECT_EQ(Block(lineset_dampVisible_block)->GetInt(lineset_alphaReductionEnable), 0);
}

TEST_F(LinesetRolloutTest, SlotButtonsShowTheirSubObjectsNamesAndNoneWhenEmpty) {
    lineset->SetSpecificBrush(Half::Visible, 6, nullptr);
    Open();
    EXPECT_EQ(ButtonText(EdgeItem(WireSlotId)), L"None");
    EXPECT_EQ(ButtonText(DampItem(SizeSlotId)), L"Reduction Settings#1");
    EXPECT_EQ(ButtonText(DampItem(AlphaSlotId)), L"Reduction Settings#2");

    // Renames and new references reach the open buttons.
    lineset->GetSpecificBrush(Half::Visible, 0)->SetModelessName(L"Outline Ink");
    EXPECT_EQ(ButtonText(EdgeItem(OutlineSlotId)), L"Outline Ink");
    lineset->GetReduction(Half::Visible, 0)->SetModelessName(L"Far Thin");
    EXPECT_EQ(ButtonText(DampItem(SizeSlotId)), L"Far Thin");
    lineset->SetReduction(Half::Visible, 1, nullptr);
    EXPECT_EQ(ButtonText(DampItem(AlphaSlotId)), L"None");
    lineset->SetSpecificBrush(Half::Visible, 6, lineset->GetSpecificBrush(Half::Visible, 0));
    EXPECT_EQ(ButtonText(EdgeItem(WireSlotId)), L"Outline Ink");
    // The hidden half's changes do not reach the visible half's buttons.
    lineset->SetSpecificBrush(Half::Hidden, 0, nullptr);
    EXPECT_EQ(ButtonText(EdgeItem(OutlineSlotId)), L"Outline Ink");

    // Edge kinds 8 and 9 have no button.
    Lnt4LinesetEdgeDlgProc* edges = Basic()->GetEdgeDlgProc();
    ASSERT_EQ(edges->GetSlotCount(), 10);
    EXPECT_EQ(edges->GetSlotButton(8), nullptr);
    EXPECT_EQ(edges->GetSlotButton(9), nullptr);
}

TEST_F(LinesetRolloutTest, ASlotButtonOpensItsSubObjectInTheSubObjectsOwnEditor) {
    Open();
    ShowTab(Half::Hidden);
    Lnt4LineReduction* alpha = lineset->GetReduction(Half::Hidden, 1);
    ASSERT_TRUE(host::ClickCustButton(DampItem(AlphaSlotId)));
    host::PumpMessages();
    SubObjectEditor* editor = FindSubObjectEditor(alpha);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Content(), static_cast<BrushModelessDlgUser*>(alpha));
    EXPECT_EQ(FindSubObjectEditor(lineset->GetReduction(Half::Visible, 1)), nullptr);

    Lnt4Brush* outline = lineset->GetSpecificBrush(Half::Hidden, 0);
    ASSERT_TRUE(host::ClickCustButton(EdgeItem(OutlineSlotId)));
    host::PumpMessages();
    ASSERT_NE(FindSubObjectEditor(outline), nullptr);
    EXPECT_EQ(FindSubObjectEditor(outline)->Content(), static_cast<BrushModelessDlgUser*>(outline));
}

TEST_F(LinesetRolloutTest, PastedSubObjectsGoToTheShownHalfInOneUndoStep) {
    Open();
    Lnt4Brush* visibleOutline = lineset->GetSpecificBrush(Half::Visible, 0);
    Lnt4Brush* hiddenOutline = lineset->GetSpecificBrush(Half::Hidden, 0);
    host::ScriptPopupMenu(CopyItem);
    ASSERT_TRUE(host::RightClickCustButton(EdgeItem(OutlineSlotId)));
    ShowTab(Half::Hidden);
    host::ClearUndo();

    host::ScriptPopupMenu(PasteInstanceItem);
    ASSERT_TRUE(host::RightClickCustButton(EdgeItem(OutlineSlotId)));
    EXPECT_EQ(lineset->GetSpecificBrush(Half::Hidden, 0), visibleOutline);
    EXPECT_EQ(lineset->GetSpecificBrush(Half::Visible, 0), visibleOutline);
    EXPECT_EQ(host::UndoStepLabels(), (std::vector<std::wstring>{L"Param Change"}));
    EXPECT_EQ(ButtonText(EdgeItem(OutlineSlotId)), visibleOutline->GetName().data());
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(lineset->GetSpecificBrush(Half::Hidden, 0), hiddenOutline);
    EXPECT_EQ(ButtonText(EdgeItem(OutlineSlotId)), hiddenOutline->GetName().data());

    // Pasted into the brush form's slot, a brush becomes the shown half's main brush.
    host::ScriptPopupMenu(PasteInstanceItem);
    ASSERT_TRUE(host::RightClickCustButton(
        GetDlgItem(BrushChild()->GetHWnd(), Lnt4BrushDlgProc::SlotButtonId)));
    EXPECT_EQ(lineset->GetMainBrush(Half::Hidden), visibleOutline);
    EXPECT_NE(lineset->GetMainBrush(Half::Visible), visibleOutline);
    EXPECT_EQ(BrushChild()->GetParamBlock(), visibleOutline->GetParamBlock(0));
}

using parent_mouse_record::MouseRecord;

TEST_F(LinesetRolloutTest, MousePressesInTheEdgeChildReachTheRolloutAtItsOffset) {
    Open();
    HWND edges = EdgeChild()->GetHWnd();
    const int top = TopInParent(edges);
    ASSERT_GT(top, 0);
    const LPARAM moved = MAKELPARAM(3, static_cast<WORD>(4 + top));
    EXPECT_EQ(MouseRecord::Forwarded(edges),
              (std::vector<std::pair<UINT, LPARAM>>{
                  {WM_MOUSEMOVE, moved}, {WM_LBUTTONDOWN, moved}, {WM_RBUTTONDOWN, moved}}));
}

TEST_F(LinesetRolloutTest, AnotherLinesetIsShownInTheSameRolloutsAndDestroyingLeavesNothing) {
    const std::size_t mapsBefore = host::LiveParamMaps().size();
    Open();
    Lnt4Lineset* other = MakeLineset();
    other->SetNumberedName(2);
    const HWND form = BrushChild()->GetHWnd();
    const HWND edges = EdgeChild()->GetHWnd();

    Basic()->SetThing(other);
    DampRoll()->SetThing(other);
    EXPECT_EQ(owner.maps.basic->GetParamBlock(), other->GetParamBlockByID(lineset_main_block));
    EXPECT_EQ(other->GetEmbeddedBrushRolloutMap()->GetHWnd(), form);
    EXPECT_EQ(other->GetEmbeddedBrushRolloutMap()->GetParamBlock(),
              other->GetMainBrush(Half::Visible)->GetParamBlock(0));
    EXPECT_EQ(EdgeChild()->GetHWnd(), edges);
    EXPECT_EQ(EdgeChild()->GetParamBlock(), EdgeBlockOf(other, Half::Visible));
    EXPECT_EQ(DampChild()->GetParamBlock(), other->GetParamBlockByID(lineset_dampVisible_block));
    EXPECT_EQ(lineset->GetBasicDlgProc(), nullptr);
    EXPECT_EQ(lineset->GetEmbeddedBrushRolloutMap(), nullptr);

    DestroyLinesetRollouts(owner.maps);
    EXPECT_EQ(owner.maps.basic, nullptr);
    EXPECT_EQ(owner.maps.dampRoll, nullptr);
    EXPECT_EQ(host::RenderEffectsParams()->GetIRollup()->GetNumPanels(), 0);
    EXPECT_EQ(host::LiveParamMaps().size(), mapsBefore);
    EXPECT_EQ(other->GetBasicDlgProc(), nullptr);
    EXPECT_FALSE(IsWindow(form));

    const LinesetRolloutMaps none =
        CreateLinesetRollouts(host::RenderEffectsParams(), nullptr, &owner);
    EXPECT_EQ(none.basic, nullptr);
    EXPECT_EQ(none.dampRoll, nullptr);
}

TEST_F(LinesetRolloutTest, ALinesetDeletedUnderItsRolloutsLeavesThemEmptyAndSafe) {
    Open();
    objects.clear();
    scene.SetReferenceList(objects);  // the line set's last owner lets it go
    EXPECT_EQ(Basic()->GetLineset(), nullptr);
    EXPECT_EQ(Basic()->GetBrushChildMap(), nullptr);
    EXPECT_EQ(EdgeChild(), nullptr);
    EXPECT_EQ(DampChild(), nullptr);
    ShowTab(Half::Hidden);
    EXPECT_EQ(Basic()->GetBrushChildMap(), nullptr);
    EXPECT_EQ(EdgeChild(), nullptr);
}

// Every control a block binds is in the dialog of both languages, and the Japanese twin has
// the English controls in the same places with its own texts.
TEST(LinesetRolloutDialogs, BothLanguagesHoldEveryBoundControlInTheSamePlaces) {
    struct Case {
        int dialogId;
        BlockID block;
        std::vector<int> ownControls;
    };
    const Case cases[] = {
        {9104, lineset_main_block, {1030, 1046, 1047}},
        {9108, lineset_edgeVisible_block, {1079, 1074, 1078, 1077, 1076, 1075, 1080, 1081}},
        {9108, lineset_edgeHidden_block, {}},
        {9107, lineset_dampVisible_block, {1014, 1015}},
        {9107, lineset_dampHidden_block, {}},
    };
    std::span<ParamBlockDesc2* const> descs = GetLnt4LinesetBlockDescs();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialogId);
        const host::DialogTemplate* english = host::FindDialogTemplate(
            Lnt4ModuleImage(), static_cast<WORD>(LocalizedDialogIDIn(c.dialogId, 0x0409)));
        const host::DialogTemplate* japanese = host::FindDialogTemplate(
            Lnt4ModuleImage(), static_cast<WORD>(LocalizedDialogIDIn(c.dialogId, 0x0411)));
        ASSERT_NE(english, nullptr);
        ASSERT_NE(japanese, nullptr);
        ASSERT_NE(english, japanese);
        ASSERT_EQ(english->controls.size(), japanese->controls.size());
        for (std::size_t i = 0; i < english->controls.size(); ++i) {
            const host::DialogControl& en = english->controls[i];
            const host::DialogControl& ja = japanese->controls[i];
            EXPECT_EQ(en.id, ja.id);
            EXPECT_EQ(en.rect, ja.rect) << en.id;
            EXPECT_EQ(std::wstring(en.className), std::wstring(ja.className));
            if (*en.text) {
                EXPECT_NE(std::wstring(en.text), std::wstring(ja.text)) << en.id;
            }
        }
        std::set<int> ids;
        for (const host::DialogControl& control : english->controls)
            ids.insert(control.id);
        std::vector<int> wanted = c.ownControls;
        ParamBlockDesc2* desc = descs[static_cast<std::size_t>(c.block)];
        for (int i = 0; i < desc->Count(); ++i)
            for (int id : desc->GetParamDefByIndex(i)->ctrl_IDs)
                wanted.push_back(id);
        for (int id : wanted)
            EXPECT_TRUE(ids.contains(id)) << id;
    }
    // The empty reduction panel is not mapped and serves both languages.
    EXPECT_EQ(LocalizedDialogIDIn(9005, 0x0411), 9005);
    EXPECT_NE(host::FindDialogTemplate(Lnt4ModuleImage(), 9005), nullptr);
}

}  // namespace
}  // namespace lineset_rollouts_test
