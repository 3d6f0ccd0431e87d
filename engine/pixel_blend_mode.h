#pragma once
// The compositing blend modes: how a line colour is laid over the pixel beneath it when the
// fragments of a pixel are composited. Numbered as BlendMode (the brush's "blend" value).
// Per channel, unclamped; the compositor clamps afterwards.

#include <cmath>
#include <cstdint>
#include <span>

#include "engine/blend_mode.h"
#include "engine/geometry.h"

namespace Lnt4Lib {

using PixelBlendMode = BlendMode;

// Soft Light switches to its dark-pixel curve at or below this pixel value.
constexpr float PixelSoftLightDarkLimit = 0.1254902f;

namespace pixel_blend_detail {

template <PixelBlendMode M>
inline float Channel(float d, float s) {
    if constexpr (M == PixelBlendMode::Normal) {
        return s;
    } else if constexpr (M == PixelBlendMode::Additive) {
        return d + s;
    } else if constexpr (M == PixelBlendMode::Subtractive) {
        return d - s;
    } else if constexpr (M == PixelBlendMode::Multiply) {
        return d * s;
    } else if constexpr (M == PixelBlendMode::Screen) {
        return 1.0f - (1.0f - d) * (1.0f - s);
    } else if constexpr (M == PixelBlendMode::Overlay) {
        return d >= 0.5f ? 1.0f - 2.0f * (1.0f - d) * (1.0f - s) : 2.0f * d * s;
    } else if constexpr (M == PixelBlendMode::HardLight) {
        return s >= 0.5f ? 1.0f - 2.0f * (1.0f - d) * (1.0f - s) : 2.0f * d * s;
    } else if constexpr (M == PixelBlendMode::SoftLight) {
        if (s < 0.5f) return d + (d - d * d) * (2.0f * s - 1.0f);
        if (d > PixelSoftLightDarkLimit) return d + (std::sqrt(d) - d) * (2.0f * s - 1.0f);
        return d + (d - d * d) * (2.0f * s - 1.0f) * (3.0f - 8.0f * d);
    } else if constexpr (M == PixelBlendMode::Darken) {
        return d < s ? d : s;
    } else if constexpr (M == PixelBlendMode::Lighten) {
        return d > s ? d : s;
    } else if constexpr (M == PixelBlendMode::Difference) {
        return std::fabs(d - s);
    } else {
        static_assert(M == PixelBlendMode::Exclusion, "not a per-channel mode");
        return (1.0f - d) * s + (1.0f - s) * d;
    }
}

}  // namespace pixel_blend_detail

// The blend of pixel d and colour s in mode M, red, green and blue only.
template <PixelBlendMode M>
inline ColorRgb BlendPixelColor(const ColorRgb& d, const ColorRgb& s) {
    if constexpr (M == PixelBlendMode::Hue || M == PixelBlendMode::Saturation ||
                  M == PixelBlendMode::Color || M == PixelBlendMode::Luminosity) {
        const ColorHsv hd = RgbToHsv(d);
        const ColorHsv hs = RgbToHsv(s);
        if constexpr (M == PixelBlendMode::Hue) return HsvToRgb({hd.h, hs.s, hs.v});
        if constexpr (M == PixelBlendMode::Saturation) return HsvToRgb({hs.h, hd.s, hs.v});
        if constexpr (M == PixelBlendMode::Color) return HsvToRgb({hd.h, hd.s, hs.v});
        return HsvToRgb({hs.h, hs.s, hd.v});
    } else {
        using pixel_blend_detail::Channel;
        return {Channel<M>(d.r, s.r), Channel<M>(d.g, s.g), Channel<M>(d.b, s.b)};
    }
}

// d += (blend of d and s - d) * opacity on red, green and blue; d's alpha never changes.
// Opacity 0 leaves d bit-identical.
template <PixelBlendMode M>
inline void BlendPixelAs(ColorFloat& d, const ColorFloat& s, float opacity) {
    if (opacity == 0.0f) return;
    const ColorRgb mixed = BlendPixelColor<M>({d.r, d.g, d.b}, {s.r, s.g, s.b});
    d.r += (mixed.r - d.r) * opacity;
    d.g += (mixed.g - d.g) * opacity;
    d.b += (mixed.b - d.b) * opacity;
}

// One pixel in the mode of that number; a number outside 0..15 leaves the pixel unchanged.
void BlendPixel(ColorFloat& pixel, const ColorFloat& color, float opacity, std::int32_t mode);

// One colour over a run of pixels, each with its own opacity (as many as pixels); the mode
// is chosen once for the whole run.
void BlendPixelRow(std::span<ColorFloat> pixels, const ColorFloat& color,
                   std::span<const float> opacities, std::int32_t mode);

// Three floats each way, as the brush colour range uses them (hue in [0, 1)).
inline ColorHsv ColorToHsv(float r, float g, float b) {
    return RgbToHsv({r, g, b});
}
inline ColorRgb HsvToColor(float h, float s, float v) {
    return HsvToRgb({h, s, v});
}

}  // namespace Lnt4Lib
