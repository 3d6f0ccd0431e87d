#pragma once
// The host's fork-join loop over an index range, for work whose result must not depend on
// which thread ran which index: each index writes only its own slot.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <type_traits>

#include "host/base/worker_pool.h"

namespace host {

// Threads ParallelFor has started since start-up: a cost a test can bound. Its helpers are
// kept from call to call, so this grows only with the largest worker count asked for, and
// with calls made from inside another call's body, which get threads of their own.
inline std::int64_t ParallelForThreadsStarted() {
    return ParallelForWorkers().ThreadsStarted();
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
    // A frame makes hundreds of these calls; a thread started for each would fault in a
    // fresh stack every time.
    try {
        ParallelForWorkers().Run(
            threads - 1, [&](int helper) { work(helper + 1); }, [&] { work(0); });
    } catch (const std::system_error&) {
        work(0);  // no helper could start: the caller does what is left
    }
    if (error) std::rethrow_exception(error);
}

}  // namespace host
