#include "frame/message_box.h"

#include <gtest/gtest.h>

#include "host/core/interface.h"
#include "host/win/message_box.h"
#include "tests/frame/settings_fixture.h"

namespace {

TEST(MessageBoxText, TabsGoBeforeEveryLineFeedAndAtTheEnd) {
    struct Case {
        const wchar_t* text;
        const wchar_t* shown;
    };
    for (const Case& c : {
             Case{L"first\r\nsecond", L"first\t\t\nsecond\t\t"},
             Case{L"first\nsecond", L"first\t\t\nsecond\t\t"},
             Case{L"lone\rreturn", L"lone\rreturn\t\t"},
             Case{L"a\r\r\nb", L"a\r\t\t\nb\t\t"},
             Case{L"a\r\n\r\nb\n", L"a\t\t\n\t\t\nb\t\t\n\t\t"},
             Case{L"", L"\t\t"},
         }) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(MessageBoxText(c.text), c.shown);
    }
}

class MessageBoxTest : public SettingsFixture {};

TEST_F(MessageBoxTest, ShowMessageIsCaptionedAndOwnedByTheMainWindow) {
    host::ScriptMessageBoxAnswer(6);
    EXPECT_EQ(ShowMessage(L"Saved.\r\nDone.", MB_ICONEXCLAMATION | MB_YESNO), 6);
    const auto records = host::MessageBoxRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, L"Saved.\t\t\nDone.\t\t");
    EXPECT_EQ(records[0].caption, L"Lintra 4");
    EXPECT_EQ(records[0].flags, MB_ICONEXCLAMATION | MB_YESNO);
    EXPECT_EQ(records[0].owner, GetCOREInterface()->GetMAXHWnd());
}

TEST_F(MessageBoxTest, MessageBoxUnlessQuietKeepsTheGivenOwner) {
    MessageBoxUnlessQuiet(nullptr, L"text", MB_ICONINFORMATION);
    const auto records = host::MessageBoxRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].owner, nullptr);
    EXPECT_EQ(records[0].text, L"text\t\t");
}

TEST_F(MessageBoxTest, QuietModeShowsNothingAndAnswersCancel) {
    host::SetQuietMode(true);
    EXPECT_TRUE(IsQuietMode());
    for (UINT flags : {MB_OK, MB_ICONSTOP, MB_ICONEXCLAMATION, MB_ICONINFORMATION | MB_YESNO,
                       MB_ICONEXCLAMATION | MB_SETFOREGROUND | MB_TOPMOST}) {
        SCOPED_TRACE(flags);
        EXPECT_EQ(ShowMessage(L"text", flags), 2);
        EXPECT_EQ(MessageBoxUnlessQuiet(nullptr, L"text", flags), 2);
    }
    EXPECT_TRUE(host::MessageBoxRecords().empty());
}

}  // namespace
