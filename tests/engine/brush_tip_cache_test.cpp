/*
 * Tests the tip sampler and its byte cache. SampleBrushTip takes tip coordinates u, v in [0, 1]
 * (centred coordinate x = (u - 0.5) * 2) and a seed, and is checked for solid coverage, stretch,
 * edge profile, grain and map blending. BuildBrushTipCache then bakes tips for a list of seeds,
 * and SampleTipImage must read each stored byte back at its texel centre, given in 24.8 fixed
 * point.
 */
#include "engine/brush_tip_cache.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/texmap_context.h"
#include "tests/engine/constant_map.h"

namespace Lnt4Lib {
namespace {

using testing::ConstantMap;

// Default tip settings with only the brush type set, so each test changes just the fields it
// checks.
BrushTipSettings TipBrush(BrushType brushType = BrushType::Tip) {
    BrushTipSettings s;
    s.brushType = brushType;
    return s;
}

TEST(SampleBrushTip, SolidTipIsOneInsideTheUnitCircleOnly) {
    const BrushTipSettings s = TipBrush(BrushType::Solid);
    EXPECT_EQ(SampleBrushTip(s, 0.5f, 0.5f, 0), 1.0f);
    EXPECT_EQ(SampleBrushTip(s, 0.95f, 0.5f, 0), 1.0f);
    EXPECT_EQ(SampleBrushTip(s, 0.95f, 0.95f, 0), 0.0f);
    EXPECT_EQ(SampleBrushTip(s, 1.0f, 0.5f, 0), 0.0f);
}

TEST(SampleBrushTip, StretchNarrowsOneAxisToASixth) {
    struct Case {
        float stretch;
        float alongU;  // the extent on the first axis, in centred units
        float alongV;
    };
    // Stretch 1 narrows u to a sixth and stretch -1 narrows v. For a sixth, u = 0.5 + 0.45 / 6 is
    // centred 0.15, inside 1/6, while 0.55 / 6 gives 0.183, outside.
    for (const Case& c : {Case{1.0f, 1.0f / 6.0f, 1.0f}, Case{-1.0f, 1.0f, 1.0f / 6.0f}}) {
        SCOPED_TRACE(c.stretch);
        BrushTipSettings s = TipBrush(BrushType::Solid);
        s.stretch = c.stretch;
        // Just inside and just outside the edge on each axis (u, v = 0.5 + x / 2).
        EXPECT_GT(SampleBrushTip(s, 0.5f + 0.45f * c.alongU, 0.5f, 0), 0.0f);
        EXPECT_EQ(SampleBrushTip(s, 0.5f + 0.55f * c.alongU, 0.5f, 0), 0.0f);
        EXPECT_GT(SampleBrushTip(s, 0.5f, 0.5f + 0.45f * c.alongV, 0), 0.0f);
        EXPECT_EQ(SampleBrushTip(s, 0.5f, 0.5f + 0.55f * c.alongV, 0), 0.0f);
    }
}

TEST(SampleBrushTip, EdgeProfileFadesOutOrMakesARing) {
    BrushTipSettings soft = TipBrush();
    soft.reductionStart = 0.5f;
    soft.reductionEnd = 1.0f;
    EXPECT_EQ(SampleBrushTip(soft, 0.5f, 0.5f, 0), 1.0f);
    // Centred 0.75, halfway between the reduction start 0.5 and end 1.0, so it must be strictly
    // between 0 and 1.
    const float middle = SampleBrushTip(soft, 0.5f + 0.375f, 0.5f, 0);
    EXPECT_GT(middle, 0.0f);
    EXPECT_LT(middle, 1.0f);

    // A start above the end turns the profile round: 0 at the centre and 1 at centred 0.9.
    BrushTipSettings ring = TipBrush();
    ring.reductionStart = 0.8f;
    ring.reductionEnd = 0.4f;
    EXPECT_EQ(SampleBrushTip(ring, 0.5f, 0.5f, 0), 0.0f);          // transparent middle
    EXPECT_EQ(SampleBrushTip(ring, 0.5f + 0.45f, 0.5f, 0), 1.0f);  // opaque rim
}

TEST(SampleBrushTip, GrainLeavesGapsThatDependOnTheSeed) {
    BrushTipSettings s = TipBrush(BrushType::MultipleTip);
    s.reductionStart = 1.0f;
    s.reductionEnd = 1.0f;
    int covered = 0, total = 0, differ = 0;
    for (int j = 0; j < 32; ++j) {
        for (int k = 0; k < 32; ++k) {
            const float u = (k + 0.5f) / 32.0f, v = (j + 0.5f) / 32.0f;
            const float a = SampleBrushTip(s, u, v, 1);
            const float b = SampleBrushTip(s, u, v, 2);
            ASSERT_GE(a, 0.0f);
            ASSERT_LE(a, 1.0f);
            // The solid tip at seed 0 serves as the unit-circle mask, so only points inside it are
            // counted.
            if (SampleBrushTip(TipBrush(BrushType::Solid), u, v, 0) == 0.0f) continue;
            ++total;
            covered += a > 0.5f;
            differ += a != b;
        }
    }
    // Grain must cover more than a tenth of the disc but not all of it, and seeds 1 and 2 must
    // differ somewhere.
    EXPECT_GT(covered, total / 10);
    EXPECT_LT(covered, total);
    EXPECT_GT(differ, 0);
}

TEST(SampleBrushTip, BrushMapScalesByItsOpacity) {
    BrushTipSettings s = TipBrush(BrushType::Solid);
    auto map = std::make_shared<ConstantMap>(0.2f);
    s.map = map;
    s.mapOpacity = 0.5f;
    // Inside the solid tip the base value is 1; mapOpacity 0.5 mixes it with the map's 0.2 to give
    // 0.5 + 0.1 = 0.6.
    EXPECT_NEAR(SampleBrushTip(s, 0.75f, 0.5f, 0), 0.2f * 0.5f + 0.5f, 1e-6f);
    // The map sees the tip point in [0, 1] tip coordinates.
    EXPECT_NEAR(map->lastPoint.x, 0.75f, 1e-6f);
    EXPECT_NEAR(map->lastPoint.y, 0.5f, 1e-6f);
}

TEST(BrushTipCache, TexelCentresReadBackTheirBytes) {
    BrushSettings brush;
    brush.brushType = Lnt4Lib::BrushType::Tip;
    brush.reductionStart = 0.3f;
    brush.reductionEnd = 1.0f;
    BrushTipCache cache;
    // Seeds 0 and 5 give two tips; size 8 gives rows of pitch 10 and 10 rows, so 100 bytes per tip
    // and 200 in all.
    ASSERT_TRUE(BuildBrushTipCache(cache, brush, 8, {0, 5}));
    EXPECT_EQ(cache.tipCount, 2);
    EXPECT_EQ(cache.pitch, 10);
    EXPECT_EQ(cache.tips.size(), 200u);
    for (int tip = 0; tip < 2; ++tip) {
        for (int j = 0; j <= 8; ++j) {
            for (int k = 0; k <= 8; ++k) {
                // Texel (k, j) lies at 24.8 coordinate (k - 0.5) * 256.
                const std::uint8_t byte =
                    cache.tips[static_cast<std::size_t>(tip * 100 + j * 10 + k)];
                // k * 256 - 128 is (k - 0.5) * 256; for k = 0 that is -128.
                EXPECT_NEAR(SampleTipImage(cache, k * 256 - 128, j * 256 - 128, tip), byte / 255.0f,
                            1e-6f);
            }
        }
    }
    // Points past the last texel, before the first, and a tip index equal to tipCount all read 0.
    EXPECT_EQ(SampleTipImage(cache, 9 * 256, 0, 0), 0.0f);
    EXPECT_EQ(SampleTipImage(cache, -512, 0, 0), 0.0f);
    EXPECT_EQ(SampleTipImage(cache, 512, 512, 2), 0.0f);  // no such tip
}

}  // namespace
}  // namespace Lnt4Lib
