#include "frame/menu_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/folders.h"
#include "frame/language.h"
#include "frame/message_box.h"
#include "host/core/language.h"
#include "host/core/path_config_mgr.h"
#include "host/core/utility_panel.h"
#include "host/os/registry.h"
#include "host/plugin/builtin_class_ids.h"
#include "host/plugin/class_desc.h"
#include "host/plugin/class_directory.h"
#include "host/plugin/superclass_ids.h"
#include "host/win/dialog.h"
#include "host/win/message_box.h"
#include "host/win/messages.h"
#include "tests/frame/menu_fixture.h"

namespace menu_commands_test {

constexpr UINT Information = 0x40;
constexpr UINT Exclamation = 0x30;

class MenuCommandsTest : public MenuFixture {
protected:
    static void SeedInstallValue(const wchar_t* name, const std::wstring& text) {
        host::SeedRegistryString(HKEY_LOCAL_MACHINE, InstallRegistryKey, name, text);
    }
    // One box with the message of `id` and the icon, or none when id is 0.
    static void ExpectMessage(int id, UINT icon) {
        const auto boxes = host::MessageBoxRecords();
        if (id == 0) {
            EXPECT_TRUE(boxes.empty());
            return;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, MessageBoxText(StringOrEmpty(id)));
        EXPECT_EQ(boxes[0].flags, icon);
        EXPECT_EQ(boxes[0].owner, GetCOREInterface()->GetMAXHWnd());
    }
};

TEST_F(MenuCommandsTest, AboutOpensTheModalAboutBox) {
    host::ScriptModalDialog(9142, {host::ClickControl(IDOK)});
    EXPECT_EQ(Execute(MenuCommand::About), TRUE);
    EXPECT_EQ(host::UnconsumedDialogScripts(), 0u);
    EXPECT_TRUE(host::DialogScriptFailures().empty());
    ExpectMessage(0, 0);
}

TEST_F(MenuCommandsTest, WebsiteOpensTheMakersPageWithTheDefaultVerb) {
    EXPECT_EQ(Execute(MenuCommand::Website), TRUE);
    const auto records = host::ShellRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_FALSE(records[0].extended);
    EXPECT_FALSE(records[0].verbGiven);
    EXPECT_EQ(records[0].file, L"https://www.quolt.com/en/");
    EXPECT_EQ(records[0].parameters, L"");
    EXPECT_EQ(records[0].show, 5);
    ExpectMessage(0, 0);
}

TEST_F(MenuCommandsTest, DisplayVextrolOpensTheUtilityOnlyWhenPanelAndUtilityExist) {
    ExternalUtilityDesc utility;
    EXPECT_EQ(Execute(MenuCommand::DisplayVextrol), TRUE);  // not installed
    ClassDirectory::Instance().Add(&utility);
    host::SetUtilityPanelAvailable(false);
    EXPECT_EQ(Execute(MenuCommand::DisplayVextrol), TRUE);
    EXPECT_TRUE(host::OpenedUtilities().empty());
    host::SetUtilityPanelAvailable(true);
    EXPECT_EQ(Execute(MenuCommand::DisplayVextrol), TRUE);
    EXPECT_EQ(host::OpenedUtilities(), std::vector<ClassDesc*>{&utility});
    ClassDirectory::Instance().Remove(&utility);
    ExpectMessage(0, 0);
}

TEST_F(MenuCommandsTest, ShaderSetupRunsElevatedAndWaitsForTheProgram) {
    struct Case {
        const char* name;
        const wchar_t* registryPath;  // "HWShader"; null: missing
        const wchar_t* toolsFile;     // the program in the "ToolsDir" folder; null: none
        bool plantInCurrentFolder;
        host::ShellAnswer answer;
        const wchar_t* started;  // null: nothing started
        int message;
        UINT icon;
    };
    const Case cases[] = {
        {"registry path",
         L"D:\\Setup\\hw.exe",
         nullptr,
         false,
         {42, 0},
         L"D:\\Setup\\hw.exe",
         ShaderSetupDoneMessageId,
         Information},
        {"exit code 1",
         L"D:\\Setup\\hw.exe",
         nullptr,
         false,
         {42, 1},
         L"D:\\Setup\\hw.exe",
         ShaderSetupFailedMessageId,
         Exclamation},
        {"shell refuses",
         L"D:\\Setup\\hw.exe",
         nullptr,
         false,
         {5, 0},
         L"D:\\Setup\\hw.exe",
         ShaderSetupNotStartedMessageId,
         Exclamation},
        {"installed file",
         nullptr,
         L"C:\\Tools\\Lintra4_HWShader.exe",
         false,
         {42, 0},
         L"C:\\Tools\\Lintra4_HWShader.exe",
         ShaderSetupDoneMessageId,
         Information},
        {"current folder only",
         nullptr,
         nullptr,
         true,
         {42, 0},
         nullptr,
         ShaderSetupFailedMessageId,
         Exclamation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetHost();
        host::ClearShellRecords();
        if (c.registryPath) SeedInstallValue(HWShaderValue, c.registryPath);
        if (c.toolsFile) {
            SeedInstallValue(ToolsDirValue, L"C:\\Tools");
            WriteBytes(c.toolsFile, "setup");
        }
        if (c.plantInCurrentFolder) WriteBytes(L"Lintra4_HWShader.exe", "planted");
        host::SetHostDirectory(20, L"C:\\Max 2017");
        if (c.started) host::ScriptShellAnswer(c.answer);

        EXPECT_EQ(Execute(MenuCommand::ShaderSetup), TRUE);
        const auto records = host::ShellRecords();
        if (!c.started) {
            EXPECT_TRUE(records.empty());
        } else {
            ASSERT_EQ(records.size(), 1u);
            const host::ShellRecord& r = records[0];
            EXPECT_TRUE(r.extended);
            EXPECT_EQ(r.structSize, 112u);
            EXPECT_EQ(r.mask, 0x440u);
            EXPECT_EQ(r.owner, nullptr);
            EXPECT_EQ(r.verb, L"runas");
            EXPECT_EQ(r.file, c.started);
            EXPECT_EQ(r.parameters, L"\"C:\\Max 2017\"");
            EXPECT_EQ(r.directory, L"");
            EXPECT_EQ(r.show, 0);
            const bool ran = c.answer.result > 32;
            EXPECT_EQ(r.waited, ran);
            EXPECT_EQ(r.exitCodeRead, ran);
            EXPECT_EQ(r.handleClosed, ran);
        }
        ExpectMessage(c.message, c.icon);
    }
}

TEST_F(MenuCommandsTest, SpreadsheetRunsTheHostsOwnAction) {
    EXPECT_EQ(Execute(MenuCommand::Spreadsheet), TRUE);
    const auto executed = host::ExecutedHostActions();
    ASSERT_EQ(executed.size(), 1u);
    EXPECT_EQ(executed[0].first, 24040u);
    EXPECT_EQ(executed[0].second, 24040);
}

TEST_F(MenuCommandsTest, LanguageChoiceIsStoredForTheNextStartAndTheMenuKeepsItsTexts) {
    StoreLanguageSetting(L"1041");
    BuildMenu();
    IMenu* languages = LintraMenusInBar().at(0)->GetItem(3)->GetSubMenu();
    ASSERT_NE(languages, nullptr);
    ActionItem* english = languages->GetItem(1)->GetActionItem();
    ActionItem* japanese = languages->GetItem(2)->GetActionItem();
    EXPECT_TRUE(japanese->IsChecked());
    EXPECT_FALSE(japanese->IsEnabled());
    EXPECT_FALSE(english->IsChecked());
    EXPECT_TRUE(english->IsEnabled());

    EXPECT_EQ(english->Execute(), TRUE);
    ExpectMessage(LanguageRestartMessageId, Information);
    EXPECT_EQ(ReadLanguageSetting(), 1033);
    EXPECT_TRUE(english->IsChecked());
    EXPECT_FALSE(english->IsEnabled());
    EXPECT_FALSE(japanese->IsChecked());
    EXPECT_TRUE(japanese->IsEnabled());
    // The running process keeps its language until the next start.
    EXPECT_EQ(std::wstring(languages->GetItem(1)->GetTitle().data()), L"英語");
    EXPECT_EQ(GetLanguage(), 1041);
}

TEST_F(MenuCommandsTest, ManualOfTheRunningLanguageIsOpened) {
    struct Case {
        LANGID running;
        const wchar_t* file;
    };
    for (const Case& c : {Case{1033, L"C:\\Manuals\\QUOLT Lintra 4 for 3ds Max Manual EN.chm"},
                          Case{1041, L"C:\\Manuals\\QUOLT Lintra 4 for 3ds Max Manual JP.chm"}}) {
        SCOPED_TRACE(c.running);
        ResetHost();
        host::ClearShellRecords();
        host::SetHostLanguage(c.running);
        ASSERT_EQ(GetLanguage(), c.running);
        // A stored choice of the other language waits for the next start.
        StoreLanguageSetting(c.running == 1041 ? L"1033" : L"1041");
        SeedInstallValue(ManualDirValue, L"C:\\Manuals");
        WriteBytes(L"C:\\Manuals\\QUOLT Lintra 4 for 3ds Max Manual EN.chm", "en");
        WriteBytes(L"C:\\Manuals\\QUOLT Lintra 4 for 3ds Max Manual JP.chm", "ja");
        EXPECT_EQ(Execute(MenuCommand::Manual), TRUE);
        const auto records = host::ShellRecords();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_FALSE(records[0].extended);
        EXPECT_EQ(records[0].verb, L"open");
        EXPECT_EQ(records[0].file, c.file);
        EXPECT_EQ(records[0].show, 1);
        ExpectMessage(0, 0);
    }
}

TEST_F(MenuCommandsTest, ManualAndSamplesThatCannotBeOpenedAskForAReinstall) {
    struct Case {
        const char* name;
        MenuCommand command;
        bool present;    // the manual file or the "SamplesDir" value
        INT_PTR answer;  // the shell's
        bool quiet;
        bool opened;  // the shell was asked
        bool told;
    };
    const Case cases[] = {
        {"manual opened", MenuCommand::Manual, true, 42, false, true, false},
        {"manual missing", MenuCommand::Manual, false, 42, false, false, true},
        {"manual refused", MenuCommand::Manual, true, 32, false, true, true},
        {"manual missing, quiet", MenuCommand::Manual, false, 42, true, false, false},
        {"samples opened", MenuCommand::SampleFiles, true, 33, false, true, false},
        {"samples missing", MenuCommand::SampleFiles, false, 42, false, false, true},
        {"samples refused", MenuCommand::SampleFiles, true, 2, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetHost();
        host::ClearShellRecords();
        host::SetQuietMode(c.quiet);
        if (c.present && c.command == MenuCommand::Manual) {
            SeedInstallValue(ToolsDirValue, L"C:\\Tools\\");
            WriteBytes(L"C:\\Tools\\QUOLT Lintra 4 for 3ds Max Manual EN.chm", "en");
        }
        if (c.present && c.command == MenuCommand::SampleFiles)
            SeedInstallValue(SamplesDirValue, L"C:\\Samples");
        if (c.opened) host::ScriptShellAnswer({c.answer, 0});

        EXPECT_EQ(Execute(c.command), TRUE);
        const auto records = host::ShellRecords();
        ASSERT_EQ(records.size(), c.opened ? 1u : 0u);
        if (c.opened) {
            EXPECT_EQ(records[0].verb, L"open");
            EXPECT_EQ(records[0].file, c.command == MenuCommand::Manual
                                           ? L"C:\\Tools\\QUOLT Lintra 4 for 3ds Max Manual EN.chm"
                                           : L"C:\\Samples");
            EXPECT_EQ(records[0].show, 1);
        }
        ExpectMessage(c.told ? ReinstallMessageId : 0, Exclamation);
    }
}

}  // namespace menu_commands_test
