#pragma once
// The host's fork-join loop over an index range, for work whose result must not depend on
// which thread ran which index: each index writes only its own slot.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

namespace host {

// Threads ParallelFor has started since start-up: a cost a test can bound.
inline std::atomic<std::int64_t>& ParallelForThreadsStarted() {
    static std::atomic<std::int64_t> started{0};
    return started;
}

// Calls fn(i) for every i in [0, count) on up to workerCount threads, the caller's among
// them, or fn(i, worker) for a body that keeps scratch per thread (worker 0 is the
// caller's). The first exception stops the handing out of indices and is rethrown here once
// every thread has ended.
template <class Fn>
void ParallelFor(int workerCount, int count, Fn&& fn) {
    const int threads = std::clamp(std::min(workerCount, count), 1, 64);
    auto call = [&fn](int i, int worker) {
        if constexpr (std::is_invocable_v<Fn&, int, int>)
            fn(i, worker);
        else
            fn(i);
    };
    if (threads == 1) {
        for (int i = 0; i < count; ++i)
            call(i, 0);
        return;
    }
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    std::mutex mutex;  // guards error
    std::exception_ptr error;
    auto work = [&](int worker) {
        try {
            for (int i = next.fetch_add(1); i < count && !failed.load(); i = next.fetch_add(1))
                call(i, worker);
        } catch (...) {
            std::lock_guard lock(mutex);
            if (!error) error = std::current_exception();
            failed.store(true);
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(static_cast<std::size_t>(threads - 1));
    for (int worker = 1; worker < threads; ++worker) {
        try {
            helpers.emplace_back(work, worker);
            ParallelForThreadsStarted().fetch_add(1, std::memory_order_relaxed);
        } catch (const std::system_error&) {
            break;  // fewer threads do the same work
        }
    }
    work(0);
    for (std::thread& helper : helpers)
        helper.join();
    if (error) std::rethrow_exception(error);
}

}  // namespace host
