#pragma once
// The engine's worker pool. One process runs at a time on every worker; workers pull work
// items from a shared atomic counter, so items of different cost balance across workers.
// The thread that owns the pool does no work items itself.

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace Lnt4Lib {

class ThreadManagerCore;

// Progress and abort sink of a process; workers call every operation concurrently.
class ThreadManagerDelegate {
public:
    virtual ~ThreadManagerDelegate() = default;
    virtual void SetText(const std::string& text) = 0;
    virtual void SetThreadText(int threadIndex, const std::string& text) = 0;
    virtual void SetProgress(float progress) = 0;  // 0 to 1
    virtual void SetThreadProgress(int threadIndex, float progress) = 0;
    virtual bool IsAborted() = 0;
};

// What one call of a process's Run is given. A worker keeps one for all its work items and
// sets the fields again before each call.
struct ThreadProcessInfo {
    ThreadManagerCore* manager = nullptr;
    std::shared_ptr<ThreadManagerDelegate> delegate;  // may be empty
    std::int32_t threadCount = 1;
    std::int32_t threadIndex = 0;  // 0 to threadCount - 1
    std::int32_t startIndex = 0;   // the work item of this call
    // Set by SetThreadText and SetThreadProgress: the worker clears its text and progress
    // before the next item only then, so set them through these, not the delegate.
    mutable bool threadStatusSet = false;

    // True once the process was stopped (Reset, or an earlier abort). With a delegate that
    // answers true, it stops the process first, so no further work item starts.
    bool IsAborted() const;
    // The setters do nothing without a delegate. A total of 0 reports progress 0.
    void SetText(const std::string& text) const;
    void SetThreadText(const std::string& text) const;
    void SetProgress(std::int64_t done, std::int64_t total) const;
    void SetThreadProgress(std::int64_t done, std::int64_t total) const;
};

// One job description. Run handles work item info.startIndex and answers true, or answers
// false when startIndex is past the last item; the worker then stops calling it.
class ThreadProcess {
public:
    virtual ~ThreadProcess() = default;
    virtual bool Run(ThreadProcessInfo& info) = 0;
};

class FuncThreadProcess final : public ThreadProcess {
public:
    explicit FuncThreadProcess(std::function<bool(ThreadProcessInfo&)> func)
        : func(std::move(func)) {}
    bool Run(ThreadProcessInfo& info) override { return func(info); }

private:
    std::function<bool(ThreadProcessInfo&)> func;
};

// Calls the function with (startIndex, threadIndex, threadCount).
class FuncThreadProcess2 final : public ThreadProcess {
public:
    explicit FuncThreadProcess2(std::function<bool(int, int, int)> func) : func(std::move(func)) {}
    bool Run(ThreadProcessInfo& info) override {
        return func(info.startIndex, info.threadIndex, info.threadCount);
    }

private:
    std::function<bool(int, int, int)> func;
};

// Only the thread that owns the pool calls these operations.
//
// An exception that escapes a work item never leaves its worker: the pool keeps the first
// one, stops handing out work items (as an abort does), and the next Wait rethrows it on
// the owner thread, so a pass's entry turns it into false and a text.
class ThreadManager {
public:
    virtual ~ThreadManager() = default;

    // Runs the function as a FuncThreadProcess2 without a delegate.
    virtual void Run(std::function<bool(int, int, int)> func, bool wait) = 0;
    // Stops handing out work items; calls already inside Run finish.
    virtual void Reset() = 0;
    // Blocks until every worker has finished the current process, then rethrows a failure
    // that escaped one of its work items.
    virtual void Wait() = 0;
    virtual bool IsBusy() = 0;
    virtual std::int32_t GetThreadCount() const = 0;
    // Starts a process on every worker, after waiting for a busy pool. The pool holds the
    // delegate until the process finishes.
    virtual void Process(std::shared_ptr<ThreadProcess> process, bool wait,
                         std::shared_ptr<ThreadManagerDelegate> delegate) = 0;
    // Runs the function as a FuncThreadProcess.
    virtual void ProcessFunc(std::function<bool(ThreadProcessInfo&)> func, bool wait,
                             std::shared_ptr<ThreadManagerDelegate> delegate) = 0;
    // Blocks until the pool is idle or the deadline has passed; answers whether it is idle.
    // Lets the owner poll for progress without spinning.
    virtual bool WaitUntil(std::chrono::steady_clock::time_point deadline) = 0;
};

// A pool with that many workers (at least one).
std::shared_ptr<ThreadManager> CreateThreadManager(std::int32_t threadCount);

// The text a failure reports: "bad alloc" when memory ran out, else the exception's own
// text. Call it inside a catch block or with a captured exception.
std::string FailureText(const std::exception_ptr& failure);

}  // namespace Lnt4Lib
