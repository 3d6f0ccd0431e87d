#include "engine/large_page_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace Lnt4Lib {
namespace {

// Two sources that tell apart the blocks they gave and took back; the second has none.
struct Sources {
    static inline std::vector<void*> given;
    static inline std::vector<void*> taken;
    static void* Allocate(std::size_t bytes) {
        void* p = std::aligned_alloc(LargePageBytes, bytes);
        given.push_back(p);
        return p;
    }
    static void Release(void* p, std::size_t /*bytes*/) {
        taken.push_back(p);
        std::free(p);
    }
    static void* None(std::size_t /*bytes*/) { return nullptr; }
    static void Unused(void* /*p*/, std::size_t /*bytes*/) { ADD_FAILURE(); }
};

// A block goes back to the source it came from, whatever source is set by then; a source
// that has no memory leaves the block to the free store, aligned to a large page all the same.
TEST(LargePageBlock, EachBlockGoesBackWhereItCameFrom) {
    static constexpr LargePageSource counting{&Sources::Allocate, &Sources::Release};
    static constexpr LargePageSource empty{&Sources::None, &Sources::Unused};
    const LargePageSource* previous = GetLargePageSource();
    Sources::given.clear();
    Sources::taken.clear();

    SetLargePageSource(&counting);
    void* fromSource = AllocateLargePageBlock(LargePageBytes + 1);
    ASSERT_EQ(Sources::given, std::vector<void*>{fromSource});
    SetLargePageSource(&empty);
    void* fromStore = AllocateLargePageBlock(10);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(fromStore) % LargePageBytes, 0u);
    SetLargePageSource(nullptr);
    FreeLargePageBlock(fromSource, LargePageBytes + 1);
    EXPECT_EQ(Sources::taken, std::vector<void*>{fromSource});
    FreeLargePageBlock(fromStore, 10);  // the free store's: no source hears of it
    EXPECT_EQ(Sources::taken.size(), 1u);
    SetLargePageSource(previous);
}

}  // namespace
}  // namespace Lnt4Lib
