// Pictures written in the resource text reach the module as the loaders expect them.

#include <gtest/gtest.h>

#include <vector>

#include "host/gdi/gdi_api.h"
#include "host/gdi/image_resource.h"
#include "host/win/dialog.h"
#include "tests/host/res/test_modules.h"

namespace {

TEST(CompiledImages, BitmapKeepsItsSizeAndPixelsInRowOrder) {
    HBITMAP bitmap = LoadBitmapW(TestModuleImage(), MAKEINTRESOURCEW(20));
    ASSERT_NE(bitmap, nullptr);
    const SIZE size = host::BitmapSize(bitmap);
    EXPECT_EQ(size.cx, 3);
    EXPECT_EQ(size.cy, 2);
    // The pixels are copied into a vector so the whole image compares in one check; a 3-by-2
    // bitmap gives six entries.
    const std::vector<COLORREF> pixels(host::BitmapPixels(bitmap).begin(),
                                       host::BitmapPixels(bitmap).end());
    const COLORREF r = RGB(255, 0, 0), g = RGB(0, 255, 0), b = RGB(0, 0, 255);
    // The first three entries are the first row (red, green, blue) and the last three are the
    // second row (blue, blue, red).
    EXPECT_EQ(pixels, (std::vector<COLORREF>{r, g, b, b, b, r}));
    DeleteObject(bitmap);
    // The same id asked of another module finds nothing, so lookup stays within the module handle
    // that is passed in.
    EXPECT_EQ(LoadBitmapW(OtherModuleImage(), MAKEINTRESOURCEW(20)), nullptr);
}

TEST(CompiledImages, IconCarriesItsMask) {
    HICON icon = LoadIconW(TestModuleImage(), MAKEINTRESOURCEW(21));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(host::IconSize(icon).cx, 2);
    EXPECT_EQ(host::IconSize(icon).cy, 2);
    EXPECT_EQ(host::IconPixels(icon)[0], RGB(255, 255, 255));
    // The 2-by-2 mask is a checkerboard: both diagonal pixels are opaque and the two off-diagonal
    // pixels are transparent, whichever argument is the column.
    EXPECT_FALSE(host::IconPixelTransparent(icon, 0, 0));
    EXPECT_TRUE(host::IconPixelTransparent(icon, 1, 0));
    EXPECT_TRUE(host::IconPixelTransparent(icon, 0, 1));
    EXPECT_FALSE(host::IconPixelTransparent(icon, 1, 1));
    // A bitmap id is not an icon.
    EXPECT_EQ(LoadIconW(TestModuleImage(), MAKEINTRESOURCEW(20)), nullptr);
}

}  // namespace
