#include "host/pb2/param_map2.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/core/interface.h"
#include "host/gdi/gdi_types.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/pb2/pb_accessor.h"
#include "host/pb2/pb_validator.h"
#include "host/ref/hold.h"
#include "host/ref/ref_message_suspend.h"
#include "host/scene/inode.h"
#include "host/scene/scene.h"
#include "host/shade/checker_map.h"
#include "host/ui/color_swatch.h"
#include "host/ui/cust_button.h"
#include "host/ui/cust_edit.h"
#include "host/ui/custom_controls.h"
#include "host/ui/file_dialog.h"
#include "host/ui/host_dialogs.h"
#include "host/ui/pick_mode.h"
#include "host/ui/rollup_window.h"
#include "host/ui/spinner_control.h"
#include "host/win/button.h"
#include "host/win/message_pump.h"

HINSTANCE Pb2TestModuleImage();

namespace {

enum : ParamID {
    pUiCount = 0,
    pUiAmount,
    pUiOn,
    pUiColor,
    pUiName,
    pUiMode,
    pUiFlags,
    pUiMap,
    pUiOther,
    pUiOpen,
    pUiSave,
    pUiNode,
    pUiTarget,
};

constexpr WORD RolloutDialog = 300;
constexpr WORD ModalDialog = 301;
constexpr WORD ParentDialog = 302;

// Records what the map asks of the plug-in's procedure.
class LoggingProc : public ParamMap2UserDlgProc {
public:
    explicit LoggingProc(std::vector<std::string>* log) : log(log) {}
    INT_PTR DlgProc(TimeValue, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM) override {
        if (msg == WM_INITDIALOG) {
            // The bound controls already show the block.
            ISpinnerControl* spin = GetISpinner(GetDlgItem(hWnd, 1002));
            log->push_back("init " + std::to_string(spin ? spin->GetIVal() : -1));
            EXPECT_EQ(map->GetHWnd(), hWnd);
        }
        if (msg == CC_SPINNER_CHANGE && map->GetParamBlock())
            log->push_back("spinner " + std::to_string(map->GetParamBlock()->GetInt(pUiCount)));
        if (msg == WM_COMMAND && LOWORD(wParam) == IDOK) EndDialog(hWnd, IDOK);
        if (msg == WM_DESTROY) log->push_back("destroy");
        return FALSE;
    }
    void DeleteThis() override {
        log->push_back("delete");
        delete this;
    }
    void Update(TimeValue t) override { log->push_back("update " + std::to_string(t)); }
    void SetParamBlock(IParamBlock2* pb) override { log->push_back(pb ? "block" : "no block"); }

private:
    std::vector<std::string>* log;
};

// Records the paths the file buttons set, and whether an undo step was open then.
class FileAccessor : public PBAccessor {
public:
    void Set(PB2Value& v, ReferenceMaker*, ParamID id, int, TimeValue) override {
        sets.push_back({id, v.s ? v.s : L"", theHold.Holding() != 0});
    }
    struct Seen {
        ParamID id;
        std::wstring path;
        bool holding;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> sets;
};

// Takes every node but the one named "Refused".
class NodeNameValidator : public PBValidator {
public:
    BOOL Validate(PB2Value& v) override {
        auto* node = dynamic_cast<INode*>(v.r);
        return node && std::wstring(node->GetName()) != L"Refused";
    }
};

class Owner : public ReferenceTarget {
public:
    ~Owner() override { DeleteAllRefs(); }
    int NumRefs() override { return 2; }
    RefTargetHandle GetReference(int i) override { return refs[i]; }
    void SetReference(int i, RefTargetHandle t) override { refs[i] = t; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_SUCCEED;
    }
    ReferenceTarget* refs[2] = {};
};

class ParamMap : public ::testing::Test {
protected:
    ParamMap()
        : desc(0, L"main", 0, nullptr, 0, pUiCount, L"", TYPE_INT, 0, 0, p_default, 3, p_range, 0,
               10, p_ui, TYPE_SPINNER, EDITTYPE_INT, 1001, 1002, 1.0f, p_end, pUiAmount, L"",
               TYPE_PCNT_FRAC, 0, 0, p_default, 0.25f, p_range, 0.0, 100.0, p_ui, TYPE_SPINNER,
               EDITTYPE_FLOAT, 1003, 1004, 0.5f, p_end, pUiOn, L"", TYPE_BOOL, 0, 0, p_default,
               true, p_ui, TYPE_SINGLECHEKBOX, 1005, p_end, pUiColor, L"", TYPE_RGBA, 0, 0,
               p_default, Color(1.0f, 0.0f, 0.0f), p_ui, TYPE_COLORSWATCH, 1006, p_end, pUiName,
               L"", TYPE_STRING, 0, 0, p_default, L"Brush", p_ui, TYPE_EDITBOX, 1007, p_end,
               pUiMode, L"", TYPE_INT, 0, 0, p_default, 1, p_ui, TYPE_RADIO, 2, 1008, 1009, p_end,
               pUiFlags, L"", TYPE_BOOL_TAB, 2, 0, 0, p_default, false, p_ui, TYPE_SINGLECHEKBOX,
               1051, 1052, p_end, pUiMap, L"", TYPE_TEXMAP, 0, 0, p_ui, TYPE_TEXMAPBUTTON, 1010,
               p_end, pUiOpen, L"", TYPE_FILENAME, 0, 0, p_ui, TYPE_FILEOPENBUTTON, 1011,
               p_file_types, 311, p_caption, 312, p_accessor, &fileAccessor, p_end, pUiSave, L"",
               TYPE_FILENAME, 0, 0, p_ui, TYPE_FILESAVEBUTTON, 1012, p_file_types, 311, p_caption,
               313, p_accessor, &fileAccessor, p_end, pUiNode, L"", TYPE_INODE, 0, 0, p_ui,
               TYPE_PICKNODEBUTTON, 1013, p_validator, &nodeValidator, p_end, pUiTarget, L"",
               TYPE_INODE, 0, 0, p_ui, TYPE_PICKNODEBUTTON, 1014, p_end, p_end),
          otherDesc(1, L"other", 0, nullptr, 0, pUiOther, L"", TYPE_INT, 0, 0, p_end, p_end) {}

    void SetUp() override {
        host::RegisterCustomControls();
        host::ClearUndo();
        block = CreateParameterBlock2(&desc, &owner);
        ASSERT_EQ(owner.ReplaceReference(0, block), REF_SUCCEED);
    }
    void TearDown() override {
        host::ResetParamMaps();
        EXPECT_EQ(host::UnconsumedColorPickerScripts(), 0u);
        EXPECT_EQ(host::UnconsumedDialogScripts(), 0u);
        EXPECT_EQ(host::UnconsumedHostDialogScripts(), 0u);
        EXPECT_EQ(host::UnconsumedFileDialogScripts(), 0u);
        host::ClearHostDialogScripts();
        host::ClearFileDialogScripts();
        host::ClearColorPickerScripts();
        host::ClearDialogScripts();
        host::ClearUndo();
        host::ResetWindows();
    }

    IParamMap2* MakeRollout() {
        IParamMap2* map =
            CreateCPParamMap2(0, block, GetCOREInterface(), Pb2TestModuleImage(),
                              MAKEINTRESOURCEW(RolloutDialog), L"Main", 0, new LoggingProc(&log));
        EXPECT_NE(map, nullptr);
        return map;
    }
    HWND Item(IParamMap2* map, int id) { return GetDlgItem(map->GetHWnd(), id); }
    ISpinnerControl* Spinner(IParamMap2* map, int id) { return GetISpinner(Item(map, id)); }
    std::wstring Text(HWND w) {
        wchar_t buffer[256] = {};
        GetWindowTextW(w, buffer, 256);
        return buffer;
    }

    FileAccessor fileAccessor;  // before the descriptor, which borrows it
    NodeNameValidator nodeValidator;
    ParamBlockDesc2 desc;
    ParamBlockDesc2 otherDesc;
    Owner owner;
    IParamBlock2* block = nullptr;
    std::vector<std::string> log;
    std::vector<std::string> secondLog;
};

TEST_F(ParamMap, RolloutShowsTheBlockBeforeTheProcedureInitialises) {
    block->SetValue(pUiFlags, 0, 1, 1);
    IParamMap2* map = MakeRollout();
    ASSERT_NE(map->GetHWnd(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"init 3"}));
    EXPECT_EQ(Spinner(map, 1002)->GetIVal(), 3);
    EXPECT_FLOAT_EQ(Spinner(map, 1004)->GetFVal(), 25.0f);  // percent shown, fraction stored
    EXPECT_EQ(IsDlgButtonChecked(map->GetHWnd(), 1005), BST_CHECKED);
    EXPECT_EQ(GetIColorSwatch(Item(map, 1006))->GetColor(), RGB(255, 0, 0));
    EXPECT_EQ(Text(Item(map, 1007)), L"Brush");
    EXPECT_EQ(IsDlgButtonChecked(map->GetHWnd(), 1008), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(map->GetHWnd(), 1009), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(map->GetHWnd(), 1051), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(map->GetHWnd(), 1052), BST_CHECKED);
    EXPECT_EQ(Text(Item(map, 1010)), L"None");

    host::RollupWindow* panel = host::AsRollupWindow(host::CommandPanelRollup());
    ASSERT_EQ(panel->GetNumPanels(), 1);
    EXPECT_EQ(panel->GetPanelDlg(0), map->GetHWnd());
    EXPECT_STREQ(panel->GetPanelTitle(0), L"Main");
    EXPECT_EQ(block->GetMap(0), map);
    EXPECT_EQ(block->GetMap(1), nullptr);
    EXPECT_EQ(host::FindParamMap(map->GetHWnd()), map);
}

TEST_F(ParamMap, TypedSpinnerValueIsOneUndoStepAndUndoRefreshesTheControl) {
    IParamMap2* map = MakeRollout();
    log.clear();
    ASSERT_TRUE(host::TypeSpinnerValue(Item(map, 1002), L"7"));
    EXPECT_EQ(block->GetInt(pUiCount), 7);
    // The procedure sees the change after the block took it.
    EXPECT_EQ(log, (std::vector<std::string>{"spinner 7"}));
    EXPECT_EQ(host::UndoStepLabels(), (std::vector<std::wstring>{host::ParamMapUndoLabel}));

    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(block->GetInt(pUiCount), 3);
    EXPECT_EQ(Spinner(map, 1002)->GetIVal(), 3);
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(Spinner(map, 1002)->GetIVal(), 7);
}

TEST_F(ParamMap, SpinnerDragIsOneUndoStepAndTheRangeClamps) {
    IParamMap2* map = MakeRollout();
    ASSERT_TRUE(host::DragSpinner(Item(map, 1002), 20));
    EXPECT_EQ(block->GetInt(pUiCount), 10);
    EXPECT_EQ(host::UndoStepLabels().size(), 1u);
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(block->GetInt(pUiCount), 3);

    ASSERT_TRUE(host::TypeSpinnerValue(Item(map, 1004), L"50"));
    EXPECT_FLOAT_EQ(block->GetFloat(pUiAmount), 0.5f);
}

TEST_F(ParamMap, EachUserEditWritesItsParameterInOneStep) {
    IParamMap2* map = MakeRollout();
    HWND dlg = map->GetHWnd();
    struct Case {
        const char* name;
        std::function<bool()> edit;
        std::function<bool()> stored;
    };
    const std::vector<Case> cases = {
        {"check box", [&] { return host::ClickButton(GetDlgItem(dlg, 1005)); },
         [&] { return block->GetInt(pUiOn) == 0; }},
        {"swatch",
         [&] {
             host::ScriptColorPicker(RGB(0, 255, 0));
             return host::ClickColorSwatch(GetDlgItem(dlg, 1006));
         },
         [&] { return block->GetColor(pUiColor) == Color(0.0f, 1.0f, 0.0f); }},
        {"edit", [&] { return host::TypeCustEditText(GetDlgItem(dlg, 1007), L"Pen"); },
         [&] { return std::wstring(block->GetStr(pUiName)) == L"Pen"; }},
        {"radio", [&] { return host::ClickButton(GetDlgItem(dlg, 1008)); },
         [&] { return block->GetInt(pUiMode) == 0; }},
        {"entry check box", [&] { return host::ClickButton(GetDlgItem(dlg, 1051)); },
         [&] { return block->GetInt(pUiFlags, 0, 0) == 1 && block->GetInt(pUiFlags, 0, 1) == 0; }},
    };
    std::size_t steps = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.edit());
        EXPECT_TRUE(c.stored());
        EXPECT_EQ(host::UndoStepLabels().size(), ++steps);
    }
    // Undo of the radio edit shows the old choice again.
    ASSERT_TRUE(host::Undo());
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(IsDlgButtonChecked(dlg, 1008), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 1009), BST_CHECKED);
}

TEST_F(ParamMap, MapButtonTakesTheBrowsersPickUnlessCancelled) {
    IParamMap2* map = MakeRollout();
    HWND button = Item(map, 1010);
    host::CheckerMap* checker = host::NewCheckerMap();
    host::ScriptMaterialBrowser(checker);
    ASSERT_TRUE(host::ClickCustButton(button));
    EXPECT_EQ(host::LastBrowseFlags(), BROWSE_MAPSONLY | BROWSE_INCNONE);
    EXPECT_EQ(block->GetTexmap(pUiMap), checker);
    MSTR className;
    checker->GetClassName(className);
    EXPECT_EQ(Text(button), className.data());
    EXPECT_EQ(host::UndoStepLabels().size(), 1u);

    host::ScriptMaterialBrowser(std::nullopt);  // cancel
    ASSERT_TRUE(host::ClickCustButton(button));
    EXPECT_EQ(block->GetTexmap(pUiMap), checker);
    EXPECT_EQ(host::UndoStepLabels().size(), 1u);

    host::ScriptMaterialBrowser(nullptr);  // "None"
    ASSERT_TRUE(host::ClickCustButton(button));
    EXPECT_EQ(block->GetTexmap(pUiMap), nullptr);
    EXPECT_EQ(Text(button), L"None");
}

// A node pick button picks in the viewports what the validator offers, in one undo step, and
// shows the node's name; closing the rollout ends the pick.
TEST_F(ParamMap, NodePickButtonTakesAnOfferedNodeInOneStep) {
    IParamMap2* map = MakeRollout();
    HWND button = Item(map, 1013);
    auto* refused = host::CreateNode(L"Refused");
    auto* taken = host::CreateNode(L"Taken");
    ASSERT_TRUE(host::ClickCustButton(button));
    ASSERT_NE(GetCOREInterface()->GetCurPickMode(), nullptr);
    EXPECT_TRUE(GetICustButton(button)->IsChecked());
    EXPECT_TRUE(host::ScriptViewportClick(refused));
    EXPECT_EQ(block->GetINode(pUiNode), nullptr);
    ASSERT_NE(GetCOREInterface()->GetCurPickMode(), nullptr);
    EXPECT_TRUE(host::ScriptViewportClick(taken));
    EXPECT_EQ(GetCOREInterface()->GetCurPickMode(), nullptr);
    EXPECT_FALSE(GetICustButton(button)->IsChecked());
    EXPECT_EQ(block->GetINode(pUiNode), taken);
    EXPECT_EQ(Text(button), L"Taken");
    EXPECT_EQ(host::UndoStepLabels().size(), 1u);
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(block->GetINode(pUiNode), nullptr);
    EXPECT_EQ(Text(button), L"None");

    ASSERT_TRUE(host::ClickCustButton(button));
    ASSERT_NE(GetCOREInterface()->GetCurPickMode(), nullptr);
    DestroyCPParamMap2(map);
    EXPECT_EQ(GetCOREInterface()->GetCurPickMode(), nullptr);
    host::ClearUndo();
    host::ResetScene();
}

// Clicking a second node pick button of the rollout while the first picks moves the pick to
// the second: only its button shows pressed, and the picked node goes to its parameter.
TEST_F(ParamMap, SecondNodePickButtonTakesThePickOver) {
    IParamMap2* map = MakeRollout();
    HWND first = Item(map, 1013);
    HWND second = Item(map, 1014);
    auto* taken = host::CreateNode(L"Taken");
    ASSERT_TRUE(host::ClickCustButton(first));
    ASSERT_TRUE(host::ClickCustButton(second));
    ASSERT_NE(GetCOREInterface()->GetCurPickMode(), nullptr);
    EXPECT_FALSE(GetICustButton(first)->IsChecked());
    EXPECT_TRUE(GetICustButton(second)->IsChecked());
    EXPECT_TRUE(host::ScriptViewportClick(taken));
    EXPECT_EQ(GetCOREInterface()->GetCurPickMode(), nullptr);
    EXPECT_FALSE(GetICustButton(first)->IsChecked());
    EXPECT_FALSE(GetICustButton(second)->IsChecked());
    EXPECT_EQ(block->GetINode(pUiNode), nullptr);
    EXPECT_EQ(block->GetINode(pUiTarget), taken);
    DestroyCPParamMap2(map);
    host::ClearUndo();
    host::ResetScene();
}

TEST_F(ParamMap, FileButtonsSetTheChosenPathWithoutAStepOfTheirOwn) {
    IParamMap2* map = MakeRollout();
    host::ScriptFileDialog(L"C:\\in\\a.ln4");
    ASSERT_TRUE(host::ClickCustButton(Item(map, 1011)));
    host::FileDialogRequest request;
    request.title = L"Open Things";
    request.fileTypes = L"Things(*.thg)|*.thg|";
    request.owner = map->GetHWnd();
    EXPECT_EQ(host::LastFileDialog(), request);
    host::ScriptFileDialog(std::nullopt);  // cancel
    ASSERT_TRUE(host::ClickCustButton(Item(map, 1012)));
    request.save = true;
    request.title = L"Save Things";
    EXPECT_EQ(host::LastFileDialog(), request);
    host::ScriptFileDialog(L"C:\\out\\b.ln4");
    ASSERT_TRUE(host::ClickCustButton(Item(map, 1012)));

    const std::vector<FileAccessor::Seen> expected = {{pUiOpen, L"C:\\in\\a.ln4", false},
                                                      {pUiSave, L"C:\\out\\b.ln4", false}};
    EXPECT_EQ(fileAccessor.sets, expected);
    EXPECT_STREQ(block->GetStr(pUiOpen), L"C:\\in\\a.ln4");
    EXPECT_EQ(Text(Item(map, 1012)), L"C:\\out\\b.ln4");
    EXPECT_TRUE(host::UndoStepLabels().empty());
}

TEST_F(ParamMap, BlockChangeRefreshesControlsAtOnceAndUpdatesTheProcedureLater) {
    IParamMap2* map = MakeRollout();
    log.clear();
    block->SetValue(pUiCount, 0, 9);
    Color blue(0.0f, 0.0f, 1.0f);
    block->SetValue(pUiColor, 0, blue);
    EXPECT_EQ(Spinner(map, 1002)->GetIVal(), 9);
    EXPECT_EQ(GetIColorSwatch(Item(map, 1006))->GetColor(), RGB(0, 0, 255));
    EXPECT_TRUE(log.empty());
    host::PumpMessages();
    // Two changes, one update.
    EXPECT_EQ(log, (std::vector<std::string>{"update 0"}));
    // A refresh is not a user edit: no undo step.
    EXPECT_TRUE(host::UndoStepLabels().empty());
}

TEST_F(ParamMap, DescriptorInvalidateUIRefreshesEveryMapOfItsBlocks) {
    IParamMap2* map = MakeRollout();
    // Set behind the map's back, as a restore without notification would.
    {
        RefMsgSuspend quiet;
        block->SetValue(pUiCount, 0, 6);
    }
    desc.InvalidateUI(pUiCount);
    EXPECT_EQ(Spinner(map, 1002)->GetIVal(), 6);
}

TEST_F(ParamMap, InvalidatingTheWholeMapRefreshesItAndUpdatesTheProcedureOnce) {
    IParamMap2* map = MakeRollout();
    {
        RefMsgSuspend quiet;
        block->SetValue(pUiCount, 0, 4);
    }
    log.clear();
    map->Invalidate();
    map->Invalidate();
    EXPECT_EQ(Spinner(map, 1002)->GetIVal(), 4);
    EXPECT_TRUE(log.empty());
    host::PumpMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"update 0"}));
    // One parameter's controls: no update.
    map->Invalidate(pUiCount);
    host::PumpMessages();
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(ParamMap, SwitchingBlocksShowsTheNewBlockAndRefusesAnotherDescriptor) {
    IParamMap2* map = MakeRollout();
    Owner other;
    IParamBlock2* second = CreateParameterBlock2(&desc, &other);
    ASSERT_EQ(other.ReplaceReference(0, second), REF_SUCCEED);
    second->SetValue(pUiCount, 0, 8);
    log.clear();

    map->SetParamBlock(second);
    EXPECT_EQ(map->GetParamBlock(), second);
    EXPECT_EQ(Spinner(map, 1002)->GetIVal(), 8);
    EXPECT_EQ(log, (std::vector<std::string>{"block", "update 0"}));
    EXPECT_EQ(block->GetMap(0), nullptr);
    EXPECT_EQ(second->GetMap(0), map);

    IParamBlock2* foreign = CreateParameterBlock2(&otherDesc, nullptr);
    map->SetParamBlock(foreign);
    EXPECT_EQ(map->GetParamBlock(), second);
    foreign->DeleteThis();

    // Edits now go to the new block.
    ASSERT_TRUE(host::TypeSpinnerValue(Item(map, 1002), L"1"));
    EXPECT_EQ(second->GetInt(pUiCount), 1);
    EXPECT_EQ(block->GetInt(pUiCount), 3);

    // A block deleted under the map leaves it without one; edits then change nothing.
    host::ClearUndo();  // undo steps keep the block alive
    other.DeleteAllRefs();
    EXPECT_EQ(map->GetParamBlock(), nullptr);
    EXPECT_TRUE(host::TypeSpinnerValue(Item(map, 1002), L"2"));
}

TEST_F(ParamMap, ATwinDeclarationsBlockIsShownWithItsRangesAndOtherControlsAreRefused) {
    // The same parameter three times: as declared, with a narrower range, on other controls.
    ParamBlockDesc2 left(2, L"left", 0, nullptr, 0,  //
                         pUiCount, L"", TYPE_INT, 0, 0, p_default, 3, p_range, 0, 10, p_ui,
                         TYPE_SPINNER, EDITTYPE_INT, 1001, 1002, 0.0f, p_end, p_end);
    ParamBlockDesc2 right(3, L"right", 0, nullptr, 0,  //
                          pUiCount, L"", TYPE_INT, 0, 0, p_default, 3, p_range, 0, 5, p_ui,
                          TYPE_SPINNER, EDITTYPE_INT, 1001, 1002, 0.0f, p_end, p_end);
    ParamBlockDesc2 elsewhere(4, L"elsewhere", 0, nullptr, 0,  //
                              pUiCount, L"", TYPE_INT, 0, 0, p_default, 3, p_range, 0, 10, p_ui,
                              TYPE_SPINNER, EDITTYPE_INT, 1003, 1004, 0.0f, p_end, p_end);
    Owner owners;
    IParamBlock2* leftBlock = CreateParameterBlock2(&left, &owners);
    IParamBlock2* rightBlock = CreateParameterBlock2(&right, &owners);
    ASSERT_EQ(owners.ReplaceReference(0, leftBlock), REF_SUCCEED);
    ASSERT_EQ(owners.ReplaceReference(1, rightBlock), REF_SUCCEED);
    IParamBlock2* elsewhereBlock = CreateParameterBlock2(&elsewhere, nullptr);
    rightBlock->SetValue(pUiCount, 0, 4);
    IParamMap2* map =
        CreateCPParamMap2(0, leftBlock, GetCOREInterface(), Pb2TestModuleImage(),
                          MAKEINTRESOURCEW(RolloutDialog), L"Twin", 0, new LoggingProc(&log));
    ASSERT_NE(map, nullptr);

    map->SetParamBlock(rightBlock);
    EXPECT_EQ(map->GetParamBlock(), rightBlock);
    EXPECT_EQ(map->GetDesc(), &right);
    EXPECT_EQ(Spinner(map, 1002)->GetIVal(), 4);
    ASSERT_TRUE(host::TypeSpinnerValue(Item(map, 1002), L"9"));
    EXPECT_EQ(rightBlock->GetInt(pUiCount), 5);
    EXPECT_EQ(leftBlock->GetInt(pUiCount), 3);

    map->SetParamBlock(elsewhereBlock);
    EXPECT_EQ(map->GetParamBlock(), rightBlock);
    EXPECT_EQ(map->GetDesc(), &right);
    DestroyCPParamMap2(map);
    elsewhereBlock->DeleteThis();
    host::ClearUndo();  // undo steps keep the blocks alive
    owners.DeleteAllRefs();
}

TEST_F(ParamMap, EnableShowAndRangeReachTheParametersControls) {
    IParamMap2* map = MakeRollout();
    map->Enable(pUiCount, FALSE);
    EXPECT_FALSE(IsWindowEnabled(Item(map, 1001)));
    EXPECT_FALSE(IsWindowEnabled(Item(map, 1002)));
    EXPECT_FALSE(host::TypeSpinnerValue(Item(map, 1002), L"5"));
    map->Enable(pUiCount, TRUE);
    EXPECT_TRUE(IsWindowEnabled(Item(map, 1002)));

    map->Enable(pUiFlags, FALSE, 1);
    EXPECT_TRUE(IsWindowEnabled(Item(map, 1051)));
    EXPECT_FALSE(IsWindowEnabled(Item(map, 1052)));
    // Without an entry the first one is meant; -1 reaches every entry.
    map->Enable(pUiFlags, FALSE);
    EXPECT_FALSE(IsWindowEnabled(Item(map, 1051)));
    map->Enable(pUiFlags, TRUE, -1);
    EXPECT_TRUE(IsWindowEnabled(Item(map, 1051)));
    EXPECT_TRUE(IsWindowEnabled(Item(map, 1052)));

    map->Show(pUiColor, FALSE);
    EXPECT_FALSE(IsWindowVisible(Item(map, 1006)));

    // The spinner's value is clamped; the block keeps its value until the user edits.
    map->SetRange(pUiCount, 0, 2);
    EXPECT_EQ(Spinner(map, 1002)->GetIVal(), 2);
    EXPECT_EQ(block->GetInt(pUiCount), 3);
}

TEST_F(ParamMap, ModalMapAnswersTheScriptAndKeepsItsEdits) {
    host::ScriptModalDialog(ModalDialog, {host::ClickControl(1005), host::ClickControl(IDOK)});
    const INT_PTR answer =
        CreateModalParamMap2(0, block, 0, Pb2TestModuleImage(), MAKEINTRESOURCEW(ModalDialog),
                             GetCOREInterface()->GetMAXHWnd(), new LoggingProc(&log));
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(block->GetInt(pUiOn), 0);
    EXPECT_EQ(log.front(), "init 3");
    EXPECT_EQ(log.back(), "delete");
    EXPECT_TRUE(host::LiveParamMaps().empty());

    host::ScriptModalDialog(ModalDialog, {host::EndWith(IDCANCEL)});
    EXPECT_EQ(CreateModalParamMap2(0, block, 0, Pb2TestModuleImage(), MAKEINTRESOURCEW(ModalDialog),
                                   nullptr, nullptr),
              IDCANCEL);
}

TEST_F(ParamMap, DestroyingARolloutMapRemovesItsPageAndDeletesTheProcedure) {
    IParamMap2* map = MakeRollout();
    EXPECT_EQ(desc.GetMap(0), map);
    EXPECT_EQ(desc.GetMap(1), nullptr);
    EXPECT_EQ(otherDesc.GetMap(0), nullptr);
    HWND page = map->GetHWnd();
    log.clear();
    DestroyCPParamMap2(map);
    EXPECT_EQ(log, (std::vector<std::string>{"destroy", "delete"}));
    EXPECT_FALSE(IsWindow(page));
    EXPECT_EQ(host::CommandPanelRollup()->GetNumPanels(), 0);
    EXPECT_EQ(block->GetMap(0), nullptr);
    EXPECT_EQ(desc.GetMap(0), nullptr);
    EXPECT_TRUE(host::LiveParamMaps().empty());
}

TEST_F(ParamMap, ReplacedProcedureIsDeleted) {
    IParamMap2* map = MakeRollout();
    log.clear();
    map->SetUserDlgProc(new LoggingProc(&secondLog));
    EXPECT_EQ(log, (std::vector<std::string>{"delete"}));
    map->SetUserDlgProc(map->GetUserDlgProc());  // the same one stays
    EXPECT_TRUE(secondLog.empty());
    DestroyCPParamMap2(map);
    EXPECT_EQ(secondLog, (std::vector<std::string>{"destroy", "delete"}));
}

TEST_F(ParamMap, ChildAndModelessMapsLiveInTheirParent) {
    HWND parent = CreateDialogParamW(
        Pb2TestModuleImage(), MAKEINTRESOURCEW(ParentDialog), nullptr,
        [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_NE(parent, nullptr);
    IParamMap2* child =
        CreateChildCPParamMap2(1, block, nullptr, Pb2TestModuleImage(), parent,
                               MAKEINTRESOURCEW(RolloutDialog), L"", new LoggingProc(&log));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetParent(child->GetHWnd()), parent);
    EXPECT_NE(GetWindowLongPtrW(child->GetHWnd(), GWL_STYLE) & WS_VISIBLE, 0);
    EXPECT_EQ(block->GetMap(1), child);
    EXPECT_EQ(host::CommandPanelRollup()->GetNumPanels(), 0);

    IParamMap2* modeless = CreateModelessParamMap2(
        0, block, 0, Pb2TestModuleImage(), MAKEINTRESOURCEW(RolloutDialog), parent, nullptr);
    ASSERT_NE(modeless, nullptr);
    EXPECT_TRUE(IsChild(parent, modeless->GetHWnd()));

    // Both show the same block: an edit in one refreshes the other.
    ASSERT_TRUE(host::TypeSpinnerValue(GetDlgItem(child->GetHWnd(), 1002), L"4"));
    EXPECT_EQ(GetISpinner(GetDlgItem(modeless->GetHWnd(), 1002))->GetIVal(), 4);

    // The parent's destruction takes the windows; the maps stay until destroyed.
    DestroyWindow(parent);
    EXPECT_EQ(child->GetHWnd(), nullptr);
    block->SetValue(pUiCount, 0, 5);
    DestroyChildCPParamMap2(child);
    DestroyModelessParamMap2(modeless);
    EXPECT_TRUE(host::LiveParamMaps().empty());
}

// A block with several maps: each map shows and drives only the controls declared for it,
// and a control declared for both maps shows in both.
TEST_F(ParamMap, AMultiMapBlocksMapShowsOnlyItsOwnControls) {
    ParamBlockDesc2 multi(
        2, L"multi", 0, nullptr, P_MULTIMAP,                                                     //
        pUiCount, L"", TYPE_INT, 0, 0, p_default, 3, p_range, 0, 10,                             //
        p_ui, 0, TYPE_SPINNER, EDITTYPE_INT, 1001, 1002, 1.0f, p_end,                            //
        pUiOn, L"", TYPE_BOOL, 0, 0, p_default, true, p_ui, 1, TYPE_SINGLECHEKBOX, 1005, p_end,  //
        pUiColor, L"", TYPE_RGBA, 0, 0, p_default, Color(1.0f, 0.0f, 0.0f),                      //
        p_ui, 0, TYPE_COLORSWATCH, 1006, p_ui, 1, TYPE_COLORSWATCH, 1006, p_end,                 //
        p_end);
    Owner multiOwner;
    IParamBlock2* multiBlock = CreateParameterBlock2(&multi, &multiOwner);
    ASSERT_EQ(multiOwner.ReplaceReference(0, multiBlock), REF_SUCCEED);
    HWND parent = CreateDialogParamW(
        Pb2TestModuleImage(), MAKEINTRESOURCEW(ParentDialog), nullptr,
        [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_NE(parent, nullptr);
    IParamMap2* maps[2] = {};
    for (MapID m : {0, 1}) {
        maps[m] = CreateModelessParamMap2(m, multiBlock, 0, Pb2TestModuleImage(),
                                          MAKEINTRESOURCEW(RolloutDialog), parent, nullptr);
        ASSERT_NE(maps[m], nullptr);
    }
    HWND editor = maps[0]->GetHWnd();
    HWND embedded = maps[1]->GetHWnd();

    // Shown: the spinner only in map 0, the check box only in map 1, the swatch in both.
    EXPECT_EQ(GetISpinner(GetDlgItem(editor, 1002))->GetIVal(), 3);
    EXPECT_EQ(GetISpinner(GetDlgItem(embedded, 1002))->GetIVal(), 0);
    EXPECT_EQ(IsDlgButtonChecked(editor, 1005), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(embedded, 1005), BST_CHECKED);
    for (HWND dlg : {editor, embedded})
        EXPECT_EQ(GetIColorSwatch(GetDlgItem(dlg, 1006))->GetColor(), RGB(255, 0, 0));

    // Driven: a control of another map's parameter writes nothing.
    ASSERT_TRUE(host::TypeSpinnerValue(GetDlgItem(embedded, 1002), L"7"));
    EXPECT_EQ(multiBlock->GetInt(pUiCount), 3);
    ASSERT_TRUE(host::ClickButton(GetDlgItem(editor, 1005)));
    EXPECT_EQ(multiBlock->GetInt(pUiOn), 1);
    EXPECT_TRUE(host::UndoStepLabels().empty());
    ASSERT_TRUE(host::TypeSpinnerValue(GetDlgItem(editor, 1002), L"7"));
    EXPECT_EQ(multiBlock->GetInt(pUiCount), 7);
    ASSERT_TRUE(host::ClickButton(GetDlgItem(embedded, 1005)));
    EXPECT_EQ(multiBlock->GetInt(pUiOn), 0);
    host::ScriptColorPicker(RGB(0, 255, 0));
    ASSERT_TRUE(host::ClickColorSwatch(GetDlgItem(embedded, 1006)));
    EXPECT_EQ(multiBlock->GetColor(pUiColor), Color(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(GetIColorSwatch(GetDlgItem(editor, 1006))->GetColor(), RGB(0, 255, 0));

    // Enabling reaches a parameter's controls only where the map has them.
    maps[1]->Enable(pUiCount, FALSE);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(embedded, 1002)));
    maps[0]->Enable(pUiCount, FALSE);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(editor, 1002)));

    DestroyWindow(parent);
    for (IParamMap2* map : maps)
        DestroyModelessParamMap2(map);
    multiOwner.DeleteAllRefs();
}

TEST_F(ParamMap, MaterialEditorMapsArePagesOfTheEditor) {
    IParamMap2* map = CreateMParamMap2(0, block, nullptr, Pb2TestModuleImage(),
                                       MAKEINTRESOURCEW(RolloutDialog), L"Basic", 0, nullptr);
    ASSERT_NE(map, nullptr);
    IMtlParams* editor = host::MaterialEditorParams();
    EXPECT_EQ(editor->GetMtlEditorRollup()->GetPanelDlg(0), map->GetHWnd());
    editor->MtlChanged();
    EXPECT_EQ(host::MtlChangedCount(), 1);
    DestroyMParamMap2(map);
    EXPECT_EQ(editor->GetMtlEditorRollup()->GetNumPanels(), 0);
}

TEST_F(ParamMap, MissingTemplateOrBlockMakesNoMap) {
    EXPECT_EQ(CreateCPParamMap2(0, nullptr, nullptr, Pb2TestModuleImage(),
                                MAKEINTRESOURCEW(RolloutDialog), L"", 0),
              nullptr);
    LoggingProc* proc = new LoggingProc(&log);
    EXPECT_EQ(CreateCPParamMap2(0, block, nullptr, Pb2TestModuleImage(), MAKEINTRESOURCEW(999), L"",
                                0, proc),
              nullptr);
    // Not taken: still the caller's.
    EXPECT_TRUE(log.empty());
    proc->DeleteThis();
    EXPECT_TRUE(host::LiveParamMaps().empty());
}

}  // namespace
