#include "engine/lattice_noise.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/random16.h"

namespace Lnt4Lib {
namespace {

// The corner hash written out from its definition, in 64 bits and then wrapped.
std::int32_t ExpectedHash(std::int64_t x, std::int64_t y, std::int64_t offset) {
    const NoiseTable& t = GetNoiseTable();
    const std::int64_t tx = t[static_cast<std::int32_t>(x)];
    const std::int64_t ty = t[static_cast<std::int32_t>(y)];
    const std::int64_t xHigh = x >> 16, yHigh = y >> 16;
    const std::int64_t sum = (ty + 1) * tx + ty + std::llabs(xHigh) * (x < 65536 ? 13 : 255) +
                             std::llabs(yHigh) * (yHigh > 0 ? 19 : 127) + offset;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(sum & 0xFFFFFFFF));
}

TEST(LatticeNoise, SetSeedAdvancesTheGeneratorNineTimes) {
    LatticeNoise noise;
    for (std::int32_t v : {0, 1, 12345, 65535, 65536 + 12345, -1}) {
        SCOPED_TRACE(v);
        noise.SetSeed(v);
        Random16 random(static_cast<std::uint32_t>(v) & 0xFFFFu);
        std::uint32_t r = 0;
        for (int i = 0; i < 9; ++i)
            r = random.Next();
        EXPECT_EQ(noise.Seed(), static_cast<std::int32_t>(r));
    }
}

TEST(LatticeNoise, PlaceLatticeCornersAndWeights) {
    LatticeNoise noise;
    LatticeSet set;
    // Cell 2 pixels: (3, 5) lies in cell (1, 2) at u = 0.5, v = 0.5.
    noise.PlaceLattice({3.0f, 5.0f}, 2.0f, set, 7);
    EXPECT_EQ(set[0].hash, ExpectedHash(1, 2 + 32768, 7));
    EXPECT_EQ(set[1].hash, ExpectedHash(2, 2 + 32768, 7));
    EXPECT_EQ(set[2].hash, ExpectedHash(1, 2 + 32769, 7));
    EXPECT_EQ(set[3].hash, ExpectedHash(2, 2 + 32769, 7));
    for (const LatticeCorner& c : set)
        EXPECT_FLOAT_EQ(c.weight, 0.25f);

    noise.PlaceLattice({0.25f, 0.75f}, 1.0f, set, 0);
    EXPECT_FLOAT_EQ(set[0].weight, 0.75f * 0.25f);
    EXPECT_FLOAT_EQ(set[1].weight, 0.25f * 0.25f);
    EXPECT_FLOAT_EQ(set[2].weight, 0.75f * 0.75f);
    EXPECT_FLOAT_EQ(set[3].weight, 0.25f * 0.75f);
}

TEST(LatticeNoise, NegativeCellsWrapIntoTheTable) {
    LatticeNoise noise;
    LatticeSet set;
    // x in [-1, 0) lies in cell -1, which reads entry 65535; its magnitude term is 1 x 13.
    noise.PlaceLattice({-0.5f, 0.5f}, 1.0f, set, 0);
    const NoiseTable& t = GetNoiseTable();
    const std::uint32_t ty = static_cast<std::uint32_t>(t[32768]);
    const std::uint32_t tx = static_cast<std::uint32_t>(t[65535]);
    EXPECT_EQ(set[0].hash, static_cast<std::int32_t>((ty + 1u) * tx + ty + 13u));
    EXPECT_EQ(set[0].hash, ExpectedHash(-1, 32768, 0));
    EXPECT_EQ(set[1].hash, ExpectedHash(0, 32768, 0));
    // An exact negative integer still steps down one cell: -2.0 is cell -3 at u = 1.
    noise.PlaceLattice({-2.0f, 0.0f}, 1.0f, set, 0);
    EXPECT_EQ(set[0].hash, ExpectedHash(-3, 32768, 0));
    EXPECT_FLOAT_EQ(set[1].weight, 1.0f);
}

TEST(LatticeNoise, CellSizeZeroUsesOneThousandth) {
    LatticeNoise noise;
    LatticeSet zero, thousandth;
    noise.PlaceLattice({0.0105f, 0.0203f}, 0.0f, zero, 0);
    noise.PlaceLattice({0.0105f, 0.0203f}, 0.001f, thousandth, 0);
    EXPECT_EQ(zero, thousandth);
    EXPECT_EQ(zero[0].hash, ExpectedHash(10, 20 + 32768, 0));
}

TEST(LatticeNoise, HugeCoordinatesStayFinite) {
    LatticeNoise noise;
    noise.SetSeed(3);
    for (float c : {1e30f, -1e30f, INFINITY, -INFINITY}) {
        SCOPED_TRACE(c);
        noise.SetPoint({c, c}, 0.0f);
        EXPECT_TRUE(std::isfinite(noise.Value(5)));
    }
}

TEST(LatticeNoise, ValueMatchesItsDefinition) {
    LatticeNoise noise;
    noise.SetSeed(4242);
    noise.SetPoint({37.3f, -12.6f}, 8.0f);
    LatticeSet a, b;
    noise.PlaceLattice(Point2{37.3f, -12.6f} - Point2{2.0f, 2.0f}, 8.0f, a, 0);
    noise.PlaceLattice(Point2{37.3f, -12.6f} + Point2{2.0f, 2.0f}, 8.0f, b, 16384);
    for (std::int32_t key : {0, 77, 7777, 22028, 34382}) {
        SCOPED_TRACE(key);
        float v = -1.0f;
        for (const LatticeSet* set : {&a, &b}) {
            for (const LatticeCorner& c : *set) {
                Random16 random(static_cast<std::uint32_t>((c.hash + noise.Seed() + key) ^ key) &
                                0xFFFFu);
                std::uint32_t r = 0;
                for (int i = 0; i < 4; ++i)
                    r = random.Next();
                v += static_cast<float>(r) / 65536.0f * c.weight;
            }
        }
        const float shaped =
            v > 0.0f ? 1.0f - (1.0f - v) * (1.0f - v) : (v + 1.0f) * (v + 1.0f) - 1.0f;
        EXPECT_FLOAT_EQ(noise.Value(key), shaped);
        EXPECT_FLOAT_EQ(noise.Value01(key), (shaped + 1.0f) * 0.5f);
    }
}

TEST(LatticeNoise, SetEndsDependsOnWhichEndIsWhich) {
    LatticeNoise ends, expected;
    ends.SetEnds({10.0f, 20.0f}, {90.0f, 40.0f}, 8.0f);
    // Swapping the ends changes the values: the sets carry different hash offsets.
    expected.SetEnds({90.0f, 40.0f}, {10.0f, 20.0f}, 8.0f);
    int differing = 0;
    for (std::int32_t key = 0; key < 32; ++key)
        differing += ends.Value(key) != expected.Value(key) ? 1 : 0;
    EXPECT_GT(differing, 0);
}

TEST(LatticeNoise, ValuesStayInRangeAndRepeat) {
    LatticeNoise noise;
    noise.SetSeed(99);
    for (int i = 0; i < 200; ++i) {
        const Point2 p{static_cast<float>(i) * 3.7f - 300.0f, static_cast<float>(i) * -1.3f};
        noise.SetPoint(p, 8.0f);
        for (std::int32_t key : {1, 9936, 65535}) {
            const float v = noise.Value(key);
            ASSERT_GE(v, -1.0f);
            ASSERT_LE(v, 1.0f);
            ASSERT_EQ(v, noise.Value(key));
            const float r = noise.RangePositive(4.0f, key);
            ASSERT_GE(r, 0.0f);
            ASSERT_LE(r, 4.0f);
        }
    }
}

TEST(LatticeNoise, RangeOfZeroIsExactlyZero) {
    LatticeNoise noise;
    noise.SetSeed(1);
    noise.SetPoint({5.0f, 5.0f}, 8.0f);
    EXPECT_EQ(noise.Range(0.0f, 3790), 0.0f);
    EXPECT_FALSE(std::signbit(noise.Range(0.0f, 3790)));
    EXPECT_EQ(noise.RangePositive(0.0f, 3790), 0.0f);
    EXPECT_FLOAT_EQ(noise.Range(2.0f, 3790), noise.Value(3790) * 2.0f);
    EXPECT_FLOAT_EQ(noise.RangePositive(2.0f, 3790), noise.Value(3790) + 1.0f);
}

TEST(LatticeNoise, NearbyPointsGiveNearbyValues) {
    LatticeNoise noise;
    noise.SetSeed(5);
    noise.SetPoint({100.0f, 100.0f}, 16.0f);
    const float here = noise.Value(14814);
    noise.SetPoint({100.05f, 100.0f}, 16.0f);
    EXPECT_NEAR(noise.Value(14814), here, 0.02f);
}

}  // namespace
}  // namespace Lnt4Lib
