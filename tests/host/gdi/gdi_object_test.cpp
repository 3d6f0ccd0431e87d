/*
 * Tests the drawing object module directly: colour packing, the BITMAP geometry GetObject reports,
 * which sizes and depths are refused, initial pixel data, the live object count and its reset, and
 * pen style checks. The GdiTest fixture checks after each test that the live count has returned to
 * zero.
 */
#include "host/gdi/gdi_object.h"

#include <gtest/gtest.h>

#include "host/gdi/device_context.h"
#include "tests/host/gdi/gdi_test_canvas.h"

namespace {

class GdiObjectTest : public gdi_test::GdiTest {};

TEST_F(GdiObjectTest, ColourValuesPackRedFirst) {
    constexpr COLORREF c = RGB(0x12, 0x34, 0x56);
    static_assert(c == 0x563412);
    static_assert(GetRValue(c) == 0x12 && GetGValue(c) == 0x34 && GetBValue(c) == 0x56);
}

TEST_F(GdiObjectTest, GetObjectReportsBitmapGeometry) {
    struct Case {
        int width, height;
        UINT bits;
        LONG rowBytes;
    };
    // Row bytes round up to a multiple of four. Three pixels at 24 bits is 9 bytes, padded to 12;
    // four pixels is exactly 12; three at 32 bits is 12.
    for (const Case& c : {Case{3, 2, 24, 12}, Case{4, 1, 24, 12}, Case{3, 5, 32, 12}}) {
        SCOPED_TRACE(c.width * 100 + static_cast<int>(c.bits));
        HBITMAP b = CreateBitmap(c.width, c.height, 1, c.bits, nullptr);
        ASSERT_NE(b, nullptr);
        // A null buffer asks for the size only. A buffer one byte short of BITMAP returns 0, as
        // does asking a pen for bitmap data.
        EXPECT_EQ(GetObject(b, 0, nullptr), static_cast<int>(sizeof(BITMAP)));
        BITMAP info;
        ASSERT_EQ(GetObjectW(b, sizeof(info), &info), static_cast<int>(sizeof(BITMAP)));
        EXPECT_EQ(info.bmWidth, c.width);
        EXPECT_EQ(info.bmHeight, c.height);
        EXPECT_EQ(info.bmBitsPixel, c.bits);
        EXPECT_EQ(info.bmWidthBytes, c.rowBytes);
        EXPECT_EQ(GetObjectW(b, sizeof(info) - 1, &info), 0);
        DeleteObject(b);
    }
    EXPECT_EQ(GetObjectW(GetStockObject(BLACK_PEN), sizeof(BITMAP), nullptr), 0);
}

TEST_F(GdiObjectTest, BitmapsOfImpossibleSizesAreRefused) {
    HDC dc = CreateCompatibleDC(nullptr);
    // Zero or negative sides, a width of 32769, 8-bit depth and an unknown context handle each
    // yield null.
    for (const SIZE s : {SIZE{0, 4}, SIZE{4, 0}, SIZE{-1, 4}, SIZE{32769, 1}}) {
        SCOPED_TRACE(s.cx);
        EXPECT_EQ(CreateCompatibleBitmap(dc, s.cx, s.cy), nullptr);
    }
    EXPECT_EQ(CreateBitmap(2, 2, 1, 8, nullptr), nullptr);
    EXPECT_EQ(
        CreateCompatibleBitmap(reinterpret_cast<HDC>(static_cast<std::uintptr_t>(0x1234)), 2, 2),
        nullptr);
    DeleteDC(dc);
}

TEST_F(GdiObjectTest, CreateBitmapTakesInitialPixels) {
    // Pixels are row-major, so (0,1) is the third entry. Its top byte is dropped on load, so it
    // reads back as plain RGB(7,8,9).
    const COLORREF bits[] = {RGB(1, 2, 3), RGB(4, 5, 6), 0xFF000000 | RGB(7, 8, 9), 0};
    HBITMAP b = CreateBitmap(2, 2, 1, 24, bits);
    EXPECT_EQ(host::BitmapSize(b), (SIZE{2, 2}));
    EXPECT_EQ(host::BitmapPixel(b, 1, 0), RGB(4, 5, 6));
    EXPECT_EQ(host::BitmapPixel(b, 0, 1), RGB(7, 8, 9));
    // x 2 is outside the two-pixel width, and a deleted bitmap has no pixels.
    EXPECT_EQ(host::BitmapPixel(b, 2, 0), CLR_INVALID);
    DeleteObject(b);
    EXPECT_TRUE(host::BitmapPixels(b).empty());
}

TEST_F(GdiObjectTest, LiveCountFollowsCreationAndDeletion) {
    const int start = host::LiveGdiObjectCount();
    HDC dc = CreateCompatibleDC(nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(1, 1, 1));
    HPEN pen = CreatePen(PS_DOT, 1, 0);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 2, 2);
    // The two stock lookups add nothing to the count, so the rise of four comes from the context,
    // brush, pen and bitmap.
    GetStockObject(WHITE_BRUSH);
    GetSysColorBrush(COLOR_WINDOW);
    EXPECT_EQ(host::LiveGdiObjectCount(), start + 4);
    DeleteObject(brush);
    DeleteObject(pen);
    DeleteObject(bitmap);
    DeleteDC(dc);
    EXPECT_EQ(host::LiveGdiObjectCount(), start);
}

TEST_F(GdiObjectTest, ResetFreesEverything) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(1, 1, 1));
    SelectObject(dc, brush);
    // ResetGdi frees the context and the brush selected into it, after which deleting either
    // handle fails.
    host::ResetGdi();
    EXPECT_EQ(host::LiveGdiObjectCount(), 0);
    EXPECT_FALSE(DeleteObject(brush));
    EXPECT_FALSE(DeleteDC(dc));
}

TEST_F(GdiObjectTest, PensRejectUnknownStyles) {
    EXPECT_EQ(CreatePen(42, 1, 0), nullptr);
    HPEN wide = CreatePen(PS_SOLID, 3, RGB(255, 255, 255));
    gdi_test::Canvas canvas(7, 7);
    HGDIOBJ old = SelectObject(canvas.dc, wide);
    MoveToEx(canvas.dc, 3, 3, nullptr);
    // The line draws only (3,3), so the width-3 stamp covers x and y 2..4.
    LineTo(canvas.dc, 4, 3);
    EXPECT_EQ(canvas.Marked().size(), 9u) << "a 3-pixel pen stamps a 3x3 square";
    SelectObject(canvas.dc, old);
    DeleteObject(wide);
}

}  // namespace
