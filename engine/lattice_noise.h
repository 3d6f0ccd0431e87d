#pragma once
// Positional lattice noise: random values that depend on where a stroke lies on the image,
// on a per-pass seed and on a per-value key. Neighbouring positions get nearby values, and
// the same position, seed and key always give the same value. One per worker.

#include <array>
#include <cstdint>

#include "engine/geometry.h"
#include "engine/noise_table.h"

namespace Lnt4Lib {

struct LatticeCorner {
    std::int32_t hash = 0;
    float weight = 0.0f;  // bilinear, the four corners of a set sum to 1
    bool operator==(const LatticeCorner&) const = default;
};

// Corners (X0, Y0), (X1, Y0), (X0, Y1), (X1, Y1) around one point.
using LatticeSet = std::array<LatticeCorner, 4>;

class LatticeNoise {
public:
    explicit LatticeNoise(const NoiseTable& table = GetNoiseTable()) : table(&table) {}

    // The seed becomes the generator advanced 9 times from value (taken mod 65536).
    void SetSeed(std::int32_t value);
    // Two lattices a quarter cell either side of p, so values vary smoothly along a stroke.
    void SetPoint(Point2 p, float cellSize);
    // One lattice at each end of an open stroke.
    void SetEnds(Point2 a, Point2 b, float cellSize);

    // In [-1, 1]; the key picks an independent value at the same place.
    float Value(std::int32_t key) const;
    // (Value + 1) * 0.5; may round up to exactly 1, so callers that index clamp.
    float Value01(std::int32_t key) const { return (Value(key) + 1.0f) * 0.5f; }
    // Value * amount, exactly 0 for amount 0 without reading the noise.
    float Range(float amount, std::int32_t key) const {
        return amount == 0.0f ? 0.0f : Value(key) * amount;
    }
    // In [0, amount].
    float RangePositive(float amount, std::int32_t key) const {
        return Range(amount * 0.5f, key) + amount * 0.5f;
    }

    // The four corners around p on a grid of cellSize (at least 0.001) pixels; hashOffset
    // separates the two sets.
    void PlaceLattice(Point2 p, float cellSize, LatticeSet& set, std::int32_t hashOffset) const;

    std::int32_t Seed() const { return seed; }

private:
    const NoiseTable* table;
    std::int32_t seed = 0;  // 16-bit value
    LatticeSet setA{};
    LatticeSet setB{};
};

}  // namespace Lnt4Lib
