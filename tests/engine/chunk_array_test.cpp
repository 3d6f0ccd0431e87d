#include "engine/chunk_array.h"

#include <gtest/gtest.h>

#include <vector>

namespace Lnt4Lib {
namespace {

TEST(ChunkArray, FullChunkThenSecondChunkOnAppend257) {
    ChunkArray<int> array;
    EXPECT_EQ(array.ChunkCount(), 0u);
    for (int i = 0; i < 256; ++i)
        array.Append() = i;
    EXPECT_EQ(array.Size(), 256u);
    EXPECT_EQ(array.ChunkCount(), 1u);
    array.Append() = 256;
    EXPECT_EQ(array.ChunkCount(), 2u);
    for (int i = 0; i < 257; ++i)
        EXPECT_EQ(array[static_cast<std::size_t>(i)], i);
}

TEST(ChunkArray, CapacityAllocatesChunksUpFront) {
    EXPECT_EQ(ChunkArray<int>(0).ChunkCount(), 0u);
    EXPECT_EQ(ChunkArray<int>(256).ChunkCount(), 1u);
    EXPECT_EQ(ChunkArray<int>(300).ChunkCount(), 2u);
    ChunkArray<int> array(300);
    for (int i = 0; i < 300; ++i)
        array.Append() = i;
    EXPECT_EQ(array.ChunkCount(), 2u);
}

TEST(ChunkArray, ItemsNeverMoveWhileAppending) {
    ChunkArray<int> array;
    std::vector<int*> addresses;
    for (int i = 0; i < 1000; ++i) {
        int& item = array.Append();
        item = i;
        addresses.push_back(&item);
    }
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        EXPECT_EQ(&array[i], addresses[i]);
        EXPECT_EQ(*addresses[i], static_cast<int>(i));
    }
}

TEST(ChunkArray, ClearKeepsChunksForReuse) {
    ChunkArray<int> array;
    for (int i = 0; i < 600; ++i)
        array.Append() = i;
    int* first = &array[0];
    array.Clear();
    EXPECT_EQ(array.Size(), 0u);
    EXPECT_TRUE(array.Empty());
    EXPECT_EQ(array.ChunkCount(), 3u);
    EXPECT_EQ(&array.Append(), first);
    EXPECT_EQ(array.ChunkCount(), 3u);
}

TEST(ChunkArray, IteratesInIndexOrderAndCopiesDeeply) {
    ChunkArray<int> array;
    for (int i = 0; i < 300; ++i)
        array.Append(i * 2);
    int expected = 0;
    for (int value : array) {
        EXPECT_EQ(value, expected);
        expected += 2;
    }
    EXPECT_EQ(expected, 600);
    ChunkArray<int> copy = array;
    copy[5] = -1;
    EXPECT_EQ(array[5], 10);
    EXPECT_EQ(copy.Size(), 300u);
    copy.Append(7);
    EXPECT_EQ(copy[300], 7);
    EXPECT_EQ(array.Size(), 300u);
}

}  // namespace
}  // namespace Lnt4Lib
