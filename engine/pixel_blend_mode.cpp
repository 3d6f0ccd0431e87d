/*
 * Blends one colour into pixels using a blend mode given as a runtime number 0..15.
 * WithPixelBlendMode turns that number into a compile-time PixelBlendMode, so BlendPixelAs and the
 * per-channel formulas are instantiated once per mode. A number outside 0..15 calls nothing, so
 * the pixels stay as they are. BlendPixelRow chooses the mode once for the whole run, so the
 * switch is not repeated for each pixel.
 */
#include "engine/pixel_blend_mode.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

namespace Lnt4Lib {
namespace {

// Calls f with the mode as a compile-time constant; false for a number outside 0..15.
template <typename F>
bool WithPixelBlendMode(std::int32_t mode, F&& f) {
    // Each case calls the lambda's templated call operator with its mode, so the lambda body is
    // compiled separately for every mode.
    switch (mode) {
        case 0:
            f.template operator()<PixelBlendMode::Normal>();
            return true;
        case 1:
            f.template operator()<PixelBlendMode::Additive>();
            return true;
        case 2:
            f.template operator()<PixelBlendMode::Subtractive>();
            return true;
        case 3:
            f.template operator()<PixelBlendMode::Multiply>();
            return true;
        case 4:
            f.template operator()<PixelBlendMode::Screen>();
            return true;
        case 5:
            f.template operator()<PixelBlendMode::Overlay>();
            return true;
        case 6:
            f.template operator()<PixelBlendMode::HardLight>();
            return true;
        case 7:
            f.template operator()<PixelBlendMode::SoftLight>();
            return true;
        case 8:
            f.template operator()<PixelBlendMode::Darken>();
            return true;
        case 9:
            f.template operator()<PixelBlendMode::Lighten>();
            return true;
        case 10:
            f.template operator()<PixelBlendMode::Difference>();
            return true;
        case 11:
            f.template operator()<PixelBlendMode::Exclusion>();
            return true;
        case 12:
            f.template operator()<PixelBlendMode::Hue>();
            return true;
        case 13:
            f.template operator()<PixelBlendMode::Saturation>();
            return true;
        case 14:
            f.template operator()<PixelBlendMode::Color>();
            return true;
        case 15:
            f.template operator()<PixelBlendMode::Luminosity>();
            return true;
        default:
            return false;
    }
}

}  // namespace

void BlendPixel(ColorFloat& pixel, const ColorFloat& color, float opacity, std::int32_t mode) {
    // This returns before the mode switch is reached; BlendPixelAs makes the same check, so a zero
    // opacity leaves the pixel unchanged either way.
    if (opacity == 0.0f) return;
    // The dispatcher's false answer for an unknown mode is ignored, so mode 16 or -1 does nothing
    // and reports nothing.
    WithPixelBlendMode(mode, [&]<PixelBlendMode M>() { BlendPixelAs<M>(pixel, color, opacity); });
}

void BlendPixelRow(std::span<ColorFloat> pixels, const ColorFloat& color,
                   std::span<const float> opacities, std::int32_t mode) {
    // In release builds the assert is gone, and the loop runs over the shorter span: 5 pixels with
    // 3 opacities blend only the first 3 pixels.
    assert(pixels.size() == opacities.size());
    const std::size_t count = std::min(pixels.size(), opacities.size());
    WithPixelBlendMode(mode, [&]<PixelBlendMode M>() {
        // Opacity 0 is checked per pixel inside BlendPixelAs, so those pixels stay bit-identical.
        for (std::size_t i = 0; i < count; ++i)
            BlendPixelAs<M>(pixels[i], color, opacities[i]);
    });
}

}  // namespace Lnt4Lib
