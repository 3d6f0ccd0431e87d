#include "line/brush_preview.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "host/gdi/gdi_api.h"
#include "tests/line/preview_golden.h"

namespace brush_preview_test {
namespace {

// The client sizes of the dialogs' picture controls, plus the one pixel the picture
// extension adds on each axis.
constexpr int TipSize = 81;
constexpr int StrokeWidth = 197;
constexpr int StrokeHeight = 61;

// A memory surface of the given size that a preview paints into.
class Surface {
public:
    Surface(int width, int height) {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, width, height);
        previous = SelectObject(dc, bitmap);
    }
    ~Surface() {
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    COLORREF Pixel(int x, int y) const { return host::BitmapPixel(bitmap, x, y); }

    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
};

struct PreviewCase {
    const char* name;
    std::function<void(Lnt4Lib::BrushSettings&)> apply;
};

// A new brush detail's brush is the record's defaults: the simple tip, strokes full.
const PreviewCase TipCases[] = {
    {"tip_simple", [](Lnt4Lib::BrushSettings&) {}},
    {"tip_normal_grooved",
     [](Lnt4Lib::BrushSettings& b) {
         b.brushType = Lnt4Lib::BrushType::Tip;
         b.groove = 0.6f;
         b.grooveNum = 7;
         b.stretch = 0.3f;
         b.angle = 30.0f;
     }},
    {"tip_multiple",
     [](Lnt4Lib::BrushSettings& b) {
         b.brushType = Lnt4Lib::BrushType::MultipleTip;
         b.detailSize = 0.3f;
         b.hSpace = 0.2f;
         b.vSpace = 0.2f;
     }},
};

const PreviewCase StrokeCases[] = {
    {"stroke_full", [](Lnt4Lib::BrushSettings&) {}},
    // The engine draws its sample stroke 10 pixels wide, so gaps must be wider than that.
    {"stroke_dashed",
     [](Lnt4Lib::BrushSettings& b) {
         b.strokeStyle = Lnt4Lib::StrokeStyle::Dashed;
         b.strokeLength = 20.0f;
         b.strokeSpace = 16.0f;
     }},
};

class BrushTipPreviewGolden : public ::testing::TestWithParam<PreviewCase> {};

TEST_P(BrushTipPreviewGolden, MatchesTheStoredPicture) {
    Lnt4Lib::BrushSettings brush;
    GetParam().apply(brush);
    Surface surface(TipSize, TipSize);
    PaintBrushTipPreview(brush, surface.dc, TipSize, TipSize);
    preview_golden::ExpectMatchesGolden(surface.bitmap, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Tips, BrushTipPreviewGolden, ::testing::ValuesIn(TipCases),
                         [](const auto& info) { return std::string(info.param.name); });

class StrokePreviewGolden : public ::testing::TestWithParam<PreviewCase> {};

TEST_P(StrokePreviewGolden, MatchesTheStoredPicture) {
    Lnt4Lib::BrushSettings brush;
    GetParam().apply(brush);
    Surface surface(StrokeWidth, StrokeHeight);
    PreviewRaster raster;
    raster.Resize(StrokeWidth, StrokeHeight);
    ASSERT_TRUE(PaintStrokePreview(brush, {}, surface.dc, StrokeWidth, StrokeHeight, raster));
    preview_golden::ExpectMatchesGolden(surface.bitmap, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Strokes, StrokePreviewGolden, ::testing::ValuesIn(StrokeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BrushPreview, GreyRoundsHalfCoverageUpAndClampsOutOfRangeCoverage) {
    struct Case {
        float coverage;
        int grey;
    };
    for (const Case& c : {Case{0.5f, 128}, Case{0.0f, 255}, Case{1.0f, 0}, Case{-1.0f, 255},
                          Case{2.0f, 0}, Case{0.999f, 0}}) {
        SCOPED_TRACE(c.coverage);
        EXPECT_EQ(PreviewGrey(c.coverage), c.grey);
    }
}

TEST(BrushPreview, TipFrameStaysBlackAndTheMarginIsPaper) {
    Lnt4Lib::BrushSettings brush;
    Surface surface(TipSize, TipSize);
    PaintBrushTipPreview(brush, surface.dc, TipSize, TipSize);
    for (int i = 0; i < TipSize; ++i) {
        EXPECT_EQ(surface.Pixel(i, 0), RGB(0, 0, 0));
        EXPECT_EQ(surface.Pixel(0, i), RGB(0, 0, 0));
        EXPECT_EQ(surface.Pixel(i, TipSize - 1), RGB(0, 0, 0));
        EXPECT_EQ(surface.Pixel(TipSize - 1, i), RGB(0, 0, 0));
    }
    // The 3-pixel margin lies outside the tip's unit square; the centre is under the tip.
    EXPECT_EQ(surface.Pixel(1, 1), RGB(255, 255, 255));
    EXPECT_EQ(surface.Pixel(TipSize / 2, TipSize / 2), RGB(0, 0, 0));
}

TEST(BrushPreview, SurfacesTooSmallToDrawStayBlack) {
    Lnt4Lib::BrushSettings brush;
    {
        Surface surface(6, 6);
        PaintBrushTipPreview(brush, surface.dc, 6, 6);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(surface.Pixel(x, y), RGB(0, 0, 0));
    }
    for (int height : {1, 2}) {
        SCOPED_TRACE(height);
        Surface surface(40, height);
        PreviewRaster raster;
        raster.Resize(40, height);
        PaintStrokePreview(brush, {}, surface.dc, 40, height, raster);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 40; ++x)
                EXPECT_EQ(surface.Pixel(x, y), RGB(0, 0, 0));
    }
}

TEST(BrushPreview, StrokeOnARasterOfAnotherSizeFailsAndStaysBlack) {
    Lnt4Lib::BrushSettings brush;
    brush.size = 4.0f;
    Surface surface(StrokeWidth, StrokeHeight);
    PreviewRaster raster;
    raster.Resize(10, 10);
    EXPECT_FALSE(PaintStrokePreview(brush, {}, surface.dc, StrokeWidth, StrokeHeight, raster));
    EXPECT_EQ(surface.Pixel(StrokeWidth / 2, StrokeHeight / 2), RGB(0, 0, 0));
}

TEST(BrushPreview, FitPreviewRasterKeepsARasterOfTheSizeAndReplacesAnother) {
    std::shared_ptr<PreviewRaster> raster;
    ASSERT_TRUE(FitPreviewRaster(raster, 30, 20));
    ASSERT_TRUE(raster);
    EXPECT_EQ(raster->width, 30);
    EXPECT_EQ(raster->height, 20);
    PreviewRaster* first = raster.get();
    ASSERT_TRUE(FitPreviewRaster(raster, 30, 20));
    EXPECT_EQ(raster.get(), first);
    ASSERT_TRUE(FitPreviewRaster(raster, 31, 20));
    EXPECT_EQ(raster->width, 31);
    EXPECT_FALSE(FitPreviewRaster(raster, -1, 20));
    EXPECT_FALSE(raster);
}

}  // namespace
}  // namespace brush_preview_test
