/*
 * Checks Random16 as a 16-bit step. The expected values fit next = (state * 2061 + 7) & 0xFFFF,
 * and NextFloat scales that same result. Seed bits above the low 16 are dropped by the step, Skip
 * jumps ahead, and copies keep their own state.
 */
#include "engine/random16.h"

#include <gtest/gtest.h>

namespace Lnt4Lib {
namespace {

TEST(Random16, SequenceFromSeedZero) {
    Random16 random;
    // From seed 0: 0 * 2061 + 7 = 7, then 7 * 2061 + 7 = 14434, and so on.
    for (std::uint32_t expected : {7u, 14434u, 60673u, 4372u, 32267u, 48790u}) {
        EXPECT_EQ(random.Next(), expected);
    }
}

TEST(Random16, NextFloatIsNextOver65536) {
    Random16 random;
    EXPECT_EQ(random.NextFloat(), 7.0f / 65536.0f);
    EXPECT_EQ(random.NextFloat(), 14434.0f / 65536.0f);
    // The loop runs more times than the 65536 values a 16-bit result can take, so it reaches the
    // largest, 65535 / 65536, if the sequence passes through it.
    Random16 top(65535u * 2061u);  // any seed: the result stays below 1
    for (int i = 0; i < 70000; ++i)
        ASSERT_LT(top.NextFloat(), 1.0f);
}

TEST(Random16, SetSeedIsReducedByTheNextStep) {
    Random16 big;
    // 65543 is 65536 + 7, so it differs from 7 only above the low 16 bits.
    big.SetSeed(65543);
    Random16 small;
    small.SetSeed(7);
    EXPECT_EQ(big.Next(), small.Next());
    Random16 huge(0xFFFFFFFFu);
    EXPECT_EQ(huge.Next(), (0xFFFFu * 2061u + 7u) & 0xFFFFu);
}

TEST(Random16, SkipMatchesRepeatedNext) {
    // A negative count must leave the state as it is, since the stepping loop below does not run
    // for it.
    for (long long n : {-5LL, 0LL, 1LL, 3LL, 65536LL, 65537LL, 200003LL}) {
        SCOPED_TRACE(n);
        Random16 skipped(12345u + 65536u * 3u);
        skipped.Skip(n);
        Random16 stepped(12345u + 65536u * 3u);
        for (long long i = 0; i < n; ++i)
            stepped.Next();
        EXPECT_EQ(skipped, stepped);
        EXPECT_EQ(skipped.Next(), stepped.Next());
    }
}

TEST(Random16, CopiesAreIndependent) {
    Random16 a;
    a.Next();
    Random16 b = a;
    EXPECT_EQ(a.Next(), 14434u);
    EXPECT_EQ(b.Next(), 14434u);
}

}  // namespace
}  // namespace Lnt4Lib
