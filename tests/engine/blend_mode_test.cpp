#include "engine/blend_mode.h"

#include <gtest/gtest.h>

namespace Lnt4Lib {
namespace {

constexpr float Tolerance = 1e-6f;

void ExpectColorNear(const ColorRgb& actual, const ColorRgb& expected) {
    EXPECT_NEAR(actual.r, expected.r, Tolerance);
    EXPECT_NEAR(actual.g, expected.g, Tolerance);
    EXPECT_NEAR(actual.b, expected.b, Tolerance);
}

TEST(BlendColor, PerChannelModes) {
    // The channels sit on both sides of each mode's 0.5 switch.
    const ColorRgb base{0.25f, 0.5f, 0.1f};
    const ColorRgb blend{0.5f, 0.25f, 0.75f};
    struct Case {
        BlendMode mode;
        ColorRgb expected;
    };
    for (const Case& c : {Case{BlendMode::Normal, {0.5f, 0.25f, 0.75f}},
                          Case{BlendMode::Additive, {0.75f, 0.75f, 0.85f}},
                          Case{BlendMode::Subtractive, {-0.25f, 0.25f, -0.65f}},
                          Case{BlendMode::Multiply, {0.125f, 0.125f, 0.075f}},
                          Case{BlendMode::Screen, {0.625f, 0.625f, 0.775f}},
                          Case{BlendMode::Overlay, {0.25f, 0.25f, 0.15f}},
                          Case{BlendMode::HardLight, {0.25f, 0.25f, 0.55f}},
                          Case{BlendMode::SoftLight, {0.25f, 0.375f, 0.199f}},
                          Case{BlendMode::Darken, {0.25f, 0.25f, 0.1f}},
                          Case{BlendMode::Lighten, {0.5f, 0.5f, 0.75f}},
                          Case{BlendMode::Difference, {0.25f, 0.25f, 0.65f}},
                          Case{BlendMode::Exclusion, {0.5f, 0.5f, 0.7f}}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        ColorRgb color = base;
        BlendColor(color, blend, c.mode);
        ExpectColorNear(color, c.expected);
    }
}

TEST(BlendColor, SoftLightBranches) {
    struct Case {
        const char* name;
        float base, blend, expected;
    };
    for (const Case& c :
         {Case{"light blend, bright base", 0.64f, 1.0f, 0.8f},
          Case{"light blend, dark base", 0.1f, 0.75f, 0.199f},
          Case{"dark limit belongs to the dark curve", 32.0f / 255.0f, 1.0f,
               32.0f / 255.0f + (32.0f / 255.0f - (32.0f / 255.0f) * (32.0f / 255.0f)) *
                                    (3.0f - 8.0f * 32.0f / 255.0f)},
          Case{"dark blend", 0.5f, 0.0f, 0.25f}}) {
        SCOPED_TRACE(c.name);
        ColorRgb color{c.base, c.base, c.base};
        BlendColor(color, {c.blend, c.blend, c.blend}, BlendMode::SoftLight);
        EXPECT_NEAR(color.r, c.expected, Tolerance);
    }
}

TEST(BlendColor, HsvModesMixHueSaturationAndValue) {
    const ColorRgb base{1.0f, 0.5f, 0.5f};   // hue 0, saturation 0.5, value 1
    const ColorRgb blend{0.0f, 0.5f, 0.5f};  // hue 0.5, saturation 1, value 0.5
    struct Case {
        BlendMode mode;
        ColorRgb expected;
    };
    for (const Case& c : {Case{BlendMode::Hue, {0.5f, 0.0f, 0.0f}},
                          Case{BlendMode::Saturation, {0.25f, 0.5f, 0.5f}},
                          Case{BlendMode::Color, {0.5f, 0.25f, 0.25f}},
                          Case{BlendMode::Luminosity, {0.0f, 1.0f, 1.0f}}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        ColorRgb color = base;
        BlendColor(color, blend, c.mode);
        ExpectColorNear(color, c.expected);
    }
}

TEST(BlendColor, NoClampingAndUnknownModesLeaveTheBase) {
    ColorRgb added{0.8f, 0.9f, 1.0f};
    BlendColor(added, {0.5f, 0.5f, 0.5f}, BlendMode::Additive);
    EXPECT_GT(added.b, 1.0f);
    ColorRgb subtracted{0.1f, 0.1f, 0.1f};
    BlendColor(subtracted, {0.5f, 0.5f, 0.5f}, BlendMode::Subtractive);
    EXPECT_LT(subtracted.r, 0.0f);
    for (int number : {-1, 16, 99}) {
        SCOPED_TRACE(number);
        EXPECT_FALSE(BlendModeFromNumber(number).has_value());
        ColorRgb color{0.1f, 0.2f, 0.3f};
        BlendColor(color, {1, 1, 1}, static_cast<BlendMode>(number));
        EXPECT_EQ(color, (ColorRgb{0.1f, 0.2f, 0.3f}));
    }
    EXPECT_EQ(BlendModeFromNumber(6), BlendMode::HardLight);
    EXPECT_EQ(BlendModeFromNumber(7), BlendMode::SoftLight);
}

TEST(BlendColorWithAmount, AmountScalesTheChange) {
    ColorRgb half{0.2f, 0.4f, 0.6f};
    BlendColorWithAmount(half, {1.0f, 0.0f, 0.6f}, 0.5f, BlendMode::Normal);
    ExpectColorNear(half, {0.6f, 0.2f, 0.6f});
    ColorRgb none{0.2f, 0.4f, 0.6f};
    BlendColorWithAmount(none, {1.0f, 1.0f, 1.0f}, 0.0f, BlendMode::Additive);
    EXPECT_EQ(none, (ColorRgb{0.2f, 0.4f, 0.6f}));
    ColorRgb full{0.2f, 0.4f, 0.6f};
    BlendColorWithAmount(full, {0.5f, 0.5f, 0.5f}, 1.0f, BlendMode::Multiply);
    ExpectColorNear(full, {0.1f, 0.2f, 0.3f});
}

TEST(Hsv, HexconeRoundTripAndGreys) {
    struct Case {
        ColorRgb rgb;
        ColorHsv hsv;
    };
    for (const Case& c : {Case{{1, 0, 0}, {0, 1, 1}}, Case{{0, 1, 0}, {1.0f / 3, 1, 1}},
                          Case{{0, 0, 1}, {2.0f / 3, 1, 1}}, Case{{1, 0, 1}, {5.0f / 6, 1, 1}},
                          Case{{0.5f, 0.5f, 0.5f}, {0, 0, 0.5f}}, Case{{0, 0, 0}, {0, 0, 0}},
                          Case{{0.2f, 0.4f, 0.1f}, {5.0f / 18, 0.75f, 0.4f}}}) {
        SCOPED_TRACE(::testing::Message() << c.rgb.r << "," << c.rgb.g << "," << c.rgb.b);
        const ColorHsv hsv = RgbToHsv(c.rgb);
        EXPECT_NEAR(hsv.h, c.hsv.h, Tolerance);
        EXPECT_NEAR(hsv.s, c.hsv.s, Tolerance);
        EXPECT_NEAR(hsv.v, c.hsv.v, Tolerance);
        ExpectColorNear(HsvToRgb(hsv), c.rgb);
    }
    ExpectColorNear(HsvToRgb({1.0f, 1.0f, 1.0f}), {1, 0, 0});  // hue 1 is red again
}

TEST(WrapHue, KeepsTheWheelAndWrapsTheRest) {
    struct Case {
        float in, expected;
    };
    for (const Case c : {Case{0.0f, 0.0f}, Case{1.0f, 1.0f}, Case{0.25f, 0.25f}, Case{1.25f, 0.25f},
                         Case{-0.25f, 0.75f}, Case{7.5f, 0.5f}, Case{1e30f, 0.0f}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(WrapHue(c.in), c.expected);
    }
}

}  // namespace
}  // namespace Lnt4Lib
