#include "engine/thread_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Lnt4Lib {
namespace {

// Records the last text and progress each worker showed; thread-safe.
class TextRecorder final : public ThreadManagerDelegate {
public:
    void SetText(const std::string&) override {}
    void SetThreadText(int threadIndex, const std::string& text) override {
        std::lock_guard lock(mutex);
        lastText[threadIndex] = text;
    }
    void SetProgress(float) override {}
    void SetThreadProgress(int threadIndex, float value) override {
        std::lock_guard lock(mutex);
        lastProgress[threadIndex] = value;
    }
    bool IsAborted() override { return aborted.load(); }

    std::map<int, std::string> LastTexts() {
        std::lock_guard lock(mutex);
        return lastText;
    }
    // The text and progress a worker shows now; "?" and -1 when it never set them.
    std::pair<std::string, float> Status(int threadIndex) {
        std::lock_guard lock(mutex);
        auto text = lastText.find(threadIndex);
        auto progress = lastProgress.find(threadIndex);
        return {text == lastText.end() ? "?" : text->second,
                progress == lastProgress.end() ? -1.0f : progress->second};
    }

    std::atomic<bool> aborted{false};

private:
    std::mutex mutex;
    std::map<int, std::string> lastText;
    std::map<int, float> lastProgress;
};

// Holds work items until the test opens it.
class Gate {
public:
    void Enter() {
        std::unique_lock lock(mutex);
        ++entered;
        changed.notify_all();
        changed.wait(lock, [&] { return open; });
    }
    void AwaitEntered(int count) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return entered >= count; });
    }
    void Open() {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    int Entered() {
        std::lock_guard lock(mutex);
        return entered;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    int entered = 0;
    bool open = false;
};

// Counts how often each work item runs and how many calls found no item left.
class CountingProcess final : public ThreadProcess {
public:
    explicit CountingProcess(int itemCount) : runs(static_cast<std::size_t>(itemCount)) {}
    bool Run(ThreadProcessInfo& info) override {
        if (info.startIndex >= static_cast<int>(runs.size())) {
            ++pastEnd;
            return false;
        }
        ++runs[static_cast<std::size_t>(info.startIndex)];
        return true;
    }
    std::vector<std::atomic<int>> runs;
    std::atomic<int> pastEnd{0};
};

class ThreadManagerTest : public ::testing::TestWithParam<int> {
protected:
    int Workers() const { return GetParam(); }
};

TEST_P(ThreadManagerTest, EveryItemRunsOnceAndEachWorkerRunsPastTheEndOnce) {
    auto pool = CreateThreadManager(Workers());
    ASSERT_EQ(pool->GetThreadCount(), Workers());
    auto process = std::make_shared<CountingProcess>(1000);
    pool->Process(process, true, nullptr);
    EXPECT_FALSE(pool->IsBusy());
    for (std::size_t i = 0; i < process->runs.size(); ++i)
        ASSERT_EQ(process->runs[i].load(), 1) << "item " << i;
    EXPECT_EQ(process->pastEnd.load(), Workers());
}

// A new pool given a process at once must run it completely, and a process started right
// after another must not be wiped by the previous one's last finisher.
TEST_P(ThreadManagerTest, NewPoolRunsAProcessAtOnceEveryTime) {
    constexpr int Iterations = 300;
    for (int i = 0; i < Iterations; ++i) {
        auto pool = CreateThreadManager(Workers());
        std::atomic<int> done{0};
        pool->Run([&](int start, int, int) { return start < 3 && (++done, true); }, false);
        std::atomic<int> secondDone{0};
        pool->Run([&](int start, int, int) { return start < 5 && (++secondDone, true); }, true);
        ASSERT_EQ(done.load(), 3) << "iteration " << i;
        ASSERT_EQ(secondDone.load(), 5) << "iteration " << i;
    }
}

TEST_P(ThreadManagerTest, BackToBackProcessesWithoutWaitingAllComplete) {
    auto pool = CreateThreadManager(Workers());
    std::vector<std::shared_ptr<CountingProcess>> processes;
    for (int i = 0; i < 200; ++i) {
        processes.push_back(std::make_shared<CountingProcess>(i % 7));
        pool->Process(processes.back(), false, nullptr);
    }
    pool->Wait();
    for (std::size_t p = 0; p < processes.size(); ++p) {
        for (auto& runs : processes[p]->runs)
            ASSERT_EQ(runs.load(), 1) << "process " << p;
        ASSERT_EQ(processes[p]->pastEnd.load(), Workers()) << "process " << p;
    }
}

TEST_P(ThreadManagerTest, RunPassesStartIndexThreadIndexAndThreadCount) {
    auto pool = CreateThreadManager(Workers());
    std::atomic<int> badArguments{0};
    std::atomic<int> items{0};
    pool->Run(
        [&](int start, int thread, int count) {
            if (thread < 0 || thread >= count || count != Workers()) ++badArguments;
            if (start >= 100) return false;
            ++items;
            return true;
        },
        true);
    EXPECT_EQ(badArguments.load(), 0);
    EXPECT_EQ(items.load(), 100);
}

TEST_P(ThreadManagerTest, WorkersThatRunOutOfItemsShowIdle) {
    auto pool = CreateThreadManager(Workers());
    auto delegate = std::make_shared<TextRecorder>();
    pool->ProcessFunc([](ThreadProcessInfo&) { return false; }, true, delegate);
    auto texts = delegate->LastTexts();
    ASSERT_EQ(texts.size(), static_cast<std::size_t>(Workers()));
    for (const auto& [index, text] : texts)
        EXPECT_EQ(text, "(idle)") << "worker " << index;
    EXPECT_FALSE(pool->IsBusy());
}

// A worker keeps one info for all its items: whatever an item set or scribbled over must not
// show in the next one, which starts with a clear text and progress.
TEST_P(ThreadManagerTest, EachItemStartsWithClearStatusAndItsOwnInfo) {
    auto pool = CreateThreadManager(Workers());
    auto delegate = std::make_shared<TextRecorder>();
    constexpr int ItemCount = 300;
    std::atomic<int> unclear{0};
    std::atomic<int> wrongInfo{0};
    pool->ProcessFunc(
        [&](ThreadProcessInfo& info) {
            if (info.threadIndex < 0 || info.threadIndex >= Workers() ||
                info.threadCount != Workers() || info.delegate != delegate)
                ++wrongInfo;
            if (info.startIndex >= ItemCount) return false;
            if (delegate->Status(info.threadIndex) != std::pair<std::string, float>{"", 0.0f})
                ++unclear;
            switch (info.startIndex % 4) {
                case 0:
                    info.SetThreadText("item");
                    break;
                case 1:
                    info.SetThreadProgress(1, 2);
                    break;
                case 2:
                    break;  // sets nothing: the next item still starts clear
                case 3:
                    info.SetThreadText("item");
                    info.threadIndex = -1;
                    info.threadCount = 0;
                    info.delegate = nullptr;
                    break;
            }
            return true;
        },
        true, delegate);
    EXPECT_EQ(unclear.load(), 0);
    EXPECT_EQ(wrongInfo.load(), 0);
}

// Gaps longer than the spin make the workers and then the owner block; every start and every
// finish must still wake the side that sleeps.
TEST_P(ThreadManagerTest, ProcessesRunAfterWorkersAndOwnerFellAsleep) {
    auto pool = CreateThreadManager(Workers());
    for (int round = 0; round < 20; ++round) {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        auto process = std::make_shared<CountingProcess>(Workers() + 1);
        pool->ProcessFunc(
            [&](ThreadProcessInfo& info) {
                if (info.startIndex == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(500));
                return process->Run(info);
            },
            true, nullptr);
        for (auto& runs : process->runs)
            ASSERT_EQ(runs.load(), 1) << "round " << round;
    }
}

TEST_P(ThreadManagerTest, WaitUntilAnswersBusyUntilTheItemsFinish) {
    auto pool = CreateThreadManager(Workers());
    Gate gate;
    pool->Run(
        [&](int start, int, int) {
            if (start >= 1) return false;
            gate.Enter();
            return true;
        },
        false);
    gate.AwaitEntered(1);
    EXPECT_FALSE(pool->WaitUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(1)));
    EXPECT_TRUE(pool->IsBusy());
    gate.Open();
    EXPECT_TRUE(pool->WaitUntil(std::chrono::steady_clock::now() + std::chrono::hours(1)));
    EXPECT_FALSE(pool->IsBusy());
}

// Not how the engine uses a pool, but two threads giving it processes must still see each of
// their processes run completely.
TEST_P(ThreadManagerTest, ProcessesFromTwoThreadsAllComplete) {
    auto pool = CreateThreadManager(Workers());
    constexpr int PerThread = 50;
    std::vector<std::shared_ptr<CountingProcess>> processes;
    for (int i = 0; i < 2 * PerThread; ++i)
        processes.push_back(std::make_shared<CountingProcess>(i % 9));
    auto give = [&](int first) {
        for (int i = first; i < first + PerThread; ++i)
            pool->Process(processes[static_cast<std::size_t>(i)], true, nullptr);
    };
    std::thread other(give, PerThread);
    give(0);
    other.join();
    for (std::size_t p = 0; p < processes.size(); ++p) {
        for (auto& runs : processes[p]->runs)
            ASSERT_EQ(runs.load(), 1) << "process " << p;
        ASSERT_EQ(processes[p]->pastEnd.load(), Workers()) << "process " << p;
    }
}

// Destroying a pool stops a process nobody waited for: items inside Run finish, no new one
// starts, and the destructor returns.
TEST_P(ThreadManagerTest, DestroyingABusyPoolStopsItsProcess) {
    std::atomic<int> started{0};
    {
        auto pool = CreateThreadManager(Workers());
        pool->Run(
            [&](int, int, int) {
                ++started;
                std::this_thread::yield();
                return true;
            },
            false);
        while (started.load() < 10)
            std::this_thread::yield();
    }
    EXPECT_GE(started.load(), 10);
}

TEST_P(ThreadManagerTest, PoolDropsProcessAndDelegateWhenFinished) {
    auto pool = CreateThreadManager(Workers());
    auto delegate = std::make_shared<TextRecorder>();
    auto process = std::make_shared<CountingProcess>(10);
    pool->Process(process, false, delegate);
    pool->Wait();
    EXPECT_EQ(delegate.use_count(), 1);
    EXPECT_EQ(process.use_count(), 1);
}

TEST_P(ThreadManagerTest, AbortByDelegateStopsHandingOutItems) {
    auto pool = CreateThreadManager(Workers());
    auto delegate = std::make_shared<TextRecorder>();
    constexpr int ItemCount = 100000;
    std::atomic<int> ran{0};
    std::atomic<int> abortSeen{0};
    pool->ProcessFunc(
        [&](ThreadProcessInfo& info) {
            if (info.IsAborted()) {
                ++abortSeen;
                return false;
            }
            if (info.startIndex >= ItemCount) return false;
            if (info.startIndex == 10) delegate->aborted = true;
            ++ran;
            return true;
        },
        true, delegate);
    EXPECT_FALSE(pool->IsBusy());
    EXPECT_LT(ran.load(), ItemCount);
    EXPECT_GE(abortSeen.load(), 1);

    // The pool is usable again after an abort.
    auto next = std::make_shared<CountingProcess>(50);
    pool->Process(next, true, nullptr);
    for (auto& runs : next->runs)
        EXPECT_EQ(runs.load(), 1);
}

// Every item blocks until the owner has reset the pool; afterwards each sees the abort,
// although there is no delegate, and no further item starts.
TEST_P(ThreadManagerTest, ResetWithoutDelegateIsSeenAsAbort) {
    auto pool = CreateThreadManager(Workers());
    Gate gate;
    std::atomic<int> sawAbort{0};
    pool->ProcessFunc(
        [&](ThreadProcessInfo& info) {
            gate.Enter();
            if (info.IsAborted()) ++sawAbort;
            return true;
        },
        false, nullptr);
    gate.AwaitEntered(1);
    pool->Reset();
    gate.Open();
    pool->Wait();
    EXPECT_LE(gate.Entered(), Workers());
    EXPECT_EQ(sawAbort.load(), gate.Entered());
    EXPECT_FALSE(pool->IsBusy());
}

TEST_P(ThreadManagerTest, FailureInAWorkItemIsRethrownByWaitAndStopsTheProcess) {
    auto pool = CreateThreadManager(Workers());
    std::atomic<int> ran{0};
    pool->Run(
        [&](int start, int, int) {
            if (start == 3) throw std::length_error("too long");
            if (start >= 100000) return false;
            ++ran;
            return true;
        },
        false);
    try {
        pool->Wait();
        FAIL() << "Wait did not rethrow";
    } catch (const std::length_error& e) {
        EXPECT_STREQ(e.what(), "too long");
    }
    // With one worker nothing runs after the failure; with more, how far the others get
    // before they see it depends on scheduling.
    if (Workers() == 1) {
        EXPECT_EQ(ran.load(), 3);
    }
    EXPECT_FALSE(pool->IsBusy());
    // Rethrown once; the next process runs normally.
    EXPECT_NO_THROW(pool->Wait());
    auto next = std::make_shared<CountingProcess>(20);
    EXPECT_NO_THROW(pool->Process(next, true, nullptr));
    for (auto& runs : next->runs)
        EXPECT_EQ(runs.load(), 1);
}

TEST_P(ThreadManagerTest, EmptyFunctionRaisesBadFunctionCallOnTheOwner) {
    auto pool = CreateThreadManager(Workers());
    EXPECT_THROW(pool->Run(std::function<bool(int, int, int)>(), true), std::bad_function_call);
    EXPECT_THROW(pool->ProcessFunc(std::function<bool(ThreadProcessInfo&)>(), true, nullptr),
                 std::bad_function_call);
}

TEST_P(ThreadManagerTest, ProcessWithoutProcessLeavesPoolIdle) {
    auto pool = CreateThreadManager(Workers());
    pool->Process(nullptr, true, nullptr);
    EXPECT_FALSE(pool->IsBusy());
}

INSTANTIATE_TEST_SUITE_P(Workers, ThreadManagerTest, ::testing::Values(1, 2, 3, 8));

TEST(ThreadManager, OneWorkerRunsItemsInOrder) {
    auto pool = CreateThreadManager(1);
    std::vector<int> order;  // only the one worker writes it
    pool->Run(
        [&](int start, int, int) {
            if (start >= 50) return false;
            order.push_back(start);
            return true;
        },
        true);
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
}

TEST(ThreadManager, WorkerCountIsAtLeastOne) {
    for (int requested : {0, -3}) {
        SCOPED_TRACE(requested);
        auto pool = CreateThreadManager(requested);
        EXPECT_EQ(pool->GetThreadCount(), 1);
        std::atomic<int> items{0};
        pool->Run([&](int start, int, int) { return start < 4 && (++items, true); }, true);
        EXPECT_EQ(items.load(), 4);
    }
}

TEST(ThreadManager, NewPoolIsIdle) {
    auto pool = CreateThreadManager(4);
    EXPECT_TRUE(pool->WaitUntil(std::chrono::steady_clock::now()));
    EXPECT_FALSE(pool->IsBusy());
}

TEST(ThreadProcessInfo, ProgressIsTheFractionOrZeroWithoutTotal) {
    class ProgressRecorder final : public ThreadManagerDelegate {
    public:
        void SetText(const std::string&) override {}
        void SetThreadText(int, const std::string&) override {}
        void SetProgress(float value) override { progress.push_back(value); }
        void SetThreadProgress(int thread, float value) override {
            threadProgress.push_back({thread, value});
        }
        bool IsAborted() override { return false; }
        std::vector<float> progress;
        std::vector<std::pair<int, float>> threadProgress;
    };
    auto recorder = std::make_shared<ProgressRecorder>();
    ThreadProcessInfo info{nullptr, recorder, 4, 2, 0};
    info.SetProgress(1, 4);
    info.SetProgress(3, 0);
    info.SetThreadProgress(5, 0);
    info.SetThreadProgress(3, 4);
    EXPECT_EQ(recorder->progress, (std::vector<float>{0.25f, 0.0f}));
    EXPECT_EQ(recorder->threadProgress,
              (std::vector<std::pair<int, float>>{{2, 0.0f}, {2, 0.75f}}));

    ThreadProcessInfo silent{nullptr, nullptr, 1, 0, 0};
    silent.SetProgress(1, 2);  // no delegate: nothing happens
    EXPECT_FALSE(silent.IsAborted());
}

TEST(FailureText, OutOfMemoryIsBadAllocAndOthersKeepTheirText) {
    EXPECT_EQ(FailureText(std::make_exception_ptr(std::bad_alloc())), "bad alloc");
    EXPECT_EQ(FailureText(std::make_exception_ptr(std::runtime_error("raster alloc failed."))),
              "raster alloc failed.");
    EXPECT_EQ(FailureText(std::make_exception_ptr(42)), "unknown error.");
}

}  // namespace
}  // namespace Lnt4Lib
