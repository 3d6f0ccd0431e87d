#include "host/ui/ui_helpers.h"

#include <gtest/gtest.h>

#include "host/gdi/device_context.h"
#include "host/gdi/gdi_object.h"
#include "host/ui/color_manager.h"
#include "host/win/monitor.h"
#include "tests/host/ui/ui_test_support.h"

namespace {

using UiHelpersTest = UiTest;

TEST_F(UiHelpersTest, CenterWindowPlacesTheWindowOverItsParent) {
    MoveWindow(parent, 100, 50, 400, 300, FALSE);
    HWND popup = CreateWindowExW(0, L"UiTestParent", L"", WS_POPUP, 0, 0, 100, 50, parent, nullptr,
                                 nullptr, nullptr);
    ASSERT_TRUE(CenterWindow(popup, parent));
    RECT r;
    GetWindowRect(popup, &r);
    EXPECT_EQ(r, (RECT{250, 175, 350, 225}));
}

TEST_F(UiHelpersTest, CenterWindowWithoutParentUsesTheScreen) {
    ASSERT_TRUE(CenterWindow(parent, nullptr));
    RECT r;
    GetWindowRect(parent, &r);
    EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - 400) / 2);
    EXPECT_EQ(r.top, (GetSystemMetrics(SM_CYSCREEN) - 400) / 2);
    EXPECT_FALSE(CenterWindow(nullptr, parent));
}

TEST_F(UiHelpersTest, FixedFontIsOneStockFont) {
    HFONT font = GetFixedFont();
    EXPECT_NE(font, nullptr);
    EXPECT_EQ(GetFixedFont(), font);
}

TEST_F(UiHelpersTest, WhiteRect3DDrawsTheFrameInsideTheRectangle) {
    host::SetCustomColor(116, RGB(30, 40, 50));
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 5, 5);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const COLORREF white = RGB(255, 255, 255);
    const COLORREF shadow = RGB(30, 40, 50);
    struct Case {
        BOOL in;
        COLORREF topLeft;
        COLORREF bottomRight;
    };
    for (const Case& c : {Case{TRUE, shadow, white}, Case{FALSE, white, shadow}}) {
        SCOPED_TRACE(c.in);
        WhiteRect3D(dc, RECT{0, 0, 4, 4}, c.in);
        EXPECT_EQ(host::BitmapPixel(bitmap, 0, 0), c.topLeft);
        EXPECT_EQ(host::BitmapPixel(bitmap, 3, 0), c.topLeft);  // corners go to top and left
        EXPECT_EQ(host::BitmapPixel(bitmap, 0, 3), c.topLeft);
        EXPECT_EQ(host::BitmapPixel(bitmap, 3, 3), c.bottomRight);
        EXPECT_EQ(host::BitmapPixel(bitmap, 3, 1), c.bottomRight);
        EXPECT_EQ(host::BitmapPixel(bitmap, 1, 1), RGB(0, 0, 0));  // inside untouched
        EXPECT_EQ(host::BitmapPixel(bitmap, 4, 4), RGB(0, 0, 0));  // right and bottom excluded
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    host::ResetColorManager();
}

}  // namespace
