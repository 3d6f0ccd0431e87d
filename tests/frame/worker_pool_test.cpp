#include "frame/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "host/base/system.h"

namespace {

// Every index runs once whatever the worker count, and the pool's threads serve every
// later call instead of new ones.
TEST(Lnt4WorkerPool, RunsEveryIndexOnceAndKeepsItsThreads) {
    Lnt4WorkerPool pool;
    for (int workers : {1, 2, 3, 8, 100}) {
        SCOPED_TRACE(workers);
        std::vector<std::atomic<int>> hits(1000);
        pool.ForEach(workers, 1000, [&](int i) { ++hits[static_cast<std::size_t>(i)]; });
        for (const std::atomic<int>& h : hits)
            ASSERT_EQ(h.load(), 1);
    }
    const std::int64_t started = pool.ThreadsStarted();
    EXPECT_LE(started, 63);  // the caller is the 64th worker
    for (int round = 0; round < 20; ++round)
        pool.ForEach(8, 50, [](int) {});
    EXPECT_EQ(pool.ThreadsStarted(), started);
    pool.ForEach(4, 0, [](int) { FAIL() << "no index to run"; });
}

// A failure reaches the caller once every worker has stopped, and the pool works on; a
// call from inside a run runs on its caller.
TEST(Lnt4WorkerPool, FailuresAndNestedCalls) {
    Lnt4WorkerPool pool;
    std::atomic<int> after{0};
    EXPECT_THROW(pool.ForEach(4, 200,
                              [&](int i) {
                                  if (i == 3) throw std::runtime_error("job 3");
                                  ++after;
                              }),
                 std::runtime_error);
    EXPECT_LT(after.load(), 200);

    std::vector<int> sums(8, 0);
    pool.ForEach(4, 8, [&](int i) {
        const std::thread::id outer = std::this_thread::get_id();
        pool.ForEach(4, 10, [&](int k) {
            EXPECT_EQ(std::this_thread::get_id(), outer);
            sums[static_cast<std::size_t>(i)] += k;
        });
    });
    for (int s : sums)
        EXPECT_EQ(s, 45);
}

TEST(Lnt4WorkerPool, ProcessorCountIsTheHosts) {
    host::SetProcessorCountOverride(5);
    EXPECT_EQ(ProcessorCount(), 5);
    host::SetProcessorCountOverride(0);
    EXPECT_GE(ProcessorCount(), 1);
}

}  // namespace
