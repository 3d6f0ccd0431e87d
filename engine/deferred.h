#pragma once
// A once-only lazy value: the first thread that asks runs the job, threads asking meanwhile
// wait for it, and every later ask gets the same result. A job's exception is kept and
// thrown again to every asker, so a failure cannot be hidden by a retry on another thread.

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <utility>

namespace Lnt4Lib {

template <typename T>
class Deferred {
public:
    using Job = std::function<T()>;

    Deferred() = default;
    explicit Deferred(Job initialJob) : job(std::move(initialJob)) {}
    Deferred(const Deferred&) = delete;
    Deferred& operator=(const Deferred&) = delete;

    // Starts over with a new job; only while no thread uses this item.
    void Reset(Job newJob) {
        std::lock_guard lock(mutex);
        job = std::move(newJob);
        value.reset();
        failure = nullptr;
        state.store(State::Pending, std::memory_order_release);
    }

    // The value, computing it on this thread if nobody has yet. Without a job this throws
    // std::future_error(no_state), as asking an empty shared future would.
    const T& Get() {
        if (state.load(std::memory_order_acquire) == State::Ready) return *value;
        std::unique_lock lock(mutex);
        if (!job && state.load(std::memory_order_relaxed) == State::Pending) {
            throw std::future_error(std::future_errc::no_state);
        }
        if (state.load(std::memory_order_relaxed) == State::Pending) {
            state.store(State::Running, std::memory_order_relaxed);
            lock.unlock();
            // The job runs unlocked: it may ask other items, and askers of this one wait.
            std::optional<T> result;
            std::exception_ptr error;
            try {
                result.emplace(job());
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            value = std::move(result);
            failure = error;
            state.store(error ? State::Failed : State::Ready, std::memory_order_release);
            lock.unlock();
            done.notify_all();
            lock.lock();
        } else {
            done.wait(lock, [this] {
                const State s = state.load(std::memory_order_relaxed);
                return s == State::Ready || s == State::Failed;
            });
        }
        if (failure) std::rethrow_exception(failure);
        return *value;
    }

    // Whether the job has finished successfully.
    bool IsReady() const { return state.load(std::memory_order_acquire) == State::Ready; }

    // The stored value for in-place changes, or null when it is not computed yet. Only
    // while no other thread reads this item.
    T* ReadyValue() { return IsReady() ? &*value : nullptr; }

private:
    enum class State { Pending, Running, Ready, Failed };

    std::mutex mutex;  // guards job, value and failure until the state is final
    std::condition_variable done;
    std::atomic<State> state{State::Pending};
    Job job;
    std::optional<T> value;
    std::exception_ptr failure;
};

}  // namespace Lnt4Lib
