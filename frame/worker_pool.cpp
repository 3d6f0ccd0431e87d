#include "frame/worker_pool.h"

#include <algorithm>

#include <windows.h>

int ProcessorCount() {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return std::max(1, static_cast<int>(info.dwNumberOfProcessors));
}

Lnt4WorkerPool::~Lnt4WorkerPool() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    for (std::thread& t : threads)
        t.join();
}

std::int64_t Lnt4WorkerPool::ThreadsStarted() const {
    std::lock_guard lock(mutex);
    return started;
}

// Takes indices until none is left or a call failed.
void Lnt4WorkerPool::Work() {
    std::unique_lock lock(mutex);
    while (next < count && !failure) {
        const int i = next++;
        const std::function<void(int)>& fn = *current;
        lock.unlock();
        try {
            fn(i);
        } catch (...) {
            lock.lock();
            if (!failure) failure = std::current_exception();
            continue;
        }
        lock.lock();
    }
}

// self is the thread's place in the pool; seen the last run it need not take part in.
void Lnt4WorkerPool::Loop(std::size_t self, std::uint64_t seen) {
    for (;;) {
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] {
                return stopping || (generation != seen && self < static_cast<std::size_t>(wanted));
            });
            if (stopping) return;
            seen = generation;
        }
        Work();
        std::lock_guard lock(mutex);
        if (--running == 0) done.notify_all();
    }
}

void Lnt4WorkerPool::ForEach(int workerCount, int indexCount, const std::function<void(int)>& fn) {
    if (indexCount <= 0) return;
    const int helpers = std::clamp(std::min(workerCount, indexCount), 1, 64) - 1;
    std::unique_lock lock(mutex);
    if (helpers == 0 || busy) {
        lock.unlock();
        for (int i = 0; i < indexCount; ++i)
            fn(i);
        return;
    }
    busy = true;
    while (static_cast<int>(threads.size()) < helpers) {
        try {
            threads.emplace_back(&Lnt4WorkerPool::Loop, this, threads.size(), generation);
            ++started;
        } catch (...) {
            break;  // no thread to be had: fewer threads do the same work
        }
    }
    current = &fn;
    count = indexCount;
    next = 0;
    failure = nullptr;
    wanted = std::min(helpers, static_cast<int>(threads.size()));
    running = wanted;
    ++generation;
    lock.unlock();
    wake.notify_all();

    Work();

    lock.lock();
    done.wait(lock, [&] { return running == 0; });
    std::exception_ptr error = failure;
    current = nullptr;
    count = 0;
    failure = nullptr;
    busy = false;
    lock.unlock();
    if (error) std::rethrow_exception(error);
}

Lnt4WorkerPool& PluginWorkers() {
    static Lnt4WorkerPool pool;
    return pool;
}
