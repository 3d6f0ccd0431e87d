#include <gtest/gtest.h>

#include "host/base/max_types.h"

namespace {

TEST(Interval, NeverIsDistinctFromEmpty) {
    Interval empty;
    EXPECT_TRUE(empty.Empty());
    EXPECT_NE(empty, NEVER);
    EXPECT_EQ(NEVER.Start(), TIME_NegInfinity);
    EXPECT_EQ(NEVER.End(), TIME_NegInfinity);

    // Disjoint ranges give an empty interval, not NEVER.
    Interval disjoint = Interval(0, 10) & Interval(20, 30);
    EXPECT_TRUE(disjoint.Empty());
    EXPECT_NE(disjoint, NEVER);
}

TEST(Interval, IntersectNarrows) {
    struct Case {
        Interval a, b, expected;
    };
    const Case cases[] = {
        {Interval(0, 10), Interval(5, 20), Interval(5, 10)},
        {FOREVER, Interval(-3, 3), Interval(-3, 3)},
        {FOREVER, FOREVER, FOREVER},
        {NEVER, FOREVER, NEVER},
        {FOREVER, NEVER, NEVER},
        {Interval(0, 10), NEVER, NEVER},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(row++);
        Interval narrowed = c.a;
        narrowed &= c.b;
        EXPECT_EQ(narrowed, c.expected);
    }
}

TEST(Interval, ForeverSpansEveryTime) {
    EXPECT_EQ(FOREVER.Start(), -2147483647 - 1);
    EXPECT_EQ(FOREVER.End(), 2147483647);
    EXPECT_TRUE(FOREVER.InInterval(TIME_NegInfinity));
    EXPECT_TRUE(FOREVER.InInterval(TIME_PosInfinity));
    EXPECT_FALSE(Interval(0, 10).InInterval(11));
}

}  // namespace
