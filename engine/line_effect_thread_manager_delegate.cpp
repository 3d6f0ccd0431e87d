/*
 * Workers store texts and progress under one mutex, each value with a changed flag, and Flush, on
 * the pass's thread, forwards only the changed values to the host and clears their flags. Aborts
 * travel through two atomics: a worker's IsAborted query sets abortQueried, and the next Flush
 * asks the host and stores the answer in aborted. RunPolled drives this by alternating pool waits
 * with flushes. A quiet delegate buffers nothing.
 */
#include "engine/line_effect_thread_manager_delegate.h"

#include <cstddef>
#include <utility>

namespace Lnt4Lib {
namespace {

bool AskQuiet(const std::weak_ptr<LineEffectDelegate>& hostDelegate) {
    auto host = hostDelegate.lock();
    return !host || host->IsQuiet();
}

}  // namespace

LineEffectThreadManagerDelegate::LineEffectThreadManagerDelegate(
    std::weak_ptr<LineEffectDelegate> hostDelegate, std::int32_t threadCount)
    : hostDelegate(std::move(hostDelegate)),
      threadTexts(static_cast<std::size_t>(threadCount > 0 ? threadCount : 0)),
      threadProgress(threadTexts.size()),
      quiet(AskQuiet(this->hostDelegate)),
      nextFlushTime(std::chrono::steady_clock::now()) {}

void LineEffectThreadManagerDelegate::SetText(const std::string& newText) {
    if (quiet) return;
    std::lock_guard guard(lock);
    // Only the last text set before a flush reaches the host.
    text = newText;
    textChanged = true;
}

void LineEffectThreadManagerDelegate::SetThreadText(int threadIndex, const std::string& newText) {
    if (quiet) return;
    std::lock_guard guard(lock);
    if (threadIndex < 0 || static_cast<std::size_t>(threadIndex) >= threadTexts.size()) return;
    ThreadText& entry = threadTexts[static_cast<std::size_t>(threadIndex)];
    entry.text = newText;
    entry.changed = true;
}

void LineEffectThreadManagerDelegate::SetProgress(float value) {
    if (quiet) return;
    std::lock_guard guard(lock);
    progress = value;
    progressChanged = true;
}

void LineEffectThreadManagerDelegate::SetThreadProgress(int threadIndex, float value) {
    if (quiet) return;
    std::lock_guard guard(lock);
    if (threadIndex < 0 || static_cast<std::size_t>(threadIndex) >= threadProgress.size()) return;
    ThreadValue& entry = threadProgress[static_cast<std::size_t>(threadIndex)];
    entry.value = value;
    entry.changed = true;
}

bool LineEffectThreadManagerDelegate::IsAborted() {
    // Once true this returns early without marking a query, so Flush never asks again and the
    // answer stays true.
    if (aborted.load(std::memory_order_acquire)) return true;
    // Written only when clear: workers ask for every item, and a store each time would make
    // them fight over this cache line.
    if (!abortQueried.load(std::memory_order_relaxed))
        abortQueried.store(true, std::memory_order_release);
    return false;
}

void LineEffectThreadManagerDelegate::Flush() {
    auto host = hostDelegate.lock();
    if (!host) return;
    {
        // Host calls run with the lock held, so workers calling the setters wait until they
        // finish.
        std::lock_guard guard(lock);
        if (textChanged) {
            textChanged = false;
            host->SetText(text);
        }
        for (std::size_t i = 0; i < threadTexts.size(); ++i) {
            if (!threadTexts[i].changed) continue;
            threadTexts[i].changed = false;
            host->SetThreadText(static_cast<int>(i), threadTexts[i].text);
        }
        if (progressChanged) {
            progressChanged = false;
            host->SetProgress(progress);
        }
        for (std::size_t i = 0; i < threadProgress.size(); ++i) {
            if (!threadProgress[i].changed) continue;
            threadProgress[i].changed = false;
            host->SetThreadProgress(static_cast<int>(i), threadProgress[i].value);
        }
    }
    // Clearing the query before asking means a worker query made during the host call causes
    // another ask at the next flush.
    if (abortQueried.exchange(false, std::memory_order_acq_rel))
        aborted.store(host->IsAborted(), std::memory_order_release);
}

void RunPolled(ThreadManager& pool, std::shared_ptr<ThreadProcess> process,
               const std::shared_ptr<LineEffectThreadManagerDelegate>& delegate) {
    const bool quiet = delegate->IsQuiet();
    pool.Process(std::move(process), quiet, delegate);
    if (quiet) return;
    try {
        while (!pool.WaitUntil(delegate->NextFlushTime())) {
            delegate->Flush();
            // Measured from after the flush, so a slow host call delays the next flush instead of
            // causing back-to-back ones.
            delegate->ScheduleNextFlush(std::chrono::steady_clock::now());
        }
        delegate->Flush();
    } catch (...) {
        // The host delegate threw: stop the workers before the pass unwinds their data.
        pool.Reset();
        // A second failure is swallowed so that the host's original exception is the one rethrown.
        try {
            pool.Wait();
        } catch (...) {
        }
        throw;
    }
    pool.Wait();
}

// Unlike AskQuiet, an expired host delegate answers false.
bool IsHostAborted(const std::weak_ptr<LineEffectDelegate>& hostDelegate) {
    auto host = hostDelegate.lock();
    return host && host->IsAborted();
}

}  // namespace Lnt4Lib
