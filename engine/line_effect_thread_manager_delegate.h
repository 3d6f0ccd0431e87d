#pragma once
// Buffers the workers' texts and progress and hands them to the host's LineEffectDelegate
// on the thread that runs the pass, and relays the host's abort answer to the workers.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/line_effect_delegate.h"
#include "engine/thread_manager.h"

namespace Lnt4Lib {

// Interval at which a polling pass forwards buffered progress to the host.
constexpr std::chrono::milliseconds FlushInterval{20};

class LineEffectThreadManagerDelegate final : public ThreadManagerDelegate {
public:
    // Asks the host delegate IsQuiet once; an expired host delegate counts as quiet.
    LineEffectThreadManagerDelegate(std::weak_ptr<LineEffectDelegate> hostDelegate,
                                    std::int32_t threadCount);
    // Makes no host calls: the last reference may be dropped off the pass's thread, so the
    // polling loop flushes explicitly after the process has finished.
    ~LineEffectThreadManagerDelegate() override = default;

    // Called by workers. Nothing is buffered when quiet; a worker index out of range is
    // ignored.
    void SetText(const std::string& text) override;
    void SetThreadText(int threadIndex, const std::string& text) override;
    void SetProgress(float value) override;
    void SetThreadProgress(int threadIndex, float value) override;
    // The host's answer at the last flush; a worker that asks makes the next flush ask the
    // host again.
    bool IsAborted() override;

    // On the pass's thread only: forwards what changed since the last flush, in the order
    // text, thread texts, progress, thread progress, then asks the host about an abort if
    // a worker wanted to know.
    void Flush();

    bool IsQuiet() const { return quiet; }
    std::chrono::steady_clock::time_point NextFlushTime() const { return nextFlushTime; }
    void ScheduleNextFlush(std::chrono::steady_clock::time_point now) {
        nextFlushTime = now + FlushInterval;
    }

private:
    struct ThreadText {
        std::string text;
        bool changed = false;
    };
    struct ThreadValue {
        float value = 0.0f;
        bool changed = false;
    };

    std::weak_ptr<LineEffectDelegate> hostDelegate;
    std::mutex lock;  // guards the texts and progress below
    std::string text;
    bool textChanged = false;
    std::vector<ThreadText> threadTexts;
    float progress = 0.0f;
    bool progressChanged = false;
    std::vector<ThreadValue> threadProgress;
    std::atomic<bool> abortQueried{false};
    std::atomic<bool> aborted{false};
    const bool quiet;
    std::chrono::steady_clock::time_point nextFlushTime;  // monotonic clock
};

// The polling loop every pass uses: starts the process with the delegate (waiting inside
// Process when the delegate is quiet), otherwise waits for the pool while flushing every
// 20 ms, and flushes once more after the process has finished. Returns with the pool idle;
// a failure that escaped a work item is rethrown here.
void RunPolled(ThreadManager& pool, std::shared_ptr<ThreadProcess> process,
               const std::shared_ptr<LineEffectThreadManagerDelegate>& delegate);

// True when the host delegate is alive and answers that it is aborted.
bool IsHostAborted(const std::weak_ptr<LineEffectDelegate>& hostDelegate);

}  // namespace Lnt4Lib
