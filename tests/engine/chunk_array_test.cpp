/*
 * Tests ChunkArray, an append-only list kept in chunks of 256 items whose first chunk grows by
 * doubling from 8. The tests check that item addresses stay fixed while appending, that Clear
 * keeps chunks for reuse, and that copies are deep. They also cover ForEachFrom visiting a suffix
 * in place and blocks taken from a SlabArena acting like owned ones.
 */
#include "engine/chunk_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/slab_arena.h"

namespace Lnt4Lib {
namespace {

// 256 items fill exactly one chunk; the 257th opens a second.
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

// A list of a few items must not cost a whole chunk: the first chunk grows by doubling.
TEST(ChunkArray, FirstChunkGrowsFromEightItems) {
    struct Case {
        std::size_t items;
        std::size_t capacity;
    };
    // Empty means capacity 0 with nothing allocated. The first chunk doubles 8, 16, 32 up to 256
    // (129 items already need 256); past that each new chunk adds 256, so 257 gives 512 and 513
    // gives 768.
    for (const Case& c :
         {Case{0, 0}, Case{1, 8}, Case{8, 8}, Case{9, 16}, Case{17, 32}, Case{100, 128},
          Case{129, 256}, Case{256, 256}, Case{257, 512}, Case{513, 768}}) {
        SCOPED_TRACE(c.items);
        ChunkArray<int> array;
        for (std::size_t i = 0; i < c.items; ++i)
            array.Append() = static_cast<int>(i);
        EXPECT_EQ(array.Capacity(), c.capacity);
        for (std::size_t i = 0; i < c.items; ++i)
            EXPECT_EQ(array[i], static_cast<int>(i));
    }
}

TEST(ChunkArray, CapacityAllocatesChunksUpFront) {
    // A capacity of 300 needs two chunks of 256, allocated at once, so appending 300 items adds
    // none.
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
    // 1000 items cross the growing first chunk and three more chunks; every reference taken at
    // Append must still point at its item afterwards.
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
    // 600 items need three chunks (256 + 256 + 88).
    for (int i = 0; i < 600; ++i)
        array.Append() = i;
    int* first = &array[0];
    array.Clear();
    EXPECT_EQ(array.Size(), 0u);
    EXPECT_TRUE(array.Empty());
    EXPECT_EQ(array.ChunkCount(), 3u);
    // After Clear the first Append hands back the old first slot, with no new chunk.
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
    // The copy is changed and appended to; the original must keep its values and size.
    ChunkArray<int> copy = array;
    copy[5] = -1;
    EXPECT_EQ(array[5], 10);
    EXPECT_EQ(copy.Size(), 300u);
    copy.Append(7);
    EXPECT_EQ(copy[300], 7);
    EXPECT_EQ(array.Size(), 300u);
}

// From any index, inside the small first blocks, on a block's edge or past the first
// chunk, every later item is visited once, in order, and may be changed in place.
TEST(ChunkArray, ForEachFromVisitsTheRestInOrder) {
    ChunkArray<int> array;
    for (int i = 0; i < 600; ++i)
        array.Append(i);
    // 600 equals Size, so that call must visit nothing.
    for (const std::size_t first : {0u, 5u, 8u, 15u, 16u, 100u, 255u, 256u, 257u, 599u, 600u}) {
        SCOPED_TRACE(first);
        std::vector<int> seen;
        array.ForEachFrom(first, [&](int& value) { seen.push_back(value); });
        std::vector<int> expected;
        for (int i = static_cast<int>(first); i < 600; ++i)
            expected.push_back(i);
        EXPECT_EQ(seen, expected);
    }
    // The callback gets a reference, so negating through it changes the stored items.
    array.ForEachFrom(590, [](int& value) { value = -value; });
    EXPECT_EQ(array[589], 589);
    EXPECT_EQ(array[590], -590);
    EXPECT_EQ(array[599], -599);
}

// Blocks cut from an arena keep the same geometry and stay put; a copy owns its blocks, so
// it outlives the arena.
TEST(ChunkArray, BlocksFromAnArenaBehaveAsOwnOnes) {
    ChunkArray<std::int64_t> copy;
    {
        SlabArena arena;
        ChunkArray<std::int64_t> array;
        // Blocks are taken from the arena before the first Append.
        array.TakeBlocksFrom(&arena);
        std::vector<std::int64_t*> addresses;
        for (int i = 0; i < 700; ++i) {
            std::int64_t& item = array.Append();
            item = i;
            addresses.push_back(&item);
        }
        // 700 items give the same capacity 768 as with owned blocks, and the arena has cut at
        // least that many bytes.
        EXPECT_EQ(array.Capacity(), 768u);
        EXPECT_GE(arena.ByteCount(), static_cast<std::int64_t>(768 * sizeof(std::int64_t)));
        for (std::size_t i = 0; i < addresses.size(); ++i)
            ASSERT_EQ(&array[i], addresses[i]);
        // Refilling after Clear must land at the same addresses and leave the arena's byte count
        // unchanged.
        const std::int64_t held = arena.ByteCount();
        array.Clear();
        for (int i = 0; i < 700; ++i)
            array.Append() = -i;
        EXPECT_EQ(&array[699], addresses[699]);
        EXPECT_EQ(arena.ByteCount(), held);  // reused, nothing new cut
        // The copy is made while the arena lives and read after it is gone, so it must own its
        // blocks.
        copy = array;
    }
    ASSERT_EQ(copy.Size(), 700u);
    EXPECT_EQ(copy[699], -699);
}

}  // namespace
}  // namespace Lnt4Lib
