#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/slab_arena.h"

namespace Lnt4Lib {
namespace {

// Workers cutting pieces at once each get their own bytes: every piece still holds what its
// worker wrote once all are done.
TEST(SlabArenaThreads, WorkersCutDisjointPieces) {
    constexpr int Workers = 8;
    constexpr int Pieces = 300;
    constexpr std::size_t Bytes = 9216;  // a chunk of 256 pixel records
    SlabArena arena;
    std::vector<std::vector<unsigned char*>> taken(Workers);
    std::vector<std::thread> threads;
    for (int w = 0; w < Workers; ++w)
        threads.emplace_back([&, w] {
            for (int i = 0; i < Pieces; ++i) {
                auto* piece = static_cast<unsigned char*>(arena.Take(Bytes));
                std::memset(piece, w + 1, Bytes);
                taken[static_cast<std::size_t>(w)].push_back(piece);
            }
        });
    for (std::thread& t : threads)
        t.join();
    for (int w = 0; w < Workers; ++w)
        for (const unsigned char* piece : taken[static_cast<std::size_t>(w)]) {
            ASSERT_EQ(piece[0], w + 1);
            ASSERT_EQ(piece[Bytes - 1], w + 1);
        }
    EXPECT_GE(arena.ByteCount(), static_cast<std::int64_t>(Workers * Pieces * Bytes));
}

}  // namespace
}  // namespace Lnt4Lib
