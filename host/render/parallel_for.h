#pragma once
// The renderer's fork-join loop over an index range, for work whose result must not depend
// on which thread ran which index: each index writes only its own slot.

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace host {

// Calls fn(i) for every i in [0, count) on up to workerCount threads, the caller's among
// them. The first exception stops the handing out of indices and is rethrown here once
// every thread has ended.
template <class Fn>
void ParallelFor(int workerCount, int count, Fn&& fn) {
    const int threads = std::clamp(std::min(workerCount, count), 1, 64);
    if (threads == 1) {
        for (int i = 0; i < count; ++i)
            fn(i);
        return;
    }
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    std::mutex mutex;  // guards error
    std::exception_ptr error;
    auto work = [&] {
        try {
            for (int i = next.fetch_add(1); i < count && !failed.load(); i = next.fetch_add(1))
                fn(i);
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
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // fewer threads do the same work
        }
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
    if (error) std::rethrow_exception(error);
}

}  // namespace host
