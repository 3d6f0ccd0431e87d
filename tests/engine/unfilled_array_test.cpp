#include "engine/unfilled_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "tests/engine/large_page_source_recorder.h"

namespace Lnt4Lib {
namespace {

bool OnLargePage(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p) % LargePageBytes == 0;
}

TEST(UnfilledList, GrowingKeepsTheWrittenValues) {
    UnfilledList<Point3> list;
    list.resize(3);
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i] = {static_cast<float>(i), 1, 2};
    list.resize(1000);
    list.resize(2);
    EXPECT_EQ(list, (std::vector<Point3>{{0, 1, 2}, {1, 1, 2}}));
    list.resize(4, Point3{7, 7, 7});  // an explicit value still fills
    EXPECT_EQ(list[3], (Point3{7, 7, 7}));
}

TEST(UnfilledList, ValuesThatOwnSomethingAreConstructed) {
    UnfilledList<std::string> list;
    list.resize(3);
    for (const std::string& s : list)
        EXPECT_TRUE(s.empty());
    list[1] = std::string(100, 'x');  // a heap string; its destructor runs at the end
    const UnfilledList<std::string> copy = list;
    EXPECT_EQ(copy[1], list[1]);
}

TEST(UnfilledList, TradesWithPlainVectors) {
    const std::vector<Point3> plain{{1, 2, 3}, {4, 5, 6}};
    UnfilledList<Point3> list = plain;
    EXPECT_EQ(list, plain);
    list = std::vector<Point3>{{9, 9, 9}};
    const std::vector<Point3> back = list;
    EXPECT_EQ(back, (std::vector<Point3>{{9, 9, 9}}));
}

// A list smaller than the pool's blocks stays on the free store; one of a large page or
// more gets large pages of its own.
TEST(UnfilledList, OnlyLargeBlocksComeFromTheLargePageSource) {
    LargePageSourceRecorder recorder;
    UnfilledList<std::uint8_t> small(LargePagePool::SmallestBytes - 1);
    EXPECT_TRUE(LargePageSourceRecorder::calls.empty());

    UnfilledList<Point3> large(LargePageBytes / sizeof(Point3) + 1);
    ASSERT_EQ(LargePageSourceRecorder::calls.size(), 1u);
    EXPECT_EQ(LargePageSourceRecorder::calls[0].p, large.data());
    EXPECT_TRUE(OnLargePage(large.data()));
    // Whole large pages, so the block's tail lies on large pages as well.
    EXPECT_EQ(LargePageSourceRecorder::calls[0].bytes, 2 * LargePageBytes);
    large.back() = {1, 2, 3};
    EXPECT_EQ(large.back(), (Point3{1, 2, 3}));
}

TEST(UnfilledArray, LargeStorageComesFromTheSourceAndIsKeptWhenShrinking) {
    LargePageSourceRecorder recorder;
    UnfilledArray<std::uint32_t> array;
    array.Resize(LargePageBytes);  // four times a large page
    ASSERT_EQ(LargePageSourceRecorder::calls.size(), 1u);
    EXPECT_TRUE(OnLargePage(array.data()));
    const std::uint32_t* storage = array.data();
    array.Construct(array.size() - 1, 5u);
    array.Resize(10);
    array.Resize(LargePageBytes);
    EXPECT_EQ(array.data(), storage);
    EXPECT_EQ(LargePageSourceRecorder::calls.size(), 1u);
    array.Resize(1);  // from the free store without a source, and the block still works
    SetLargePageSource(nullptr);
    array.Resize(LargePageBytes * 2);
    array.Construct(0, 1u);
    EXPECT_EQ(array[0], 1u);
}

}  // namespace
}  // namespace Lnt4Lib
