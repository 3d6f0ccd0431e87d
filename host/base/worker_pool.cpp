#include "host/base/worker_pool.h"

#include <utility>

namespace host {

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    for (std::thread& t : threads)
        t.join();
}

std::int64_t WorkerPool::ThreadsStarted() const {
    std::lock_guard lock(mutex);
    return started;
}

namespace {

// Runs f, keeping its exception in first unless an earlier one is there.
template <typename F>
void Guarded(F&& f, std::mutex& mutex, std::exception_ptr& first) {
    try {
        f();
    } catch (...) {
        std::lock_guard lock(mutex);
        if (!first) first = std::current_exception();
    }
}

}  // namespace

void WorkerPool::RunOnOwnThreads(int count, const std::function<void(int)>& job,
                                 const std::function<void()>& meanwhile) {
    std::mutex firstMutex;  // guards first
    std::exception_ptr first;
    std::vector<std::thread> own;
    own.reserve(static_cast<std::size_t>(count));
    // Threads already started must be joined even when starting another or the caller's
    // work fails: their job lives on this stack.
    Guarded(
        [&] {
            for (int i = 0; i < count; ++i) {
                own.emplace_back([&, i] { Guarded([&] { job(i); }, firstMutex, first); });
                std::lock_guard lock(mutex);
                ++started;
            }
            if (meanwhile) meanwhile();
        },
        firstMutex, first);
    for (std::thread& t : own)
        t.join();
    if (first) std::rethrow_exception(first);
}

void WorkerPool::Run(int count, const std::function<void(int)>& job,
                     const std::function<void()>& meanwhile) {
    if (count <= 0) return;
    bool idle = false;
    if (!busy.compare_exchange_strong(idle, true)) {
        RunOnOwnThreads(count, job, meanwhile);
        return;
    }
    struct Release {
        std::atomic<bool>& busy;
        ~Release() { busy.store(false); }
    } release{busy};
    std::unique_lock lock(mutex);
    while (static_cast<int>(threads.size()) < count) {
        const int worker = static_cast<int>(threads.size());
        threads.emplace_back([this, worker] { Loop(worker); });
        ++started;
    }
    current = &job;
    wanted = count;
    running = count;
    failure = nullptr;
    ++generation;
    lock.unlock();
    wake.notify_all();
    // The workers hold job until they are done, so a failure here waits for them too.
    std::exception_ptr caller;
    if (meanwhile) Guarded(meanwhile, mutex, caller);
    lock.lock();
    done.wait(lock, [this] { return running == 0; });
    current = nullptr;
    std::exception_ptr first = caller ? caller : std::exchange(failure, nullptr);
    lock.unlock();
    if (first) std::rethrow_exception(first);
}

void WorkerPool::Loop(int worker) {
    std::uint64_t seen = 0;
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [&] { return stopping || generation != seen; });
        if (stopping) return;
        seen = generation;
        if (worker >= wanted) continue;
        const std::function<void(int)>* job = current;
        lock.unlock();
        std::exception_ptr thrown;
        try {
            (*job)(worker);
        } catch (...) {
            thrown = std::current_exception();
        }
        lock.lock();
        if (thrown && !failure) failure = thrown;
        if (--running == 0) done.notify_all();
    }
}

WorkerPool& ShadingWorkers() {
    static WorkerPool pool;
    return pool;
}

WorkerPool& ParallelForWorkers() {
    static WorkerPool pool;
    return pool;
}

}  // namespace host
