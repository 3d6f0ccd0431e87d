/*
 * Tests loading bitmaps and icons from an in-memory resource table: bitmaps by id in the host
 * language, nearest-neighbour scaling on load, and icon masks. It also covers icons that
 * LoadImageW creates for the caller versus shared icons from LoadIconW. The teardown restores host
 * language 1033 because tests change it.
 */
#include "host/gdi/image_resource.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/core/language.h"
#include "host/gdi/gdi_object.h"
#include "host/res/module_image.h"
#include "host/res/resource_loader.h"
#include "host/win/dialog.h"

namespace {

// A 2 x 2 bitmap and icon (red, green / blue, white); the icon's right column is clear.
constexpr COLORREF Pixels[] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};
// A mask value of 1 marks a transparent pixel; with two pixels per row, entries 1 and 3 form the
// right column.
constexpr unsigned char Mask[] = {0, 1, 0, 1};
constexpr COLORREF JapanesePixels[] = {1, 2, 3, 4};
// Both entries share id 112 and differ only in language and pixels, so the host language decides
// which one loads.
constexpr host::ImageResource Bitmaps[] = {
    {.id = 112, .language = 0x0409, .width = 2, .height = 2, .pixels = Pixels},
    {.id = 112, .language = 0x0411, .width = 2, .height = 2, .pixels = JapanesePixels},
};
constexpr host::ImageResource Icons[] = {
    {.id = 111, .language = 0, .width = 2, .height = 2, .pixels = Pixels, .mask = Mask},
};
constexpr host::ResourceTable Table{{}, {}, {}, Bitmaps, Icons};
// Bitmaps and icons fill the last two table slots; the others are empty.
host::ModuleImage image(Table);

class ImageResources : public ::testing::Test {
protected:
    void TearDown() override { host::SetHostLanguage(1033); }
};

TEST_F(ImageResources, BitmapLoadsPixelExactInTheHostLanguage) {
    HBITMAP b = LoadBitmapW(&image, MAKEINTRESOURCEW(112));
    ASSERT_NE(b, nullptr);
    auto px = host::BitmapPixels(b);
    EXPECT_EQ(std::vector<COLORREF>(px.begin(), px.end()),
              std::vector<COLORREF>(Pixels, Pixels + 4));
    DeleteObject(b);

    // 1041 is 0x0411, so the second entry loads and pixel (1,1), its fourth value, reads 4.
    host::SetHostLanguage(1041);
    b = LoadBitmapW(&image, MAKEINTRESOURCEW(112));
    EXPECT_EQ(host::BitmapPixel(b, 1, 1), 4u);
    DeleteObject(b);

    // An unknown id, a null module and a string name each give null.
    EXPECT_EQ(LoadBitmapW(&image, MAKEINTRESOURCEW(113)), nullptr);
    EXPECT_EQ(LoadBitmapW(nullptr, MAKEINTRESOURCEW(112)), nullptr);
    EXPECT_EQ(LoadBitmapW(&image, L"named"), nullptr);
}

TEST_F(ImageResources, ScaledImageUsesNearestNeighbour) {
    // Doubling the width maps destination x 0..1 to source column 0 and x 2..3 to source column 1.
    auto b = static_cast<HBITMAP>(LoadImageW(&image, MAKEINTRESOURCEW(112), IMAGE_BITMAP, 4, 2, 0));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(host::BitmapSize(b), (SIZE{4, 2}));
    EXPECT_EQ(host::BitmapPixel(b, 1, 0), 0x0000FFu);
    EXPECT_EQ(host::BitmapPixel(b, 2, 0), 0x00FF00u);
    DeleteObject(b);
}

TEST_F(ImageResources, IconsKeepTheirMaskAndSharedOnesLiveOn) {
    // A requested size of 0 by 0 keeps the resource's own 2x2 size.
    HICON own = static_cast<HICON>(LoadImageW(&image, MAKEINTRESOURCEW(111), IMAGE_ICON, 0, 0, 0));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(host::IconSize(own), (SIZE{2, 2}));
    EXPECT_FALSE(host::IconPixelTransparent(own, 0, 0));
    EXPECT_TRUE(host::IconPixelTransparent(own, 1, 0));
    EXPECT_EQ(host::IconPixels(own)[2], 0xFF0000u);
    const int live = host::LiveIconCount();
    // An icon from LoadImageW belongs to the caller: destroying it lowers the live count, and a
    // second destroy fails.
    EXPECT_TRUE(DestroyIcon(own));
    EXPECT_EQ(host::LiveIconCount(), live - 1);
    EXPECT_FALSE(DestroyIcon(own));

    // LoadIconW hands out the same shared handle each time; DestroyIcon reports success but the
    // icon stays usable.
    HICON shared = LoadIconW(&image, MAKEINTRESOURCEW(111));
    EXPECT_EQ(LoadIconW(&image, MAKEINTRESOURCEW(111)), shared);
    EXPECT_TRUE(DestroyIcon(shared));
    EXPECT_EQ(host::IconSize(shared), (SIZE{2, 2}));  // still there
    EXPECT_EQ(LoadIconW(&image, MAKEINTRESOURCEW(7)), nullptr);
}

}  // namespace
