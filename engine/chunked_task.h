#pragma once
// Work cut into numbered chunks that every thread needing its result helps with. A thread
// that arrives claims chunks nobody has started, then waits only for chunks that other
// threads are running, so the work is done on however many workers turn up (one is
// enough) and nobody waits for a worker that never comes. Each chunk writes only its own
// slot, so the result does not depend on who ran which chunk.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <utility>

namespace Lnt4Lib {

class ChunkedTask {
public:
    using Body = std::function<void(std::int32_t chunk)>;
    using Finish = std::function<void()>;

    ChunkedTask() = default;
    // `finish`, when given, runs once after the last chunk, on the thread that finished it,
    // before any caller of Run returns; it may prepare the next task of a sequence.
    ChunkedTask(std::int32_t chunkCount, Body body, Finish finish = {}) {
        Reset(chunkCount, std::move(body), std::move(finish));
    }
    ChunkedTask(const ChunkedTask&) = delete;
    ChunkedTask& operator=(const ChunkedTask&) = delete;

    // Starts over; only while no thread is inside Run.
    void Reset(std::int32_t newChunkCount, Body newBody, Finish newFinish = {}) {
        body = std::move(newBody);
        finish = std::move(newFinish);
        bodyCount = newChunkCount;
        // A task without chunks still has one empty chunk, so that `finish` runs once.
        chunkCount = std::max(newChunkCount, 1);
        next.store(0);
        failed.store(false);
        std::lock_guard lock(mutex);
        finished = 0;
        complete = false;
        failure = nullptr;
    }

    // Runs unclaimed chunks, then waits until every chunk has finished. Throws the first
    // failure of any chunk (or of finish) to every caller; after a failure the remaining
    // chunks are skipped.
    void Run() {
        if (!complete.load(std::memory_order_acquire)) {
            RunUnclaimed();
            std::unique_lock lock(mutex);
            done.wait(lock, [this] { return complete.load(std::memory_order_relaxed); });
        }
        std::lock_guard lock(mutex);
        if (failure) std::rethrow_exception(failure);
    }

    // Runs the chunks nobody has claimed and returns without waiting for the others; a
    // failure reaches the callers of Run.
    void RunUnclaimed() {
        for (;;) {
            const std::int32_t chunk = next.fetch_add(1);
            if (chunk >= chunkCount) break;
            if (chunk < bodyCount && !failed.load()) {
                try {
                    body(chunk);
                } catch (...) {
                    Fail(std::current_exception());
                }
            }
            ChunkDone();
        }
    }

    bool IsComplete() const { return complete.load(std::memory_order_acquire); }

private:
    void Fail(std::exception_ptr error) {
        failed.store(true);
        std::lock_guard lock(mutex);
        if (!failure) failure = std::move(error);
    }

    void ChunkDone() {
        bool last = false;
        {
            std::lock_guard lock(mutex);
            last = ++finished == chunkCount;
        }
        if (!last) return;
        if (finish && !failed.load()) {
            try {
                finish();
            } catch (...) {
                Fail(std::current_exception());
            }
        }
        MarkComplete();
    }

    void MarkComplete() {
        {
            std::lock_guard lock(mutex);
            complete.store(true, std::memory_order_release);
        }
        done.notify_all();
    }

    Body body;
    Finish finish;
    std::int32_t bodyCount = 0;
    std::int32_t chunkCount = 1;
    std::atomic<std::int32_t> next{0};
    std::atomic<bool> failed{false};
    std::atomic<bool> complete{false};
    std::mutex mutex;  // guards finished and failure
    std::condition_variable done;
    std::int32_t finished = 0;
    std::exception_ptr failure;
};

}  // namespace Lnt4Lib
