#include "frame/icons_and_colors.h"
#include "frame/module_seams.h"

#include <gtest/gtest.h>

#include "host/gdi/gdi_api.h"
#include "host/gdi/gdi_types.h"
#include "host/gdi/image_list.h"
#include "host/res/module_image.h"
#include "host/testkit/host_fixture.h"
#include "host/testkit/image_list_pixels.h"
#include "host/ui/color_manager.h"
#include "host/ui/cust_button.h"
#include "tests/frame/plugin_test_env.h"

namespace {

class HostColorsTest : public ::testing::Test {
protected:
    void TearDown() override { host::ResetColorManager(); }
};

TEST_F(HostColorsTest, SeparatorColourRoundsTheChannelMeanUp) {
    host::SetCustomColor(116, RGB(10, 20, 31));
    host::SetCustomColor(117, RGB(11, 20, 30));
    EXPECT_EQ(GetSeparatorColor(), RGB(11, 20, 31));
    host::SetCustomColor(116, RGB(0, 255, 254));
    host::SetCustomColor(117, RGB(255, 255, 255));
    EXPECT_EQ(GetSeparatorColor(), RGB(128, 255, 255));
}

TEST_F(HostColorsTest, WindowAndTextColoursComeFromTheirIds) {
    host::SetCustomColor(112, RGB(1, 2, 3));
    host::SetCustomColor(1, RGB(4, 5, 6));
    EXPECT_EQ(GetWindowColor(), RGB(1, 2, 3));
    EXPECT_EQ(GetTextColor(), RGB(4, 5, 6));
}

using ButtonIconsTest = host::HostFixture;

// The button shows the bitmap's black pixels in the host's text colour and nothing elsewhere.
TEST_F(ButtonIconsTest, ButtonGetsTheShapeInTheTextColour) {
    host::RegisterCustButtonClass();
    host::SetCustomColor(1, RGB(10, 200, 30));
    HWND dialog = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                  Lnt4ModuleImage(), nullptr);
    HWND buttonWindow = CreateWindowExW(0, L"CustButton", L"", WS_CHILD, 0, 0, 20, 20, dialog,
                                        reinterpret_cast<HMENU>(1079), Lnt4ModuleImage(), nullptr);
    ButtonIcons icons;
    SetButtonIcons(icons, 117, dialog, 1079);  // the up arrow
    ASSERT_NE(icons.imageList, nullptr);
    EXPECT_EQ(icons.width, 16);
    EXPECT_EQ(icons.height, 15);
    ICustButton* button = GetICustButton(buttonWindow);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(host::AsCustButton(button)->GetImageList(), icons.imageList);
    ReleaseICustButton(button);

    auto pixel = [&](int x, int y) {
        return host::ImageListPixel(icons.imageList, 0, 16, 15, x, y);
    };
    EXPECT_EQ(pixel(7, 3), RGB(10, 200, 30));   // the arrow's tip
    EXPECT_EQ(pixel(7, 12), RGB(10, 200, 30));  // its shaft
    EXPECT_EQ(pixel(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(pixel(2, 3), RGB(255, 255, 255));

    ReleaseButtonIcons(icons);
    EXPECT_EQ(icons.imageList, nullptr);
    DestroyWindow(dialog);
    host::ResetColorManager();
}

TEST_F(ButtonIconsTest, MissingBitmapLeavesButtonAndRecordUnchanged) {
    host::RegisterCustButtonClass();
    HWND dialog = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                  Lnt4ModuleImage(), nullptr);
    HWND buttonWindow = CreateWindowExW(0, L"CustButton", L"", WS_CHILD, 0, 0, 20, 20, dialog,
                                        reinterpret_cast<HMENU>(1100), Lnt4ModuleImage(), nullptr);
    ASSERT_NE(buttonWindow, nullptr);
    ButtonIcons icons;
    icons.width = 3;
    icons.height = 4;
    SetButtonIcons(icons, 250, dialog, 1100);
    EXPECT_EQ(icons.width, 3);
    EXPECT_EQ(icons.height, 4);
    EXPECT_EQ(icons.imageList, nullptr);
    ICustButton* button = GetICustButton(buttonWindow);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(host::AsCustButton(button)->GetImageList(), nullptr);
    ReleaseICustButton(button);
    ReleaseButtonIcons(icons);  // nothing to free
    EXPECT_EQ(icons.imageList, nullptr);
    DestroyWindow(dialog);
}

}  // namespace
