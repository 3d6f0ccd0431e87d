#pragma once
// Arrays sized without filling, for large buffers whose every element is written before it
// is read.

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "engine/large_page_pool.h"

namespace Lnt4Lib {

// A vector allocator whose value-initialising resize leaves plain values unset, so the
// threads that fill a fresh list touch its pages first instead of one thread zero-filling
// it, and a list of a few hundred bytes or more lies on large pages (see PooledAllocator).
template <class T>
struct UnfilledAllocator : PooledAllocator<T> {
    using value_type = T;
    UnfilledAllocator() = default;
    template <class U>
    UnfilledAllocator(const UnfilledAllocator<U>&) {}
    // Only value-initialisation comes here (copies and other constructions take the standard
    // way): plain values, trivially copied and destroyed, begin their lifetime with the
    // storage; anything else is value-initialised as usual.
    template <class U>
    void construct(U* p) {
        if constexpr (!std::is_trivially_copyable_v<U> || !std::is_trivially_destructible_v<U>)
            ::new (static_cast<void*>(p)) U();
    }
};

// A std::vector whose resize leaves new plain values unset: every one must be written
// before it is read. Copies, assignments and insertions behave as a std::vector's, and a
// plain std::vector converts to it and compares with it, so code that builds lists as
// std::vectors (fixtures, small scenes) hands them over as before.
template <class T>
class UnfilledList : public std::vector<T, UnfilledAllocator<T>> {
    using Base = std::vector<T, UnfilledAllocator<T>>;

public:
    using Base::Base;
    using Base::operator=;
    UnfilledList() = default;
    UnfilledList(const std::vector<T>& list) : Base(list.begin(), list.end()) {}
    UnfilledList& operator=(const std::vector<T>& list) {
        this->assign(list.begin(), list.end());
        return *this;
    }
    operator std::vector<T>() const { return std::vector<T>(this->begin(), this->end()); }
    // An exact match, so comparing two lists does not also match the plain-vector form.
    friend bool operator==(const UnfilledList& a, const UnfilledList& b) {
        return static_cast<const Base&>(a) == static_cast<const Base&>(b);
    }
    friend bool operator==(const UnfilledList& a, const std::vector<T>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
};

// An array sized without filling: its writers construct every element in place, so a large
// one is not written twice, and fresh pages are first touched by the threads that fill it.
// Resizing keeps the storage when it is large enough.
// Its storage lies on large pages, as an UnfilledList's does.
template <typename T>
class UnfilledArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    static_assert(alignof(T) <= alignof(std::max_align_t));

public:
    void Resize(std::size_t n) {
        if (n > capacity) {
            if (n > std::size_t(-1) / sizeof(Slot)) throw std::bad_array_new_length();
            storage.reset();  // the old block goes first, so the two never add up
            capacity = 0;
            count = 0;
            const std::size_t bytes = n * sizeof(Slot);
            storage = Storage(static_cast<Slot*>(AllocatePooledBlock(bytes)), BlockFree{bytes});
            capacity = n;
        }
        count = n;
    }
    void clear() { count = 0; }
    // Starts the life of element i with `value`.
    void Construct(std::size_t i, const T& value) {
        assert(i < count);
        ::new (static_cast<void*>(&storage[i])) T(value);
    }
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    T* data() { return std::launder(reinterpret_cast<T*>(storage.get())); }
    const T* data() const { return std::launder(reinterpret_cast<const T*>(storage.get())); }
    // The raw storage of size() elements, for scratch use before the elements are made.
    unsigned char* Bytes() { return reinterpret_cast<unsigned char*>(storage.get()); }
    T& operator[](std::size_t i) { return data()[i]; }
    const T& operator[](std::size_t i) const { return data()[i]; }
    T* begin() { return data(); }
    T* end() { return data() + count; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + count; }
    bool operator==(const UnfilledArray& other) const {
        if (count != other.count) return false;
        for (std::size_t i = 0; i < count; ++i) {
            if (!((*this)[i] == other[i])) return false;
        }
        return true;
    }

private:
    struct Slot {
        alignas(T) unsigned char bytes[sizeof(T)];
    };
    struct BlockFree {
        std::size_t bytes = 0;
        void operator()(Slot* p) const { FreePooledBlock(p, bytes); }
    };
    using Storage = std::unique_ptr<Slot[], BlockFree>;
    Storage storage;
    std::size_t count = 0;
    std::size_t capacity = 0;
};

}  // namespace Lnt4Lib
