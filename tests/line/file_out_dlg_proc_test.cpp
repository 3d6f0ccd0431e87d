#include "line/file_out_dlg_proc.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frame/language.h"
#include "frame/module_entry.h"
#include "frame/module_seams.h"
#include "host/core/interface.h"
#include "host/core/language.h"
#include "host/pb2/auto_rollouts.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/pb2/param_map2.h"
#include "host/res/module_image.h"
#include "host/res/resource_loader.h"
#include "host/testkit/host_fixture.h"
#include "host/ui/custom_controls.h"
#include "host/ui/file_dialog.h"
#include "host/ui/rollup_window.h"
#include "host/ui/save_file_name.h"
#include "host/win/win_api.h"
#include "line/lnt4_fileout.h"
#include "tests/frame/language_reset.h"
#include "tests/frame/plugin_test_env.h"
#include "tests/frame/rollout_languages.h"

namespace file_out_dlg_proc_test {
namespace {

constexpr int FileTypeCombo = 1735;
constexpr int PathText = 1711;
constexpr int FilesButton = 1709;
constexpr int ClearButton = 1715;

constexpr LANGID English = 1033;
constexpr LANGID Japanese = 1041;

const wchar_t* const AIEPSText = L"Adobe Illustrator 8 EPS (*.eps)";
const wchar_t* const EPSText = L"Encapsulated Post Script (*.eps)";

class FileOutRolloutTest : public host::HostFixture {
protected:
    void SetUp() override {
        GetCOREInterface()->GetMAXHWnd();
        host::RegisterCustomControls();
        host::RenderEffectsParams();  // the render dialog's window outlives the tests
        HostFixture::SetUp();
        effect = static_cast<Lnt4FileOut*>(GetLnt4FileoutDesc()->Create(FALSE));
        GetCOREInterface()->AddEffect(effect);  // the effect list owns it
    }
    void TearDown() override {
        if (dlg) dlg->DeleteThis();
        host::PumpMessages();
        host::SetHostLanguage(English);
        ResetLanguageForTesting();
        HostFixture::TearDown();
    }
    // Opens the effect's rollouts in the render dialog; the file rollout's map.
    IParamMap2* Open() {
        dlg = static_cast<IAutoEParamDlg*>(effect->CreateParamDialog(host::RenderEffectsParams()));
        return dlg ? dlg->GetMap() : nullptr;
    }
    IParamBlock2* Block() { return effect->GetParamBlock(0); }
    std::wstring FileName() { return Block()->GetStr(fileout_fileName, 0); }
    HWND Item(IParamMap2* map, int id) { return GetDlgItem(map->GetHWnd(), id); }
    static std::wstring Text(HWND window) {
        wchar_t buffer[512] = {};
        GetWindowTextW(window, buffer, 512);
        return buffer;
    }
    static std::vector<std::wstring> ComboTexts(HWND combo) {
        std::vector<std::wstring> texts;
        const auto count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            wchar_t text[256] = {};
            SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i),
                         reinterpret_cast<LPARAM>(text));
            texts.push_back(text);
        }
        return texts;
    }
    static int Selection(HWND combo) {
        return static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
    }

    Lnt4FileOut* effect = nullptr;
    IAutoEParamDlg* dlg = nullptr;
};

// The rollout opens on the stored type and file, whatever they are.
TEST_F(FileOutRolloutTest, OpensOnTheStoredTypeAndFile) {
    struct Case {
        int fileType;
        const wchar_t* fileName;
        const wchar_t* shown;
    };
    for (const Case& c :
         {Case{0, L"", L"Not specified."}, Case{1, L"C:\\out\\lines.eps", L"C:\\out\\lines.eps"}}) {
        SCOPED_TRACE(c.fileType);
        Block()->SetValue(fileout_fileType, 0, c.fileType);
        Block()->SetValue(fileout_fileName, 0, c.fileName);
        IParamMap2* map = Open();
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->GetUserDlgProc(), GetFileOutDlgProc());
        EXPECT_EQ(ComboTexts(Item(map, FileTypeCombo)),
                  (std::vector<std::wstring>{AIEPSText, EPSText}));
        EXPECT_EQ(Selection(Item(map, FileTypeCombo)), c.fileType);
        EXPECT_EQ(Text(Item(map, PathText)), c.shown);
        dlg->DeleteThis();
        dlg = nullptr;
    }
}

TEST_F(FileOutRolloutTest, TheComboStoresTheChosenTypeAndFollowsTheBlock) {
    IParamMap2* map = Open();
    ASSERT_NE(map, nullptr);
    HWND combo = Item(map, FileTypeCombo);
    ASSERT_TRUE(host::SelectComboItem(combo, 1));
    EXPECT_EQ(Block()->GetInt(fileout_fileType, 0), 1);
    ASSERT_TRUE(host::SelectComboItem(combo, 0));
    EXPECT_EQ(Block()->GetInt(fileout_fileType, 0), 0);

    // Set behind the rollout's back, then the rollout shown again.
    Block()->SetValue(fileout_fileType, 0, 1);
    Block()->SetValue(fileout_fileName, 0, L"C:\\b.eps");
    SendMessageW(map->GetHWnd(), WM_SHOWWINDOW, TRUE, 0);
    EXPECT_EQ(Selection(combo), 1);
    EXPECT_EQ(Text(Item(map, PathText)), L"C:\\b.eps");

    // The procedure's own refresh finds the rollout through the descriptor.
    SetDlgItemTextW(map->GetHWnd(), PathText, L"stale");
    GetFileOutDlgProc()->Update(0);
    EXPECT_EQ(Text(Item(map, PathText)), L"C:\\b.eps");
}

// "Files..." asks the save dialog for the type's EPS file or any file, starting at the
// stored name; a cancel changes nothing.
TEST_F(FileOutRolloutTest, FilesAsksTheSaveDialogForTheTypesFile) {
    struct Case {
        int fileType;
        const wchar_t* description;
    };
    for (const Case& c : {Case{0, AIEPSText}, Case{1, EPSText}}) {
        SCOPED_TRACE(c.fileType);
        Block()->SetValue(fileout_fileType, 0, c.fileType);
        Block()->SetValue(fileout_fileName, 0, L"C:\\old.eps");
        IParamMap2* map = Open();
        ASSERT_NE(map, nullptr);

        host::ScriptFileDialog(std::nullopt);
        ASSERT_TRUE(host::ClickButton(Item(map, FilesButton)));
        host::FileDialogRequest expected;
        expected.save = true;
        expected.filters = {{c.description, L"*.eps"}, {L"All Files (*.*)", L"*.*"}};
        expected.defaultExt = L"eps";
        expected.initialFile = L"C:\\old.eps";
        expected.flags = OFN_OVERWRITEPROMPT;
        expected.owner = map->GetHWnd();
        EXPECT_EQ(host::LastFileDialog(), expected);
        EXPECT_EQ(FileName(), L"C:\\old.eps");
        EXPECT_EQ(Text(Item(map, PathText)), L"C:\\old.eps");

        // A name typed without extension gets the default one.
        host::ScriptFileDialog(L"C:\\out\\frames");
        ASSERT_TRUE(host::ClickButton(Item(map, FilesButton)));
        EXPECT_EQ(FileName(), L"C:\\out\\frames.eps");
        EXPECT_EQ(Text(Item(map, PathText)), L"C:\\out\\frames.eps");
        dlg->DeleteThis();
        dlg = nullptr;
    }
}

// A type from elsewhere (scripting) selects no entry, and its empty first filter ends the
// dialog's list; a name typed without extension keeps it.
TEST_F(FileOutRolloutTest, AnUnknownTypeOffersNoFilterAndNoExtension) {
    Block()->SetValue(fileout_fileType, 0, 2);
    IParamMap2* map = Open();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(Selection(Item(map, FileTypeCombo)), CB_ERR);
    host::ScriptFileDialog(L"C:\\out\\frames");
    ASSERT_TRUE(host::ClickButton(Item(map, FilesButton)));
    ASSERT_TRUE(host::LastFileDialog());
    EXPECT_TRUE(host::LastFileDialog()->filters.empty());
    EXPECT_EQ(host::LastFileDialog()->defaultExt, L"");
    EXPECT_EQ(FileName(), L"C:\\out\\frames");
}

// The dialog's name buffer holds 260 characters with the terminator, so a longer stored
// name starts it cut to 259; a chosen path that does not fit is refused and changes nothing.
TEST_F(FileOutRolloutTest, ALongNameIsCutToTheDialogsBuffer) {
    const std::wstring longName = L"C:\\" + std::wstring(300, L'n') + L".eps";
    Block()->SetValue(fileout_fileName, 0, longName.c_str());
    IParamMap2* map = Open();
    ASSERT_NE(map, nullptr);
    host::ScriptFileDialog(L"C:\\" + std::wstring(256, L'p') + L".eps");  // 263 characters
    ASSERT_TRUE(host::ClickButton(Item(map, FilesButton)));
    ASSERT_TRUE(host::LastFileDialog());
    EXPECT_EQ(host::LastFileDialog()->initialFile, longName.substr(0, 259));
    EXPECT_EQ(FileName(), longName);

    const std::wstring fits = L"C:\\" + std::wstring(252, L'f') + L".eps";  // 259 characters
    host::ScriptFileDialog(fits);
    ASSERT_TRUE(host::ClickButton(Item(map, FilesButton)));
    EXPECT_EQ(FileName(), fits);
}

TEST_F(FileOutRolloutTest, ClearEmptiesTheFileAndSaysSo) {
    Block()->SetValue(fileout_fileName, 0, L"C:\\a.eps");
    IParamMap2* map = Open();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(host::ClickButton(Item(map, ClearButton)));
    EXPECT_EQ(FileName(), L"");
    EXPECT_EQ(Text(Item(map, PathText)), L"Not specified.");
    // The procedure leaves every message to the dialog's default handling.
    EXPECT_EQ(GetFileOutDlgProc()->DlgProc(0, map, map->GetHWnd(), WM_COMMAND,
                                           MAKEWPARAM(ClearButton, BN_CLICKED), 0),
              FALSE);
}

// The line output rollout's check boxes are the block's switches, one per line set ID entry.
TEST_F(FileOutRolloutTest, TheLineOutputCheckBoxesSwitchTheFilters) {
    ASSERT_NE(Open(), nullptr);
    IParamBlock2* block = effect->GetParamBlock(1);
    IParamMap2* lines = block->GetMap();
    ASSERT_TRUE(lines && lines != dlg->GetMap());
    ASSERT_EQ(lines->GetParamBlock(), block);
    struct Case {
        int control;
        ParamID id;
        int entry;
    };
    for (const Case& c :
         {Case{1138, fileout_visibleLineEnable, 0}, Case{1139, fileout_hiddenLineEnable, 0},
          Case{1142, fileout_outlineEnable, 0}, Case{1147, fileout_normalEnable, 0},
          Case{1148, fileout_selEnable, 0}, Case{1149, fileout_wireEnable, 0},
          Case{1051, fileout_linesetID, 0}, Case{1058, fileout_linesetID, 7}}) {
        SCOPED_TRACE(c.control);
        EXPECT_EQ(IsDlgButtonChecked(lines->GetHWnd(), c.control), BST_CHECKED);
        ASSERT_TRUE(host::ClickButton(Item(lines, c.control)));
        EXPECT_EQ(block->GetInt(c.id, 0, c.entry), 0);
        block->SetValue(c.id, 0, 1, c.entry);
        EXPECT_EQ(IsDlgButtonChecked(lines->GetHWnd(), c.control), BST_CHECKED);
    }
}

TEST_F(FileOutRolloutTest, TheJapaneseInterfaceOpensTheJapaneseRollout) {
    host::SetHostLanguage(Japanese);
    ResetLanguageForTesting();
    lnt4test::JapaneseRolloutIds japaneseIds(GetLnt4FileoutBlockDescs()[0]);
    IParamMap2* map = Open();
    ASSERT_NE(map, nullptr);
    IRollupWindow* rollup = host::RenderEffectsParams()->GetIRollup();
    EXPECT_STREQ(host::AsRollupWindow(rollup)->GetPanelTitle(rollup->GetPanelIndex(map->GetHWnd())),
                 L"Lintra 4 ファイル出力");
    EXPECT_EQ(Text(Item(map, FilesButton)), L"ファイル...");
    EXPECT_EQ(Text(Item(map, PathText)), L"設定されていません");
    EXPECT_EQ(ComboTexts(Item(map, FileTypeCombo)),
              (std::vector<std::wstring>{AIEPSText, EPSText}));

    host::ScriptFileDialog(std::nullopt);
    ASSERT_TRUE(host::ClickButton(Item(map, FilesButton)));
    ASSERT_TRUE(host::LastFileDialog());
    EXPECT_EQ(host::LastFileDialog()->filters.back(),
              (std::pair<std::wstring, std::wstring>{L"すべてのファイル (*.*)", L"*.*"}));
}

// Both languages' dialogs hold the same controls in the same places, with their own texts.
TEST(FileOutRolloutDialogs, BothLanguagesHoldTheSameControls) {
    struct Case {
        int dialogId;
        std::vector<int> ids;  // the controls the code and the blocks address
    };
    const Case cases[] = {
        {9147, {1735, 1033, 1711, 1709, 1715}},
        {9148,
         {1138, 1139, 1142, 1143, 1144, 1145, 1146, 1147, 1148, 1149, 1051, 1052, 1053, 1054, 1055,
          1056, 1057, 1058}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialogId);
        EXPECT_EQ(lnt4test::ControlsOfBothLanguages(c.dialogId), c.ids);
    }
}

}  // namespace
}  // namespace file_out_dlg_proc_test
