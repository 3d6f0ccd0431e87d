#include "host/gdi/window_paint.h"

#include <gtest/gtest.h>

#include "host/gdi/device_context.h"
#include "host/gdi/gdi_object.h"
#include "host/win/window.h"
#include "tests/host/gdi/gdi_test_canvas.h"

namespace {

using gdi_test::Red;
HINSTANCE const Module = reinterpret_cast<HINSTANCE>(0x3000);
int paintCount = 0;

// Paints a red band over the top two rows, as a custom control would.
LRESULT CALLBACK PaintingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m != WM_PAINT) return DefWindowProcW(w, m, wp, lp);
    ++paintCount;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    HBRUSH red = CreateSolidBrush(Red);
    const RECT band{ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, 2};
    FillRect(dc, &band, red);
    DeleteObject(red);
    EndPaint(w, &ps);
    return 0;
}

class WindowPaintTest : public gdi_test::GdiTest {
protected:
    void SetUp() override {
        paintCount = 0;
        WNDCLASSEXW wc;
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = PaintingProc;
        wc.hInstance = Module;
        wc.lpszClassName = L"GdiPaintTest";
        ASSERT_NE(RegisterClassExW(&wc), 0);
        window = CreateWindowExW(0, L"GdiPaintTest", L"", WS_POPUP, 10, 20, 6, 4, nullptr, nullptr,
                                 Module, nullptr);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        if (IsWindow(window)) DestroyWindow(window);
        UnregisterClassW(L"GdiPaintTest", Module);
        host::SetPaintHook(nullptr);
        GdiTest::TearDown();
    }
    HWND window = nullptr;
};

TEST_F(WindowPaintTest, PaintingFillsTheWindowsSurface) {
    SendMessageW(window, WM_PAINT, 0, 0);
    EXPECT_EQ(paintCount, 1);
    HBITMAP surface = host::WindowBitmap(window);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(host::BitmapSize(surface), (SIZE{6, 4}));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(host::BitmapPixel(surface, x, y), y < 2 ? Red : RGB(0, 0, 0)) << x << y;
}

TEST_F(WindowPaintTest, SurfaceFollowsTheClientSizeAndKeepsItsPixels) {
    SendMessageW(window, WM_PAINT, 0, 0);
    HBITMAP surface = host::WindowBitmap(window);
    MoveWindow(window, 10, 20, 8, 1, FALSE);
    EXPECT_EQ(host::WindowBitmap(window), surface);
    EXPECT_EQ(host::BitmapSize(surface), (SIZE{8, 1}));
    EXPECT_EQ(host::BitmapPixel(surface, 5, 0), Red);
    EXPECT_EQ(host::BitmapPixel(surface, 6, 0), RGB(0, 0, 0));
}

TEST_F(WindowPaintTest, BackBufferCopiedToTheWindow) {
    HDC windowDc = GetDC(window);
    ASSERT_NE(windowDc, nullptr);
    HDC memory = CreateCompatibleDC(windowDc);
    HBITMAP back = CreateCompatibleBitmap(windowDc, 7, 5);
    HGDIOBJ old = SelectObject(memory, back);
    SetPixel(memory, 3, 2, Red);
    BitBlt(windowDc, 0, 0, 6, 4, memory, 0, 0, SRCCOPY);
    EXPECT_EQ(host::BitmapPixel(host::WindowBitmap(window), 3, 2), Red);
    EXPECT_EQ(SelectObject(windowDc, back), nullptr) << "a window's surface stays selected";
    EXPECT_EQ(SelectObject(memory, host::WindowBitmap(window)), nullptr);
    EXPECT_FALSE(DeleteDC(windowDc));
    SelectObject(memory, old);
    DeleteObject(back);
    DeleteDC(memory);
    EXPECT_EQ(ReleaseDC(nullptr, windowDc), 0);
    EXPECT_EQ(ReleaseDC(window, windowDc), 1);
}

TEST_F(WindowPaintTest, PaintHookNarrowsThePaintedArea) {
    host::SetPaintHook([](HWND, PAINTSTRUCT& ps) {
        ps.rcPaint = {2, 0, 4, 4};
        ps.fErase = TRUE;
    });
    SendMessageW(window, WM_PAINT, 0, 0);
    HBITMAP surface = host::WindowBitmap(window);
    EXPECT_EQ(host::BitmapPixel(surface, 1, 0), RGB(0, 0, 0));
    EXPECT_EQ(host::BitmapPixel(surface, 2, 0), Red);
    EXPECT_EQ(host::BitmapPixel(surface, 4, 0), RGB(0, 0, 0));
}

TEST_F(WindowPaintTest, DestroyedWindowsHaveNoSurface) {
    SendMessageW(window, WM_PAINT, 0, 0);
    DestroyWindow(window);
    EXPECT_EQ(host::WindowBitmap(window), nullptr);
    EXPECT_EQ(GetDC(window), nullptr);
    PAINTSTRUCT ps;
    EXPECT_EQ(BeginPaint(window, &ps), nullptr);
}

}  // namespace
