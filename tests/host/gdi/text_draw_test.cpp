#include "host/gdi/text_draw.h"

#include <gtest/gtest.h>

#include "host/gdi/device_context.h"
#include "host/gdi/gdi_object.h"
#include "tests/host/gdi/gdi_test_canvas.h"

namespace {

using gdi_test::Canvas;

class TextDrawTest : public gdi_test::GdiTest {
protected:
    void SetUp() override { host::ClearTextRecords(); }
};

TEST_F(TextDrawTest, DrawTextIsRecordedWithRectangleColourAndFormat) {
    Canvas canvas(100, 60, RGB(9, 9, 9));
    SetBkMode(canvas.dc, TRANSPARENT);
    SetTextColor(canvas.dc, RGB(1, 2, 3));
    RECT r{13, 1, 87, 28};
    const UINT format = DT_NOCLIP | DT_BOTTOM;
    EXPECT_EQ(DrawTextW(canvas.dc, L"[Ctrl]\n  Drag", -1, &r, format), 32);
    ASSERT_EQ(host::TextRecords().size(), 1u);
    const host::TextRecord& t = host::TextRecords()[0];
    EXPECT_EQ(t.text, L"[Ctrl]\n  Drag");
    EXPECT_EQ(t.rect, (RECT{13, 1, 87, 28}));
    // DT_BOTTOM acts on single lines only, so two lines start at the top.
    EXPECT_EQ(t.bounds, (RECT{13, 1, 13 + 6 * 8, 33}));
    EXPECT_EQ(t.color, RGB(1, 2, 3));
    EXPECT_EQ(t.format, format);
    EXPECT_TRUE(t.transparent);
    EXPECT_EQ(t.target, canvas.bitmap);
    EXPECT_TRUE(canvas.Marked(RGB(9, 9, 9)).empty()) << "transparent text draws nothing";
}

TEST_F(TextDrawTest, SingleLinePlacement) {
    struct Case {
        UINT format;
        RECT bounds;
        int answer;
    };
    // "abcd" is 32 x 16 in a 100 x 40 rectangle at (10, 20).
    for (const Case& c : {Case{DT_SINGLELINE, {10, 20, 42, 36}, 16},
                          Case{DT_SINGLELINE | DT_CENTER | DT_VCENTER, {44, 32, 76, 48}, 28},
                          Case{DT_SINGLELINE | DT_RIGHT | DT_BOTTOM, {78, 44, 110, 60}, 40}}) {
        SCOPED_TRACE(c.format);
        host::ClearTextRecords();
        Canvas canvas(2, 2);
        RECT r{10, 20, 110, 60};
        EXPECT_EQ(DrawTextW(canvas.dc, L"abcd", 4, &r, c.format), c.answer);
        ASSERT_EQ(host::TextRecords().size(), 1u);
        EXPECT_EQ(host::TextRecords()[0].bounds, c.bounds);
    }
}

TEST_F(TextDrawTest, CalcRectMeasuresLinesWithoutDrawing) {
    Canvas canvas(2, 2);
    RECT r{5, 7, 6, 8};
    EXPECT_EQ(DrawTextW(canvas.dc, L"one\r\nthree\nx", -1, &r, DT_CALCRECT), 48);
    EXPECT_EQ(r, (RECT{5, 7, 5 + 40, 7 + 48}));
    RECT single{0, 0, 0, 0};
    EXPECT_EQ(DrawTextW(canvas.dc, L"a\nb", -1, &single, DT_CALCRECT | DT_SINGLELINE), 16);
    EXPECT_EQ(single.right, 24);
    EXPECT_TRUE(host::TextRecords().empty());
}

TEST_F(TextDrawTest, OpaqueBackgroundFillsTheCellsInsideTheRectangle) {
    Canvas canvas(40, 20);
    SetBkColor(canvas.dc, RGB(255, 255, 255));
    RECT r{4, 2, 20, 30};
    DrawTextW(canvas.dc, L"abc", -1, &r, 0);
    // Cells 4..28 x 2..18, clipped to the rectangle's right edge at 20.
    const auto marked = canvas.Marked();
    EXPECT_EQ(marked.size(), 16u * 16u);
    EXPECT_EQ(*marked.begin(), std::make_pair(4, 2));
    EXPECT_EQ(*marked.rbegin(), std::make_pair(19, 17));
    DrawTextW(canvas.dc, L"abc", -1, &r, DT_NOCLIP);
    EXPECT_EQ(canvas.At(27, 17), RGB(255, 255, 255));
}

TEST_F(TextDrawTest, ExtentsAndTextOutUseTheFixedCell) {
    Canvas canvas(2, 2);
    SIZE size;
    ASSERT_TRUE(GetTextExtentPoint32W(canvas.dc, L"hello", 5, &size));
    EXPECT_EQ(size, (SIZE{40, 16}));
    EXPECT_FALSE(GetTextExtentPoint32W(canvas.dc, L"hello", -1, &size));
    HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0,
                             L"MS UI Gothic");
    HGDIOBJ old = SelectObject(canvas.dc, font);
    TEXTMETRICW tm;
    ASSERT_TRUE(GetTextMetricsW(canvas.dc, &tm));
    EXPECT_EQ(tm.tmHeight, 16);
    EXPECT_EQ(tm.tmAveCharWidth, 8);
    SetTextColor(canvas.dc, RGB(7, 7, 7));
    ASSERT_TRUE(TextOutW(canvas.dc, 3, 4, L"hey!", 3));
    ASSERT_EQ(host::TextRecords().size(), 1u);
    EXPECT_EQ(host::TextRecords()[0].text, L"hey");
    EXPECT_EQ(host::TextRecords()[0].rect, (RECT{3, 4, 27, 20}));
    EXPECT_EQ(host::TextRecords()[0].color, RGB(7, 7, 7));
    SelectObject(canvas.dc, old);
    DeleteObject(font);
}

}  // namespace
