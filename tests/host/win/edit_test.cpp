/*
 * Checks how the edit control reports changes to its parent (control id 10) and how simulated
 * typing respects the length limit and the read-only flag. Setting the text sends EN_UPDATE and
 * then EN_CHANGE.
 */
#include "host/win/edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/host/win/test_parent.h"

namespace {

using EditTest = TestParentFixture;

TEST_F(EditTest, SetTextNotifiesChange) {
    HWND edit = MakeControl(parent, L"Edit", ES_AUTOHSCROLL, 10);
    EXPECT_TRUE(SetWindowTextW(edit, L"abc"));
    EXPECT_EQ(edit->Text(), L"abc");
    EXPECT_EQ(Commands(), (std::vector<Command>{{10, EN_UPDATE, edit}, {10, EN_CHANGE, edit}}));
}

TEST_F(EditTest, TypingHonoursLimitAndReadOnly) {
    HWND edit = MakeControl(parent, L"Edit", 0, 10);
    SendMessageW(edit, EM_LIMITTEXT, 3, 0);
    EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 3);
    EXPECT_TRUE(host::TypeEditText(edit, L"abcdef"));
    EXPECT_EQ(edit->Text(), L"abc");
    // In UTF-16 the emoji is a surrogate pair, so "a" plus the emoji fills the limit of 3 exactly
    // and the pair is kept whole. The resulting text shows that this typing replaced the earlier
    // "abc".
    EXPECT_TRUE(host::TypeEditText(edit, L"a\U0001F600"));  // 3 units
    EXPECT_EQ(edit->Text(), L"a\U0001F600");
    SendMessageW(edit, EM_SETREADONLY, TRUE, 0);
    Commands().clear();
    // A read-only edit rejects typing. It reports failure and sends no change notifications, so
    // the command log stays empty.
    EXPECT_FALSE(host::TypeEditText(edit, L"x"));
    EXPECT_TRUE(Commands().empty());
}

}  // namespace
