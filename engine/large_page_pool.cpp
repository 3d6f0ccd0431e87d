#include "engine/large_page_pool.h"

#include <atomic>
#include <bit>
#include <cassert>
#include <memory>

namespace Lnt4Lib {

int LargePagePool::ClassOf(std::size_t bytes) {
    assert(bytes <= LargePageBytes);
    if (bytes <= SmallestBytes) return 0;
    const std::size_t power = std::bit_floor(bytes - 1);  // bytes lies in (power, 2 * power]
    const std::size_t step = power / StepsPerDoubling;
    const auto steps = static_cast<int>((bytes + step - 1) / step);  // 5 to 8
    const int doublings = std::bit_width(power) - std::bit_width(SmallestBytes);
    return 1 + StepsPerDoubling * doublings + steps - (StepsPerDoubling + 1);
}

std::size_t LargePagePool::ClassBytes(int sizeClass) {
    assert(sizeClass >= 0 && sizeClass < ClassCount);
    if (sizeClass == 0) return SmallestBytes;
    const int doublings = (sizeClass - 1) / StepsPerDoubling;
    const std::size_t power = SmallestBytes << doublings;
    const std::size_t step = power / StepsPerDoubling;
    return power + step * static_cast<std::size_t>((sizeClass - 1) % StepsPerDoubling + 1);
}

void LargePagePool::FileRest(std::byte* p, std::size_t bytes) {
    for (int c = ClassCount - 1; c >= 0 && bytes >= SmallestBytes;) {
        const std::size_t size = ClassBytes(c);
        if (size > bytes) {
            --c;
            continue;
        }
        free[c] = ::new (static_cast<void*>(p)) FreeBlock{free[c]};
        p += size;
        bytes -= size;
    }
}

void* LargePagePool::Take(std::size_t bytes) {
    const int c = ClassOf(bytes);
    const std::size_t size = ClassBytes(c);
    const std::lock_guard<std::mutex> lock(mutex);
    if (FreeBlock* block = free[c]) {
        free[c] = block->next;
        return block;
    }
    if (cutBytes < size) {
        if (runPagesCut == RunPages) {
            // Made before anything changes, so a failure loses nothing.
            runs.reserve(runs.size() + 1);
            runs.emplace_back(
                static_cast<std::byte*>(AllocateLargePageBlock(RunPages * LargePageBytes)));
            runPagesCut = 0;
        }
        FileRest(cut, cutBytes);  // the old page's rest serves smaller classes
        cut = runs.back().get() + runPagesCut * LargePageBytes;
        cutBytes = LargePageBytes;
        ++runPagesCut;
    }
    void* block = cut;
    cut += size;
    cutBytes -= size;
    return block;
}

void LargePagePool::Give(void* p, std::size_t bytes) noexcept {
    if (p == nullptr) return;
    const int c = ClassOf(bytes);
    const std::lock_guard<std::mutex> lock(mutex);
    free[c] = ::new (p) FreeBlock{free[c]};
}

std::int64_t LargePagePool::ByteCount() const {
    const std::lock_guard<std::mutex> lock(mutex);
    if (runs.empty()) return 0;
    return static_cast<std::int64_t>(((runs.size() - 1) * RunPages + runPagesCut) * LargePageBytes);
}

namespace {

// The shared pool lives until the module's statics are destroyed and every block it handed
// out has come back: a list in a static object may give its blocks back after the other
// statics are gone, and a module that is unloaded must not leave its pages behind.
std::atomic<LargePagePool*> sharedPool{nullptr};
std::atomic<std::int64_t> sharedBlocksOut{0};
std::atomic<bool> sharedRetired{false};

void ReleaseSharedPool() {
    delete sharedPool.exchange(nullptr);
}

struct SharedPoolRetirer {
    ~SharedPoolRetirer() {
        sharedRetired = true;
        if (sharedBlocksOut.load() == 0) ReleaseSharedPool();
    }
};

LargePagePool* LiveSharedPool() {
    static const bool made = [] {
        sharedPool = new LargePagePool;
        static SharedPoolRetirer retirer;  // destroyed before statics made earlier
        return true;
    }();
    (void)made;
    return sharedPool.load();
}

}  // namespace

LargePagePool& SharedLargePagePool() {
    return *LiveSharedPool();
}

void* AllocatePooledBlock(std::size_t bytes) {
    if (bytes < LargePagePool::SmallestBytes) return ::operator new(bytes);
    if (bytes >= LargePageBytes) return AllocateLargePageBlock(bytes);
    LargePagePool* pool = LiveSharedPool();
    // Once released (only while the module goes away), blocks come from the free store.
    if (!pool) return ::operator new(bytes);
    sharedBlocksOut.fetch_add(1);
    try {
        return pool->Take(bytes);
    } catch (...) {
        sharedBlocksOut.fetch_sub(1);
        throw;
    }
}

void FreePooledBlock(void* p, std::size_t bytes) noexcept {
    if (bytes < LargePagePool::SmallestBytes) {
        ::operator delete(p);
    } else if (bytes >= LargePageBytes) {
        FreeLargePageBlock(p, bytes);
    } else if (LargePagePool* pool = sharedPool.load()) {
        pool->Give(p, bytes);
        if (sharedBlocksOut.fetch_sub(1) == 1 && sharedRetired.load()) ReleaseSharedPool();
    } else {
        ::operator delete(p);  // taken after the pool was released
    }
}

}  // namespace Lnt4Lib
