#include "frame/save_failure.h"

#include <gtest/gtest.h>

#include "frame/ini_handler.h"
#include "frame/mem_ini_handler.h"
#include "host/core/interface.h"
#include "host/win/message_box.h"
#include "tests/frame/settings_fixture.h"

namespace {

class SaveFailureTest : public SettingsFixture {};

TEST_F(SaveFailureTest, FailedSaveIsReportedOnceAndKeepsTheList) {
    MemIniHandler presets;
    presets.WriteString(L"Soft", L"width", L"2");
    EXPECT_FALSE(SaveToFileOrReport(presets, L"C:\\Missing\\presets.txt"));
    const auto records = host::MessageBoxRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, L"The file could not be saved.\t\t\nC:\\Missing\\presets.txt\t\t");
    EXPECT_EQ(records[0].flags, MB_ICONEXCLAMATION);
    EXPECT_EQ(records[0].caption, L"Lintra 4");
    ASSERT_EQ(presets.Sections().size(), 1u);
    EXPECT_EQ(presets.Sections()[0].entries[0].value, L"2");
}

TEST_F(SaveFailureTest, SuccessfulSaveShowsNothing) {
    MemIniHandler presets;
    presets.WriteString(L"Soft", L"width", L"2");
    EXPECT_TRUE(SaveToFileOrReport(presets, L"C:\\presets.txt"));
    EXPECT_TRUE(host::MessageBoxRecords().empty());
}

TEST_F(SaveFailureTest, WritesToAFileThatCannotBeWrittenAreReportedOnce) {
    const IniHandler missing(L"C:\\Missing", L"\\defaults.ini");
    EXPECT_FALSE(WriteOrReport(missing, [](IniHandler& ini) {
        ini.WriteString(L"Block", L"width", L"2");
        ini.WriteString(L"Block", L"height", L"3");
    }));
    const auto records = host::MessageBoxRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, L"The file could not be saved.\t\t\nC:\\Missing\\defaults.ini\t\t");

    host::ClearMessageBoxes();
    IniHandler written(L"C:", L"\\defaults.ini");
    EXPECT_TRUE(
        WriteOrReport(written, [](IniHandler& ini) { ini.WriteString(L"Block", L"width", L"2"); }));
    EXPECT_TRUE(host::MessageBoxRecords().empty());
    wchar_t value[8] = {};
    EXPECT_TRUE(written.ReadString(L"Block", L"width", value, 8));
    EXPECT_STREQ(value, L"2");
}

TEST_F(SaveFailureTest, QuietModeReportsNothing) {
    host::SetQuietMode(true);
    MemIniHandler presets;
    EXPECT_FALSE(SaveToFileOrReport(presets, L""));
    ReportSaveFailure(L"C:\\x.ini");
    EXPECT_TRUE(host::MessageBoxRecords().empty());
}

TEST_F(SaveFailureTest, JapaneseMessageNamesTheFile) {
    ASSERT_EQ(WriteLanguageSetting(1041), TRUE);
    ReportSaveFailure(L"C:\\x.ini");
    const auto records = host::MessageBoxRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text,
              L"\u30d5\u30a1\u30a4\u30eb\u3092\u4fdd\u5b58\u3067\u304d\u307e\u305b\u3093\u3067"
              L"\u3057\u305f\u3002\t\t\nC:\\x.ini\t\t");
}

}  // namespace
