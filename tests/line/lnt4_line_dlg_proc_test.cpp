#include "line/lnt4_line_dlg_proc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/lnt4_user_defined.h"
#include "frame/module_entry.h"
#include "frame/module_seams.h"
#include "frame/select_material_dialog.h"
#include "host/core/interface.h"
#include "host/gdi/gdi_api.h"
#include "host/gdi/image_list.h"
#include "host/notify/notify.h"
#include "host/pb2/iparam_block2.h"
#include "host/ref/hold.h"
#include "host/render/effect_param_dlg.h"
#include "host/res/resource_loader.h"
#include "host/scene/scene.h"
#include "host/scene/simple_object.h"
#include "host/scene/tri_object.h"
#include "host/shade/std_mtl.h"
#include "host/testkit/host_fixture.h"
#include "host/testkit/list_box_rows.h"
#include "host/ui/color_manager.h"
#include "host/ui/cust_button.h"
#include "host/ui/custom_controls.h"
#include "host/ui/host_dialogs.h"
#include "host/ui/rollup_window.h"
#include "host/win/win_api.h"
#include "line/lnt4_line.h"
#include "line/lnt4_lineset.h"
#include "tests/frame/plugin_test_env.h"
#include "tests/line/line_effect_test_support.h"
#include "tests/line/render_glue_test_scene.h"

namespace lnt4_line_dlg_proc_test {
namespace {

using Proc = Lnt4LineDlgProc;
using Names = std::vector<std::wstring>;
using Rows = std::vector<int>;

class MainRolloutTest : public host::HostFixture {
protected:
    void SetUp() override {
        GetCOREInterface()->GetMAXHWnd();
        host::RegisterCustomControls();
        host::RenderEffectsParams();  // the render dialog's window outlives the tests
        HostFixture::SetUp();
        host::AdvanceClock(0);
        ResetMtlSelectDlgState();
        ResetLineDlgProcState();
        line = NewLine();
    }
    void TearDown() override {
        Close();
        host::PumpMessages();
        host::ClearUndo();
        host::ResetScene();
        EXPECT_EQ(host::UnconsumedDialogScripts(), 0u);
        EXPECT_EQ(host::UnconsumedHostDialogScripts(), 0u);
        EXPECT_TRUE(host::DialogScriptFailures().empty());
        HostFixture::TearDown();
    }
    static Lnt4Line* NewLine() {
        auto* made = static_cast<Lnt4Line*>(GetLnt4LineDesc()->Create(FALSE));
        GetCOREInterface()->AddEffect(made);  // the effect list owns it
        return made;
    }
    void Open() {
        dlg = line->CreateParamDialog(host::RenderEffectsParams());
        ASSERT_NE(dlg, nullptr);
        ASSERT_NE(line->GetDialogProc(), nullptr);
    }
    void Close() {
        if (dlg) dlg->DeleteThis();
        dlg = nullptr;
    }
    Proc* DlgProc() { return line->GetDialogProc(); }
    HWND Item(int id) { return GetDlgItem(DlgProc()->Window(), id); }
    void Click(int id) {
        HWND control = Item(id);
        if (GetICustButton(control))
            ASSERT_TRUE(host::ClickCustButton(control));
        else
            ASSERT_TRUE(host::ClickButton(control));
    }
    void ClickRow(int row, WPARAM keys = 0) {
        ASSERT_TRUE(host::ClickListBoxItem(Item(Proc::LinesetListId), row, keys));
    }
    Names ListRows(int listId) { return host::ListBoxRows(Item(listId)); }
    Rows SelectedRows() { return host::ListBoxSelectedRows(Item(Proc::LinesetListId)); }
    Names LinesetNames() {
        Tab<ReferenceTarget*> linesets;
        line->GetLinesets(linesets);
        Names names;
        for (ReferenceTarget* entry : linesets)
            names.push_back(AsLineset(entry) ? AsLineset(entry)->GetName() : L"");
        return names;
    }
    Lnt4Lineset* Current() { return AsLineset(line->GetLineset(line->GetSelectedLineset())); }
    // n line sets added through the rollout: "Setn" ... "Set1" from the top.
    void AddLinesets(int n) {
        for (int i = 0; i < n; ++i)
            Click(Proc::AddLinesetId);
    }
    static bool Enabled(HWND control) { return IsWindowEnabled(control) != FALSE; }

    Lnt4Line* line = nullptr;
    EffectParamDlg* dlg = nullptr;
};

TEST_F(MainRolloutTest, AddingPutsTheNewNumberedSetOnTopAndMakesItCurrent) {
    Open();
    EXPECT_EQ(line->GetSelectedLineset(), -1);
    EXPECT_FALSE(Enabled(Item(Proc::DeleteLinesetId)));
    EXPECT_FALSE(Enabled(Item(Proc::AddObjectsId)));

    Click(Proc::AddLinesetId);
    EXPECT_EQ(ListRows(Proc::LinesetListId), Names{L"Set1"});
    Click(Proc::AddLinesetId);
    EXPECT_EQ(LinesetNames(), (Names{L"Set2", L"Set1"}));
    EXPECT_EQ(ListRows(Proc::LinesetListId), (Names{L"Set2", L"Set1"}));
    EXPECT_EQ(line->GetSelectedLineset(), 0);
    EXPECT_EQ(SelectedRows(), Rows{0});
    EXPECT_EQ(host::UndoStepLabels(), (Names{L"Lines Set Change", L"Lines Set Change"}));

    EXPECT_TRUE(Enabled(Item(Proc::DeleteLinesetId)));
    EXPECT_TRUE(Enabled(Item(Proc::MoveUpId)));
    EXPECT_TRUE(Enabled(Item(Proc::AddObjectsId)));
    EXPECT_TRUE(Enabled(Item(Proc::AddMaterialsId)));
    EXPECT_FALSE(Enabled(Item(Proc::DeleteObjectsId)));  // an empty list
}

// The host always names the render dialog; asked without one, the effect makes no rollouts
// rather than placing them nowhere.
TEST_F(MainRolloutTest, WithoutARenderDialogNoRolloutIsMade) {
    IRollupWindow* rollup = host::RenderEffectsParams()->GetIRollup();
    const int panels = rollup->GetNumPanels();
    EXPECT_EQ(line->CreateParamDialog(nullptr), nullptr);
    EXPECT_EQ(line->GetDialogProc(), nullptr);
    EXPECT_EQ(rollup->GetNumPanels(), panels);
}

TEST_F(MainRolloutTest, ReopeningShowsTheListWithTheRememberedCurrentLineset) {
    Open();
    AddLinesets(3);
    ClickRow(1);
    Close();
    EXPECT_EQ(line->GetDialogProc(), nullptr);
    BroadcastNotification(NOTIFY_OBJECT_LIST_CHANGED);  // no longer registered

    Open();
    EXPECT_EQ(ListRows(Proc::LinesetListId), (Names{L"Set3", L"Set2", L"Set1"}));
    EXPECT_EQ(line->GetSelectedLineset(), 1);
    EXPECT_EQ(SelectedRows(), Rows{1});
    EXPECT_TRUE(Enabled(Item(Proc::AddObjectsId)));
}

TEST_F(MainRolloutTest, TheAttributeRolloutBelowShowsTheCurrentLineset) {
    Open();
    AddLinesets(2);
    IRollupWindow* rollup = host::RenderEffectsParams()->GetIRollup();
    IParamMap2* map = DlgProc()->GetUserDefinedMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetParamBlock(), FindUserDefined(Current())->GetParamBlock(0));
    EXPECT_STREQ(host::AsRollupWindow(rollup)->GetPanelTitle(rollup->GetPanelIndex(map->GetHWnd())),
                 L"User Defined");
    const int panels = rollup->GetNumPanels();

    ClickRow(1);
    map = DlgProc()->GetUserDefinedMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetParamBlock(), FindUserDefined(Current())->GetParamBlock(0));
    EXPECT_EQ(rollup->GetNumPanels(), panels);

    SendMessageW(Item(Proc::LinesetListId), LB_SETSEL, TRUE, -1);
    Click(Proc::DeleteLinesetId);
    EXPECT_EQ(DlgProc()->GetUserDefinedMap(), nullptr);
    // Without a line set the main rollout stands alone.
    EXPECT_EQ(rollup->GetNumPanels(), 1);
}

TEST_F(MainRolloutTest, ButtonImagesFollowTheInterfaceColours) {
    // A pixel of the up arrow's shaft as the button draws it.
    auto shaft = [&] {
        HIMAGELIST images =
            host::AsCustButton(GetICustButton(Item(Proc::MoveUpId)))->GetImageList();
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP canvas = CreateCompatibleBitmap(screen, 16, 15);
        HGDIOBJ previous = SelectObject(dc, canvas);
        EXPECT_TRUE(ImageList_Draw(images, 0, dc, 0, 0, ILD_TRANSPARENT));
        const COLORREF pixel = GetPixel(dc, 7, 12);
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(canvas);
        ReleaseDC(nullptr, screen);
        return pixel;
    };
    host::SetCustomColor(1, RGB(10, 200, 30));  // the interface's text colour
    Open();
    for (int id : {Proc::MoveDownId, Proc::UpdateMaterialsId})
        EXPECT_NE(host::AsCustButton(GetICustButton(Item(id)))->GetImageList(), nullptr);
    EXPECT_EQ(shaft(), RGB(10, 200, 30));
    host::SetCustomColor(1, RGB(90, 20, 240));
    BroadcastNotification(NOTIFY_COLOR_CHANGE);
    EXPECT_EQ(shaft(), RGB(90, 20, 240));
}

TEST_F(MainRolloutTest, UndoAndRedoOfAnAddRestoreListCurrentIndexAndSelection) {
    Open();
    AddLinesets(2);
    ClickRow(1);  // Set1 current
    ASSERT_EQ(line->GetSelectedLineset(), 1);
    ASSERT_EQ(SelectedRows(), Rows{1});

    Click(Proc::AddLinesetId);
    ASSERT_EQ(LinesetNames(), (Names{L"Set3", L"Set2", L"Set1"}));
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(ListRows(Proc::LinesetListId), (Names{L"Set2", L"Set1"}));
    EXPECT_EQ(line->GetSelectedLineset(), 1);
    EXPECT_EQ(SelectedRows(), Rows{1});
    EXPECT_EQ(Current()->GetName(), L"Set1");

    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(ListRows(Proc::LinesetListId), (Names{L"Set3", L"Set2", L"Set1"}));
    EXPECT_EQ(line->GetSelectedLineset(), 0);
    EXPECT_EQ(SelectedRows(), Rows{0});
}

TEST_F(MainRolloutTest, DeletingRemovesTheSelectedRowsAndKeepsAValidCurrentIndex) {
    struct Case {
        const char* name;
        std::vector<int> clicks;  // rows clicked, the first alone, the rest with Ctrl
        Names left;
        int current;
    };
    const Case cases[] = {
        {"the current last", {3}, {L"Set4", L"Set3", L"Set2"}, 2},
        {"two in the middle", {1, 2}, {L"Set4", L"Set1"}, 1},
        {"all", {0, 1, 2, 3}, {}, -1},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddLinesets(4);
        ASSERT_EQ(LinesetNames(), (Names{L"Set4", L"Set3", L"Set2", L"Set1"}));
        for (std::size_t i = 0; i < c.clicks.size(); ++i)
            ClickRow(c.clicks[i], i == 0 ? 0 : MK_CONTROL);
        Click(Proc::DeleteLinesetId);
        EXPECT_EQ(LinesetNames(), c.left);
        EXPECT_EQ(ListRows(Proc::LinesetListId), c.left);
        EXPECT_EQ(line->GetSelectedLineset(), c.current);
        EXPECT_EQ(SelectedRows(), c.current < 0 ? Rows{} : Rows{c.current});

        ASSERT_TRUE(host::Undo());
        EXPECT_EQ(ListRows(Proc::LinesetListId), (Names{L"Set4", L"Set3", L"Set2", L"Set1"}));
        EXPECT_EQ(line->GetSelectedLineset(), c.clicks.back());
        EXPECT_EQ(SelectedRows(), Rows(c.clicks.begin(), c.clicks.end()));
        ASSERT_TRUE(host::Redo());
        EXPECT_EQ(ListRows(Proc::LinesetListId), c.left);
        EXPECT_EQ(line->GetSelectedLineset(), c.current);
        // Back to an empty effect for the next case.
        SendMessageW(Item(Proc::LinesetListId), LB_SETSEL, TRUE, -1);
        if (!c.left.empty()) Click(Proc::DeleteLinesetId);
        ASSERT_EQ(line->GetLinesetCount(), 0);
    }
}

TEST_F(MainRolloutTest, MovingSwapsSelectedRowsWithFreeNeighboursAndTheCurrentFollows) {
    struct Case {
        const char* name;
        int button;
        std::vector<int> clicks;
        Names order;
        Rows selected;
        int current;
    };
    // Start: Set4 Set3 Set2 Set1, rows clicked in order (the last click is current).
    const Case cases[] = {
        {"up with the first row selected",
         Proc::MoveUpId,
         {0, 2},
         {L"Set4", L"Set2", L"Set3", L"Set1"},
         {0, 1},
         1},
        {"up, adjacent rows",
         Proc::MoveUpId,
         {1, 2},
         {L"Set3", L"Set2", L"Set4", L"Set1"},
         {0, 1},
         1},
        {"down with the last row selected",
         Proc::MoveDownId,
         {3, 0},
         {L"Set3", L"Set4", L"Set2", L"Set1"},
         {1, 3},
         1},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddLinesets(4);
        for (std::size_t i = 0; i < c.clicks.size(); ++i)
            ClickRow(c.clicks[i], i == 0 ? 0 : MK_CONTROL);
        const std::size_t steps = host::UndoStepLabels().size();
        Click(c.button);
        EXPECT_EQ(LinesetNames(), c.order);
        EXPECT_EQ(ListRows(Proc::LinesetListId), c.order);
        EXPECT_EQ(SelectedRows(), c.selected);
        EXPECT_EQ(line->GetSelectedLineset(), c.current);
        EXPECT_EQ(host::UndoStepLabels().size(), steps + 1);

        ASSERT_TRUE(host::Undo());
        EXPECT_EQ(LinesetNames(), (Names{L"Set4", L"Set3", L"Set2", L"Set1"}));
        EXPECT_EQ(line->GetSelectedLineset(), c.clicks.back());
        ASSERT_TRUE(host::Redo());
        EXPECT_EQ(LinesetNames(), c.order);
        EXPECT_EQ(SelectedRows(), c.selected);

        SendMessageW(Item(Proc::LinesetListId), LB_SETSEL, TRUE, -1);
        Click(Proc::DeleteLinesetId);
    }
}

TEST_F(MainRolloutTest, MovingNothingMakesNoUndoStep) {
    Open();
    AddLinesets(2);
    ClickRow(0);
    const std::size_t steps = host::UndoStepLabels().size();
    Click(Proc::MoveUpId);
    EXPECT_EQ(host::UndoStepLabels().size(), steps);
    EXPECT_EQ(LinesetNames(), (Names{L"Set2", L"Set1"}));
}

TEST_F(MainRolloutTest, ObjectsArePickedThroughSelectByNameAndListedWithOneUndoStepEach) {
    auto primitive = [](const wchar_t* name) {
        INode* node = gluetest::MakeNode(name);
        node->SetObjectRef(new SimpleObject());  // the node owns it
        return node;
    };
    INode* box = primitive(L"Box");
    INode* ball = primitive(L"Ball");
    INode* member = primitive(L"Member");
    member->SetGroupMember(true);
    INode* mesh = gluetest::MakeNode(L"Mesh");
    mesh->SetObjectRef(CreateNewTriObject());  // converts to no patch
    Open();
    AddLinesets(1);
    // Adding offers what may draw lines and is not listed yet; deleting only listed nodes.
    host::ScriptSelectByName(std::vector<INode*>{box, member, mesh, ball});
    Click(Proc::AddObjectsId);
    EXPECT_EQ(Current()->GetObjects().Count(), 2);
    EXPECT_EQ(ListRows(Proc::ObjectListId), (Names{L"Box", L"Ball"}));
    EXPECT_TRUE(Enabled(Item(Proc::DeleteObjectsId)));
    host::ScriptSelectByName(std::vector<INode*>{box});
    Click(Proc::AddObjectsId);  // already listed: nothing chosen, no step
    EXPECT_EQ(Current()->GetObjects().Count(), 2);

    host::ScriptSelectByName(std::vector<INode*>{box});
    Click(Proc::DeleteObjectsId);
    EXPECT_EQ(ListRows(Proc::ObjectListId), Names{L"Ball"});
    host::ScriptSelectByName(std::nullopt);  // cancelled
    Click(Proc::DeleteObjectsId);
    EXPECT_EQ(host::UndoStepLabels(),
              (Names{L"Lines Set Change", L"Param Change", L"Param Change"}));

    ASSERT_TRUE(host::Undo());
    host::PumpMessages();
    host::AdvanceClock(Proc::RefreshDelay + 1);
    host::PumpMessages();
    EXPECT_EQ(ListRows(Proc::ObjectListId), (Names{L"Box", L"Ball"}));
}

TEST_F(MainRolloutTest, MaterialsArePickedFromTheScenesMaterials) {
    Mtl* paint = NewDefaultStdMat();
    paint->SetName(L"Paint");
    Mtl* steel = NewDefaultStdMat();
    steel->SetName(L"Steel");
    gluetest::MakeNode(L"Box", paint);
    gluetest::MakeNode(L"Pipe", steel);
    Open();
    AddLinesets(1);

    // Rows sorted by name: Paint, Steel.
    host::ScriptModalDialog(
        SelectMaterialDialog::DialogId,
        {host::SelectRow(SelectMaterialDialog::ListId, 1), host::ClickControl(IDOK)});
    Click(Proc::AddMaterialsId);
    EXPECT_EQ(ListRows(Proc::MaterialListId), Names{L"Steel"});
    // Steel is listed now: the add picker offers only Paint.
    host::ScriptModalDialog(
        SelectMaterialDialog::DialogId,
        {host::SelectRow(SelectMaterialDialog::ListId, 0), host::ClickControl(IDOK)});
    Click(Proc::AddMaterialsId);
    EXPECT_EQ(ListRows(Proc::MaterialListId), (Names{L"Steel", L"Paint"}));
    // The delete picker offers the listed ones, also one no node uses; Cancel changes nothing.
    Mtl* loose = NewDefaultStdMat();
    loose->SetName(L"Loose");
    theHold.Suspend();
    Current()->AddMaterials(linesettest::TabOf<Mtl>({loose}));
    theHold.Resume();
    auto pickToDelete = [&](int row, int button) {
        host::ScriptModalDialog(
            SelectMaterialDialog::DialogId,
            {host::SelectRow(SelectMaterialDialog::ListId, row), host::ClickControl(button)});
        Click(Proc::DeleteMaterialsId);
    };
    pickToDelete(0, IDCANCEL);
    EXPECT_EQ(Current()->GetMaterials().Count(), 3);
    pickToDelete(0, IDOK);  // Loose, Paint, Steel
    pickToDelete(0, IDOK);  // Paint, Steel
    EXPECT_EQ(ListRows(Proc::MaterialListId), Names{L"Steel"});
    EXPECT_EQ(host::UndoStepLabels().size(), 5u);
}

TEST_F(MainRolloutTest, LineSizeRadiosSetTheTypeInOneStepAndFollowTheBlock) {
    Open();
    EXPECT_EQ(IsDlgButtonChecked(DlgProc()->Window(), Proc::RelativeSizeId), BST_CHECKED);
    Click(Proc::AbsoluteSizeId);
    EXPECT_EQ(line->GetLineSizeType(0), LineSizeAbsolute);
    EXPECT_EQ(host::UndoStepLabels(), Names{L"Param Change"});
    Click(Proc::AbsoluteSizeId);  // unchanged: no step
    EXPECT_EQ(host::UndoStepLabels().size(), 1u);

    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(line->GetLineSizeType(0), LineSizeRelative);
    EXPECT_EQ(IsDlgButtonChecked(DlgProc()->Window(), Proc::RelativeSizeId), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(DlgProc()->Window(), Proc::AbsoluteSizeId), 0u);
}

TEST_F(MainRolloutTest, TheAnimationControlsAreEnabledByAnimate) {
    constexpr int AnimateId = 1023;
    constexpr int IntervalEditId = 1024;
    constexpr int MotionOnlyId = 1025;
    Open();
    EXPECT_FALSE(Enabled(Item(IntervalEditId)));
    EXPECT_FALSE(Enabled(Item(MotionOnlyId)));
    Click(AnimateId);
    EXPECT_TRUE(line->GetParamBlock(0)->GetInt(line_animationEnable, 0));
    EXPECT_TRUE(Enabled(Item(IntervalEditId)));
    EXPECT_TRUE(Enabled(Item(MotionOnlyId)));
    ASSERT_TRUE(host::Undo());
    EXPECT_FALSE(Enabled(Item(MotionOnlyId)));
}

TEST_F(MainRolloutTest, UpdateMaterialsRunsTheChosenFunctionsOnTheChosenEffects) {
    Mtl* paint = NewDefaultStdMat();
    paint->SetName(L"Paint");
    gluetest::MakeNode(L"Box", paint);
    auto stale = [](const wchar_t* name) {
        Mtl* mtl = NewDefaultStdMat();
        mtl->SetName(name);
        return mtl;
    };
    Open();
    Click(Proc::UpdateMaterialsId);  // without line sets no dialog opens
    AddLinesets(1);
    const std::size_t steps = host::UndoStepLabels().size();

    // Nothing to change: no step.
    host::ScriptModalDialog(
        Proc::UpdateMaterialsDialogId,
        {host::ClickControl(1028), host::ClickControl(1029), host::ClickControl(IDOK)});
    Click(Proc::UpdateMaterialsId);
    EXPECT_EQ(host::UndoStepLabels().size(), steps);

    Lnt4Line* other = NewLine();
    Lnt4Lineset* otherSet = static_cast<Lnt4Lineset*>(GetLnt4LinesetDesc()->Create(FALSE));
    Tab<ReferenceTarget*> otherSets;
    ReferenceTarget* entry = otherSet;
    otherSets.Append(1, &entry);
    theHold.Suspend();
    other->SetLinesets(otherSets);
    otherSet->AddMaterials(linesettest::TabOf<Mtl>({stale(L"Gone")}));
    Current()->AddMaterials(linesettest::TabOf<Mtl>({stale(L"Paint"), stale(L"Gone")}));
    theHold.Resume();

    // The remembered choices, "selected line only" among them: OK alone replaces the
    // namesake and drops the unused material of this effect, in one step.
    host::ScriptModalDialog(Proc::UpdateMaterialsDialogId, {host::ClickControl(IDOK)});
    Click(Proc::UpdateMaterialsId);
    EXPECT_EQ(ListRows(Proc::MaterialListId), Names{L"Paint"});
    EXPECT_EQ(Current()->GetMaterials()[0], paint);
    EXPECT_EQ(otherSet->GetMaterials().Count(), 1);
    EXPECT_EQ(host::UndoStepLabels().size(), steps + 1);
    EXPECT_EQ(host::UndoStepLabels().back(), L"Param Change");

    // All effects: the other effect's list is cleaned too; Cancel does nothing.
    host::ScriptModalDialog(Proc::UpdateMaterialsDialogId, {host::ClickControl(IDCANCEL)});
    Click(Proc::UpdateMaterialsId);
    EXPECT_EQ(otherSet->GetMaterials().Count(), 1);
    host::ScriptModalDialog(Proc::UpdateMaterialsDialogId,
                            {host::ClickControl(1105), host::ClickControl(IDOK)});
    Click(Proc::UpdateMaterialsId);
    EXPECT_EQ(otherSet->GetMaterials().Count(), 0);
    EXPECT_EQ(host::UndoStepLabels().size(), steps + 2);
}

TEST_F(MainRolloutTest, TheSeparatorResizesThePanelListsAndControlsBelow) {
    Open();
    HWND page = DlgProc()->Window();
    auto rect = [&](int id) {
        RECT r{};
        GetWindowRect(Item(id), &r);
        return r;
    };
    RECT page0{};
    GetWindowRect(page, &page0);
    const RECT list0 = rect(Proc::LinesetListId);
    const RECT add0 = rect(Proc::AddLinesetId);
    const RECT radio0 = rect(Proc::AbsoluteSizeId);
    const RECT up0 = rect(Proc::MoveUpId);

    // A press on the separator, a move by dy and the release.
    auto drag = [&](int dy) {
        HWND bar = Item(Proc::SeparatorId);
        SendMessageW(bar, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 2));
        SendMessageW(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, static_cast<WORD>(2 + dy)));
        SendMessageW(bar, WM_LBUTTONUP, 0, MAKELPARAM(5, static_cast<WORD>(2 + dy)));
    };
    drag(40);

    RECT page1{};
    GetWindowRect(page, &page1);
    EXPECT_EQ(page1.bottom - page1.top, page0.bottom - page0.top + 40);
    EXPECT_EQ(rect(Proc::LinesetListId).bottom, list0.bottom + 40);
    EXPECT_EQ(rect(Proc::ObjectListId).bottom - rect(Proc::ObjectListId).top,
              list0.bottom - list0.top + 40);
    EXPECT_EQ(rect(Proc::AddLinesetId).top, add0.top + 40);
    EXPECT_EQ(rect(Proc::AbsoluteSizeId).top, radio0.top + 40);
    EXPECT_EQ(rect(Proc::MoveUpId).top, up0.top + 20);  // centred on the grown list

    // Never below the opening height; the height is remembered by the next rollout.
    drag(-100);
    GetWindowRect(page, &page1);
    EXPECT_EQ(page1.bottom - page1.top, page0.bottom - page0.top);
    drag(10);
    Close();
    Open();
    GetWindowRect(DlgProc()->Window(), &page1);
    EXPECT_EQ(page1.bottom - page1.top, page0.bottom - page0.top + 10);
    EXPECT_EQ(rect(Proc::AddLinesetId).top - page1.top, add0.top - page0.top + 10);
}

TEST_F(MainRolloutTest, NameChangesAndAnotherEffectRefreshTheOpenLists) {
    INode* node = gluetest::MakeNode(L"Box");
    Open();
    AddLinesets(2);
    theHold.Suspend();
    Current()->GetParamBlock(0)->SetValue(0, 0, L"Front");
    Current()->AddObjects(linesettest::TabOf<INode>({node}));
    theHold.Resume();
    EXPECT_EQ(ListRows(Proc::LinesetListId), (Names{L"Front", L"Set1"}));

    // The object list follows the scene's object list after a delay.
    node->SetName(L"Crate");
    BroadcastNotification(NOTIFY_OBJECT_LIST_CHANGED);
    EXPECT_EQ(ListRows(Proc::ObjectListId), Names{L"Box"});
    host::AdvanceClock(Proc::RefreshDelay + 1);
    host::PumpMessages();
    EXPECT_EQ(ListRows(Proc::ObjectListId), Names{L"Crate"});

    Lnt4Line* other = NewLine();
    Proc* proc = DlgProc();
    dlg->SetThing(other);
    EXPECT_EQ(other->GetDialogProc(), proc);
    EXPECT_EQ(line->GetDialogProc(), nullptr);
    line = other;
    EXPECT_TRUE(ListRows(Proc::LinesetListId).empty());
    EXPECT_FALSE(Enabled(Item(Proc::DeleteLinesetId)));
}

}  // namespace
}  // namespace lnt4_line_dlg_proc_test
