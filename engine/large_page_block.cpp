#include "engine/large_page_block.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace Lnt4Lib {
namespace {

std::atomic<LargePageAdvice> largePageAdvice{nullptr};

}  // namespace

void SetLargePageAdvice(LargePageAdvice advice) {
    largePageAdvice.store(advice, std::memory_order_relaxed);
}

LargePageAdvice GetLargePageAdvice() {
    return largePageAdvice.load(std::memory_order_relaxed);
}

void* AllocateLargePageBlock(std::size_t bytes) {
    if (bytes > std::size_t(-1) - LargePageBytes) throw std::bad_alloc();
    const std::size_t rounded = (bytes + LargePageBytes - 1) / LargePageBytes * LargePageBytes;
    void* p = std::aligned_alloc(LargePageBytes, rounded == 0 ? LargePageBytes : rounded);
    if (p == nullptr) throw std::bad_alloc();
    if (const LargePageAdvice advice = GetLargePageAdvice()) advice(p, rounded);
    return p;
}

void FreeLargePageBlock(void* p) {
    std::free(p);
}

}  // namespace Lnt4Lib
