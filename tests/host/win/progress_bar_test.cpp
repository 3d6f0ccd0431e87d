#include "host/win/progress_bar.h"

#include <gtest/gtest.h>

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

}  // namespace
