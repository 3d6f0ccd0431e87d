#include "engine/pixel_blend_mode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace Lnt4Lib {
namespace {

constexpr float PixelBlendTolerance = 1e-5f;

void ExpectColor(const ColorFloat& actual, float r, float g, float b, float a) {
    EXPECT_NEAR(actual.r, r, PixelBlendTolerance);
    EXPECT_NEAR(actual.g, g, PixelBlendTolerance);
    EXPECT_NEAR(actual.b, b, PixelBlendTolerance);
    EXPECT_EQ(actual.a, a);
}

TEST(PixelBlendMode, PerChannelModesAtFullOpacity) {
    // d = pixel, s = line colour; the three channels test three (d, s) pairs at once.
    const ColorFloat d{0.8f, 0.25f, 0.1f, 0.6f};
    const ColorFloat s{0.2f, 0.75f, 0.7f, 1.0f};
    struct Case {
        int mode;
        float r, g, b;
    };
    const float soft2 = 0.25f + (0.5f - 0.25f) * 0.5f;  // s >= 0.5, d above the dark limit
    const float soft3 = 0.1f + (0.1f - 0.01f) * 0.4f * (3.0f - 0.8f);  // s >= 0.5, dark d
    const Case cases[] = {
        {0, 0.2f, 0.75f, 0.7f},
        {1, 1.0f, 1.0f, 0.8f},
        {2, 0.6f, -0.5f, -0.6f},
        {3, 0.16f, 0.1875f, 0.07f},
        {4, 0.84f, 0.8125f, 0.73f},
        {5, 0.68f, 0.375f, 0.14f},
        {6, 0.32f, 1.0f - 2.0f * 0.75f * 0.25f, 1.0f - 2.0f * 0.9f * 0.3f},
        {7, 0.8f + (0.8f - 0.64f) * -0.6f, soft2, soft3},
        {8, 0.2f, 0.25f, 0.1f},
        {9, 0.8f, 0.75f, 0.7f},
        {10, 0.6f, 0.5f, 0.6f},
        {11, 0.2f * 0.2f + 0.8f * 0.8f, 0.75f * 0.75f + 0.25f * 0.25f, 0.9f * 0.7f + 0.3f * 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ColorFloat pixel = d;
        BlendPixel(pixel, s, 1.0f, c.mode);
        ExpectColor(pixel, c.r, c.g, c.b, d.a);
    }
}

TEST(PixelBlendMode, KnownValues) {
    struct Case {
        int mode;
        float d, s, expected;
    };
    for (const Case& c :
         {Case{4, 0.5f, 0.5f, 0.75f}, Case{5, 0.8f, 0.2f, 0.68f}, Case{6, 0.8f, 0.2f, 0.32f},
          Case{5, 0.5f, 0.2f, 0.2f}, Case{6, 0.2f, 0.5f, 0.2f}}) {
        SCOPED_TRACE(c.mode);
        ColorFloat pixel{c.d, c.d, c.d, 1.0f};
        BlendPixel(pixel, {c.s, c.s, c.s, 1.0f}, 1.0f, c.mode);
        ExpectColor(pixel, c.expected, c.expected, c.expected, 1.0f);
    }
}

TEST(PixelBlendMode, HsvModesTakeTheListedComponents) {
    // Pixel: pure red at value 0.5 (hue 0, sat 1, value 0.5).
    // Colour: half-saturated green at value 1 (hue 1/3, sat 0.5, value 1).
    const ColorFloat d{0.5f, 0.0f, 0.0f, 0.3f};
    const ColorFloat s{0.5f, 1.0f, 0.5f, 1.0f};
    struct Case {
        int mode;
        float r, g, b;
    };
    const Case cases[] = {
        {12, 1.0f, 0.5f, 0.5f},    // hue of d, sat and value of s
        {13, 0.0f, 1.0f, 0.0f},    // hue of s, sat of d, value of s
        {14, 1.0f, 0.0f, 0.0f},    // hue and sat of d, value of s
        {15, 0.25f, 0.5f, 0.25f},  // hue and sat of s, value of d
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ColorFloat pixel = d;
        BlendPixel(pixel, s, 1.0f, c.mode);
        ExpectColor(pixel, c.r, c.g, c.b, d.a);
    }
}

TEST(PixelBlendMode, OpacityMixesTowardsTheBlend) {
    ColorFloat pixel{0.2f, 0.4f, 0.6f, 0.5f};
    BlendPixel(pixel, {1.0f, 0.0f, 0.5f, 0.25f}, 0.25f, 0);
    ExpectColor(pixel, 0.4f, 0.3f, 0.575f, 0.5f);
}

TEST(PixelBlendMode, OpacityZeroAndUnknownModesLeaveThePixelBitIdentical) {
    const ColorFloat before{0.3f, -0.0f, 1.7f, 0.4f};
    struct Case {
        int mode;
        float opacity;
    };
    for (const Case& c :
         {Case{0, 0.0f}, Case{12, 0.0f}, Case{99, 1.0f}, Case{-1, 0.5f}, Case{16, 1.0f}}) {
        SCOPED_TRACE(c.mode);
        ColorFloat pixel = before;
        BlendPixel(pixel, {0.9f, 0.9f, 0.9f, 1.0f}, c.opacity, c.mode);
        EXPECT_EQ(std::memcmp(&pixel, &before, sizeof pixel), 0);
    }
}

TEST(PixelBlendMode, RowMatchesSinglePixels) {
    std::vector<ColorFloat> row, single;
    std::vector<float> opacities;
    for (int i = 0; i < 20; ++i) {
        const float f = static_cast<float>(i) / 19.0f;
        row.push_back({f, 1.0f - f, f * f, 0.5f});
        opacities.push_back(i % 3 == 0 ? 0.0f : f);
    }
    const ColorFloat color{0.3f, 0.6f, 0.9f, 1.0f};
    for (int mode = -1; mode <= 16; ++mode) {
        SCOPED_TRACE(mode);
        std::vector<ColorFloat> batch = row;
        BlendPixelRow(batch, color, opacities, mode);
        for (std::size_t i = 0; i < row.size(); ++i) {
            ColorFloat pixel = row[i];
            BlendPixel(pixel, color, opacities[i], mode);
            EXPECT_EQ(batch[i], pixel);
        }
    }
}

TEST(PixelBlendMode, SameNumberingAsTheColourBlendModes) {
    const float levels[] = {0.0f, 0.1f, 0.3f, 0.5f, 0.8f, 1.0f};
    for (int mode = 0; mode < BlendModeCount; ++mode) {
        SCOPED_TRACE(mode);
        for (float a : levels) {
            for (float b : levels) {
                const ColorRgb base{a, b, 0.6f};
                const ColorRgb blend{b, 0.2f, a};
                ColorFloat pixel{base.r, base.g, base.b, 1.0f};
                BlendPixel(pixel, {blend.r, blend.g, blend.b, 1.0f}, 1.0f, mode);
                const ColorRgb expected = BlendColors(base, blend, static_cast<BlendMode>(mode));
                EXPECT_NEAR(pixel.r, expected.r, PixelBlendTolerance);
                EXPECT_NEAR(pixel.g, expected.g, PixelBlendTolerance);
                EXPECT_NEAR(pixel.b, expected.b, PixelBlendTolerance);
            }
        }
    }
}

TEST(PixelBlendMode, HsvHelpers) {
    const ColorRgb at0 = HsvToColor(0.0f, 0.7f, 0.9f);
    const ColorRgb at1 = HsvToColor(1.0f, 0.7f, 0.9f);
    EXPECT_EQ(at0, at1);
    const ColorHsv grey = ColorToHsv(0.4f, 0.4f, 0.4f);
    EXPECT_EQ(grey, (ColorHsv{0.0f, 0.0f, 0.4f}));
    const ColorHsv blue = ColorToHsv(0.1f, 0.2f, 0.8f);
    EXPECT_NEAR(blue.h, (4.0f + (0.1f - 0.2f) / 0.7f) / 6.0f, PixelBlendTolerance);
    EXPECT_NEAR(blue.s, 0.7f / 0.8f, PixelBlendTolerance);
    const ColorRgb back = HsvToColor(blue.h, blue.s, blue.v);
    EXPECT_NEAR(back.r, 0.1f, PixelBlendTolerance);
    EXPECT_NEAR(back.g, 0.2f, PixelBlendTolerance);
    EXPECT_NEAR(back.b, 0.8f, PixelBlendTolerance);
}

}  // namespace
}  // namespace Lnt4Lib
