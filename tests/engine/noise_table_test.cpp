#include "engine/noise_table.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace Lnt4Lib {
namespace {

TEST(NoiseTable, EntriesAreTheGeneratorSequenceFromZero) {
    const NoiseTable& table = GetNoiseTable();
    EXPECT_EQ(GetNoiseTableSize(), 65536);
    EXPECT_EQ(table[0], 7);
    EXPECT_EQ(table[1], 14434);
    EXPECT_EQ(table[3], 4372);
    // Full period: the 65536th value returns to the start state.
    EXPECT_EQ(table[65535], 0);
}

TEST(NoiseTable, KeysWrapToTheirNonNegativeResidue) {
    const NoiseTable& table = GetNoiseTable();
    struct Case {
        std::int32_t key;
        std::int32_t same;
    };
    for (const Case& c : {Case{-1, 65535}, Case{65536, 0}, Case{65539, 3}, Case{-65536, 0},
                          Case{INT32_MIN, 0}, Case{INT32_MAX, 65535}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(table[c.key], table[c.same]);
    }
}

TEST(NoiseTable, AllThreadsShareOneTable) {
    std::vector<const NoiseTable*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &GetNoiseTable(); });
    for (auto& t : threads)
        t.join();
    for (const NoiseTable* table : seen)
        EXPECT_EQ(table, &GetNoiseTable());
}

}  // namespace
}  // namespace Lnt4Lib
