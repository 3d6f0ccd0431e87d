/*
 * Tests the tab control's item list and selection. TCM_SETCURSEL changes the selection silently.
 * host::SelectTab acts like a user click: it sends TCN_SELCHANGING and then TCN_SELCHANGE to the
 * owner through WM_NOTIFY, and gives up if the owner answers TRUE to the first. TabOwnerProc
 * records each notification code and answers SELCHANGING with the file-level refuse flag.
 */
#include "host/win/tab_control.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<UINT> notified;
// Set this to TRUE to make the owner reject the next selection change.
LRESULT refuse = FALSE;

LRESULT CALLBACK TabOwnerProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_NOTIFY) {
        notified.push_back(reinterpret_cast<const NMHDR*>(lp)->code);
        if (reinterpret_cast<const NMHDR*>(lp)->code == TCN_SELCHANGING) return refuse;
        return 0;
    }
    return DefWindowProcW(w, m, wp, lp);
}

TEST(TabControl, UserSelectionNotifiesAndCanBeRefused) {
    notified.clear();
    refuse = FALSE;
    WNDCLASSEXW wc;
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = TabOwnerProc;
    wc.lpszClassName = L"TabTestOwner";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    HWND owner = CreateWindowExW(0, L"TabTestOwner", L"", WS_POPUP, 0, 0, 100, 100, nullptr,
                                 nullptr, nullptr, nullptr);
    HWND tab = CreateWindowExW(0, L"SysTabControl32", L"", WS_CHILD, 0, 0, 100, 20, owner,
                               reinterpret_cast<HMENU>(5), nullptr, nullptr);
    ASSERT_NE(tab, nullptr);
    TCITEMW item;
    item.mask = TCIF_TEXT | TCIF_PARAM;
    wchar_t first[] = L"First";
    wchar_t second[] = L"Second";
    item.pszText = first;
    item.lParam = 10;
    EXPECT_EQ(SendMessageW(tab, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), 0);
    item.pszText = second;
    item.lParam = 20;
    // An insert index past the end appends, so the new item gets index 1.
    EXPECT_EQ(SendMessageW(tab, TCM_INSERTITEMW, 9, reinterpret_cast<LPARAM>(&item)), 1);
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0);

    // Returns the previous selection, 0, and sends no notification.
    EXPECT_EQ(SendMessageW(tab, TCM_SETCURSEL, 1, 0), 0);
    EXPECT_TRUE(notified.empty());
    // The selection is 1 at this point, so choosing 0 is a change and both notifications are sent.
    EXPECT_TRUE(host::SelectTab(tab, 0));
    EXPECT_EQ(notified, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
    refuse = TRUE;
    EXPECT_FALSE(host::SelectTab(tab, 1));
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0);
    // Index 2 is past the two items, so the request is refused.
    EXPECT_FALSE(host::SelectTab(tab, 2));

    wchar_t buffer[4] = {};
    TCITEMW out;
    out.mask = TCIF_TEXT | TCIF_PARAM;
    out.pszText = buffer;
    out.cchTextMax = 4;
    ASSERT_TRUE(SendMessageW(tab, TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&out)));
    // cchTextMax 4 leaves room for three characters plus the terminator, so "Second" is cut to
    // "Sec".
    EXPECT_EQ(std::wstring(buffer), L"Sec");
    EXPECT_EQ(out.lParam, 20);
    host::ResetWindows();
}

}  // namespace
