#include "host/ui/color_swatch.h"

#include <gtest/gtest.h>

#include "host/gdi/gdi_types.h"
#include "tests/host/ui/ui_test_support.h"

namespace {

class ColorSwatchTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window = Make(L"ColorSwatch", 1020);
        swatch = GetIColorSwatch(window);
        ASSERT_NE(swatch, nullptr);
    }

    HWND window = nullptr;
    IColorSwatch* swatch = nullptr;
};

TEST_F(ColorSwatchTest, PickedColourIsStoredAndReported) {
    swatch->SetColor(RGB(1, 2, 3));
    host::ScriptColorPicker(RGB(200, 100, 50));
    ASSERT_TRUE(host::ClickColorSwatch(window));
    EXPECT_EQ(swatch->GetColor(), RGB(200, 100, 50));
    const std::vector<Notice> expected = {{CC_COLOR_CHANGE, 1020, TRUE, window}};
    EXPECT_EQ(Notices(), expected);
}

TEST_F(ColorSwatchTest, CancelledPickerChangesNothing) {
    swatch->SetColor(RGB(1, 2, 3));
    host::ScriptColorPicker(std::nullopt);
    swatch->EditThis();
    EXPECT_EQ(swatch->GetColor(), RGB(1, 2, 3));
    EXPECT_TRUE(Notices().empty());
}

TEST_F(ColorSwatchTest, UnscriptedPickerFailsInsteadOfWaiting) {
    EXPECT_THROW(swatch->EditThis(), host::UnscriptedDialogError);
}

TEST_F(ColorSwatchTest, SetColorNotifiesOnlyWhenAsked) {
    EXPECT_EQ(swatch->SetColor(RGB(9, 8, 7), FALSE), RGB(0, 0, 0));
    EXPECT_TRUE(Notices().empty());
    EXPECT_EQ(swatch->SetColor(RGB(1, 1, 1), TRUE), RGB(9, 8, 7));
    EXPECT_EQ(Notices().size(), 1u);
}

TEST_F(ColorSwatchTest, DisabledSwatchDoesNotOpenThePicker) {
    swatch->Disable();
    host::ScriptColorPicker(RGB(1, 1, 1));
    EXPECT_FALSE(host::ClickColorSwatch(window));
    EXPECT_EQ(host::UnconsumedColorPickerScripts(), 1u);
    host::ClearColorPickerScripts();
}

}  // namespace
