/*
 * Tests scroll bars, both as controls and as per-window bars. A position is clamped so that a full
 * page still fits inside the range. SB_CTL calls work only on a scroll-bar control.
 * host::ScrollBarRequest turns a user action into a WM_VSCROLL sent to the owner without moving
 * the bar. ScrollOwnerProc records these requests in the file-level vector, which SetUp clears.
 */
#include "host/win/scroll_bar.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/host/win/test_parent.h"

namespace {

struct Request {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Request&) const = default;
};

// Shared with ScrollOwnerProc and cleared in SetUp, so each test sees only its own requests.
std::vector<Request> requests;

LRESULT CALLBACK ScrollOwnerProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    // Only scroll requests are recorded; every other message goes to the default procedure.
    if (m == WM_HSCROLL || m == WM_VSCROLL) requests.push_back({m, wp, lp});
    return DefWindowProcW(w, m, wp, lp);
}

class ScrollBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        requests.clear();
        WNDCLASSEXW wc;
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = ScrollOwnerProc;
        wc.lpszClassName = L"ScrollBarTestOwner";
        ASSERT_NE(RegisterClassExW(&wc), 0);
        owner = CreateWindowExW(0, L"ScrollBarTestOwner", L"", WS_POPUP, 0, 0, 200, 200, nullptr,
                                nullptr, nullptr, nullptr);
        // SBS_VERT makes this bar report to its owner through WM_VSCROLL.
        bar = MakeControl(owner, L"ScrollBar", SBS_VERT, 7, 100);
        ASSERT_NE(bar, nullptr);
    }
    void TearDown() override { host::ResetWindows(); }
    HWND owner = nullptr;
    HWND bar = nullptr;
};

TEST_F(ScrollBarTest, PositionIsClampedToRangeAndPage) {
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = 100;
    info.nPage = 6;
    info.nPos = 200;
    // The highest position is nMax - nPage + 1 = 100 - 6 + 1 = 95, so 200 is clamped to 95 and
    // that value is returned.
    EXPECT_EQ(SetScrollInfo(bar, SB_CTL, &info, TRUE), 95);  // the last full page
    // -4 clamps to the minimum 0. SetScrollPos returns the previous position, 95.
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, -4, TRUE), 95);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0);
    // SBM_SETPOS also returns the previous position, which is 0 here.
    EXPECT_EQ(SendMessageW(bar, SBM_SETPOS, 40, FALSE), 0);
    EXPECT_EQ(SendMessageW(bar, SBM_GETPOS, 0, 0), 40);
    SCROLLINFO out;
    out.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(bar, SB_CTL, &out));
    EXPECT_EQ(out.nMax, 100);
    EXPECT_EQ(out.nPage, 6u);
    EXPECT_EQ(out.nPos, 40);
    // A narrower range pulls the position in.
    ASSERT_TRUE(SetScrollRange(bar, SB_CTL, 0, 20, FALSE));
    // With range 0..20 and the page of 6 kept, the limit is 20 - 6 + 1 = 15, so 40 is pulled in to
    // 15.
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 15);
    // SB_CTL needs a scroll-bar control; window bars are kept per window.
    EXPECT_EQ(SetScrollPos(owner, SB_CTL, 3, FALSE), 0);
    SetScrollRange(owner, SB_VERT, 0, 10, FALSE);
    SetScrollPos(owner, SB_VERT, 7, FALSE);
    EXPECT_EQ(GetScrollPos(owner, SB_VERT), 7);
    // The window's horizontal bar was never set, so it stays at 0.
    EXPECT_EQ(GetScrollPos(owner, SB_HORZ), 0);
}

TEST_F(ScrollBarTest, UserRequestsGoToTheOwnerAndMoveNothing) {
    SetScrollRange(bar, SB_CTL, 0, 50, FALSE);
    SetScrollPos(bar, SB_CTL, 10, FALSE);
    const auto self = reinterpret_cast<LPARAM>(bar);
    EXPECT_TRUE(host::ScrollBarRequest(bar, SB_LINEDOWN));
    EXPECT_TRUE(host::ScrollBarRequest(bar, SB_THUMBTRACK, 30));
    // A thumb position of 99 is clamped to the range maximum of 50, both in the message and in the
    // stored track position. The bar's own position stays at 10.
    EXPECT_TRUE(host::ScrollBarRequest(bar, SB_THUMBPOSITION, 99));
    EXPECT_EQ(requests,
              (std::vector<Request>{{WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), self},
                                    {WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 30), self},
                                    {WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 50), self}}));
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 10);
    SCROLLINFO info;
    info.fMask = SIF_TRACKPOS;
    GetScrollInfo(bar, SB_CTL, &info);
    EXPECT_EQ(info.nTrackPos, 50);

    EnableScrollBar(bar, SB_CTL, ESB_DISABLE_BOTH);
    // With both arrows disabled, the request is refused and nothing is sent, so requests still
    // holds three entries.
    EXPECT_FALSE(host::ScrollBarRequest(bar, SB_LINEUP));
    EXPECT_EQ(requests.size(), 3u);
}

}  // namespace
