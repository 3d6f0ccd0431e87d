#pragma once
// The 16 colour blend modes shared by the engine and the plug-in frame, and the colour
// blend of the host side (three floats, no clamping). The frame maps its display string
// ids to these numbers; the engine's compositing uses the same numbering.

#include <optional>

#include "engine/geometry.h"

namespace Lnt4Lib {

enum class BlendMode : int {
    Normal = 0,
    Additive = 1,
    Subtractive = 2,
    Multiply = 3,
    Screen = 4,
    Overlay = 5,
    HardLight = 6,
    SoftLight = 7,
    Darken = 8,
    Lighten = 9,
    Difference = 10,
    Exclusion = 11,
    Hue = 12,
    Saturation = 13,
    Color = 14,
    Luminosity = 15,
};

constexpr int BlendModeCount = 16;

// The mode of a stored number, or nothing for a number outside 0..15.
constexpr std::optional<BlendMode> BlendModeFromNumber(int number) {
    if (number < 0 || number >= BlendModeCount) return std::nullopt;
    return static_cast<BlendMode>(number);
}

// Hue, saturation and value, each 0 to 1 (hue 1 is red again).
struct ColorHsv {
    float h = 0.0f;
    float s = 0.0f;
    float v = 0.0f;
    bool operator==(const ColorHsv&) const = default;
};

// The hexcone model. A grey (or black) colour has hue and saturation 0.
ColorHsv RgbToHsv(const ColorRgb& c);
ColorRgb HsvToRgb(const ColorHsv& c);

// A hue moved by any amount, wrapped back into 0 to 1: a hue already there is kept (1 too),
// and a hue outside wraps by one division, so a huge offset costs no more than a small one.
float WrapHue(float h);

// The blend of base b and blend colour s in one mode.
ColorRgb BlendColors(const ColorRgb& base, const ColorRgb& blend, BlendMode mode);

// Replaces base by its blend with `blend`; a value outside the enumeration leaves it as is.
void BlendColor(ColorRgb& base, const ColorRgb& blend, BlendMode mode);

// base += (blend of base and blend - base) * amount per channel; amount 0 changes nothing.
void BlendColorWithAmount(ColorRgb& base, const ColorRgb& blend, float amount, BlendMode mode);

}  // namespace Lnt4Lib
