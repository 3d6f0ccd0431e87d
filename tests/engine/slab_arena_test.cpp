#include "engine/slab_arena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

#include "tests/engine/large_page_source_recorder.h"

namespace Lnt4Lib {
namespace {

constexpr std::size_t Small = SlabArena::FirstSlabBytes;
constexpr std::size_t Large = SlabArena::LargeSlabBytes;

std::uintptr_t Address(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

// The slabs an arena makes as pieces are cut: small ones of doubling size within the
// arena's small budget (two by default) keep a small user small, then a large page each; a
// piece too big for any slab gets one of its own.
TEST(SlabArena, SlabsGrowFromSmallToOneLargePageEach) {
    struct Case {
        std::vector<std::size_t> pieces;
        std::int64_t held;
        std::size_t smallBytes = 3 * Small;
    };
    const Case cases[] = {
        {{}, 0},
        {{1}, Small},
        {{Small}, Small},
        {{Small, 1}, 3 * Small},
        {{Small, 2 * Small, 1}, 3 * Small + Large},
        {{Small, 2 * Small, Large, Large}, 3 * Small + 2 * Large},
        {{3 * Large}, 3 * Large},
        // A budget of a large page: small slabs up to half of one, then large pages.
        {{Small, 2 * Small, 4 * Small, 1}, 15 * Small, Large},
        {{Small, 2 * Small, 4 * Small, 8 * Small, 16 * Small, 1}, 31 * Small + Large, Large},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pieces.size() << " budget " << c.smallBytes);
        SlabArena arena(c.smallBytes);
        for (std::size_t bytes : c.pieces)
            arena.Take(bytes);
        EXPECT_EQ(arena.ByteCount(), c.held);
    }
}

// Pieces never overlap, each starts on a cache line, and a large slab starts on a large page.
TEST(SlabArena, PiecesAreAlignedAndDisjoint) {
    SlabArena arena;
    std::vector<std::pair<std::uintptr_t, std::size_t>> pieces;
    for (std::size_t bytes : {1u, 100u, 64u, 9216u, 40000u, 70000u, 300000u, 5u}) {
        const std::uintptr_t p = Address(arena.Take(bytes));
        EXPECT_EQ(p % SlabArena::PieceAlignment, 0u);
        pieces.push_back({p, bytes});
    }
    std::sort(pieces.begin(), pieces.end());
    for (std::size_t i = 1; i < pieces.size(); ++i)
        EXPECT_LE(pieces[i - 1].first + pieces[i - 1].second, pieces[i].first);
    EXPECT_EQ(Address(arena.Take(Large)) % Large, 0u);  // a slab of its own, page aligned
}

// A large slab comes whole from the large-page source set at the time; small slabs are cut
// from the shared pool, whose pages came from it when the pool made them.
TEST(SlabArena, TakesItsLargeSlabsFromTheSource) {
    using Calls = LargePageSourceRecorder;
    {
        LargePageSourceRecorder recorder;
        SlabArena arena;
        arena.Take(Small);
        arena.Take(2 * Small);
        const std::size_t before = Calls::calls.size();
        const void* large = arena.Take(Small);
        ASSERT_EQ(Calls::calls.size(), before + 1);
        EXPECT_EQ(Calls::calls.back().p, large);
        EXPECT_EQ(Calls::calls.back().bytes, Large);
        SetLargePageSource(nullptr);
        SlabArena other;
        other.Take(Large);
        EXPECT_EQ(Calls::calls.size(), before + 1);
    }
}

}  // namespace
}  // namespace Lnt4Lib
