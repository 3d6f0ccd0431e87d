/*
 * Tests the progress-bar control in two ways. First, every position is clamped into the range, and
 * each set returns the previous position. Second, a process-wide observer set through
 * host::SetProgressBarObserver reports a bar's range and position only when the parent's queued
 * messages are dispatched, and only if something changed. Passing nullptr removes the observer.
 */
#include "host/win/progress_bar.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/win/message_pump.h"
#include "tests/host/win/test_parent.h"

namespace {

TEST(ProgressBar, PositionIsClampedToTheRange) {
    HWND parent = MakeTestParent();
    HWND bar = MakeControl(parent, L"msctls_progress32", 0, 40);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 0);
    // With wParam FALSE, PBM_GETRANGE returns the high end of the range.
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 100);  // default 0..100
    SendMessageW(bar, PBM_SETRANGE32, 10, 70000);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 10);
    // 500 lies inside 10..70000, so it is stored. The return value is the old position 10, which
    // SETRANGE32 had pulled up from 0.
    EXPECT_EQ(SendMessageW(bar, PBM_SETPOS, 500, 0), 10);  // answers the previous position
    EXPECT_EQ(SendMessageW(bar, PBM_SETPOS, 80000, 0), 500);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 70000);
    // -5 is read as a signed position below the low end, so it clamps to 10 and not to the high
    // end.
    EXPECT_EQ(SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(-5), 0), 70000);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 10);
    PBRANGE range;
    SendMessageW(bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(range.iLow, 10);
    EXPECT_EQ(range.iHigh, 70000);
    host::ResetWindows();
}

// One observer call: the bar, both ends of its range, and the position that was painted.
struct BarReport {
    HWND bar = nullptr;
    int low = 0;
    int high = 0;
    int pos = 0;
    bool operator==(const BarReport&) const = default;
};

// Painted when its window's messages are next looked at, as the progress window's abort
// check does: a step ahead followed at once by the real position (the host's trick against
// the bar's lagging animation) shows only the real one.
TEST(ProgressBar, ObserverSeesWhereARunOfMessagesLeftTheBar) {
    HWND parent = MakeTestParent();
    HWND bar = MakeControl(parent, L"msctls_progress32", 0, 40);
    HWND other = MakeControl(parent, L"msctls_progress32", 0, 41);
    std::vector<BarReport> reports;
    host::SetProgressBarObserver([&](HWND w, int low, int high, int pos) {
        reports.push_back({w, low, high, pos});
    });
    // Removes and dispatches every message queued for parent. This is the moment pending bar
    // changes are reported.
    auto pumpParent = [&] {
        MSG msg;
        while (PeekMessageW(&msg, parent, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    };
    // The range 10..200 pulls the position from 0 up to 10, which becomes the first report.
    SendMessageW(bar, PBM_SETRANGE32, 10, 200);
    pumpParent();
    for (int pct : {50, 80}) {
        // Each pct + 1 is replaced by pct before the pump runs, so only 50 and then 80 are
        // reported.
        SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(pct + 1), 0);
        SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(pct), 0);
        pumpParent();
    }
    SendMessageW(bar, PBM_SETPOS, 80, 0);  // unchanged: not painted
    SendMessageW(bar, PBM_GETPOS, 0, 0);   // a question: not painted
    pumpParent();
    SendMessageW(bar, PBM_SETPOS, 900, 0);  // painted clamped
    // 900 clamped to 200, minus 20, gives 180. Both changes land before one pump, so only 180 is
    // reported.
    SendMessageW(bar, PBM_DELTAPOS, static_cast<WPARAM>(-20), 0);
    SendMessageW(other, PBM_SETRANGE, 0, MAKELPARAM(0, 10));
    // STEPIT moves other from 0 to 10 within 0..10. Within this pump, bar's report comes before
    // other's.
    SendMessageW(other, PBM_STEPIT, 0, 0);
    pumpParent();
    const std::vector<BarReport> expected = {{bar, 10, 200, 10},
                                             {bar, 10, 200, 50},
                                             {bar, 10, 200, 80},
                                             {bar, 10, 200, 180},
                                             {other, 0, 10, 10}};
    EXPECT_EQ(reports, expected);

    host::SetProgressBarObserver(nullptr);
    SendMessageW(bar, PBM_SETPOS, 20, 0);
    // PumpMessages drains the queues, so the change to 20 would be reported if any observer were
    // still set.
    host::PumpMessages();
    EXPECT_EQ(reports.size(), expected.size()) << "a removed observer hears nothing";
    host::ResetWindows();
}

}  // namespace
