#pragma once
// An array sized without filling, for large buffers whose every element is written before it
// is read.

#include <cassert>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

namespace Lnt4Lib {

// An array sized without filling: its writers construct every element in place, so a large
// one is not written twice, and fresh pages are first touched by the threads that fill it.
// Resizing keeps the storage when it is large enough.
template <typename T>
class UnfilledArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    void Resize(std::size_t n) {
        if (n > capacity) {
            storage = std::make_unique_for_overwrite<Slot[]>(n);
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
    std::unique_ptr<Slot[]> storage;
    std::size_t count = 0;
    std::size_t capacity = 0;
};

}  // namespace Lnt4Lib
