#pragma once
// Large arrays that one pass fills page by page: a fault per 4 KiB page costs more than
// the filling, so such blocks ask the system for large pages before their first touch.

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace host {

// Asks for large pages over the whole pages inside [p, p + bytes). Only a hint: without
// it, or where the system says no, the pages stay small and nothing else changes.
void AdviseLargePages(void* p, std::size_t bytes);

// Blocks of 1 MiB and more come aligned to a large page and advised, so that the large pages
// wholly inside them come large; smaller ones come from operator new. FreeLargeList takes
// the size the block was asked for.
void* AllocateLargeList(std::size_t bytes);
void FreeLargeList(void* p, std::size_t bytes);

template <class T>
struct LargeListAllocator {
    using value_type = T;
    LargeListAllocator() = default;
    template <class U>
    LargeListAllocator(const LargeListAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateLargeList(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) { FreeLargeList(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const LargeListAllocator<U>&) const {
        return true;
    }
};

template <class T>
using LargeList = std::vector<T, LargeListAllocator<T>>;

// A large-list allocator whose value-initialising resize leaves plain values unset, for a
// list filled right after it is sized: sizing it would zero-fill it page by page on one
// thread, where the fill touches each page first on the thread that writes it.
template <class T>
struct UninitializedAllocator : LargeListAllocator<T> {
    using value_type = T;
    UninitializedAllocator() = default;
    template <class U>
    UninitializedAllocator(const UninitializedAllocator<U>&) {}
    // Plain values (trivially copied and destroyed) begin their lifetime with the storage;
    // anything else is constructed as usual.
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        if constexpr (sizeof...(Args) == 0 && std::is_trivially_copyable_v<U> &&
                      std::is_trivially_destructible_v<U>)
            return;
        else
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// A list whose resize leaves new plain values unset: every one must be written before it
// is read.
template <class T>
using UninitializedList = std::vector<T, UninitializedAllocator<T>>;

}  // namespace host
