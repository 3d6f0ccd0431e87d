/*
 * Tests the host's single monitor: it starts at 1920 x 1080 and 96 DPI, host setters can change
 * its size and DPI, and host::ResetDisplay restores both defaults. Monitor lookup, the work area,
 * GetSystemMetrics and the desktop window all follow the size that is currently set.
 */
#include "host/win/monitor.h"

#include <gtest/gtest.h>

namespace {

class MonitorTest : public ::testing::Test {
protected:
    // These resets run after every test in this fixture, so a size, DPI or window set in one test
    // never carries into the next.
    void TearDown() override {
        host::ResetDisplay();
        host::ResetWindows();
    }
};

TEST_F(MonitorTest, OneMonitorOfSettableSize) {
    MONITORINFO info;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(POINT{5, 5}, MONITOR_DEFAULTTONULL), &info));
    EXPECT_EQ(info.rcMonitor, (RECT{0, 0, 1920, 1080}));
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);

    ASSERT_TRUE(host::SetMonitorSize(800, 600));
    // A zero width is refused and the 800 x 600 size stays, which the checks below rely on.
    EXPECT_FALSE(host::SetMonitorSize(0, 600));
    // x = 900 lies past the 800-pixel width, so DEFAULTTONULL finds no monitor, while
    // DEFAULTTONEAREST still returns the single one.
    EXPECT_EQ(MonitorFromPoint(POINT{900, 5}, MONITOR_DEFAULTTONULL), nullptr);
    HMONITOR nearest = MonitorFromPoint(POINT{900, 5}, MONITOR_DEFAULTTONEAREST);
    ASSERT_TRUE(GetMonitorInfoW(nearest, &info));
    EXPECT_EQ(info.rcMonitor, (RECT{0, 0, 800, 600}));
    RECT work;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work, (RECT{0, 0, 800, 600}));
    // With cbSize set to 0, GetMonitorInfoW fails.
    info.cbSize = 0;
    EXPECT_FALSE(GetMonitorInfoW(nearest, &info));
}

TEST_F(MonitorTest, DesktopCoversTheMonitorAndIsTheHostsOwn) {
    HWND desktop = GetDesktopWindow();
    ASSERT_NE(desktop, nullptr);
    EXPECT_EQ(GetDesktopWindow(), desktop);
    // The desktop window exists but is not counted among live windows.
    EXPECT_EQ(host::LiveWindowCount(), 0);
    host::SetMonitorSize(1024, 768);
    RECT r;
    ASSERT_TRUE(GetWindowRect(desktop, &r));
    EXPECT_EQ(r, (RECT{0, 0, 1024, 768}));
    // ResetWindows leaves the desktop in place, so GetDesktopWindow still returns a handle.
    host::ResetWindows();
    EXPECT_NE(GetDesktopWindow(), nullptr);
}

TEST_F(MonitorTest, DpiIsATestSetting) {
    EXPECT_EQ(host::ScreenDpi(), 96);
    EXPECT_TRUE(host::SetScreenDpi(144));
    EXPECT_FALSE(host::SetScreenDpi(0));
    EXPECT_EQ(GetDpiForSystem(), 144u);
    host::ResetDisplay();
    EXPECT_EQ(host::ScreenDpi(), 96);
}

}  // namespace
