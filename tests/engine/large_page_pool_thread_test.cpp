#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "engine/large_page_pool.h"

namespace Lnt4Lib {
namespace {

// Workers taking and giving blocks of mixed sizes at once, as a draw's workers grow their
// buffers, each get bytes of their own: a block still holds its worker's mark when it is
// given back, and blocks given by one worker serve the others.
TEST(LargePagePoolThreads, WorkersTakeAndGiveDisjointBlocks) {
    constexpr int Workers = 8;
    constexpr int Rounds = 200;
    constexpr std::size_t Sizes[] = {256, 1000, 4096, 9216, 70000, 300000};
    LargePagePool pool;
    std::vector<int> faults(Workers, 0);
    std::vector<std::thread> threads;
    for (int w = 0; w < Workers; ++w)
        threads.emplace_back([&, w] {
            std::vector<std::pair<unsigned char*, std::size_t>> held;
            for (int r = 0; r < Rounds; ++r) {
                const std::size_t bytes = Sizes[static_cast<std::size_t>(r + w) % std::size(Sizes)];
                auto* p = static_cast<unsigned char*>(pool.Take(bytes));
                std::memset(p, w + 1, bytes);
                held.push_back({p, bytes});
                if (r % 3 != 2) continue;
                for (const auto& [block, size] : held) {
                    if (block[0] != w + 1 || block[size - 1] != w + 1 || block[size / 2] != w + 1)
                        ++faults[static_cast<std::size_t>(w)];
                    pool.Give(block, size);
                }
                held.clear();
            }
            for (const auto& [block, size] : held)
                pool.Give(block, size);
        });
    for (std::thread& t : threads)
        t.join();
    for (int w = 0; w < Workers; ++w)
        EXPECT_EQ(faults[static_cast<std::size_t>(w)], 0) << "worker " << w;
    // At most three blocks per worker are held at once: far fewer pages than blocks taken.
    EXPECT_LE(pool.ByteCount(), static_cast<std::int64_t>(Workers * LargePageBytes));
}

}  // namespace
}  // namespace Lnt4Lib
