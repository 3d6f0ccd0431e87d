#pragma once
// The plug-in's worker threads for the render glue's per-frame work, kept from one frame to
// the next: starting a thread set per call cost more than the work of a small frame, and
// fresh threads start on cold stacks and caches.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The machine's processor count as the host reports it (at least 1).
int ProcessorCount();

class Lnt4WorkerPool {
public:
    Lnt4WorkerPool() = default;
    Lnt4WorkerPool(const Lnt4WorkerPool&) = delete;
    Lnt4WorkerPool& operator=(const Lnt4WorkerPool&) = delete;
    ~Lnt4WorkerPool();

    // Calls fn(i) for every i in [0, count) on up to workerCount threads, the caller's among
    // them (the pool grows to workerCount - 1 threads of its own). Each index is one fixed
    // piece of work, so for work that writes only its own index's results they do not
    // depend on the worker count. The first exception stops the handing out of indices and
    // is rethrown here once every worker has stopped. A call made while another is going
    // (from inside fn) runs on the caller alone.
    void ForEach(int workerCount, int count, const std::function<void(int)>& fn);

    // Threads the pool has started since it was made: a cost a test can bound.
    std::int64_t ThreadsStarted() const;

private:
    void Loop(std::size_t self, std::uint64_t seen);
    void Work();

    mutable std::mutex mutex;  // guards everything below
    std::condition_variable wake;
    std::condition_variable done;
    std::vector<std::thread> threads;
    bool busy = false;
    bool stopping = false;
    std::uint64_t generation = 0;  // one more per run on the pool's threads
    int wanted = 0;                // pool threads taking part in the current run
    int running = 0;               // of those, still working
    const std::function<void(int)>* current = nullptr;
    int count = 0;
    int next = 0;  // the next index to hand out
    std::exception_ptr failure;
    std::int64_t started = 0;
};

// The plug-in's one pool.
Lnt4WorkerPool& PluginWorkers();
