#include "engine/large_page_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/chunk_array.h"
#include "tests/engine/large_page_source_recorder.h"

namespace Lnt4Lib {
namespace {

constexpr std::size_t KiB = 1024;

std::uintptr_t BlockAddress(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

// A block is rounded up to the next quarter step of its power of two, never down, and the
// classes run from the smallest block to exactly a large page.
TEST(LargePagePool, SizeClassesRoundUpByQuarterSteps) {
    const std::pair<std::size_t, std::size_t> cases[] = {
        {1, 256},
        {256, 256},
        {257, 320},
        {1000, 1024},
        {1025, 1280},
        {2049, 2560},
        {96 * KiB + 1, 112 * KiB},
        {LargePageBytes - 1, LargePageBytes},
        {LargePageBytes, LargePageBytes},
    };
    for (const auto& [bytes, classBytes] : cases)
        EXPECT_EQ(LargePagePool::ClassBytes(LargePagePool::ClassOf(bytes)), classBytes) << bytes;
    EXPECT_EQ(LargePagePool::ClassBytes(LargePagePool::ClassCount - 1), LargePageBytes);
    for (int c = 0; c < LargePagePool::ClassCount; ++c) {
        const std::size_t size = LargePagePool::ClassBytes(c);
        EXPECT_EQ(LargePagePool::ClassOf(size), c);
        EXPECT_EQ(size % LargePagePool::BlockAlignment, 0u);
        if (c > 0) {
            EXPECT_GT(size, LargePagePool::ClassBytes(c - 1));
        }
    }
}

// Blocks of mixed sizes are aligned, lie inside the pool's large pages without overlapping,
// and keep what was written to them.
TEST(LargePagePool, BlocksAreAlignedAndDisjoint) {
    LargePagePool pool;
    std::vector<std::pair<unsigned char*, std::size_t>> blocks;
    int tag = 0;
    for (std::size_t bytes : {1ul, 300ul, 5000ul, 64 * KiB, 700 * KiB, 256ul, 1500 * KiB, 40ul}) {
        auto* p = static_cast<unsigned char*>(pool.Take(bytes));
        EXPECT_EQ(BlockAddress(p) % LargePagePool::BlockAlignment, 0u) << bytes;
        std::memset(p, ++tag, bytes);
        blocks.push_back({p, bytes});
    }
    tag = 0;
    for (const auto& [p, bytes] : blocks) {
        ++tag;
        EXPECT_EQ(p[0], tag);
        EXPECT_EQ(p[bytes - 1], tag);
    }
    std::sort(blocks.begin(), blocks.end());
    for (std::size_t i = 1; i < blocks.size(); ++i)
        EXPECT_LE(BlockAddress(blocks[i - 1].first) + blocks[i - 1].second,
                  BlockAddress(blocks[i].first));
    EXPECT_EQ(pool.ByteCount() % static_cast<std::int64_t>(LargePageBytes), 0);
}

// A frame that gives its blocks back leaves them for the next frame: the same sizes taken
// again take no new page.
TEST(LargePagePool, NextFrameReusesGivenBlocks) {
    LargePagePool pool;
    const std::size_t sizes[] = {300, 4 * KiB, 4 * KiB, 100 * KiB, 900 * KiB, 1200 * KiB, 3000};
    std::vector<void*> frame;
    for (std::size_t bytes : sizes)
        frame.push_back(pool.Take(bytes));
    const std::int64_t held = pool.ByteCount();
    for (int again = 0; again < 3; ++again) {
        for (std::size_t i = 0; i < frame.size(); ++i)
            pool.Give(frame[i], sizes[i]);
        for (std::size_t i = 0; i < frame.size(); ++i)
            frame[i] = pool.Take(sizes[i]);
        EXPECT_EQ(pool.ByteCount(), held);
    }
    // The last given is the next taken of its class.
    pool.Give(frame[1], sizes[1]);
    EXPECT_EQ(pool.Take(sizes[1]), frame[1]);
}

// When a block no longer fits in the page being cut, the page's rest serves smaller blocks
// instead of being lost.
TEST(LargePagePool, PageRestServesSmallerBlocks) {
    LargePagePool pool;
    pool.Take(1536 * KiB);  // leaves half a megabyte of the first page
    pool.Take(1024 * KiB);  // a second page
    ASSERT_EQ(pool.ByteCount(), static_cast<std::int64_t>(2 * LargePageBytes));
    pool.Take(512 * KiB);   // the first page's rest
    pool.Take(1024 * KiB);  // the second page's rest
    EXPECT_EQ(pool.ByteCount(), static_cast<std::int64_t>(2 * LargePageBytes));
}

// Each run of pages the pool reserves is taken from the large-page source whole, once; its
// pages and blocks are not taken again, and the next run is taken only once every page of the
// last is cut.
TEST(LargePagePool, TakesEachRunOfPagesFromTheSourceOnce) {
    LargePageSourceRecorder recorder;
    LargePagePool pool;
    const void* first = pool.Take(5000);
    pool.Take(5000);
    ASSERT_EQ(LargePageSourceRecorder::calls.size(), 1u);
    EXPECT_EQ(LargePageSourceRecorder::calls[0].p, first);
    EXPECT_EQ(LargePageSourceRecorder::calls[0].bytes, LargePagePool::RunPages * LargePageBytes);
    EXPECT_EQ(BlockAddress(first) % LargePageBytes, 0u);
    for (std::size_t page = 1; page < LargePagePool::RunPages; ++page)
        EXPECT_EQ(pool.Take(LargePageBytes),
                  static_cast<const std::byte*>(first) + page * LargePageBytes);
    EXPECT_EQ(LargePageSourceRecorder::calls.size(), 1u);
    pool.Take(LargePageBytes);
    EXPECT_EQ(LargePageSourceRecorder::calls.size(), 2u);
    EXPECT_EQ(pool.ByteCount(),
              static_cast<std::int64_t>((LargePagePool::RunPages + 1) * LargePageBytes));
}

// Pooled lists: small ones on the free store, up to a large page from the shared pool,
// bigger ones on large pages of their own; each keeps its contents as it grows.
TEST(PooledList, GrowsAcrossEveryKindOfBlock) {
    PooledList<std::uint32_t> list;
    for (std::uint32_t i = 0; i < LargePageBytes; ++i)  // up to four large pages
        list.push_back(i * 7u);
    for (std::uint32_t i = 0; i < list.size(); i += 4099)
        ASSERT_EQ(list[i], i * 7u);
    EXPECT_EQ(BlockAddress(list.data()) % LargePageBytes, 0u);
    for (std::size_t bytes : {1ul, 255ul, 256ul, 70 * KiB, LargePageBytes - 1, LargePageBytes}) {
        void* p = AllocatePooledBlock(bytes);
        EXPECT_EQ(BlockAddress(p) % alignof(std::max_align_t), 0u) << bytes;
        std::memset(p, 1, bytes);
        FreePooledBlock(p, bytes);
    }
}

// A chunk array's own blocks of plain items come from the pool, and a copy keeps its items.
TEST(PooledList, ChunkArrayBlocksFromThePoolCopyDeeply) {
    ChunkArray<std::uint64_t> array;
    for (std::uint64_t i = 0; i < 5000; ++i)
        array.Append(i * 3u);
    const ChunkArray<std::uint64_t> copy = array;
    for (std::uint64_t i = 0; i < 5000; i += 97)
        EXPECT_EQ(copy[i], i * 3u);
}

}  // namespace
}  // namespace Lnt4Lib
