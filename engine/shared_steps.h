#pragma once
// Work that one thread leads step by step while other threads wait for its result: the
// leader hands each step out in chunks, and the waiting threads run chunks of whatever step
// is out instead of idling, until the leader closes. A step's chunks write only their own
// slots, so its result does not depend on who ran which chunk.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/chunked_task.h"

namespace Lnt4Lib {

class SharedSteps {
public:
    SharedSteps() = default;
    SharedSteps(const SharedSteps&) = delete;
    SharedSteps& operator=(const SharedSteps&) = delete;

    // The leader: runs body(0) to body(chunkCount - 1) here and on the helpers, and returns
    // when all have run; throws the first failure of a chunk.
    void Run(std::int32_t chunkCount, ChunkedTask::Body body) {
        auto step = std::make_shared<ChunkedTask>(chunkCount, std::move(body));
        {
            std::lock_guard lock(mutex);
            posted = step;
            ++generation;
        }
        changed.notify_all();
        step->Run();
        std::lock_guard lock(mutex);
        posted.reset();
    }

    // A waiting thread: helps with the steps handed out until the leader closes.
    void Help() {
        std::uint64_t seen = 0;
        for (;;) {
            std::shared_ptr<ChunkedTask> step;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return closed || (posted && generation != seen); });
                if (closed) return;
                step = posted;
                seen = generation;
            }
            // A failure stays with the step, for its leader.
            step->RunUnclaimed();
        }
    }

    // The leader hands out no more steps; the helpers return. Also after a failure.
    void Close() {
        {
            std::lock_guard lock(mutex);
            closed = true;
            posted.reset();
        }
        changed.notify_all();
    }

private:
    std::mutex mutex;  // guards the three below
    std::condition_variable changed;
    std::shared_ptr<ChunkedTask> posted;  // the step out now, if any
    std::uint64_t generation = 0;         // steps handed out so far
    bool closed = false;
};

}  // namespace Lnt4Lib
