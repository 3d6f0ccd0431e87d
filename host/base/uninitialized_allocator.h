#pragma once
// An allocator whose value-initialising resize leaves plain values unset, for a large list
// that is filled right after it is sized: sizing it would zero-fill it page by page on one
// thread, where the fill touches each page first on the thread that writes it.

#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace host {

template <class T>
struct UninitializedAllocator {
    using value_type = T;
    UninitializedAllocator() = default;
    template <class U>
    UninitializedAllocator(const UninitializedAllocator<U>&) {}
    T* allocate(std::size_t n) { return std::allocator<T>().allocate(n); }
    void deallocate(T* p, std::size_t n) { std::allocator<T>().deallocate(p, n); }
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
    template <class U>
    bool operator==(const UninitializedAllocator<U>&) const {
        return true;
    }
};

// A list whose resize leaves new plain values unset: every one must be written before it
// is read.
template <class T>
using UninitializedList = std::vector<T, UninitializedAllocator<T>>;

}  // namespace host
