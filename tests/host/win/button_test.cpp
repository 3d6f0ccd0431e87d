#include "host/win/button.h"

#include <gtest/gtest.h>

#include "host/win/dialog.h"
#include "tests/host/win/test_parent.h"

namespace {

using ButtonTest = TestParentFixture;

TEST_F(ButtonTest, SetCheckIsQuietAndAClickNotifies) {
    HWND check = MakeControl(parent, L"Button", BS_AUTOCHECKBOX, 11);
    SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_TRUE(Commands().empty());
    EXPECT_TRUE(host::ClickButton(check));
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(Commands(), (std::vector<Command>{{11, BN_CLICKED, check}}));
    // A disabled button takes no clicks.
    EnableWindow(check, FALSE);
    EXPECT_FALSE(host::ClickButton(check));
    EXPECT_EQ(Commands().size(), 1u);
}

TEST_F(ButtonTest, CheckStatesByButtonKind) {
    struct Case {
        DWORD style;
        UINT set;
        LRESULT expected;
    };
    for (const Case& c : {Case{BS_PUSHBUTTON, BST_CHECKED, BST_UNCHECKED},
                          Case{BS_GROUPBOX, BST_CHECKED, BST_UNCHECKED},
                          Case{BS_CHECKBOX, BST_INDETERMINATE, BST_CHECKED},
                          Case{BS_3STATE, BST_INDETERMINATE, BST_INDETERMINATE},
                          Case{BS_RADIOBUTTON, BST_CHECKED, BST_CHECKED}}) {
        SCOPED_TRACE(c.style);
        HWND button = MakeControl(parent, L"Button", c.style, 1);
        SendMessageW(button, BM_SETCHECK, c.set, 0);
        EXPECT_EQ(SendMessageW(button, BM_GETCHECK, 0, 0), c.expected);
        DestroyWindow(button);
    }
}

TEST_F(ButtonTest, AutoRadioClickUnchecksOnlyItsGroup) {
    HWND a = MakeControl(parent, L"Button", BS_AUTORADIOBUTTON | WS_GROUP, 1);
    HWND b = MakeControl(parent, L"Button", BS_AUTORADIOBUTTON, 2);
    HWND c = MakeControl(parent, L"Button", BS_AUTORADIOBUTTON | WS_GROUP, 3);
    SendMessageW(a, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(c, BM_SETCHECK, BST_CHECKED, 0);
    host::ClickButton(b);
    EXPECT_EQ(IsDlgButtonChecked(parent, 1), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(parent, 2), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(parent, 3), BST_CHECKED);
}

TEST_F(ButtonTest, DialogCheckHelpers) {
    for (int id = 1; id <= 4; ++id)
        MakeControl(parent, L"Button", BS_RADIOBUTTON, id);
    CheckDlgButton(parent, 1, BST_CHECKED);
    EXPECT_TRUE(CheckRadioButton(parent, 2, 4, 3));
    EXPECT_EQ(IsDlgButtonChecked(parent, 1), BST_CHECKED);  // outside the range
    EXPECT_EQ(IsDlgButtonChecked(parent, 2), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(parent, 3), BST_CHECKED);
    EXPECT_TRUE(CheckRadioButton(parent, 2, 4, 4));
    EXPECT_EQ(IsDlgButtonChecked(parent, 3), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(parent, 4), BST_CHECKED);
    EXPECT_FALSE(CheckDlgButton(parent, 99, BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(parent, 99), 0u);
    EXPECT_TRUE(Commands().empty());
}

}  // namespace
