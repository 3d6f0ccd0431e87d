#pragma once
// Colour arithmetic the toon material's shading and its zones share.

#include <algorithm>

#include <geom.h>

// Each channel clamped to [0, 1].
inline Color ClampMinMax(Color c) {
    return {std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f)};
}

// The mean of the three channels, the colour's grey level.
inline float ColorMean(const Color& c) {
    return (c.r + c.g + c.b) / 3.0f;
}
