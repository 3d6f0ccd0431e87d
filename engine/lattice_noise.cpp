#include "engine/lattice_noise.h"

#include <cmath>
#include <cstdlib>

#include "engine/random16.h"

namespace Lnt4Lib {
namespace {

// Lattice coordinates are clamped here before the integer conversion, which is undefined
// for values outside int; points this far off the image get the edge cell's values.
constexpr float LatticeCoordinateLimit = 1073741824.0f;  // 2^30

float ClampLatticeCoordinate(float f) {
    if (!(f > -LatticeCoordinateLimit)) return -LatticeCoordinateLimit;  // NaN too
    if (!(f < LatticeCoordinateLimit)) return LatticeCoordinateLimit;
    return f;
}

// Integer part toward zero, minus 1 for negative values (so -2.0 gives -3).
std::int32_t LatticeCell(float f) {
    std::int32_t i = static_cast<std::int32_t>(f);
    if (f < 0.0f) --i;
    return i;
}

// Wrapping 32-bit arithmetic, done unsigned to keep it defined.
std::int32_t CornerHash(const NoiseTable& t, std::int32_t x, std::int32_t y, std::int32_t offset) {
    const std::uint32_t tx = static_cast<std::uint32_t>(t[x]);
    const std::uint32_t ty = static_cast<std::uint32_t>(t[y]);
    const std::int32_t xHigh = x >> 16;
    const std::int32_t yHigh = y >> 16;
    const std::uint32_t xTerm =
        static_cast<std::uint32_t>(std::abs(xHigh)) * (x < 65536 ? 13u : 255u);
    const std::uint32_t yTerm =
        static_cast<std::uint32_t>(std::abs(yHigh)) * (yHigh > 0 ? 19u : 127u);
    return static_cast<std::int32_t>((ty + 1u) * tx + ty + xTerm + yTerm +
                                     static_cast<std::uint32_t>(offset));
}

}  // namespace

void LatticeNoise::SetSeed(std::int32_t value) {
    Random16 random(static_cast<std::uint32_t>(value) & 0xFFFFu);
    std::uint32_t r = 0;
    for (int i = 0; i < 9; ++i)
        r = random.Next();
    seed = static_cast<std::int32_t>(r);
}

void LatticeNoise::PlaceLattice(Point2 p, float cellSize, LatticeSet& set,
                                std::int32_t hashOffset) const {
    const float s = 1.0f / (cellSize > 0.001f ? cellSize : 0.001f);
    const float fx = ClampLatticeCoordinate(p.x * s);
    const float fy = ClampLatticeCoordinate(p.y * s);
    const std::int32_t ix = LatticeCell(fx);
    const std::int32_t iy = LatticeCell(fy);
    const float u = fx - static_cast<float>(ix);
    const float v = fy - static_cast<float>(iy);
    const std::int32_t x0 = ix, x1 = ix + 1;
    const std::int32_t y0 = iy + 32768, y1 = iy + 32769;
    set[0] = {CornerHash(*table, x0, y0, hashOffset), (1.0f - u) * (1.0f - v)};
    set[1] = {CornerHash(*table, x1, y0, hashOffset), u * (1.0f - v)};
    set[2] = {CornerHash(*table, x0, y1, hashOffset), (1.0f - u) * v};
    set[3] = {CornerHash(*table, x1, y1, hashOffset), u * v};
}

void LatticeNoise::SetPoint(Point2 p, float cellSize) {
    const Point2 quarter{0.25f * cellSize, 0.25f * cellSize};
    PlaceLattice(p - quarter, cellSize, setA, 0);
    PlaceLattice(p + quarter, cellSize, setB, NoiseTableSize / 4);
}

void LatticeNoise::SetEnds(Point2 a, Point2 b, float cellSize) {
    PlaceLattice(a, cellSize, setA, 0);
    PlaceLattice(b, cellSize, setB, NoiseTableSize / 4);
}

float LatticeNoise::Value(std::int32_t key) const {
    const std::uint32_t k = static_cast<std::uint32_t>(key);
    const std::uint32_t s = static_cast<std::uint32_t>(seed);
    float v = -1.0f;
    for (const LatticeSet* set : {&setA, &setB}) {
        for (const LatticeCorner& corner : *set) {
            std::uint32_t r = ((static_cast<std::uint32_t>(corner.hash) + s + k) ^ k) & 0xFFFFu;
            for (int i = 0; i < 4; ++i)
                r = (r * 2061u + 7u) & 0xFFFFu;
            v += static_cast<float>(r) * (1.0f / 65536.0f) * corner.weight;
        }
    }
    return v > 0.0f ? 1.0f - (1.0f - v) * (1.0f - v) : (v + 1.0f) * (v + 1.0f) - 1.0f;
}

}  // namespace Lnt4Lib
