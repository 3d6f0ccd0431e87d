/*
 * Blends a base colour with a blend colour channel by channel or through HSV, and converts between
 * RGB and hexcone HSV. BlendColors picks a formula by mode. The separable modes run one float
 * function over r, g and b through PerChannel. Hue, Saturation, Color and Luminosity convert both
 * colours with RgbToHsv, take some components from each and convert back with HsvToRgb. BlendColor
 * and BlendColorWithAmount wrap BlendColors. No result is clamped, so channels outside 0..1 pass
 * straight through.
 */
#include "engine/blend_mode.h"

#include <algorithm>
#include <cmath>

namespace Lnt4Lib {
namespace {

// Soft Light switches to its dark-base curve at or below this base value.
constexpr float SoftLightDarkLimit = 32.0f / 255.0f;

// Doubled multiply below a mid base and doubled screen at or above it, so the two curves meet at b
// = 0.5: b 0.25, s 0.5 gives 2·0.25·0.5 = 0.25, and b 0.75, s 0.5 gives 1 - 2·0.25·0.5 = 0.75.
float Overlay(float b, float s) {
    return b >= 0.5f ? 1.0f - 2.0f * (1.0f - b) * (1.0f - s) : 2.0f * b * s;
}

// In every branch s = 0.5 leaves b unchanged, because 2s - 1 is 0. Below that, (b - b²)(2s - 1) is
// negative and darkens.
float SoftLight(float b, float s) {
    if (s >= 0.5f) {
        // A light blend over a brighter base moves b toward sqrt(b): b 0.25, s 1 gives 0.25 + (0.5
        // - 0.25)·1 = 0.5.
        if (b > SoftLightDarkLimit) return b + (std::sqrt(b) - b) * (2.0f * s - 1.0f);
        return b + (b - b * b) * (2.0f * s - 1.0f) * (3.0f - 8.0f * b);
    }
    return b + (b - b * b) * (2.0f * s - 1.0f);
}

template <typename F>
ColorRgb PerChannel(const ColorRgb& b, const ColorRgb& s, F f) {
    return {f(b.r, s.r), f(b.g, s.g), f(b.b, s.b)};
}

}  // namespace

ColorHsv RgbToHsv(const ColorRgb& c) {
    const float maxValue = std::max({c.r, c.g, c.b});
    const float minValue = std::min({c.r, c.g, c.b});
    const float delta = maxValue - minValue;
    ColorHsv hsv;
    hsv.v = maxValue;
    // Greys have no hue; a non-positive maximum has no meaningful saturation.
    if (!(maxValue > 0.0f) || !(delta > 0.0f)) return hsv;
    hsv.s = delta / maxValue;
    float sector;
    // Ties for the maximum go to red first, then green: yellow (1, 1, 0) takes the red sector,
    // with (1 - 0)/1 = 1 and hue 1/6.
    if (c.r == maxValue) {
        sector = (c.g - c.b) / delta;
    } else if (c.g == maxValue) {
        sector = 2.0f + (c.b - c.r) / delta;
    } else {
        sector = 4.0f + (c.r - c.g) / delta;
    }
    float h = sector / 6.0f;
    // A red-maximum colour with b above g gives a negative sector. (1, 0, 0.5) gives sector -0.5
    // and h -1/12, which wraps to 11/12.
    if (h < 0.0f) h += 1.0f;
    hsv.h = h;
    return hsv;
}

float WrapHue(float h) {
    // fmod keeps the sign of h, hence the +1 for negative results: -0.25 gives 0.75, and 2.5 gives
    // 0.5.
    if (!(h < 0.0f || h > 1.0f)) return h;
    h = std::fmod(h, 1.0f);
    return h < 0.0f ? h + 1.0f : h;
}

ColorRgb HsvToRgb(const ColorHsv& c) {
    const float v = c.v;
    if (!(c.s != 0.0f)) return {v, v, v};
    float h = c.h - std::floor(c.h);  // hue wraps around
    // An infinite or NaN hue leaves a NaN here. So can a tiny negative hue, whose float difference
    // rounds to exactly 1. Either case falls back to hue 0.
    if (!(h >= 0.0f && h < 1.0f)) h = 0.0f;
    const float h6 = h * 6.0f;
    // The clamp keeps the sector in 0..5, with f the fraction inside it. For example h 0.5, s 1, v
    // 1 gives h6 3, f 0, p 0, q 1 and so cyan (0, 1, 1).
    const int sector = std::clamp(static_cast<int>(h6), 0, 5);
    const float f = h6 - static_cast<float>(sector);
    const float p = v * (1.0f - c.s);
    const float q = v * (1.0f - c.s * f);
    const float t = v * (1.0f - c.s * (1.0f - f));
    switch (sector) {
        case 0:
            return {v, t, p};
        case 1:
            return {q, v, p};
        case 2:
            return {p, v, t};
        case 3:
            return {p, q, v};
        case 4:
            return {t, p, v};
        default:
            return {v, p, q};
    }
}

ColorRgb BlendColors(const ColorRgb& b, const ColorRgb& s, BlendMode mode) {
    switch (mode) {
        case BlendMode::Normal:
            return s;
        case BlendMode::Additive:
            return PerChannel(b, s, [](float x, float y) { return x + y; });
        case BlendMode::Subtractive:
            return PerChannel(b, s, [](float x, float y) { return x - y; });
        case BlendMode::Multiply:
            return PerChannel(b, s, [](float x, float y) { return x * y; });
        case BlendMode::Screen:
            return PerChannel(b, s,
                              [](float x, float y) { return 1.0f - (1.0f - x) * (1.0f - y); });
        case BlendMode::Overlay:
            return PerChannel(b, s, Overlay);
        case BlendMode::HardLight:
            // Hard Light is Overlay with the arguments swapped, so the blend colour chooses the
            // branch.
            return PerChannel(b, s, [](float x, float y) { return Overlay(y, x); });
        case BlendMode::SoftLight:
            return PerChannel(b, s, SoftLight);
        case BlendMode::Darken:
            return PerChannel(b, s, [](float x, float y) { return std::min(x, y); });
        case BlendMode::Lighten:
            return PerChannel(b, s, [](float x, float y) { return std::max(x, y); });
        case BlendMode::Difference:
            return PerChannel(b, s, [](float x, float y) { return std::fabs(x - y); });
        case BlendMode::Exclusion:
            return PerChannel(b, s,
                              [](float x, float y) { return (1.0f - x) * y + (1.0f - y) * x; });
        // A grey converts to hue 0 and saturation 0. So where a grey supplies the hue the result
        // leans red, unless the saturation taken is also 0.
        case BlendMode::Hue: {
            const ColorHsv hb = RgbToHsv(b), hs = RgbToHsv(s);
            return HsvToRgb({hb.h, hs.s, hs.v});
        }
        case BlendMode::Saturation: {
            const ColorHsv hb = RgbToHsv(b), hs = RgbToHsv(s);
            return HsvToRgb({hs.h, hb.s, hs.v});
        }
        case BlendMode::Color: {
            const ColorHsv hb = RgbToHsv(b), hs = RgbToHsv(s);
            return HsvToRgb({hb.h, hb.s, hs.v});
        }
        case BlendMode::Luminosity: {
            const ColorHsv hb = RgbToHsv(b), hs = RgbToHsv(s);
            return HsvToRgb({hs.h, hs.s, hb.v});
        }
    }
    return b;
}

void BlendColor(ColorRgb& base, const ColorRgb& blend, BlendMode mode) {
    base = BlendColors(base, blend, mode);
}

void BlendColorWithAmount(ColorRgb& base, const ColorRgb& blend, float amount, BlendMode mode) {
    if (amount == 0.0f) return;
    const ColorRgb mixed = BlendColors(base, blend, mode);
    // This is a linear mix per channel. Base 0.2, blended 0.6 and amount 0.5 give 0.4, and amounts
    // outside 0..1 extrapolate.
    base = {base.r + (mixed.r - base.r) * amount, base.g + (mixed.g - base.g) * amount,
            base.b + (mixed.b - base.b) * amount};
}

}  // namespace Lnt4Lib
