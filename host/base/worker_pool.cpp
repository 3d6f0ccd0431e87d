#include "host/base/worker_pool.h"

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

void WorkerPool::Run(int count, const std::function<void(int)>& job,
                     const std::function<void()>& meanwhile) {
    if (count <= 0) return;
    std::unique_lock runLock(runMutex, std::try_to_lock);
    if (!runLock.owns_lock()) {
        std::vector<std::thread> own;
        own.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            own.emplace_back(job, i);
        if (meanwhile) meanwhile();
        for (std::thread& t : own)
            t.join();
        return;
    }
    std::unique_lock lock(mutex);
    while (static_cast<int>(threads.size()) < count) {
        const int worker = static_cast<int>(threads.size());
        threads.emplace_back([this, worker] { Loop(worker); });
        ++started;
    }
    current = &job;
    wanted = count;
    running = count;
    ++generation;
    lock.unlock();
    wake.notify_all();
    if (meanwhile) meanwhile();
    lock.lock();
    done.wait(lock, [this] { return running == 0; });
    current = nullptr;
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
        (*job)(worker);
        lock.lock();
        if (--running == 0) done.notify_all();
    }
}

WorkerPool& ShadingWorkers() {
    static WorkerPool pool;
    return pool;
}

}  // namespace host
