#include "engine/thread_manager.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace Lnt4Lib {
namespace {

// How long a worker keeps watching for the next process, and the owner for the end of the
// current one, before it blocks. A pass often starts its next process within tens of
// microseconds, and a watching worker starts it at once, where waking a blocked one takes
// about as long again; after the budget an idle pool costs nothing.
constexpr std::chrono::microseconds SpinBudget{50};

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Polls `ready` for about SpinBudget. Every round also yields, so that on a machine with
// more runnable threads than cores a spinner hands its core to a thread with real work.
template <class Ready>
bool SpinUntil(const Ready& ready) {
    constexpr int ChecksPerRound = 32;
    const auto end = std::chrono::steady_clock::now() + SpinBudget;
    for (;;) {
        for (int i = 0; i < ChecksPerRound; ++i) {
            if (ready()) return true;
            CpuRelax();
        }
        if (std::chrono::steady_clock::now() >= end) return ready();
        std::this_thread::yield();
    }
}

}  // namespace

// Start and finish handshake without a shared lock: the owner publishes a process while the
// pool is idle and bumps `generation`; each worker runs every generation exactly once, and
// the last one to finish drops the process and the delegate before it marks the pool idle,
// so a later Process can never be wiped by a late finisher. Workers and owner spin briefly
// before they block, and a blocked side is only woken when it says it sleeps.
class ThreadManagerCore final : public ThreadManager {
public:
    explicit ThreadManagerCore(std::int32_t count);
    ~ThreadManagerCore() override;

    void Run(std::function<bool(int, int, int)> func, bool wait) override;
    void Reset() override;
    void Wait() override;
    bool IsBusy() override;
    std::int32_t GetThreadCount() const override { return threadCount; }
    void Process(std::shared_ptr<ThreadProcess> newProcess, bool wait,
                 std::shared_ptr<ThreadManagerDelegate> newDelegate) override;
    void ProcessFunc(std::function<bool(ThreadProcessInfo&)> func, bool wait,
                     std::shared_ptr<ThreadManagerDelegate> newDelegate) override;
    bool WaitUntil(std::chrono::steady_clock::time_point deadline) override;

    // The abort check's view of the process, read by workers without a lock.
    bool IsStopped() const { return !active.load(std::memory_order_acquire); }
    void Stop() { active.store(false, std::memory_order_release); }

private:
    void WorkerBody(std::int32_t index);
    std::uint32_t AwaitGeneration(std::uint32_t seen) const;
    void RunItems(std::int32_t index);
    void FinishGeneration();
    void KeepFailure(std::exception_ptr failure);
    bool IsIdle() const { return idle.load(std::memory_order_acquire); }
    // Spins, then blocks until idle or the deadline (none when empty); answers IsIdle.
    bool AwaitIdle(const std::chrono::steady_clock::time_point* deadline);
    void StopWorkers();

    const std::int32_t threadCount;

    // Written by the owner only while the pool is idle and before it bumps `generation`,
    // then read-only for the workers until the last finisher clears them.
    std::shared_ptr<ThreadProcess> process;
    std::shared_ptr<ThreadManagerDelegate> delegate;

    // Each on its own cache line: `startCounter` is written for every work item, `active` is
    // read for every one, and the start word is watched by spinning workers.
    alignas(64) std::atomic<std::uint32_t> generation{0};
    std::atomic<bool> stopping{false};  // set before the generation bump that ends the workers
    alignas(64) std::atomic<std::int32_t> startCounter{0};
    alignas(64) std::atomic<bool> active{false};       // false once the process is stopped or done
    alignas(64) std::atomic<std::int32_t> running{0};  // workers still in the generation
    // Set by the last finisher once the process is dropped; on its own line, as a waiting
    // owner watches it while the finishers count down.
    alignas(64) std::atomic<bool> idle{true};

    std::atomic<std::int32_t> idleSleepers{0};  // owner threads blocked on doneCondition
    std::mutex doneMutex;
    std::condition_variable doneCondition;

    std::mutex orderMutex;  // serialises Process calls from more than one thread

    std::mutex failureMutex;
    std::exception_ptr failure;  // first failure of the current process

    std::vector<std::thread> threads;  // joined by the destructor, never detached
};

ThreadManagerCore::ThreadManagerCore(std::int32_t count)
    : threadCount(std::max<std::int32_t>(count, 1)) {
    threads.reserve(static_cast<std::size_t>(threadCount));
    try {
        for (std::int32_t i = 0; i < threadCount; ++i)
            threads.emplace_back([this, i] { WorkerBody(i); });
    } catch (...) {
        StopWorkers();
        throw;
    }
}

ThreadManagerCore::~ThreadManagerCore() {
    Stop();
    StopWorkers();
    process.reset();
    delegate.reset();
}

void ThreadManagerCore::StopWorkers() {
    stopping.store(true, std::memory_order_relaxed);
    generation.fetch_add(1, std::memory_order_release);
    generation.notify_all();
    for (auto& thread : threads)
        thread.join();
}

// Blocks on the atomic itself rather than a condition variable: a start then wakes every
// worker without making them queue for one mutex.
std::uint32_t ThreadManagerCore::AwaitGeneration(std::uint32_t seen) const {
    std::uint32_t now = seen;
    auto changed = [&] {
        now = generation.load(std::memory_order_acquire);
        return now != seen;
    };
    if (SpinUntil(changed)) return now;
    while (!changed())
        generation.wait(seen, std::memory_order_acquire);
    return now;
}

void ThreadManagerCore::WorkerBody(std::int32_t index) {
    std::uint32_t seen = 0;
    for (;;) {
        seen = AwaitGeneration(seen);
        if (stopping.load(std::memory_order_relaxed)) return;
        RunItems(index);
        if (running.fetch_sub(1, std::memory_order_acq_rel) == 1) FinishGeneration();
    }
}

void ThreadManagerCore::FinishGeneration() {
    // Every other worker is done with the process, and the owner touches it only when idle.
    process.reset();
    delegate.reset();
    active.store(false, std::memory_order_release);
    idle.store(true, std::memory_order_seq_cst);
    // Pairs with the increment in AwaitIdle: either the owner sees `idle` before it blocks,
    // or this sees the sleeper and wakes it under the lock it blocks with.
    if (idleSleepers.load(std::memory_order_seq_cst) > 0) {
        std::lock_guard lock(doneMutex);
        doneCondition.notify_all();
    }
}

void ThreadManagerCore::RunItems(std::int32_t index) {
    if (!process) return;
    try {
        // One info for all of this worker's items, so that no item copies the delegate's
        // shared pointer, whose count every worker would contend for.
        ThreadProcessInfo info{this, delegate, threadCount, index, 0};
        ThreadManagerDelegate* const shown = info.delegate.get();
        if (shown) info.threadStatusSet = true;
        while (!IsStopped()) {
            info.manager = this;
            info.threadCount = threadCount;
            info.threadIndex = index;
            info.startIndex = startCounter.fetch_add(1, std::memory_order_relaxed);
            if (info.delegate.get() != shown) info.delegate = delegate;
            // Cleared only when the last item set them, so a worker's text and progress read
            // the same as clearing before every item, without taking the delegate's lock per
            // item.
            if (shown && info.threadStatusSet) {
                info.threadStatusSet = false;
                shown->SetThreadText(index, std::string());
                shown->SetThreadProgress(index, 0.0f);
            }
            if (!process->Run(info)) {
                if (shown) shown->SetThreadText(index, "(idle)");
                return;
            }
        }
    } catch (...) {
        KeepFailure(std::current_exception());
    }
}

void ThreadManagerCore::KeepFailure(std::exception_ptr newFailure) {
    {
        std::lock_guard lock(failureMutex);
        if (!failure) failure = std::move(newFailure);
    }
    Stop();
}

void ThreadManagerCore::Reset() {
    Stop();
}

bool ThreadManagerCore::AwaitIdle(const std::chrono::steady_clock::time_point* deadline) {
    if (IsIdle() || SpinUntil([&] { return IsIdle(); })) return true;
    idleSleepers.fetch_add(1, std::memory_order_seq_cst);
    bool done;
    {
        std::unique_lock lock(doneMutex);
        if (deadline)
            done = doneCondition.wait_until(lock, *deadline, [&] { return IsIdle(); });
        else {
            doneCondition.wait(lock, [&] { return IsIdle(); });
            done = true;
        }
    }
    idleSleepers.fetch_sub(1, std::memory_order_relaxed);
    return done;
}

void ThreadManagerCore::Wait() {
    AwaitIdle(nullptr);
    std::lock_guard lock(failureMutex);
    if (failure) std::rethrow_exception(std::exchange(failure, nullptr));
}

bool ThreadManagerCore::WaitUntil(std::chrono::steady_clock::time_point deadline) {
    return AwaitIdle(&deadline);
}

bool ThreadManagerCore::IsBusy() {
    return !IsIdle();
}

void ThreadManagerCore::Process(std::shared_ptr<ThreadProcess> newProcess, bool wait,
                                std::shared_ptr<ThreadManagerDelegate> newDelegate) {
    {
        std::unique_lock order(orderMutex);
        while (!IsIdle()) {
            order.unlock();
            AwaitIdle(nullptr);
            order.lock();
        }
        {
            // A failure nobody waited for belongs to the previous process.
            std::lock_guard lock(failureMutex);
            failure = nullptr;
        }
        if (newProcess) {
            process = std::move(newProcess);
            delegate = std::move(newDelegate);
            startCounter.store(0, std::memory_order_relaxed);
            running.store(threadCount, std::memory_order_relaxed);
            active.store(true, std::memory_order_relaxed);
            idle.store(false, std::memory_order_relaxed);
            // Publishes the stores above to every worker that sees the new generation.
            generation.fetch_add(1, std::memory_order_release);
            generation.notify_all();
        }
    }
    // Without a process the pool stays idle; the delegate is dropped here.
    newDelegate.reset();
    if (wait) Wait();
}

void ThreadManagerCore::Run(std::function<bool(int, int, int)> func, bool wait) {
    Process(std::make_shared<FuncThreadProcess2>(std::move(func)), wait, nullptr);
}

void ThreadManagerCore::ProcessFunc(std::function<bool(ThreadProcessInfo&)> func, bool wait,
                                    std::shared_ptr<ThreadManagerDelegate> newDelegate) {
    Process(std::make_shared<FuncThreadProcess>(std::move(func)), wait, std::move(newDelegate));
}

std::shared_ptr<ThreadManager> CreateThreadManager(std::int32_t threadCount) {
    return std::make_shared<ThreadManagerCore>(threadCount);
}

bool ThreadProcessInfo::IsAborted() const {
    if (delegate && delegate->IsAborted()) {
        if (manager && !manager->IsStopped()) manager->Stop();
        return true;
    }
    return manager && manager->IsStopped();
}

void ThreadProcessInfo::SetText(const std::string& text) const {
    if (delegate) delegate->SetText(text);
}

void ThreadProcessInfo::SetThreadText(const std::string& text) const {
    if (!delegate) return;
    threadStatusSet = true;
    delegate->SetThreadText(threadIndex, text);
}

namespace {

float Fraction(std::int64_t done, std::int64_t total) {
    return total == 0 ? 0.0f : static_cast<float>(done) / static_cast<float>(total);
}

}  // namespace

void ThreadProcessInfo::SetProgress(std::int64_t done, std::int64_t total) const {
    if (delegate) delegate->SetProgress(Fraction(done, total));
}

void ThreadProcessInfo::SetThreadProgress(std::int64_t done, std::int64_t total) const {
    if (!delegate) return;
    threadStatusSet = true;
    delegate->SetThreadProgress(threadIndex, Fraction(done, total));
}

std::string FailureText(const std::exception_ptr& failure) {
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return "bad alloc";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "unknown error.";
}

}  // namespace Lnt4Lib
