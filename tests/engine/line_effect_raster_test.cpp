#include "engine/line_effect_raster.h"

#include <gtest/gtest.h>

#include <vector>

namespace Lnt4Lib {
namespace {

ColorFloat Pixel(int x, int y) {
    return {static_cast<float>(x), static_cast<float>(y), 0.5f, 1.0f};
}

class ColorFloatRasterAdapter : public ::testing::Test {
protected:
    void SetUp() override {
        raster.Resize(4, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                raster.At(x, y) = Pixel(x, y);
    }
    Raster<ColorFloat> raster;
    LineEffectRasterForColorFloatRaster adapter{&raster};
};

TEST_F(ColorFloatRasterAdapter, ReportsTheRasterSize) {
    EXPECT_EQ(adapter.GetWidth(), 4);
    EXPECT_EQ(adapter.GetHeight(), 3);
}

TEST_F(ColorFloatRasterAdapter, RowsCopyTheShorterOfBufferAndWidth) {
    std::vector<ColorFloat> shortRow(2);
    adapter.ReadRow(1, shortRow);
    EXPECT_EQ(shortRow, (std::vector<ColorFloat>{Pixel(0, 1), Pixel(1, 1)}));

    std::vector<ColorFloat> longRow(6, ColorFloat{9, 9, 9, 9});
    adapter.ReadRow(2, longRow);
    EXPECT_EQ(longRow[3], Pixel(3, 2));
    EXPECT_EQ(longRow[4], (ColorFloat{9, 9, 9, 9}));

    std::vector<ColorFloat> written(6, ColorFloat{7, 7, 7, 7});
    adapter.WriteRow(0, written);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(raster.At(x, 0), (ColorFloat{7, 7, 7, 7}));
    EXPECT_EQ(raster.At(0, 1), Pixel(0, 1));
}

TEST_F(ColorFloatRasterAdapter, PixelsMoveOnlyAtListedColumns) {
    const std::vector<std::int32_t> xs{3, 1};
    std::vector<ColorFloat> buffer(4);
    adapter.ReadPixels(2, buffer, xs);
    EXPECT_EQ(buffer, (std::vector<ColorFloat>{{}, Pixel(1, 2), {}, Pixel(3, 2)}));

    std::vector<ColorFloat> source(4, ColorFloat{5, 5, 5, 5});
    adapter.WritePixels(1, source, xs);
    EXPECT_EQ(raster.At(0, 1), Pixel(0, 1));
    EXPECT_EQ(raster.At(1, 1), (ColorFloat{5, 5, 5, 5}));
    EXPECT_EQ(raster.At(2, 1), Pixel(2, 1));
    EXPECT_EQ(raster.At(3, 1), (ColorFloat{5, 5, 5, 5}));
}

}  // namespace
}  // namespace Lnt4Lib
