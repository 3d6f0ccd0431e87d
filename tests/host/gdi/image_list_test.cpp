/*
 * Tests image lists. Adding a bitmap cuts it into as many whole cells of the list's size as fit,
 * and a masked draw shows the image only where the mask is black. A list made without ILC_MASK
 * draws every pixel, and a destroyed list reports no images.
 */
#include "host/gdi/image_list.h"

#include <gtest/gtest.h>

#include "host/gdi/device_context.h"
#include "host/gdi/gdi_object.h"
#include "tests/host/gdi/gdi_test_canvas.h"

namespace {

using gdi_test::Canvas;

class ImageListTest : public gdi_test::GdiTest {};

TEST_F(ImageListTest, AddCutsTheImageIntoCells) {
    HIMAGELIST list = ImageList_Create(4, 2, ILC_COLOR24 | ILC_MASK, 1, 0);
    ASSERT_NE(list, nullptr);
    HBITMAP strip = CreateBitmap(9, 2, 1, 24, nullptr);
    HBITMAP small = CreateBitmap(3, 2, 1, 24, nullptr);
    // A 9-pixel strip holds two whole 4-pixel cells and its leftover column is dropped. The return
    // is the index of the first image added, 0 then 2.
    EXPECT_EQ(ImageList_Add(list, strip, nullptr), 0);
    EXPECT_EQ(ImageList_GetImageCount(list), 2);
    EXPECT_EQ(ImageList_Add(list, strip, nullptr), 2);
    EXPECT_EQ(ImageList_GetImageCount(list), 4);
    // A 3-pixel bitmap is narrower than one cell and a null bitmap holds nothing, so both return
    // -1.
    EXPECT_EQ(ImageList_Add(list, small, nullptr), -1);
    EXPECT_EQ(ImageList_Add(list, nullptr, nullptr), -1);
    int w = 0, h = 0;
    ASSERT_TRUE(ImageList_GetIconSize(list, &w, &h));
    // Packs width 4 and height 2 into one number, 42.
    EXPECT_EQ(w * 10 + h, 42);
    EXPECT_TRUE(ImageList_Destroy(list));
    EXPECT_FALSE(ImageList_Destroy(list));
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    DeleteObject(strip);
    DeleteObject(small);
}

// A filled image with a shape as its mask draws the shape in the fill colour.
TEST_F(ImageListTest, DrawShowsTheImageWhereTheMaskIsBlack) {
    constexpr COLORREF Tint = RGB(200, 100, 50);
    constexpr COLORREF W = RGB(255, 255, 255);
    const COLORREF fill[] = {Tint, Tint, Tint, Tint};
    const COLORREF shape[] = {0, W, W, 0};
    HBITMAP image = CreateBitmap(2, 2, 1, 24, fill);
    HBITMAP mask = CreateBitmap(2, 2, 1, 24, shape);
    HIMAGELIST list = ImageList_Create(2, 2, ILC_COLOR24 | ILC_MASK, 1, 0);
    ASSERT_EQ(ImageList_Add(list, image, mask), 0);
    Canvas canvas(4, 3, RGB(1, 1, 1));
    ASSERT_TRUE(ImageList_Draw(list, 0, canvas.dc, 1, 1, ILD_NORMAL));
    // The mask {0, W, W, 0} is black at (0,0) and (1,1). Drawn at (1,1), only canvas pixels (1,1)
    // and (2,2) take the tint.
    EXPECT_EQ(canvas.Marked(RGB(1, 1, 1)), (std::set<std::pair<int, int>>{{1, 1}, {2, 2}}));
    EXPECT_EQ(canvas.At(2, 2), Tint);
    // Index 1 does not exist in a one-image list.
    EXPECT_FALSE(ImageList_Draw(list, 1, canvas.dc, 0, 0, ILD_NORMAL));

    // Without ILC_MASK the mask is ignored.
    HIMAGELIST plain = ImageList_Create(2, 2, ILC_COLOR24, 1, 0);
    ImageList_Add(plain, image, mask);
    ImageList_Draw(plain, 0, canvas.dc, 1, 1, ILD_TRANSPARENT);
    // All four pixels from (1,1) to (2,2) change despite ILD_TRANSPARENT.
    EXPECT_EQ(canvas.Marked(RGB(1, 1, 1)).size(), 4u);
    ImageList_Destroy(list);
    ImageList_Destroy(plain);
    DeleteObject(image);
    DeleteObject(mask);
}

}  // namespace
