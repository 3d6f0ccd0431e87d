#pragma once
// A resizable set of bits. Indices outside the size read as clear and are not written.

#include <cstddef>
#include <vector>

#include "host/base/win_types.h"

class BitArray {
public:
    BitArray() = default;
    explicit BitArray(int n) { SetSize(n); }

    int GetSize() const { return static_cast<int>(bits.size()); }
    // With save, the bits below the new size keep their values; otherwise all are clear.
    void SetSize(int n, int save = 0) {
        if (!save) bits.clear();
        bits.resize(n < 0 ? 0 : static_cast<std::size_t>(n), false);
    }
    void Set(int i) { Set(i, 1); }
    void Set(int i, int on) {
        if (InRange(i)) bits[static_cast<std::size_t>(i)] = on != 0;
    }
    void Clear(int i) { Set(i, 0); }
    void SetAll() { bits.assign(bits.size(), true); }
    void ClearAll() { bits.assign(bits.size(), false); }
    int operator[](int i) const { return InRange(i) && bits[static_cast<std::size_t>(i)] ? 1 : 0; }
    // How many bits are set, counted when read as an int.
    class NumberSetProxy {
    public:
        explicit NumberSetProxy(const BitArray& owner) : owner(owner) {}
        operator int() const {
            int n = 0;
            for (bool b : owner.bits)
                n += b ? 1 : 0;
            return n;
        }

    private:
        const BitArray& owner;
    };
    NumberSetProxy NumberSet() const { return NumberSetProxy(*this); }
    bool IsEmpty() const { return NumberSet() == 0; }
    // Bitwise with another array; bits beyond the shorter size count as clear.
    BitArray& operator|=(const BitArray& o) {
        for (int i = 0; i < GetSize() && i < o.GetSize(); ++i)
            if (o[i]) Set(i);
        return *this;
    }
    BitArray& operator&=(const BitArray& o) {
        for (int i = 0; i < GetSize(); ++i)
            if (!o[i]) Clear(i);
        return *this;
    }
    bool operator==(const BitArray&) const = default;

private:
    bool InRange(int i) const { return i >= 0 && i < GetSize(); }
    std::vector<bool> bits;
};
