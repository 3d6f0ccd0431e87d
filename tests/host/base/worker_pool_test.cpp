#include "host/base/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Each run calls every worker index once, on as many distinct threads, and later runs reuse
// the threads the largest run started.
TEST(WorkerPool, RunsEveryWorkerOnceAndKeepsItsThreads) {
    host::WorkerPool pool;
    for (int count : {4, 2, 4, 1, 3}) {
        std::vector<std::atomic<int>> calls(static_cast<std::size_t>(count));
        std::mutex mutex;  // guards ids
        std::set<std::thread::id> ids;
        pool.Run(count, [&](int worker) {
            calls[static_cast<std::size_t>(worker)].fetch_add(1);
            std::lock_guard lock(mutex);
            ids.insert(std::this_thread::get_id());
        });
        for (const auto& c : calls)
            EXPECT_EQ(c.load(), 1) << "count " << count;
        EXPECT_EQ(ids.size(), static_cast<std::size_t>(count));
        EXPECT_EQ(ids.count(std::this_thread::get_id()), 0u);
    }
    EXPECT_EQ(pool.ThreadsStarted(), 4);
}

// The caller's own work runs while the workers run, and a run started from inside a job
// (a sub-render) completes on threads of its own instead of waiting for the pool.
TEST(WorkerPool, MeanwhileAndNestedRuns) {
    host::WorkerPool pool;
    std::atomic<int> inner{0};
    std::atomic<bool> meanwhileRan{false};
    pool.Run(
        2,
        [&](int worker) {
            if (worker == 0) pool.Run(3, [&](int) { inner.fetch_add(1); });
        },
        [&] { meanwhileRan = true; });
    EXPECT_EQ(inner.load(), 3);
    EXPECT_TRUE(meanwhileRan.load());
    EXPECT_EQ(pool.ThreadsStarted(), 2 + 3);  // the pool's and the nested run's own
}

// A failure in the caller's work or in a job reaches the caller only once every worker has
// returned (the job and what it uses live on the caller's stack), and leaves the pool usable;
// so does a run started from the caller's work while the pool is busy.
TEST(WorkerPool, FailuresWaitForTheWorkersAndKeepThePool) {
    host::WorkerPool pool;
    for (bool fromJob : {false, true}) {
        SCOPED_TRACE(fromJob ? "job" : "meanwhile");
        std::atomic<int> finished{0};
        const auto job = [&](int worker) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            finished.fetch_add(1);
            if (fromJob && worker == 1) throw std::runtime_error("job");
        };
        const auto meanwhile = [&] {
            if (!fromJob) throw std::runtime_error("meanwhile");
        };
        EXPECT_THROW(pool.Run(3, job, meanwhile), std::runtime_error);
        EXPECT_EQ(finished.load(), 3);
    }
    std::atomic<int> calls{0};
    std::atomic<int> nested{0};
    pool.Run(
        2, [&](int) { calls.fetch_add(1); },
        [&] { pool.Run(2, [&](int) { nested.fetch_add(1); }); });
    EXPECT_EQ(calls.load(), 2);
    EXPECT_EQ(nested.load(), 2);
    EXPECT_EQ(pool.ThreadsStarted(), 3 + 2);  // the pool's and the nested run's own
}

}  // namespace
