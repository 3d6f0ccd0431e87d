#include "frame/select_edge_mark.h"

#include <gtest/gtest.h>

#include <bit>

namespace {

TEST(IsSelectEdgeMark, NeedsTheSameMarkInOneComponent) {
    const float mark = std::bit_cast<float>(SelectEdgeMarkBits);
    const float other = std::bit_cast<float>(0x40800000u);  // 4.0: every mark bit but more
    struct Case {
        const char* name;
        float a[3];
        float b[3];
        bool expected;
    };
    const Case cases[] = {
        {"mark in component 0", {mark, 0, 0}, {mark, 0, 0}, true},
        {"mark in component 2", {0, 0, mark}, {0, 1, mark}, true},
        {"marks in different components", {mark, 0, 0}, {0, mark, 0}, false},
        {"one side unmarked", {mark, 0, 0}, {1, 0, 0}, false},
        {"equal but not a mark", {2, 2, 2}, {2, 2, 2}, false},
        {"bits of a larger value", {other, 0, 0}, {other, 0, 0}, false},
        {"negative mark pattern", {-mark, 0, 0}, {-mark, 0, 0}, false},
        {"zeros", {0, 0, 0}, {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsSelectEdgeMark(c.a, c.b), c.expected);
    }
}

}  // namespace
