#pragma once
// The render's shading threads, kept from one frame to the next: a frame hands each of them
// the same job and waits until all have returned. Starting and ending a thread per worker
// and frame cost more than the last rows of a small frame, and fresh threads start on cold
// stacks and caches.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace host {

class WorkerPool {
public:
    WorkerPool() = default;
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    ~WorkerPool();

    // Calls job(worker) for worker 0 .. count-1, each on its own pool thread (the pool
    // grows to count threads), and returns when every call has returned. meanwhile, when
    // given, runs on the calling thread once the workers have their job (the host reports
    // progress there). The first exception of a job or of meanwhile is rethrown to the
    // caller once every call has returned. One run at a time: a run asked for while another
    // is going (a sub-render from inside a job or from meanwhile) gets threads of its own.
    void Run(int count, const std::function<void(int)>& job,
             const std::function<void()>& meanwhile = {});

    // Threads started since the pool was made, its own and those of runs that found it
    // busy: a cost a test can bound.
    std::int64_t ThreadsStarted() const;

private:
    void Loop(int worker);
    void RunOnOwnThreads(int count, const std::function<void(int)>& job,
                         const std::function<void()>& meanwhile);

    std::atomic<bool> busy{false};  // a run is in progress on the pool's threads
    mutable std::mutex mutex;       // guards everything below
    std::condition_variable wake;
    std::condition_variable done;
    std::vector<std::thread> threads;
    const std::function<void(int)>* current = nullptr;
    int wanted = 0;                // workers taking part in the current run
    int running = 0;               // of those, still in the job
    std::uint64_t generation = 0;  // one more per run
    std::exception_ptr failure;    // the current run's first
    bool stopping = false;
    std::int64_t started = 0;
};

// The pool the renderer shades with.
WorkerPool& ShadingWorkers();

// The pool ParallelFor runs its helpers on; joined when the host library unloads.
WorkerPool& ParallelForWorkers();

}  // namespace host
