#pragma once
// Runs one job per index on several threads at once, as render threads share the samples
// of a frame, and gathers the answers in index order.

#include <cstddef>
#include <thread>
#include <vector>

namespace material_test {

template <typename Job>
auto SplitOverThreads(int threadCount, int count, Job job) -> std::vector<decltype(job(0))> {
    std::vector<decltype(job(0))> results(static_cast<std::size_t>(count));
    std::vector<std::thread> threads;
    for (int first = 0; first < threadCount; ++first)
        threads.emplace_back([&, first] {
            for (int i = first; i < count; i += threadCount)
                results[static_cast<std::size_t>(i)] = job(i);
        });
    for (std::thread& thread : threads)
        thread.join();
    return results;
}

}  // namespace material_test
