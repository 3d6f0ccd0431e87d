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

// Start and finish handshake: the owner publishes a process and bumps `generation`; each
// worker runs every generation exactly once, and the last one to finish clears the
// process and the delegate in the same critical section that makes the pool idle, so a
// later Process can never be wiped by a late finisher.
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

    // The abort check's view of the process, read by workers without the lock.
    bool IsStopped() const { return !active.load(std::memory_order_acquire); }
    void Stop();

private:
    void WorkerBody(std::int32_t index);
    void RunItems(ThreadProcess& current,
                  const std::shared_ptr<ThreadManagerDelegate>& currentDelegate,
                  std::int32_t index);
    void KeepFailure(std::exception_ptr failure);
    bool IsIdleLocked() const { return finished == threadCount && !process; }

    const std::int32_t threadCount;
    std::atomic<std::int32_t> startCounter{0};
    std::atomic<bool> active{false};  // false once the current process is cleared

    std::mutex mutex;
    std::condition_variable startCondition;  // workers wait for a new generation
    std::condition_variable doneCondition;   // the owner waits for the pool to go idle
    // Guarded by `mutex`:
    std::shared_ptr<ThreadProcess> process;  // empty when idle or stopped
    std::shared_ptr<ThreadManagerDelegate> delegate;
    std::uint64_t generation = 0;
    std::int32_t finished;  // workers done with the current generation
    bool stopping = false;
    std::exception_ptr failure;  // first failure of the current process

    std::vector<std::thread> threads;  // joined by the destructor, never detached
};

ThreadManagerCore::ThreadManagerCore(std::int32_t count)
    : threadCount(std::max<std::int32_t>(count, 1)), finished(threadCount) {
    threads.reserve(static_cast<std::size_t>(threadCount));
    try {
        for (std::int32_t i = 0; i < threadCount; ++i)
            threads.emplace_back([this, i] { WorkerBody(i); });
    } catch (...) {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        startCondition.notify_all();
        for (auto& thread : threads)
            thread.join();
        throw;
    }
}

ThreadManagerCore::~ThreadManagerCore() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
        process.reset();
        active.store(false, std::memory_order_release);
    }
    startCondition.notify_all();
    for (auto& thread : threads)
        thread.join();
}

void ThreadManagerCore::WorkerBody(std::int32_t index) {
    std::uint64_t seen = 0;
    std::unique_lock lock(mutex);
    for (;;) {
        startCondition.wait(lock, [&] { return stopping || generation != seen; });
        if (stopping) return;
        seen = generation;
        std::shared_ptr<ThreadProcess> current = process;
        std::shared_ptr<ThreadManagerDelegate> currentDelegate = delegate;
        lock.unlock();
        if (current) RunItems(*current, currentDelegate, index);
        // Drop our copies before counting ourselves finished, so the owner, not a worker,
        // releases the last reference to the process and its delegate.
        current.reset();
        currentDelegate.reset();
        lock.lock();
        if (++finished == threadCount) {
            process.reset();
            delegate.reset();
            active.store(false, std::memory_order_release);
            doneCondition.notify_all();
        }
    }
}

void ThreadManagerCore::RunItems(ThreadProcess& current,
                                 const std::shared_ptr<ThreadManagerDelegate>& currentDelegate,
                                 std::int32_t index) {
    try {
        while (!IsStopped()) {
            ThreadProcessInfo info{this, currentDelegate, threadCount, index,
                                   startCounter.fetch_add(1, std::memory_order_relaxed)};
            if (currentDelegate) {
                currentDelegate->SetThreadText(index, std::string());
                currentDelegate->SetThreadProgress(index, 0.0f);
            }
            if (!current.Run(info)) {
                if (currentDelegate) currentDelegate->SetThreadText(index, "(idle)");
                return;
            }
        }
    } catch (...) {
        KeepFailure(std::current_exception());
    }
}

void ThreadManagerCore::KeepFailure(std::exception_ptr newFailure) {
    std::lock_guard lock(mutex);
    if (!failure) failure = std::move(newFailure);
    process.reset();
    active.store(false, std::memory_order_release);
}

void ThreadManagerCore::Stop() {
    std::lock_guard lock(mutex);
    process.reset();
    active.store(false, std::memory_order_release);
}

void ThreadManagerCore::Reset() {
    Stop();
}

void ThreadManagerCore::Wait() {
    std::unique_lock lock(mutex);
    doneCondition.wait(lock, [&] { return IsIdleLocked(); });
    if (failure) std::rethrow_exception(std::exchange(failure, nullptr));
}

bool ThreadManagerCore::WaitUntil(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex);
    return doneCondition.wait_until(lock, deadline, [&] { return IsIdleLocked(); });
}

bool ThreadManagerCore::IsBusy() {
    std::lock_guard lock(mutex);
    return !IsIdleLocked();
}

void ThreadManagerCore::Process(std::shared_ptr<ThreadProcess> newProcess, bool wait,
                                std::shared_ptr<ThreadManagerDelegate> newDelegate) {
    {
        std::unique_lock lock(mutex);
        doneCondition.wait(lock, [&] { return IsIdleLocked(); });
        // A failure nobody waited for belongs to the previous process.
        failure = nullptr;
        process = std::move(newProcess);
        delegate = std::move(newDelegate);
        startCounter.store(0, std::memory_order_relaxed);
        finished = 0;
        active.store(process != nullptr, std::memory_order_release);
        ++generation;
    }
    startCondition.notify_all();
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
    if (delegate) delegate->SetThreadText(threadIndex, text);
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
    if (delegate) delegate->SetThreadProgress(threadIndex, Fraction(done, total));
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
