#include "engine/callable_ref.h"

#include <gtest/gtest.h>

namespace Lnt4Lib {
namespace {

int CallTwice(CallableRef<int(int)> f) {
    return f(1) + f(2);
}

TEST(CallableRef, CallsTheBorrowedCallableItself) {
    int calls = 0;
    auto counting = [&calls, offset = 10](int x) mutable {
        ++calls;
        return x + offset++;
    };
    EXPECT_EQ(CallTwice(counting), 1 + 10 + 2 + 11);
    // The state a copy would have kept to itself shows in the original.
    EXPECT_EQ(counting(0), 12);
    EXPECT_EQ(calls, 3);
}

TEST(CallableRef, ConvertsArgumentsAndResult) {
    const auto half = [](double x) { return x / 2.0; };
    const CallableRef<float(int)> ref = half;
    EXPECT_FLOAT_EQ(ref(3), 1.5f);
}

}  // namespace
}  // namespace Lnt4Lib
