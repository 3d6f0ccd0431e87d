/*
 * Checks that ClampedTrunc truncates toward zero inside its range and holds overflowing, infinite
 * and NaN inputs at plus or minus TruncLimit, or at a limit passed in.
 */
#include "engine/float_to_int.h"

#include <gtest/gtest.h>

#include <limits>

namespace Lnt4Lib {
namespace {

TEST(ClampedTrunc, TruncatesInRangeAndHoldsEverythingElseAtTheLimit) {
    constexpr float Inf = std::numeric_limits<float>::infinity();
    struct Case {
        float v;
        std::int32_t expected;
    };
    const Case cases[] = {
        {2.9f, 2},
        {-2.9f, -2},
        {0.0f, 0},
        {1e30f, TruncLimit},
        {-1e30f, -TruncLimit},
        {Inf, TruncLimit},
        {-Inf, -TruncLimit},
        {std::numeric_limits<float>::quiet_NaN(), -TruncLimit},
        {2147483648.0f, TruncLimit},
    };
    for (const Case& c : cases) {
        // Tags any failure with the input, so a failing row of the table can be told apart.
        SCOPED_TRACE(c.v);
        EXPECT_EQ(ClampedTrunc(c.v), c.expected);
    }
    // The second argument replaces TruncLimit as the bound, so 300 becomes 255 and -300 becomes
    // -255.
    EXPECT_EQ(ClampedTrunc(300.0f, 255), 255);
    EXPECT_EQ(ClampedTrunc(-300.0f, 255), -255);
}

}  // namespace
}  // namespace Lnt4Lib
