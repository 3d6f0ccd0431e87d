/*
 * Checks the default values of BrushSettings, LineDrawSettings and ReductionSettings, and that
 * ScaleLineDrawSettings multiplies only size-like brush fields and the random grid size. The
 * scaling test uses pointer-to-member lists to give each brush field a distinct value and compare
 * every field after a factor of 2.
 */
#include "engine/draw_settings.h"

#include <gtest/gtest.h>

namespace Lnt4Lib {
namespace {

TEST(BrushSettings, FreshRecordHasTheDocumentedDefaults) {
    const BrushSettings brush;
    struct FloatCase {
        const char* name;
        float value;
        float expected;
    };
    // Float defaults are compared exactly, each under its own trace name.
    for (const FloatCase& c : {
             FloatCase{"size", brush.size, 1.0f},
             FloatCase{"detailSize", brush.detailSize, 0.16f},
             FloatCase{"detailSizeRnd", brush.detailSizeRnd, 0.8f},
             FloatCase{"anti", brush.anti, 0.5f},
             FloatCase{"hSpace", brush.hSpace, 0.1f},
             FloatCase{"hSpaceRnd", brush.hSpaceRnd, 1.0f},
             FloatCase{"vSpace", brush.vSpace, 0.1f},
             FloatCase{"vSpaceRnd", brush.vSpaceRnd, 1.0f},
             FloatCase{"reductionStart", brush.reductionStart, 1.0f},
             FloatCase{"reductionEnd", brush.reductionEnd, 1.0f},
             FloatCase{"strokeDirectionAngle", brush.strokeDirectionAngle, -30.0f},
             FloatCase{"strokeLength", brush.strokeLength, 5.0f},
             FloatCase{"strokeSpace", brush.strokeSpace, 5.0f},
             FloatCase{"noiseCycle", brush.noiseCycle, 100.0f},
             FloatCase{"noiseAmount", brush.noiseAmount, 0.0f},
             FloatCase{"mapOpacity", brush.mapOpacity, 0.0f},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value, c.expected);
    }
    EXPECT_EQ(brush.color, (ColorFloat{0.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(brush.grooveNum, 5);
    EXPECT_EQ(brush.strokeCopy, 1);
    EXPECT_EQ(brush.strokeCopyRnd, 0);
    EXPECT_EQ(brush.brushType, Lnt4Lib::BrushType::Solid);
    EXPECT_EQ(brush.strokeStyle, Lnt4Lib::StrokeStyle::Solid);
    EXPECT_TRUE(brush.strokeLoopDirectionOff);
    EXPECT_FALSE(brush.colorRangeHsv);
    EXPECT_FALSE(brush.map || brush.sizeMap || brush.colorMap || brush.noiseMap);
    EXPECT_FALSE(brush.sizeReductionCurve || brush.alphaReductionCurve);
}

TEST(LineDrawSettings, Defaults) {
    const LineDrawSettings settings;
    EXPECT_EQ(settings.overSampling, 1);
    EXPECT_EQ(settings.antialiasing, 1.0f);
    EXPECT_EQ(settings.randomGridSize, 8.0f);
    EXPECT_EQ(settings.randomSeed, 0);
    EXPECT_FALSE(settings.renderElementOnly);
    const ReductionSettings reduction;
    EXPECT_EQ(reduction.start, 100.0f);
    EXPECT_EQ(reduction.end, 1000.0f);
    EXPECT_FALSE(reduction.objectEnable);
    EXPECT_EQ(reduction.objectPosition, (Point3{0.0f, 0.0f, 0.0f}));
}

// Every brush field gets a distinct value so that a field scaled by mistake, or one left
// out, shows up; only the thirteen size-like fields and the grid size double.
TEST(ScaleLineDrawSettings, DoublesSizeLikeFieldsOnly) {
    using Field = float BrushSettings::*;
    // The thirteen fields that scaling must double.
    const Field scaled[] = {
        &BrushSettings::size,
        &BrushSettings::strokeMinLength,
        &BrushSettings::strokeLength,
        &BrushSettings::strokeSpace,
        &BrushSettings::strokeExtend,
        &BrushSettings::strokeOffsetX,
        &BrushSettings::strokeOffsetY,
        &BrushSettings::strokeOffsetXRnd,
        &BrushSettings::strokeOffsetYRnd,
        &BrushSettings::strokeNormalOffset,
        &BrushSettings::strokeNormalOffsetRnd,
        &BrushSettings::noiseAmount,
        &BrushSettings::noiseCycle,
    };
    // Thirty fields that scaling must leave unchanged.
    const Field unscaled[] = {
        &BrushSettings::strokeSizeRnd,
        &BrushSettings::sizeMapAmount,
        &BrushSettings::colorMapOpacity,
        &BrushSettings::mapOpacity,
        &BrushSettings::angle,
        &BrushSettings::angleRnd,
        &BrushSettings::stretch,
        &BrushSettings::stretchRnd,
        &BrushSettings::groove,
        &BrushSettings::detailSize,
        &BrushSettings::detailSizeRnd,
        &BrushSettings::anti,
        &BrushSettings::hSpace,
        &BrushSettings::hSpaceRnd,
        &BrushSettings::vSpace,
        &BrushSettings::vSpaceRnd,
        &BrushSettings::reductionStart,
        &BrushSettings::reductionEnd,
        &BrushSettings::strokeDirectionAngle,
        &BrushSettings::strokeLengthRnd,
        &BrushSettings::strokeSpaceRnd,
        &BrushSettings::strokeExtendRnd,
        &BrushSettings::noiseAmountRandom,
        &BrushSettings::noiseCycleRandom,
        &BrushSettings::noisePhase,
        &BrushSettings::noisePhaseRandom,
        &BrushSettings::noiseMapOpacity,
        &BrushSettings::colorRangeR,
        &BrushSettings::colorRangeG,
        &BrushSettings::colorRangeB,
    };
    BrushSettings brush;
    // Scaled fields get 1 to 13 and unscaled ones 14 to 43, so two swapped or misplaced fields
    // cannot hide each other.
    float next = 1.0f;
    for (Field f : scaled)
        brush.*f = next++;
    for (Field f : unscaled)
        brush.*f = next++;

    LineDrawSettings settings;
    settings.lineSets.resize(2);
    for (LineSetSettings& lineSet : settings.lineSets) {
        // Every brush slot in both halves of both line sets gets the same record, so a brush
        // skipped by the scaling shows up.
        lineSet.visibleBrushes.fill(brush);
        lineSet.hiddenBrushes.fill(brush);
    }
    ScaleLineDrawSettings(settings, 2.0f);

    // The default grid size of 8 becomes 16.
    EXPECT_EQ(settings.randomGridSize, 16.0f);
    for (const LineSetSettings& lineSet : settings.lineSets) {
        for (const auto* brushes : {&lineSet.visibleBrushes, &lineSet.hiddenBrushes}) {
            for (const BrushSettings& b : *brushes) {
                for (std::size_t i = 0; i < std::size(scaled); ++i)
                    ASSERT_EQ(b.*scaled[i], 2.0f * (brush.*scaled[i])) << "scaled field " << i;
                for (std::size_t i = 0; i < std::size(unscaled); ++i)
                    ASSERT_EQ(b.*unscaled[i], brush.*unscaled[i]) << "unscaled field " << i;
                EXPECT_EQ(b.color, brush.color);
            }
        }
    }
}

}  // namespace
}  // namespace Lnt4Lib
