#include "host/win/combo_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/host/win/test_parent.h"

namespace {

LRESULT AddChoice(HWND combo, const wchar_t* text) {
    return SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

std::wstring TextOf(HWND combo) {
    wchar_t buffer[300] = {};
    GetWindowTextW(combo, buffer, 300);
    return buffer;
}

std::vector<WORD> Codes() {
    std::vector<WORD> codes;
    for (const Command& c : Commands())
        codes.push_back(c.code);
    return codes;
}

using ComboBoxTest = TestParentFixture;

TEST_F(ComboBoxTest, NotifiesOnlyUserChanges) {
    HWND combo = MakeControl(parent, L"ComboBox", CBS_DROPDOWNLIST, 30);
    AddChoice(combo, L"one");
    AddChoice(combo, L"two");
    EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(SendMessageW(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>(L"O")),
              0);
    EXPECT_TRUE(Commands().empty());

    EXPECT_TRUE(host::SelectComboItem(combo, 1));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(TextOf(combo), L"two");
    EXPECT_EQ(Codes(), (std::vector<WORD>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
    EXPECT_EQ(Commands()[1], (Command{30, CBN_SELCHANGE, combo}));

    Commands().clear();
    EXPECT_FALSE(host::SelectComboItem(combo, 2));
    EXPECT_EQ(Codes(), (std::vector<WORD>{CBN_DROPDOWN, CBN_CLOSEUP}));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
}

TEST_F(ComboBoxTest, SelectionTextAndItemData) {
    HWND combo = MakeControl(parent, L"ComboBox", CBS_DROPDOWNLIST, 30);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    AddChoice(combo, L"alpha");
    AddChoice(combo, L"Beta");
    AddChoice(combo, L"beta two");
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>(L"beta")),
              1);
    EXPECT_EQ(SendMessageW(combo, CB_FINDSTRINGEXACT, 1, reinterpret_cast<LPARAM>(L"beta")), 1);
    EXPECT_EQ(SendMessageW(combo, CB_FINDSTRINGEXACT, 0, reinterpret_cast<LPARAM>(L"bet")), CB_ERR);
    EXPECT_EQ(SendMessageW(combo, CB_SELECTSTRING, 1, reinterpret_cast<LPARAM>(L"bet")), 2);
    EXPECT_EQ(TextOf(combo), L"beta two");
    EXPECT_EQ(SendMessageW(combo, CB_SELECTSTRING, 0, reinterpret_cast<LPARAM>(L"zz")), CB_ERR);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);

    wchar_t buffer[16] = {};
    EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(buffer)), 4);
    EXPECT_EQ(std::wstring(buffer), L"Beta");
    EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXTLEN, 3, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(combo, CB_SETITEMDATA, 0, 99), CB_OKAY);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 0, 0), 99);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 5, 0), CB_ERR);

    // Deleting a row above the selection keeps the selected row.
    SendMessageW(combo, CB_DELETESTRING, 0, 0);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
    SendMessageW(combo, CB_DELETESTRING, 1, 0);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(TextOf(combo), L"");
    // A drop-down list's text can only name one of its rows.
    EXPECT_EQ(SetWindowTextW(combo, L"BETA"), TRUE);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(SendMessageW(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"gamma")), CB_ERR);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_TRUE(Commands().empty());
}

TEST_F(ComboBoxTest, TypedTextIsCutToTheLimitInUtf16Units) {
    HWND combo = MakeControl(parent, L"ComboBox", CBS_DROPDOWN, 31);
    SendMessageW(combo, CB_LIMITTEXT, 259, 0);
    // 258 units, then a character outside the BMP (2 units) that does not fit.
    const std::wstring text = std::wstring(258, L'a') + L"\U0001F600" + L"b";
    EXPECT_TRUE(host::TypeComboText(combo, text));
    EXPECT_EQ(TextOf(combo), std::wstring(258, L'a'));
    EXPECT_EQ(Codes(), (std::vector<WORD>{CBN_EDITUPDATE, CBN_EDITCHANGE}));
    // The program's own text is not limited and not notified.
    Commands().clear();
    SetWindowTextW(combo, text.c_str());
    EXPECT_EQ(TextOf(combo), text);
    EXPECT_TRUE(Commands().empty());

    HWND list = MakeControl(parent, L"ComboBox", CBS_DROPDOWNLIST, 32);
    EXPECT_FALSE(host::TypeComboText(list, L"x"));
}

}  // namespace
