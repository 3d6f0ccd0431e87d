#pragma once
// Lists of a few hundred bytes up to a large page, cut from large-page blocks and kept for reuse.
// The passes' lists and workers' buffers would otherwise come from the host's heap, whose
// pages are whatever the host chose: on small pages every 4 KiB of a fresh list is a fault,
// so the lines' speed would rest on how the host set up its heap. Cut from large pages,
// a few faults cover all of them, and a block freed in one frame serves the next.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "engine/large_page_block.h"

namespace Lnt4Lib {

class LargePagePool {
public:
    static constexpr std::size_t SmallestBytes = 256;  // smaller ones stay on the free store
    static constexpr std::size_t BlockAlignment = 64;  // a cache line: workers never share one
    // Sizes step by a quarter of their power of two from SmallestBytes to a large page, so a
    // block wastes at most a fifth of itself.
    static constexpr int StepsPerDoubling = 4;
    static constexpr int ClassCount = 1 + StepsPerDoubling * 13;  // up to SmallestBytes << 13
    // Pages are reserved this many at a time, in one block of 32 MiB: a C library hands a
    // block that big out as fresh memory of its own. A smaller one may be carved from memory
    // freed earlier, where pages already touched one by one leave the rest to fault in
    // 4 KiB at a time too; untouched pages of a run cost no memory.
    static constexpr std::size_t RunPages = 16;

    LargePagePool() = default;
    LargePagePool(const LargePagePool&) = delete;
    LargePagePool& operator=(const LargePagePool&) = delete;

    // The size class of a block of `bytes` (at most LargePageBytes) and its size.
    static int ClassOf(std::size_t bytes);
    static std::size_t ClassBytes(int sizeClass);

    // A block of at least `bytes` (at most LargePageBytes), aligned to BlockAlignment; any
    // thread may call it. Throws std::bad_alloc when the system has no large page left.
    void* Take(std::size_t bytes);
    // Gives back a block from Take with the same `bytes`, for the next Take of its class.
    void Give(void* p, std::size_t bytes) noexcept;

    // Bytes of the large pages cut so far.
    std::int64_t ByteCount() const;

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    struct FreeRun {
        void operator()(std::byte* p) const { FreeLargePageBlock(p, RunPages * LargePageBytes); }
    };
    // Lays [p, p + bytes) into the free lists, largest classes first. Needs the lock.
    void FileRest(std::byte* p, std::size_t bytes);

    mutable std::mutex mutex;
    std::vector<std::unique_ptr<std::byte, FreeRun>> runs;  // guarded by mutex, as is all below
    std::size_t runPagesCut = RunPages;                     // of the last run
    std::byte* cut = nullptr;                               // the unused rest of the last page
    std::size_t cutBytes = 0;
    FreeBlock* free[ClassCount] = {};
};

static_assert((LargePagePool::SmallestBytes << 13) == LargePageBytes);

// The pool the engine's lists share; it lives until the module goes away and its last
// block has come back.
LargePagePool& SharedLargePagePool();

// A block of `bytes` for a list: small ones from the free store, up to a large page from
// the shared pool, bigger ones as a large-page block of their own. Free it with
// FreePooledBlock and the same `bytes`.
void* AllocatePooledBlock(std::size_t bytes);
void FreePooledBlock(void* p, std::size_t bytes) noexcept;

// A vector allocator that takes its storage with AllocatePooledBlock.
template <class T>
struct PooledAllocator {
    static_assert(alignof(T) <= alignof(std::max_align_t));
    using value_type = T;
    PooledAllocator() = default;
    template <class U>
    PooledAllocator(const PooledAllocator<U>&) {}
    T* allocate(std::size_t n) {
        if (n > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(AllocatePooledBlock(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { FreePooledBlock(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const PooledAllocator<U>&) const {
        return true;
    }
};

// A std::vector on the shared pool, for buffers a worker fills and keeps.
template <class T>
using PooledList = std::vector<T, PooledAllocator<T>>;

}  // namespace Lnt4Lib
