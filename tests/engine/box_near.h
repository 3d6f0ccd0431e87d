#pragma once
// Screen boxes compared within a thousandth of a pixel.

#include <gtest/gtest.h>

#include "engine/geometry.h"

namespace Lnt4Lib::testing {

constexpr float PixelTolerance = 1e-3f;

inline void ExpectBoxNear(const Box2& actual, const Box2& expected) {
    EXPECT_NEAR(actual.min.x, expected.min.x, PixelTolerance);
    EXPECT_NEAR(actual.min.y, expected.min.y, PixelTolerance);
    EXPECT_NEAR(actual.max.x, expected.max.x, PixelTolerance);
    EXPECT_NEAR(actual.max.y, expected.max.y, PixelTolerance);
}

}  // namespace Lnt4Lib::testing
