#include "host/win/progress_bar.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/host/win/test_parent.h"

namespace {

TEST(ProgressBar, PositionIsClampedToTheRange) {
    HWND parent = MakeTestParent();
    HWND bar = MakeControl(parent, L"msctls_progress32", 0, 40);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 0);
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 100);  // default 0..100
    SendMessageW(bar, PBM_SETRANGE32, 10, 70000);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 10);
    EXPECT_EQ(SendMessageW(bar, PBM_SETPOS, 500, 0), 10);  // answers the previous position
    EXPECT_EQ(SendMessageW(bar, PBM_SETPOS, 80000, 0), 500);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 70000);
    EXPECT_EQ(SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(-5), 0), 70000);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 10);
    PBRANGE range;
    SendMessageW(bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(range.iLow, 10);
    EXPECT_EQ(range.iHigh, 70000);
    host::ResetWindows();
}

struct BarReport {
    HWND bar = nullptr;
    int low = 0;
    int high = 0;
    int pos = 0;
    bool operator==(const BarReport&) const = default;
};

TEST(ProgressBar, ObserverHearsEveryChangeAndOnlyChanges) {
    HWND parent = MakeTestParent();
    HWND bar = MakeControl(parent, L"msctls_progress32", 0, 40);
    HWND other = MakeControl(parent, L"msctls_progress32", 0, 41);
    std::vector<BarReport> reports;
    host::SetProgressBarObserver([&](HWND w, int low, int high, int pos) {
        reports.push_back({w, low, high, pos});
    });
    SendMessageW(bar, PBM_SETRANGE32, 10, 200);
    SendMessageW(bar, PBM_SETPOS, 50, 0);
    SendMessageW(bar, PBM_SETPOS, 50, 0);   // unchanged: not reported
    SendMessageW(bar, PBM_GETPOS, 0, 0);    // a question: not reported
    SendMessageW(bar, PBM_SETPOS, 900, 0);  // reported clamped
    SendMessageW(bar, PBM_DELTAPOS, static_cast<WPARAM>(-20), 0);
    SendMessageW(other, PBM_SETRANGE, 0, MAKELPARAM(0, 10));
    SendMessageW(other, PBM_STEPIT, 0, 0);
    const std::vector<BarReport> expected = {{bar, 10, 200, 10},  {bar, 10, 200, 50},
                                             {bar, 10, 200, 200}, {bar, 10, 200, 180},
                                             {other, 0, 10, 0},   {other, 0, 10, 10}};
    EXPECT_EQ(reports, expected);

    host::SetProgressBarObserver(nullptr);
    SendMessageW(bar, PBM_SETPOS, 20, 0);
    EXPECT_EQ(reports.size(), expected.size()) << "a removed observer hears nothing";
    host::ResetWindows();
}

}  // namespace
