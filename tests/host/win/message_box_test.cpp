/*
 * Checks the simulated MessageBoxW. Answers queued by host::ScriptMessageBoxAnswer are used in
 * order, one per box. A box with no script left answers with the first button its flags offer.
 * Each box shown adds a record of its text, caption, flags, owner and answer.
 * host::ClearMessageBoxes empties both the scripts and the records.
 */
#include "host/win/message_box.h"

#include <gtest/gtest.h>

namespace {

LRESULT CALLBACK PlainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcW(w, m, wp, lp);
}

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::ClearMessageBoxes();
        WNDCLASSEXW wc;
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = L"Owner";
        ASSERT_NE(RegisterClassExW(&wc), 0);
        owner = CreateWindowExW(0, L"Owner", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                                nullptr);
    }
    void TearDown() override {
        host::ClearMessageBoxes();
        host::ResetWindows();
    }
    HWND owner = nullptr;
};

TEST_F(MessageBoxTest, BoxesAreRecordedAndAnswerTheScriptInOrder) {
    host::ScriptMessageBoxAnswer(IDCANCEL);
    host::ScriptMessageBoxAnswer(IDNO);
    // Text and flags are recorded unchanged, including tabs and the newline.
    EXPECT_EQ(MessageBoxW(owner, L"one\t\t\n", L"Lintra 4", MB_ICONSTOP), IDCANCEL);
    EXPECT_EQ(host::UnconsumedMessageBoxScripts(), 1u);
    EXPECT_EQ(MessageBoxW(nullptr, L"two", L"Lintra 4", MB_YESNO), IDNO);
    // The raw flags are MB_OK with MB_ICONEXCLAMATION, MB_SETFOREGROUND and MB_TOPMOST, so with no
    // script left the answer is IDOK. The null caption is recorded as "Error".
    EXPECT_EQ(MessageBoxW(owner, L"three", nullptr, 0x50030), IDOK);  // script used up
    EXPECT_EQ(host::UnconsumedMessageBoxScripts(), 0u);

    const std::vector<host::MessageBoxRecord> expected = {
        {L"one\t\t\n", L"Lintra 4", MB_ICONSTOP, owner, IDCANCEL},
        {L"two", L"Lintra 4", MB_YESNO, nullptr, IDNO},
        {L"three", L"Error", MB_ICONEXCLAMATION | MB_SETFOREGROUND | MB_TOPMOST, owner, IDOK}};
    EXPECT_EQ(host::MessageBoxRecords(), expected);
}

TEST_F(MessageBoxTest, UnscriptedBoxAnswersItsFirstButton) {
    struct Case {
        UINT flags;
        int answer;
    };
    // With no script, each button set answers with its first button, such as IDRETRY for retry and
    // cancel.
    for (const Case& c : {Case{MB_OK | MB_ICONINFORMATION, IDOK}, Case{MB_OKCANCEL, IDOK},
                          Case{MB_YESNO, IDYES}, Case{MB_YESNOCANCEL, IDYES},
                          Case{MB_RETRYCANCEL, IDRETRY}, Case{MB_ABORTRETRYIGNORE, IDABORT}}) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(MessageBoxW(owner, L"t", L"c", c.flags), c.answer);
    }
}

TEST_F(MessageBoxTest, DestroyedOwnerFailsWithoutARecord) {
    DestroyWindow(owner);
    host::ScriptMessageBoxAnswer(IDCANCEL);
    // A box for a destroyed owner fails with 0. It leaves no record and does not use up the
    // script.
    EXPECT_EQ(MessageBoxW(owner, L"t", L"c", MB_OK), 0);
    EXPECT_TRUE(host::MessageBoxRecords().empty());
    EXPECT_EQ(host::UnconsumedMessageBoxScripts(), 1u);
    host::ClearMessageBoxes();
    EXPECT_EQ(host::UnconsumedMessageBoxScripts(), 0u);
}

}  // namespace
