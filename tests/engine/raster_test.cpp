/*
 * Checks that Raster::Resize keeps storage and pixels when the size is unchanged and builds rows
 * of the new width otherwise, and that PixelCount does not overflow.
 */
#include "engine/raster.h"

#include <gtest/gtest.h>

namespace Lnt4Lib {
namespace {

TEST(Raster, ResizeToCurrentSizesKeepsPixels) {
    Raster<ColorFloat> raster;
    ASSERT_TRUE(raster.Resize(4, 3));
    raster.Fill({0.25f, 0.5f, 0.75f, 1.0f});
    raster.At(3, 2) = {1, 2, 3, 4};
    const ColorFloat* before = &raster.At(0, 0);
    EXPECT_TRUE(raster.Resize(4, 3));
    // Same address, so the buffer was not reallocated.
    EXPECT_EQ(&raster.At(0, 0), before);
    EXPECT_EQ(raster.At(3, 2), (ColorFloat{1, 2, 3, 4}));
    EXPECT_EQ(raster.At(0, 0), (ColorFloat{0.25f, 0.5f, 0.75f, 1.0f}));
}

TEST(Raster, ResizeToNewSizesGivesRowsOfTheNewWidth) {
    Raster<ColorFloat> raster;
    ASSERT_TRUE(raster.Resize(4, 3));
    EXPECT_TRUE(raster.Resize(7, 2));
    EXPECT_EQ(raster.width, 7);
    EXPECT_EQ(raster.height, 2);
    ASSERT_EQ(raster.rows.size(), 2u);
    for (const auto& row : raster.rows)
        EXPECT_EQ(row.size(), 7u);
    EXPECT_EQ(raster.Row(1).size(), 7u);
    // Zero sizes are accepted and leave no rows.
    EXPECT_TRUE(raster.Resize(0, 0));
    EXPECT_TRUE(raster.rows.empty());
}

TEST(Raster, PixelCountIsComputedIn64Bits) {
    Raster<ColorFloat> raster;
    // Set directly without Resize, so nothing is allocated; 70000 * 70000 is 4.9e9, above the
    // 32-bit int limit of about 2.1e9.
    raster.width = 70000;
    raster.height = 70000;
    EXPECT_EQ(raster.PixelCount(), 4900000000LL);
}

}  // namespace
}  // namespace Lnt4Lib
