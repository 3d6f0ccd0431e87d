/*
 * Exercises the host's drawing context on small memory canvases: rectangle fills and frames, line
 * rasterising with pen styles and mix modes, block transfers with raster operations, stretching,
 * pixel access and selection rules. Each test draws through the Win32-style calls, then compares
 * either the set of pixels differing from black or exact colours read back from the bitmap. The
 * GdiTest fixture fails a test that leaves drawing objects alive, so created pens, brushes and
 * contexts are released through Selected, Canvas or an explicit delete.
 */
#include "host/gdi/device_context.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "host/gdi/gdi_object.h"
#include "tests/host/gdi/gdi_test_canvas.h"

namespace {

using gdi_test::Canvas;
using gdi_test::Selected;
using PixelSet = std::set<std::pair<int, int>>;

using gdi_test::Red;
constexpr COLORREF White = RGB(255, 255, 255);

class DeviceContextTest : public gdi_test::GdiTest {};

// The right and bottom edges are excluded, so RECT{1,1,4,3} fills x 1..3 on rows 1 and 2, six
// pixels.
TEST_F(DeviceContextTest, FillRectExcludesRightAndBottomEdges) {
    Canvas canvas(6, 5);
    HBRUSH red = CreateSolidBrush(Red);
    const RECT r{1, 1, 4, 3};
    EXPECT_NE(FillRect(canvas.dc, &r, red), 0);
    EXPECT_EQ(canvas.Marked(), (PixelSet{{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}));
    EXPECT_EQ(canvas.At(1, 1), Red);
    DeleteObject(red);
}

TEST_F(DeviceContextTest, FillRectClipsAndIgnoresEmptyRectangles) {
    Canvas canvas(4, 4);
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    // Zero width, left past right, and top past bottom each draw nothing.
    for (const RECT& empty : {RECT{2, 2, 2, 4}, RECT{3, 1, 1, 3}, RECT{1, 3, 3, 1}})
        FillRect(canvas.dc, &empty, white);
    EXPECT_TRUE(canvas.Marked().empty());
    // The part outside the 4x4 surface is clipped away, leaving only row 3 across all four
    // columns.
    const RECT beyond{-5, 3, 100, 100};
    FillRect(canvas.dc, &beyond, white);
    EXPECT_EQ(canvas.Marked(), (PixelSet{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
}

TEST_F(DeviceContextTest, SystemColourIndexServesAsBrush) {
    Canvas canvas(2, 2);
    const RECT all{0, 0, 2, 2};
    // A system colour index plus one, passed as the brush handle, fills with that system colour,
    // just as the brush from GetSysColorBrush does.
    FillRect(canvas.dc, &all,
             reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1)));
    EXPECT_EQ(canvas.At(1, 1), GetSysColor(COLOR_BTNFACE));
    FillRect(canvas.dc, &all, GetSysColorBrush(COLOR_WINDOW));
    EXPECT_EQ(canvas.At(0, 0), GetSysColor(COLOR_WINDOW));
}

TEST_F(DeviceContextTest, FrameRectDrawsTheInnerBorder) {
    Canvas canvas(5, 5);
    // The one-pixel frame lies inside the rectangle: the 3x3 block from (1,1) to (3,3) without its
    // centre (2,2), eight pixels.
    const RECT r{1, 1, 4, 4};
    FrameRect(canvas.dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(canvas.Marked(),
              (PixelSet{{1, 1}, {2, 1}, {3, 1}, {1, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}}));
}

// Each case lists the exact pixels drawn. The endpoint is never drawn, so a one-pixel step draws
// one pixel and a zero-length line draws none.
TEST_F(DeviceContextTest, LinesLeaveOutTheirLastPixel) {
    struct Case {
        const char* name;
        POINT from, to;
        PixelSet expected;
    };
    const std::vector<Case> cases = {
        {"horizontal", {0, 0}, {4, 0}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {"leftwards", {4, 1}, {1, 1}, {{4, 1}, {3, 1}, {2, 1}}},
        {"vertical", {2, 0}, {2, 3}, {{2, 0}, {2, 1}, {2, 2}}},
        {"diagonal", {0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
        {"diagonal back", {3, 3}, {0, 0}, {{3, 3}, {2, 2}, {1, 1}}},
        {"shallow", {0, 0}, {4, 1}, {{0, 0}, {1, 0}, {2, 0}, {3, 1}}},
        {"shallow up-left", {4, 0}, {0, 2}, {{4, 0}, {3, 0}, {2, 1}, {1, 1}}},
        {"steep", {0, 0}, {1, 3}, {{0, 0}, {0, 1}, {1, 2}}},
        {"steep upwards", {1, 5}, {3, 0}, {{1, 5}, {1, 4}, {2, 3}, {2, 2}, {3, 1}}},
        {"one pixel", {2, 2}, {3, 2}, {{2, 2}}},
        {"zero length", {2, 2}, {2, 2}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(6, 6);
        const Selected pen(canvas.dc, GetStockObject(WHITE_PEN));
        MoveToEx(canvas.dc, c.from.x, c.from.y, nullptr);
        LineTo(canvas.dc, c.to.x, c.to.y);
        EXPECT_EQ(canvas.Marked(), c.expected);
        POINT position;
        // MoveToEx reports the previous current position, which LineTo left at the line's
        // endpoint.
        MoveToEx(canvas.dc, 0, 0, &position);
        EXPECT_EQ(position, c.to);
    }
}

// Polyline shares each corner between two segments, and each segment skips its last pixel, so the
// 12 border pixels of the 4x4 outline are each drawn once.
TEST_F(DeviceContextTest, JoinedLinesDrawEveryCornerOnce) {
    Canvas canvas(6, 6);
    const Selected pen(canvas.dc, CreatePen(PS_SOLID, 1, White));
    SetROP2(canvas.dc, R2_XORPEN);
    const POINT square[] = {{1, 1}, {4, 1}, {4, 4}, {1, 4}, {1, 1}};
    Polyline(canvas.dc, square, 5);
    // With XOR a pixel drawn twice would be black again.
    EXPECT_EQ(canvas.Marked().size(), 12u);
}

// The dot phase carries from one LineTo to the next. The first line draws 0..2 and skips 3..4. The
// second continues the gap at 5, draws 6..8, skips 9..11, draws 12..13 and leaves out its endpoint
// 14.
TEST_F(DeviceContextTest, DottedPenIsThreeOnThreeOffAcrossJoinedLines) {
    Canvas canvas(16, 2);
    const Selected dot(canvas.dc, CreatePen(PS_DOT, 1, White));
    SetBkMode(canvas.dc, TRANSPARENT);
    MoveToEx(canvas.dc, 0, 0, nullptr);
    LineTo(canvas.dc, 5, 0);
    LineTo(canvas.dc, 14, 0);
    const PixelSet expected = {{0, 0}, {1, 0}, {2, 0}, {6, 0}, {7, 0}, {8, 0}, {12, 0}, {13, 0}};
    EXPECT_EQ(canvas.Marked(), expected);

    // MoveToEx restarts the pattern; an opaque background fills the gaps.
    SetBkMode(canvas.dc, OPAQUE);
    SetBkColor(canvas.dc, Red);
    MoveToEx(canvas.dc, 4, 1, nullptr);
    LineTo(canvas.dc, 12, 1);
    // In OPAQUE mode the gap pixels take the background colour Red, while pixel 12, the endpoint,
    // stays black.
    const COLORREF row[] = {White, White, White, Red, Red, Red, White, White};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(canvas.At(4 + i, 1), row[i]) << i;
    EXPECT_EQ(canvas.At(12, 1), RGB(0, 0, 0));
}

TEST_F(DeviceContextTest, PenModesCombinePenAndDestination) {
    constexpr COLORREF P = 0x00F0CC0F;
    constexpr COLORREF D = 0x00AA55FF;
    // Inverted expectations are masked to the low 24 bits because ~ would also set the top byte.
    // Pixel 1 is the line's endpoint and keeps D.
    struct Case {
        int mode;
        COLORREF expected;
    };
    for (const Case& c :
         {Case{R2_BLACK, 0}, Case{R2_WHITE, 0xFFFFFF}, Case{R2_COPYPEN, P},
          Case{R2_NOTCOPYPEN, ~P & 0xFFFFFF}, Case{R2_NOP, D}, Case{R2_NOT, ~D & 0xFFFFFF},
          Case{R2_XORPEN, P ^ D}, Case{R2_MASKPEN, P & D}, Case{R2_MERGEPEN, P | D},
          Case{R2_NOTXORPEN, ~(P ^ D) & 0xFFFFFF}}) {
        SCOPED_TRACE(c.mode);
        Canvas canvas(2, 1, D);
        const Selected pen(canvas.dc, CreatePen(PS_SOLID, 1, P));
        // SetROP2 returns the previous mode, and every fresh canvas starts in R2_COPYPEN.
        EXPECT_EQ(SetROP2(canvas.dc, c.mode), R2_COPYPEN);
        MoveToEx(canvas.dc, 0, 0, nullptr);
        LineTo(canvas.dc, 1, 0);
        EXPECT_EQ(canvas.At(0, 0), c.expected);
        EXPECT_EQ(canvas.At(1, 0), D);
    }
}

TEST_F(DeviceContextTest, BlitRasterOperations) {
    constexpr COLORREF S = 0x00F0CC0F;
    constexpr COLORREF D = 0x00AA55FF;
    struct Case {
        const char* name;
        DWORD rop;
        COLORREF expected;
    };
    for (const Case& c :
         {Case{"SRCCOPY", SRCCOPY, S}, Case{"SRCAND", SRCAND, S & D},
          Case{"SRCPAINT", SRCPAINT, S | D}, Case{"SRCINVERT", SRCINVERT, S ^ D},
          Case{"NOTSRCCOPY", NOTSRCCOPY, ~S & 0xFFFFFF},
          Case{"DSTINVERT", DSTINVERT, ~D & 0xFFFFFF}, Case{"BLACKNESS", BLACKNESS, 0},
          Case{"WHITENESS", WHITENESS, 0xFFFFFF}, Case{"PATCOPY", PATCOPY, Red}}) {
        SCOPED_TRACE(c.name);
        Canvas source(1, 1, S);
        Canvas dest(1, 1, D);
        // PATCOPY ignores the source and fills with the brush selected into the destination, here
        // Red.
        const Selected red(dest.dc, CreateSolidBrush(Red));
        ASSERT_TRUE(BitBlt(dest.dc, 0, 0, 1, 1, source.dc, 0, 0, c.rop));
        EXPECT_EQ(dest.At(0, 0), c.expected);
    }
}

// Gives each pixel a distinct colour, then draws a dotted grey outline with XOR. Each changed
// pixel differs by exactly the pen colour, and a second identical outline restores every pixel,
// gaps included.
TEST_F(DeviceContextTest, XorDrawnTwiceRestoresThePicture) {
    Canvas canvas(12, 10);
    auto pixels = host::BitmapPixels(canvas.bitmap);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<COLORREF>(i * 0x010305);
    const std::vector<COLORREF> before = canvas.Pixels();

    const Selected grey(canvas.dc, CreatePen(PS_DOT, 1, RGB(0x80, 0x80, 0x80)));
    // The null brush leaves the interior untouched, so only the outline is XORed.
    const Selected hollow(canvas.dc, GetStockObject(NULL_BRUSH));
    SetROP2(canvas.dc, R2_XORPEN);
    SetBkMode(canvas.dc, TRANSPARENT);
    Rectangle(canvas.dc, 1, 2, 11, 9);
    const std::vector<COLORREF> once = canvas.Pixels();
    EXPECT_NE(once, before);
    for (std::size_t i = 0; i < once.size(); ++i)
        if (once[i] != before[i]) {
            EXPECT_EQ(once[i] ^ before[i], 0x808080u);
        }
    Rectangle(canvas.dc, 1, 2, 11, 9);
    EXPECT_EQ(canvas.Pixels(), before);
}

TEST_F(DeviceContextTest, RectangleOutlinesWithPenAndFillsWithBrush) {
    Canvas canvas(6, 6);
    const Selected red(canvas.dc, CreateSolidBrush(Red));
    const Selected white(canvas.dc, GetStockObject(WHITE_PEN));
    Rectangle(canvas.dc, 1, 1, 5, 4);
    // Rectangle(1,1,5,4) covers x 1..4 and y 1..3, twelve pixels. The pen draws the border and the
    // brush fills the inner (2,2) and (3,2), while (5,4) stays black.
    EXPECT_EQ(canvas.Marked(RGB(0, 0, 0)).size(), 12u);
    EXPECT_EQ(canvas.At(1, 1), White);
    EXPECT_EQ(canvas.At(4, 3), White);
    EXPECT_EQ(canvas.At(2, 2), Red);
    EXPECT_EQ(canvas.At(3, 2), Red);
    EXPECT_EQ(canvas.At(5, 4), RGB(0, 0, 0));

    // The null pen leaves a fill one pixel smaller on the right and bottom.
    const RECT all{0, 0, 6, 6};
    FillRect(canvas.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SelectObject(canvas.dc, GetStockObject(NULL_PEN));
    // With the null pen, Rectangle(1,1,4,3) fills only x 1..2 on row 1.
    Rectangle(canvas.dc, 1, 1, 4, 3);
    EXPECT_EQ(canvas.Marked(), (PixelSet{{1, 1}, {2, 1}}));
}

TEST_F(DeviceContextTest, EllipseStaysInItsBoxAndIsSymmetric) {
    Canvas canvas(12, 10);
    const Selected red(canvas.dc, CreateSolidBrush(Red));
    const Selected white(canvas.dc, GetStockObject(WHITE_PEN));
    Ellipse(canvas.dc, 1, 1, 11, 9);
    // Every marked pixel lies inside the half-open box and mirrors about x 5.5 and y 4.5, so x
    // maps to 11 - x and y to 9 - y.
    for (const auto& [x, y] : canvas.Marked()) {
        EXPECT_TRUE(x >= 1 && x < 11 && y >= 1 && y < 9) << x << "," << y;
        EXPECT_EQ(canvas.At(x, y), canvas.At(11 - x, y)) << x << "," << y;
        EXPECT_EQ(canvas.At(x, y), canvas.At(x, 9 - y)) << x << "," << y;
    }
    EXPECT_EQ(canvas.At(6, 5), Red);
    EXPECT_EQ(canvas.At(1, 5), White);
    EXPECT_EQ(canvas.At(1, 1), RGB(0, 0, 0));
}

TEST_F(DeviceContextTest, PolyBezierNeedsThreeNPlusOnePointsAndIsDeterministic) {
    Canvas canvas(10, 10);
    const Selected white(canvas.dc, GetStockObject(WHITE_PEN));
    const POINT straight[] = {{0, 2}, {2, 2}, {4, 2}, {6, 2}};
    // Neither 3 nor 5 has the form 3n+1 (4, 7, ...), so both calls fail without drawing.
    EXPECT_FALSE(PolyBezier(canvas.dc, straight, 3));
    EXPECT_FALSE(PolyBezier(canvas.dc, straight, 5));
    EXPECT_TRUE(canvas.Marked().empty());
    ASSERT_TRUE(PolyBezier(canvas.dc, straight, 4));
    // Collinear control points give a straight run from x 0 to 5; the end point (6,2) is left out,
    // as with a line.
    EXPECT_EQ(canvas.Marked(), (PixelSet{{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}));

    const POINT curve[] = {{0, 9}, {0, 0}, {9, 0}, {9, 9}, {5, 9}, {5, 5}, {1, 5}};
    // Two separate canvases drawing the same seven-point curve must match pixel for pixel, and the
    // curve starts at its first point (0,9).
    Canvas first(10, 10), second(10, 10);
    for (Canvas* c : {&first, &second}) {
        const Selected pen(c->dc, GetStockObject(WHITE_PEN));
        PolyBezier(c->dc, curve, 7);
    }
    EXPECT_EQ(first.Pixels(), second.Pixels());
    EXPECT_EQ(first.At(0, 9), White);
}

TEST_F(DeviceContextTest, PixelsReadAndWriteInsideTheSurfaceOnly) {
    Canvas canvas(3, 2);
    // SetPixel returns the colour it set. Points outside the 3x2 surface, such as x 3 or y 2, give
    // CLR_INVALID for both reading and writing.
    EXPECT_EQ(SetPixel(canvas.dc, 2, 1, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(canvas.dc, 2, 1), RGB(1, 2, 3));
    for (const POINT p : {POINT{3, 0}, POINT{0, 2}, POINT{-1, 0}}) {
        EXPECT_EQ(SetPixel(canvas.dc, p.x, p.y, White), CLR_INVALID);
        EXPECT_EQ(GetPixel(canvas.dc, p.x, p.y), CLR_INVALID);
    }
    // The pen mode does not apply to SetPixel.
    SetROP2(canvas.dc, R2_XORPEN);
    SetPixel(canvas.dc, 2, 1, Red);
    EXPECT_EQ(canvas.At(2, 1), Red);
}

TEST_F(DeviceContextTest, BitBltCopiesClipsAndXors) {
    Canvas source(3, 2);
    Canvas dest(4, 4, White);
    auto pixels = host::BitmapPixels(source.bitmap);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = RGB(10 * static_cast<int>(i + 1), 0, 0);

    // Pixels whose source lies outside the source surface are left alone.
    ASSERT_TRUE(BitBlt(dest.dc, 2, 1, 3, 3, source.dc, 1, 0, SRCCOPY));
    EXPECT_EQ(dest.At(2, 1), RGB(20, 0, 0));
    EXPECT_EQ(dest.At(3, 1), RGB(30, 0, 0));
    EXPECT_EQ(dest.At(2, 2), RGB(50, 0, 0));
    EXPECT_EQ(dest.At(3, 2), RGB(60, 0, 0));
    EXPECT_EQ(dest.At(2, 3), White);
    EXPECT_EQ(dest.At(1, 1), White);

    const std::vector<COLORREF> before = dest.Pixels();
    // SRCINVERT XORs the source in, so applying it twice brings the destination back to its
    // earlier pixels.
    BitBlt(dest.dc, 0, 0, 3, 2, source.dc, 0, 0, SRCINVERT);
    EXPECT_EQ(dest.At(0, 0), White ^ RGB(10, 0, 0));
    BitBlt(dest.dc, 0, 0, 3, 2, source.dc, 0, 0, SRCINVERT);
    EXPECT_EQ(dest.Pixels(), before);
    // A null source context makes the call fail.
    EXPECT_FALSE(BitBlt(dest.dc, 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
}

TEST_F(DeviceContextTest, BitBltWithinOneSurfaceReadsTheSourceFirst) {
    Canvas canvas(4, 1);
    auto pixels = host::BitmapPixels(canvas.bitmap);
    for (int i = 0; i < 4; ++i)
        pixels[static_cast<std::size_t>(i)] = RGB(i + 1, 0, 0);
    // Shifting the row right by one inside the same surface gives 1,1,2,3. Reading pixels as they
    // are overwritten would spread 1 across the whole row.
    BitBlt(canvas.dc, 1, 0, 3, 1, canvas.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(canvas.Pixels(),
              (std::vector<COLORREF>{RGB(1, 0, 0), RGB(1, 0, 0), RGB(2, 0, 0), RGB(3, 0, 0)}));
}

TEST_F(DeviceContextTest, StretchBltSamplesTheNearestSourcePixel) {
    Canvas source(4, 2);
    auto pixels = host::BitmapPixels(source.bitmap);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = RGB(static_cast<int>(i + 1), 0, 0);
    Canvas up(8, 4);
    ASSERT_TRUE(StretchBlt(up.dc, 0, 0, 8, 4, source.dc, 0, 0, 4, 2, SRCCOPY));
    // Doubling 4x2 to 8x4 maps each destination pixel to source (x/2, y/2), whose value is 1 + x/2
    // + 4*(y/2).
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(up.At(x, y), RGB(1 + x / 2 + 4 * (y / 2), 0, 0));
    // Source row 1 holds 5..8, so sampling its columns 1 and 3 yields 6 and 8.
    Canvas down(2, 1);
    StretchBlt(down.dc, 0, 0, 2, 1, source.dc, 0, 0, 4, 2, SRCCOPY);
    // Centres 1 and 3 of the top row; row 1 of 2 is sampled for the single row.
    EXPECT_EQ(down.Pixels(), (std::vector<COLORREF>{RGB(6, 0, 0), RGB(8, 0, 0)}));
    // A negative destination width makes StretchBlt fail.
    EXPECT_FALSE(StretchBlt(down.dc, 0, 0, -2, 1, source.dc, 0, 0, 4, 2, SRCCOPY));
}

TEST_F(DeviceContextTest, PatBltUsesTheSelectedBrush) {
    Canvas canvas(3, 3);
    const Selected red(canvas.dc, CreateSolidBrush(Red));
    // Negative extents run left and up from the origin: (2,2) with -2 by -1 covers x 0..1 on row
    // 1.
    PatBlt(canvas.dc, 2, 2, -2, -1, PATCOPY);
    EXPECT_EQ(canvas.Marked(), (PixelSet{{0, 1}, {1, 1}}));
    // PATINVERT XORs the red brush into every pixel, turning the two red pixels black and the
    // black ones red.
    PatBlt(canvas.dc, 0, 0, 3, 3, PATINVERT);
    EXPECT_EQ(canvas.At(0, 1), RGB(0, 0, 0));
    EXPECT_EQ(canvas.At(2, 2), Red);
    // SRCCOPY needs a source, so PatBlt refuses it.
    EXPECT_FALSE(PatBlt(canvas.dc, 0, 0, 1, 1, SRCCOPY));
}

TEST_F(DeviceContextTest, SelectObjectGuardsBitmapsAndSelectedObjects) {
    Canvas canvas(2, 2);
    HDC other = CreateCompatibleDC(canvas.dc);
    // The bitmap is already selected into canvas.dc, so a second context cannot take it.
    EXPECT_EQ(SelectObject(other, canvas.bitmap), nullptr) << "a bitmap lives in one context";
    HPEN pen = CreatePen(PS_SOLID, 1, Red);
    HGDIOBJ old = SelectObject(other, pen);
    EXPECT_EQ(old, GetStockObject(BLACK_PEN));
    // A selected pen cannot be deleted. Once deselected it deletes once, and after that its handle
    // can no longer be selected.
    EXPECT_FALSE(DeleteObject(pen)) << "still selected";
    EXPECT_EQ(SelectObject(other, old), pen);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_EQ(SelectObject(other, pen), nullptr);
    // Deleting a stock object reports success but leaves it usable, as the next selection shows.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));
    EXPECT_EQ(SelectObject(other, GetStockObject(BLACK_PEN)), GetStockObject(BLACK_PEN));
    EXPECT_TRUE(DeleteDC(other));
    // A deleted context fails a second DeleteDC, and drawing calls on it return 0.
    EXPECT_FALSE(DeleteDC(other));
    EXPECT_EQ(FillRect(other, nullptr, nullptr), 0);
}

}  // namespace
