#include "host/ui/color_manager.h"

#include <gtest/gtest.h>

#include "host/gdi/gdi_types.h"

namespace {

class ColorManagerTest : public ::testing::Test {
protected:
    void TearDown() override { host::ResetColorManager(); }
};

TEST_F(ColorManagerTest, DefaultsAreTheDocumentedValues) {
    struct Case {
        int id;
        COLORREF expected;
    };
    for (const Case& c :
         {Case{0, RGB(230, 230, 230)}, Case{1, RGB(220, 220, 220)}, Case{36, RGB(255, 255, 255)},
          Case{41, RGB(86, 128, 180)}, Case{90, RGB(255, 200, 40)}, Case{112, RGB(40, 40, 40)},
          Case{116, RGB(30, 30, 30)}, Case{117, RGB(100, 100, 100)}, Case{5, RGB(0, 0, 0)}}) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(GetColorManager()->GetColor(c.id), c.expected);
    }
}

TEST_F(ColorManagerTest, CustomColorOverridesOneIdUntilReset) {
    host::SetCustomColor(116, RGB(10, 20, 31));
    EXPECT_EQ(GetColorManager()->GetColor(116), RGB(10, 20, 31));
    EXPECT_EQ(GetColorManager()->GetColor(117), RGB(100, 100, 100));
    host::ResetColorManager();
    EXPECT_EQ(GetColorManager()->GetColor(116), RGB(30, 30, 30));
}

TEST_F(ColorManagerTest, UIColorGivesTheChannelsAsFractions) {
    host::SetCustomColor(41, RGB(255, 51, 0));
    EXPECT_EQ(GetUIColor(41), Point3(1.0f, 0.2f, 0.0f));
}

}  // namespace
