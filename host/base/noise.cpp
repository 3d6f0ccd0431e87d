#include "host/base/noise.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace {

constexpr int LatticeSize = 256;

// A gradient in -1 to 1 per lattice point, from a fixed generator so that every run and every
// thread sees the same noise.
struct Gradients {
    std::array<float, LatticeSize> g{};
    constexpr Gradients() {
        std::uint32_t state = 0x2545F491u;
        for (float& value : g) {
            state = state * 1664525u + 1013904223u;
            value = static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.0f;
        }
    }
};

constexpr Gradients gradients;

}  // namespace

float noise1(float x) {
    if (!std::isfinite(x)) return 0.0f;
    const float cell = std::floor(x);
    const float f = x - cell;
    // The lattice index taken within one period first (fmod is exact), so that a cell beyond
    // the integer range still has one.
    const auto lattice = static_cast<int>(std::fmod(cell, static_cast<float>(LatticeSize)));
    const auto i0 = static_cast<std::uint32_t>(lattice & (LatticeSize - 1));
    const std::uint32_t i1 = (i0 + 1) & (LatticeSize - 1);
    const float a = gradients.g[i0] * f;
    const float b = gradients.g[i1] * (f - 1.0f);
    // Quintic fade, so the first and second derivatives are continuous.
    const float s = f * f * f * (f * (f * 6.0f - 15.0f) + 10.0f);
    // Each side's contribution is at most |g| / 2 where both meet, so the sum stays in -1 to 1.
    return (a + s * (b - a)) * 2.0f;
}
