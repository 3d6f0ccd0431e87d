#pragma once
// The SDK's growable array (MaxSDK::Array): a contiguous run of values indexed from 0.
// Indexing past the length is a caller's error the host does not catch, as in the SDK; the
// stand-in checks it with an assertion.

#include <cassert>
#include <cstddef>
#include <vector>

namespace MaxSDK {

template <typename T>
class Array {
public:
    Array() = default;
    // `length` copies of `init`.
    explicit Array(std::size_t length, const T& init = T()) : items(length, init) {}

    std::size_t length() const { return items.size(); }
    bool isEmpty() const { return items.empty(); }
    T& operator[](std::size_t i) {
        assert(i < items.size());
        return items[i];
    }
    const T& operator[](std::size_t i) const {
        assert(i < items.size());
        return items[i];
    }
    Array& append(const T& value) {
        items.push_back(value);
        return *this;
    }
    // Shortens or grows to `length`; new entries are copies of `init`.
    void setLengthUsed(std::size_t length, const T& init = T()) { items.resize(length, init); }
    void removeAll() { items.clear(); }
    T* asArrayPtr() { return items.data(); }

private:
    std::vector<T> items;
};

}  // namespace MaxSDK
