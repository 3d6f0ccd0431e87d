#include "engine/chunked_task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace Lnt4Lib {
namespace {

// Runs task.Run on `helpers` threads at once; returns how many of them saw an exception, and
// the text of the last one.
int RunOnThreads(ChunkedTask& task, int helpers, const std::function<void()>& afterRun,
                 std::string* failure = nullptr) {
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < helpers; ++t) {
        threads.emplace_back([&] {
            try {
                task.Run();
                afterRun();
            } catch (const std::exception& e) {
                if (failure != nullptr && failures.fetch_add(1) == 0) *failure = e.what();
                if (failure == nullptr) failures.fetch_add(1);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    return failures.load();
}

class ChunkedTaskHelpers : public ::testing::TestWithParam<int> {};

// Every chunk runs once whoever turns up, and every caller returns only after the finish
// step, so it sees all slots written.
TEST_P(ChunkedTaskHelpers, EveryChunkRunsOnceAndFinishPrecedesEveryReturn) {
    constexpr int Chunks = 200;
    std::vector<std::atomic<int>> runs(Chunks);
    std::vector<int> slots(Chunks, 0);
    std::atomic<int> finishes{0};
    int total = 0;
    ChunkedTask task(
        Chunks,
        [&](std::int32_t chunk) {
            runs[static_cast<std::size_t>(chunk)].fetch_add(1);
            slots[static_cast<std::size_t>(chunk)] = chunk + 1;
        },
        [&] {
            finishes.fetch_add(1);
            for (int value : slots)
                total += value;
        });
    std::atomic<int> sawTotal{0};
    EXPECT_EQ(RunOnThreads(task, GetParam(),
                           [&] {
                               if (total == Chunks * (Chunks + 1) / 2) sawTotal.fetch_add(1);
                           }),
              0);
    for (const auto& count : runs)
        EXPECT_EQ(count.load(), 1);
    EXPECT_EQ(finishes.load(), 1);
    EXPECT_EQ(sawTotal.load(), GetParam());
    EXPECT_TRUE(task.IsComplete());
    task.Run();  // a late caller returns at once
}

// A failing chunk reaches every caller, later ones included, and the finish step is skipped.
TEST_P(ChunkedTaskHelpers, FailureReachesEveryCaller) {
    std::atomic<int> finishes{0};
    ChunkedTask task(
        50,
        [](std::int32_t chunk) {
            if (chunk == 7) throw std::runtime_error("chunk 7");
        },
        [&] { finishes.fetch_add(1); });
    std::string failure;
    EXPECT_EQ(RunOnThreads(
                  task, GetParam(), [] {}, &failure),
              GetParam());
    EXPECT_EQ(failure, "chunk 7");
    EXPECT_EQ(finishes.load(), 0);
    EXPECT_THROW(task.Run(), std::runtime_error);
}

INSTANTIATE_TEST_SUITE_P(Helpers, ChunkedTaskHelpers, ::testing::Values(1, 2, 3, 8));

// Tasks chained through their finish steps: a task without chunks still finishes, and Reset
// prepares the next one.
TEST(ChunkedTask, ChainOfTasksThroughFinish) {
    ChunkedTask second;
    int secondChunks = 0;
    ChunkedTask first(
        0, [](std::int32_t) {}, [&] { second.Reset(3, [&](std::int32_t) { ++secondChunks; }); });
    first.Run();
    second.Run();
    EXPECT_EQ(secondChunks, 3);
}

}  // namespace
}  // namespace Lnt4Lib
