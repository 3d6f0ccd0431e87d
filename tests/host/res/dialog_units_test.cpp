#include "host/res/dialog_units.h"

#include <gtest/gtest.h>

namespace {

TEST(DialogUnits, ConvertThroughTheFixedFontCell) {
    struct Case {
        int dialogUnits;
        int pixels;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 2}, Case{4, 8}, Case{225, 450}, Case{-3, -6}}) {
        SCOPED_TRACE(c.dialogUnits);
        EXPECT_EQ(host::DialogXToPixels(c.dialogUnits), c.pixels);
        EXPECT_EQ(host::DialogYToPixels(c.dialogUnits), c.pixels);
    }
    // Four horizontal units are one average character width, eight vertical ones a height.
    EXPECT_EQ(host::DialogXToPixels(4), host::DialogBaseUnitX);
    EXPECT_EQ(host::DialogYToPixels(8), host::DialogBaseUnitY);
}

}  // namespace
