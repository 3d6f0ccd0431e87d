#include "engine/connection_settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace Lnt4Lib {
namespace {

TEST(LineSetConnectSettings, DefaultsAreSlotZeroAndLinksOfNinetyDegreesTwoPixels) {
    const LineSetConnectSettings settings;
    for (int k = 0; k < EdgeKindCount; ++k) {
        EXPECT_EQ(settings.visibleBrushIndex[k], 0);
        EXPECT_EQ(settings.hiddenBrushIndex[k], 0);
        EXPECT_EQ(settings.visibleBrushLinks[k].strokeSplitAngle, 90.0f);
        EXPECT_EQ(settings.visibleBrushLinks[k].linkLength, 2.0f);
        EXPECT_EQ(settings.hiddenBrushLinks[k].strokeSplitAngle, 90.0f);
        EXPECT_EQ(settings.hiddenBrushLinks[k].linkLength, 2.0f);
    }
    EXPECT_FALSE(settings.weldEdgesBetweenObjects);
}

TEST(LineConnectionSettings, EachFieldMakesADifference) {
    LineConnectionSettings base;
    base.lineSets.resize(2);
    struct Case {
        const char* name;
        std::function<void(LineConnectionSettings&)> change;
    };
    const Case cases[] = {
        {"line set count", [](auto& s) { s.lineSets.pop_back(); }},
        {"weld", [](auto& s) { s.lineSets[1].weldEdgesBetweenObjects = true; }},
        {"visible index", [](auto& s) { s.lineSets[0].visibleBrushIndex[9] = 1; }},
        {"hidden index", [](auto& s) { s.lineSets[0].hiddenBrushIndex[0] = 2; }},
        {"visible angle",
         [](auto& s) { s.lineSets[1].visibleBrushLinks[3].strokeSplitAngle = 45; }},
        {"visible length", [](auto& s) { s.lineSets[1].visibleBrushLinks[9].linkLength = 3; }},
        {"hidden angle", [](auto& s) { s.lineSets[0].hiddenBrushLinks[0].strokeSplitAngle = 1; }},
        {"hidden length", [](auto& s) { s.lineSets[0].hiddenBrushLinks[5].linkLength = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineConnectionSettings changed = base;
        c.change(changed);
        EXPECT_NE(base, changed);
    }
    EXPECT_EQ(base, LineConnectionSettings(base));
}

TEST(LineConnectionSettings, NaNLinkComparesEqual) {
    LineConnectionSettings a;
    a.lineSets.resize(1);
    LineConnectionSettings b = a;
    a.lineSets[0].visibleBrushLinks[0].linkLength = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(a, b);
}

TEST(ScaleLineConnectionSettings, ScalesLinkLengthsButNotAngles) {
    LineConnectionSettings settings;
    settings.lineSets.resize(2);
    settings.lineSets[1].hiddenBrushLinks[9] = {30.0f, 1.5f};
    ScaleLineConnectionSettings(settings, 2.0f);
    for (const LineSetConnectSettings& lineSet : settings.lineSets) {
        for (int b = 0; b < BrushSlotCount; ++b) {
            EXPECT_EQ(lineSet.visibleBrushLinks[b].linkLength, 4.0f);
            EXPECT_EQ(lineSet.visibleBrushLinks[b].strokeSplitAngle, 90.0f);
        }
    }
    EXPECT_EQ(settings.lineSets[0].hiddenBrushLinks[9].linkLength, 4.0f);
    EXPECT_EQ(settings.lineSets[1].hiddenBrushLinks[9].linkLength, 3.0f);
    EXPECT_EQ(settings.lineSets[1].hiddenBrushLinks[9].strokeSplitAngle, 30.0f);
}

}  // namespace
}  // namespace Lnt4Lib
