/*
 * Checks the list box control: how text rows, item data and sorting are kept; the single,
 * multiple, extended and no-selection modes; the top index and scrolling; and error returns for
 * bad indexes. Simulated clicks go through host::ClickListBoxItem. They arrive at the control as
 * mouse messages, and only they produce LBN_SELCHANGE, and only with LBS_NOTIFY. Changes made by
 * sending messages never notify. Each list is made by the fixture with control id 20 and a height
 * that shows five rows of 16 pixels.
 */
#include "host/win/list_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/win/scroll_codes.h"
#include "tests/host/win/test_parent.h"

namespace {

// Returns LB_ADDSTRING's result: the index the row took, which in a sorted list is its sorted
// place.
LRESULT Add(HWND list, const wchar_t* text) {
    return SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

// Asks for at most 32 selected indexes. A negative answer, such as LB_ERR for a single-selection
// list, gives an empty vector instead of a huge resize.
std::vector<int> Selected(HWND list) {
    std::vector<int> rows(32);
    const auto n =
        SendMessageW(list, LB_GETSELITEMS, rows.size(), reinterpret_cast<LPARAM>(rows.data()));
    rows.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    return rows;
}

std::wstring TextOf(HWND list, int row) {
    // The buffer is sized from LB_GETTEXTLEN. std::wstring keeps a slot for the terminating null
    // after its size, so LB_GETTEXT can write the text plus its null into data().
    std::wstring text(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, row, 0)), L'\0');
    SendMessageW(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.data()));
    return text;
}

class ListBoxTest : public TestParentFixture {
protected:
    // 80 pixels high: five rows show.
    HWND Make(DWORD style, int items) {
        HWND list = MakeControl(parent, L"ListBox", style, 20);
        for (int i = 0; i < items; ++i)
            Add(list, std::to_wstring(i).c_str());
        return list;
    }
};

// Holds the list box procedure that Subclass replaced, so that Subclass can forward every message
// to it.
WNDPROC previous = nullptr;
std::vector<UINT> subclassSeen;

// Records each message before forwarding, so the test can see which messages passed through the
// subclass and in what order.
LRESULT CALLBACK Subclass(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    subclassSeen.push_back(m);
    return CallWindowProcW(previous, w, m, wp, lp);
}

TEST_F(ListBoxTest, SubclassedListBoxReachesTheSharedProcedure) {
    HWND first = Make(LBS_NOTIFY, 0);
    HWND second = Make(0, 0);
    WNDCLASSEXW wc;
    ASSERT_TRUE(GetClassInfoExW(nullptr, L"ListBox", &wc));
    // Both lists, with different styles, start out using the procedure that is registered for the
    // ListBox class.
    EXPECT_EQ(GetWindowLongPtrW(first, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(wc.lpfnWndProc));
    EXPECT_EQ(GetWindowLongPtrW(second, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(wc.lpfnWndProc));

    subclassSeen.clear();
    previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(first, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Subclass)));
    EXPECT_EQ(Add(first, L"one"), 0);
    EXPECT_EQ(Add(first, L"two"), 1);
    EXPECT_EQ(SendMessageW(first, LB_GETCOUNT, 0, 0), 2);
    // The simulated click travels as mouse messages through the subclass.
    EXPECT_TRUE(host::ClickListBoxItem(first, 1));
    // The test sends LB_GETCOUNT once. The second one arrives during the click, before the button
    // messages, so the click helper sends it through the window procedure as well.
    EXPECT_EQ(subclassSeen, (std::vector<UINT>{LB_ADDSTRING, LB_ADDSTRING, LB_GETCOUNT, LB_GETCOUNT,
                                               WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_EQ(SendMessageW(first, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Commands(), (std::vector<Command>{{20, LBN_SELCHANGE, first}}));
}

TEST_F(ListBoxTest, MultiSelectKeepsSelectionAndCaretAcrossEdits) {
    HWND list = Make(LBS_MULTIPLESEL, 6);
    EXPECT_EQ(SendMessageW(list, LB_SETSEL, TRUE, 1), LB_OKAY);
    EXPECT_EQ(SendMessageW(list, LB_SETSEL, TRUE, 3), LB_OKAY);
    // The caret is separate from the selection here: it is on row 2, which is not selected.
    EXPECT_EQ(SendMessageW(list, LB_SETCARETINDEX, 2, FALSE), LB_OKAY);
    EXPECT_EQ(Selected(list), (std::vector<int>{1, 3}));

    SendMessageW(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(L"new"));
    // Inserting at row 0 shifts every selected row and the caret down by one: {1, 3} becomes {2,
    // 4}, and the caret moves from 2 to 3.
    EXPECT_EQ(Selected(list), (std::vector<int>{2, 4}));
    EXPECT_EQ(SendMessageW(list, LB_GETCARETINDEX, 0, 0), 3);
    SendMessageW(list, LB_DELETESTRING, 2, 0);
    EXPECT_EQ(Selected(list), (std::vector<int>{3}));
    // Deleting row 2 drops that selected row and shifts row 4 up to 3. The caret, at 3, also moves
    // up to 2.
    EXPECT_EQ(SendMessageW(list, LB_GETCARETINDEX, 0, 0), 2);
    EXPECT_EQ(SendMessageW(list, LB_GETSELCOUNT, 0, 0), 1);
    // In a multiple-selection list the current row is the caret.
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
    // LB_SETCURSEL is refused in a multiple-selection list.
    EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, 1, 0), LB_ERR);

    // An index of -1 in lParam applies LB_SETSEL to all six rows. Index 6 is one past the end, so
    // it fails.
    EXPECT_EQ(SendMessageW(list, LB_SETSEL, TRUE, -1), LB_OKAY);
    EXPECT_EQ(SendMessageW(list, LB_GETSELCOUNT, 0, 0), 6);
    EXPECT_EQ(SendMessageW(list, LB_SETSEL, TRUE, 6), LB_ERR);
    EXPECT_TRUE(Commands().empty());  // program changes never notify

    // After selecting everything, the click on row 0 clears that row's selection and moves the
    // caret there.
    host::ClickListBoxItem(list, 0);  // toggles
    EXPECT_EQ(SendMessageW(list, LB_GETSEL, 0, 0), 0);
    EXPECT_EQ(SendMessageW(list, LB_GETCARETINDEX, 0, 0), 0);
    EXPECT_TRUE(Commands().empty());  // no LBS_NOTIFY
}

TEST_F(ListBoxTest, ExtendedSelectionFollowsControlAndShift) {
    HWND list = Make(LBS_EXTENDEDSEL | LBS_NOTIFY, 8);
    host::ClickListBoxItem(list, 1);
    host::ClickListBoxItem(list, 3, MK_CONTROL);
    EXPECT_EQ(Selected(list), (std::vector<int>{1, 3}));
    // The anchor is row 3, the last row clicked with control, so the shift-click selects 3 through
    // 6 and drops row 1.
    host::ClickListBoxItem(list, 6, MK_SHIFT);  // from the anchor, replacing the rest
    EXPECT_EQ(Selected(list), (std::vector<int>{3, 4, 5, 6}));
    host::ClickListBoxItem(list, 0);
    EXPECT_EQ(Selected(list), (std::vector<int>{0}));
    // Each of the four clicks changed the selection and, with LBS_NOTIFY, sent one LBN_SELCHANGE.
    EXPECT_EQ(Commands().size(), 4u);
}

TEST_F(ListBoxTest, SingleAndNoSelectionRules) {
    HWND single = Make(LBS_NOTIFY, 3);
    EXPECT_EQ(SendMessageW(single, LB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(SendMessageW(single, LB_GETSEL, 2, 0), 1);
    // A single-selection list refuses LB_SETSEL and has no selection count.
    EXPECT_EQ(SendMessageW(single, LB_SETSEL, TRUE, 1), LB_ERR);
    EXPECT_EQ(SendMessageW(single, LB_GETSELCOUNT, 0, 0), LB_ERR);
    // -1 clears the selection and answers LB_ERR.
    EXPECT_EQ(SendMessageW(single, LB_SETCURSEL, static_cast<WPARAM>(-1), 0), LB_ERR);
    EXPECT_EQ(SendMessageW(single, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_TRUE(Commands().empty());

    HWND none = Make(LBS_NOSEL | LBS_NOTIFY, 3);
    // With LBS_NOSEL, neither a program request nor a click selects a row, and the click sends no
    // notification.
    EXPECT_EQ(SendMessageW(none, LB_SETCURSEL, 1, 0), LB_ERR);
    host::ClickListBoxItem(none, 1);
    EXPECT_EQ(SendMessageW(none, LB_GETSEL, 1, 0), 0);
    EXPECT_TRUE(Commands().empty());
}

TEST_F(ListBoxTest, TopIndexIsClampedAndScrolls) {
    HWND list = Make(0, 10);
    EXPECT_EQ(SendMessageW(list, LB_SETTOPINDEX, 8, 0), LB_OKAY);
    // Ten rows with five visible means the top index can be at most 10 - 5 = 5, so 8 is clamped.
    // Index 10 does not exist and fails.
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 5);  // the last full page
    EXPECT_EQ(SendMessageW(list, LB_SETTOPINDEX, 10, 0), LB_ERR);
    SendMessageW(list, WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 4);
    // A wheel delta of -120 scrolls down from 4 back to the clamped maximum of 5.
    SendMessageW(list, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 5);
    // A refill that restores the top index keeps the scroll position.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    // Emptying the list resets the top index. Restoring it after the refill, while redraw is off,
    // is what keeps the position.
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 0);
    for (int i = 0; i < 10; ++i)
        Add(list, L"x");
    SendMessageW(list, LB_SETTOPINDEX, 4, 0);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 4);
    // A click below the visible rows scrolls the row into view first.
    host::ClickListBoxItem(list, 9);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 9);
    // With the top at 4, rows 4 to 8 show. Scrolling row 9 into view as the last visible row gives
    // a top of 5.
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 5);
    // Row height is 80 / 5 = 16, so y = 17 falls in the second visible row: top 5 + 1 = 6.
    EXPECT_EQ(SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(3, 17)), 6);
}

TEST_F(ListBoxTest, TextsDataSortingAndErrors) {
    HWND list = Make(LBS_SORT, 0);
    Add(list, L"pear");
    Add(list, L"Apple");
    // Sorting ignores case: "Apple", "banana" and "pear" give "banana" index 1 even though it was
    // added last.
    EXPECT_EQ(Add(list, L"banana"), 1);
    EXPECT_EQ(TextOf(list, 0), L"Apple");
    EXPECT_EQ(TextOf(list, 2), L"pear");
    // The exact match ignores case, and -1 searches the whole list.
    EXPECT_EQ(SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>(L"PEAR")),
              2);
    // The search starts after row 1 and wraps around to row 0, whose "Apple" begins with "a"
    // regardless of case.
    EXPECT_EQ(SendMessageW(list, LB_FINDSTRING, 1, reinterpret_cast<LPARAM>(L"a")), 0);
    // A prefix is not enough for an exact match.
    EXPECT_EQ(SendMessageW(list, LB_FINDSTRINGEXACT, 0, reinterpret_cast<LPARAM>(L"pea")), LB_ERR);
    EXPECT_EQ(SendMessageW(list, LB_SETITEMDATA, 1, 0x1234), LB_OKAY);
    EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 1, 0), 0x1234);

    struct Case {
        UINT message;
        WPARAM wParam;
    };
    // With three rows, index 3 (or 7) is past the end and -2 is invalid. Insertion also accepts
    // only up to the count, so 4 fails.
    for (const Case& c : {Case{LB_GETTEXTLEN, 3}, Case{LB_GETITEMDATA, 3}, Case{LB_SETITEMDATA, 7},
                          Case{LB_DELETESTRING, 3}, Case{LB_GETSEL, static_cast<WPARAM>(-2)},
                          Case{LB_SETCARETINDEX, 3}, Case{LB_INSERTSTRING, 4}}) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(SendMessageW(list, c.message, c.wParam, reinterpret_cast<LPARAM>(L"")), LB_ERR);
    }
    // LB_DELETESTRING returns the number of rows left. Inserting at -1 appends, so "zz" lands at
    // the end, index 2.
    EXPECT_EQ(SendMessageW(list, LB_DELETESTRING, 0, 0), 2);
    EXPECT_EQ(SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>(L"zz")),
              2);
    // A click on a row that does not exist reports failure.
    EXPECT_FALSE(host::ClickListBoxItem(list, 3));
}

}  // namespace
