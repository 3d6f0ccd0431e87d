/*
 * Tests a delegate that holds status and progress calls from worker threads and passes them to a
 * host delegate only when Flush runs, plus RunPolled, which runs a process on a thread pool and
 * flushes from the calling thread. HostRecorder plays the host: it logs each call with the id of
 * the thread it came from, so tests can check which calls were forwarded, in what order, and from
 * which thread. The tests cover forwarding order, the delay before an abort reaches workers, quiet
 * and expired hosts, and how failures are rethrown.
 */
#include "engine/line_effect_thread_manager_delegate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace Lnt4Lib {
namespace {

// A host delegate that logs every call and the thread it came from.
class HostRecorder final : public LineEffectDelegate {
public:
    // The quiet answer is fixed at construction; by default the host is not quiet.
    explicit HostRecorder(bool quiet = false) : quiet(quiet) {}

    // IsQuiet is logged like any other call, so tests that ask it clear the log before checking
    // what a flush forwards.
    bool IsQuiet() override {
        Log("IsQuiet");
        return quiet;
    }
    void SetText(const std::string& text) override { Log("SetText " + text); }
    void SetThreadText(int i, const std::string& text) override {
        Log("SetThreadText " + std::to_string(i) + " " + text);
    }
    void SetProgress(float value) override { Log("SetProgress " + std::to_string(value)); }
    void SetThreadProgress(int i, float value) override {
        Log("SetThreadProgress " + std::to_string(i) + " " + std::to_string(value));
    }
    bool IsAborted() override {
        Log("IsAborted");
        // Atomic so a test can set the answer while the delegate may read it from another thread.
        return abortAnswer.load();
    }

    // Returns a copy taken under the lock, so the caller can walk it while other threads keep
    // logging.
    std::vector<std::string> Calls() {
        std::lock_guard lock(mutex);
        return calls;
    }
    std::vector<std::thread::id> Threads() {
        std::lock_guard lock(mutex);
        return threads;
    }
    void Clear() {
        std::lock_guard lock(mutex);
        calls.clear();
        threads.clear();
    }

    std::atomic<bool> abortAnswer{false};

private:
    // Each call and its thread id are pushed under one lock, so the two vectors stay paired by
    // index.
    void Log(const std::string& call) {
        std::lock_guard lock(mutex);
        calls.push_back(call);
        threads.push_back(std::this_thread::get_id());
    }

    const bool quiet;
    std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<std::thread::id> threads;
};

TEST(LineEffectThreadManagerDelegate, FlushForwardsOnlyChangesInFixedOrder) {
    auto host = std::make_shared<HostRecorder>();
    LineEffectThreadManagerDelegate delegate(host, 3);
    EXPECT_FALSE(delegate.IsQuiet());
    // Drops the IsQuiet entry logged just above, so the check below sees only what Flush
    // forwarded.
    host->Clear();

    delegate.SetThreadProgress(2, 0.5f);
    delegate.SetProgress(0.25f);
    delegate.SetThreadText(1, "b");
    delegate.SetThreadText(0, "a");
    delegate.SetText("old");
    delegate.SetText("status");
    // Index 7 is past the three thread slots and -1 is below zero, so neither call is kept.
    delegate.SetThreadText(7, "out of range");  // ignored
    delegate.SetThreadProgress(-1, 1.0f);       // ignored
    delegate.Flush();
    // Calls are forwarded in a fixed order whatever order they were made in: text, thread texts by
    // index, overall progress, then thread progress. The later "status" replaces "old", and
    // std::to_string prints 0.25f as "0.250000".
    EXPECT_EQ(host->Calls(),
              (std::vector<std::string>{"SetText status", "SetThreadText 0 a", "SetThreadText 1 b",
                                        "SetProgress 0.250000", "SetThreadProgress 2 0.500000"}));

    host->Clear();
    // Nothing changed since the last flush, so nothing is forwarded.
    delegate.Flush();
    EXPECT_TRUE(host->Calls().empty());
}

TEST(LineEffectThreadManagerDelegate, AbortAnswerReachesWorkersAfterTheNextFlush) {
    auto host = std::make_shared<HostRecorder>();
    LineEffectThreadManagerDelegate delegate(host, 1);
    host->abortAnswer = true;
    host->Clear();

    // The host is asked about an abort only after a worker has asked the delegate.
    delegate.Flush();  // no worker asked yet: the host is not asked
    EXPECT_TRUE(host->Calls().empty());
    // Before the next flush, workers get the cached false even though the host would answer true.
    EXPECT_FALSE(delegate.IsAborted());
    EXPECT_FALSE(delegate.IsAborted());
    // This flush asks the host once, and the answer is then cached for workers.
    delegate.Flush();
    EXPECT_EQ(host->Calls(), std::vector<std::string>{"IsAborted"});
    EXPECT_TRUE(delegate.IsAborted());
}

TEST(LineEffectThreadManagerDelegate, QuietOrExpiredHostBuffersNothing) {
    auto quietHost = std::make_shared<HostRecorder>(true);
    // The temporary shared_ptr dies at the end of this statement, so the weak_ptr is already
    // expired.
    std::weak_ptr<LineEffectDelegate> expired = std::make_shared<HostRecorder>();
    struct Case {
        const char* name;
        std::weak_ptr<LineEffectDelegate> host;
    };
    for (const Case& c : {Case{"quiet", quietHost}, Case{"expired", expired}}) {
        SCOPED_TRACE(c.name);
        LineEffectThreadManagerDelegate delegate(c.host, 2);
        EXPECT_TRUE(delegate.IsQuiet());
        // Only quietHost can be inspected; in the expired case its log must stay empty too.
        quietHost->Clear();
        delegate.SetText("x");
        delegate.SetProgress(0.5f);
        delegate.Flush();
        EXPECT_TRUE(quietHost->Calls().empty());
    }
}

class RunPolledTest : public ::testing::TestWithParam<int> {};

// Items report progress; every host call happens on the calling thread, and the texts the
// workers left at the end have reached the host when RunPolled returns.
TEST_P(RunPolledTest, HostHearsOnlyFromTheCallingThreadAndGetsTheLastTexts) {
    const int workers = GetParam();
    auto pool = CreateThreadManager(workers);
    auto host = std::make_shared<HostRecorder>();
    auto delegate = std::make_shared<LineEffectThreadManagerDelegate>(host, workers);
    constexpr int ItemCount = 2000;
    // Each item sets overall progress to (startIndex + 1) of 2000 and thread progress to 1 of 1,
    // and the process ends once startIndex reaches 2000.
    auto process = std::make_shared<FuncThreadProcess>([](ThreadProcessInfo& info) {
        if (info.IsAborted() || info.startIndex >= ItemCount) return false;
        info.SetProgress(info.startIndex + 1, ItemCount);
        info.SetThreadProgress(1, 1);
        return true;
    });
    RunPolled(*pool, process, delegate);
    EXPECT_FALSE(pool->IsBusy());

    // Every host call must come from the test thread, never from a pool worker.
    for (std::thread::id id : host->Threads())
        ASSERT_EQ(id, std::this_thread::get_id());
    std::vector<std::string> lastThreadText(static_cast<std::size_t>(workers));
    // Keeps the last SetThreadText per worker; rfind(prefix, 0) == 0 tests for a prefix, and with
    // at most 8 workers no prefix is a prefix of another.
    for (const std::string& call : host->Calls()) {
        for (int i = 0; i < workers; ++i) {
            const std::string prefix = "SetThreadText " + std::to_string(i) + " ";
            if (call.rfind(prefix, 0) == 0)
                lastThreadText[static_cast<std::size_t>(i)] = call.substr(prefix.size());
        }
    }
    for (int i = 0; i < workers; ++i)
        EXPECT_EQ(lastThreadText[static_cast<std::size_t>(i)], "(idle)") << "worker " << i;
}

TEST_P(RunPolledTest, QuietHostIsNotCalledDuringThePass) {
    const int workers = GetParam();
    auto pool = CreateThreadManager(workers);
    auto host = std::make_shared<HostRecorder>(true);
    auto delegate = std::make_shared<LineEffectThreadManagerDelegate>(host, workers);
    host->Clear();
    std::atomic<int> items{0};
    auto process = std::make_shared<FuncThreadProcess>([&](ThreadProcessInfo& info) {
        if (info.IsAborted() || info.startIndex >= 500) return false;
        info.SetText("working");
        ++items;
        return true;
    });
    RunPolled(*pool, process, delegate);
    // All 500 items still run, yet the quiet host gets no call at all during the pass, not even an
    // abort query.
    EXPECT_EQ(items.load(), 500);
    EXPECT_TRUE(host->Calls().empty());
    EXPECT_FALSE(pool->IsBusy());
}

// The host aborts at once: the workers learn it at a flush and stop taking items.
TEST_P(RunPolledTest, HostAbortStopsTheProcess) {
    const int workers = GetParam();
    auto pool = CreateThreadManager(workers);
    auto host = std::make_shared<HostRecorder>();
    // Set before the delegate exists, so the first flush that asks the host sees the abort.
    host->abortAnswer = true;
    auto delegate = std::make_shared<LineEffectThreadManagerDelegate>(host, workers);
    std::atomic<bool> stopped{false};
    auto process = std::make_shared<FuncThreadProcess>([&](ThreadProcessInfo& info) {
        // Without the abort this process would never end.
        if (info.IsAborted()) {
            stopped = true;
            return false;
        }
        std::this_thread::yield();
        return true;
    });
    RunPolled(*pool, process, delegate);
    EXPECT_TRUE(stopped.load());
    EXPECT_FALSE(pool->IsBusy());
    // IsHostAborted asks the host itself, and this host still answers true.
    EXPECT_TRUE(IsHostAborted(host));
}

TEST_P(RunPolledTest, FailureOfAWorkItemIsRethrownWithThePoolIdle) {
    const int workers = GetParam();
    for (bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "quiet" : "not quiet");
        auto pool = CreateThreadManager(workers);
        auto host = std::make_shared<HostRecorder>(quiet);
        auto delegate = std::make_shared<LineEffectThreadManagerDelegate>(host, workers);
        auto process = std::make_shared<FuncThreadProcess>([](ThreadProcessInfo& info) -> bool {
            // Item 7 throws while other items keep going until startIndex reaches 100; RunPolled
            // must rethrow only after the pool is idle.
            if (info.startIndex == 7) throw std::bad_alloc();
            return info.startIndex < 100;
        });
        try {
            RunPolled(*pool, process, delegate);
            ADD_FAILURE() << "no failure reported";
        } catch (...) {
            // FailureText turns std::bad_alloc into the text "bad alloc".
            EXPECT_EQ(FailureText(std::current_exception()), "bad alloc");
        }
        EXPECT_FALSE(pool->IsBusy());
    }
}

// Includes one worker and more workers than a small machine may have cores.
INSTANTIATE_TEST_SUITE_P(Workers, RunPolledTest, ::testing::Values(1, 2, 3, 8));

TEST(IsHostAborted, ExpiredHostIsNotAborted) {
    std::weak_ptr<LineEffectDelegate> expired = std::make_shared<HostRecorder>();
    EXPECT_FALSE(IsHostAborted(expired));
    // The shared default delegate never reports an abort.
    EXPECT_FALSE(IsHostAborted(DefaultLineEffectDelegate()));
}

TEST(DefaultLineEffectDelegate, IsOneQuietNeverAbortedInstance) {
    // Locking twice gives the same live object, so the default delegate is a single shared
    // instance.
    auto first = DefaultLineEffectDelegate().lock();
    auto second = DefaultLineEffectDelegate().lock();
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(first->IsQuiet());
    EXPECT_FALSE(first->IsAborted());
}

}  // namespace
}  // namespace Lnt4Lib
