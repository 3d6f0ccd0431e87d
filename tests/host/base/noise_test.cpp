// The host's one-dimensional noise: zero on the lattice, bounded, smooth and repeating.

#include "host/base/noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

TEST(Noise1, IsZeroOnTheLatticeAndBoundedBetween) {
    float largest = 0.0f;
    for (int i = -300; i <= 300; ++i) {
        EXPECT_EQ(noise1(static_cast<float>(i)), 0.0f);
        for (int k = 1; k < 16; ++k) {
            const float v = noise1(static_cast<float>(i) + static_cast<float>(k) / 16.0f);
            EXPECT_LE(std::fabs(v), 1.0f);
            largest = std::max(largest, std::fabs(v));
        }
    }
    EXPECT_GT(largest, 0.2f);  // not flat
}

TEST(Noise1, IsContinuousAndRepeatsEvery256) {
    for (float x : {0.3f, 17.71f, -4.2f, 200.5f}) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(noise1(x), noise1(x + 1e-4f), 1e-3f);
        EXPECT_NEAR(noise1(x), noise1(x + 256.0f), 1e-4f);
    }
    EXPECT_EQ(noise1(NAN), 0.0f);
}

TEST(Noise1, HugeArgumentsLieOnTheLattice) {
    // Floats this large are whole numbers, beyond the range of any integer type.
    for (float x : {1e30f, -3e20f, 3.0e38f})
        EXPECT_EQ(noise1(x), 0.0f) << x;
    EXPECT_NEAR(noise1(-1.5f), noise1(254.5f), 1e-6f);
}

}  // namespace
