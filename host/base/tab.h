#pragma once
// The host's growable table. Indexing is bounds-checked and throws the host's
// out-of-range exception; nothing else signals an index fault.
//
// Deleting entries moves the shorter side of the table: the entries before the deleted
// ones shift up into the gap and the table then starts further into its storage. A table
// emptied one entry at a time from the front (a list of nodes while the scene is torn
// down) so costs what it removes, not its length per removal.

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <utility>
#include <vector>

class MaxSDKTabOutOfRange : public std::out_of_range {
public:
    MaxSDKTabOutOfRange()
        : std::out_of_range("Invalid index passed into a Max SDK Tab::operator[]") {}
};

template <typename T>
class Tab {
public:
    int Count() const { return static_cast<int>(items.size() - first); }
    // Resizes to n entries; new entries are value-initialised. Answers the new count.
    int SetCount(int n) {
        items.resize(first + (n < 0 ? 0 : static_cast<std::size_t>(n)));
        return Count();
    }
    void ZeroCount() {
        items.clear();
        first = 0;
    }
    void Resize(int n) { items.reserve(first + (n < 0 ? 0 : static_cast<std::size_t>(n))); }
    T& operator[](int i) { return items[Check(i)]; }
    const T& operator[](int i) const { return items[Check(i)]; }
    // Appends n items from el; answers the index of the first.
    int Append(int n, const T* el) {
        int at = Count();
        // One by one: GCC 12 at -O2 mistakes a range insert into an empty vector for an
        // overflow (-Wstringop-overflow).
        for (int i = 0; i < n; ++i)
            items.push_back(el[i]);
        return at;
    }
    int Insert(int at, int n, const T* el) {
        if (at < 0 || at > Count()) throw MaxSDKTabOutOfRange();
        items.insert(begin() + at, el, el + n);
        return at;
    }
    int Delete(int start, int n) {
        if (start < 0 || n < 0 || start + n > Count()) throw MaxSDKTabOutOfRange();
        const auto from = begin() + start;
        if (start < Count() - start - n) {
            // Fewer entries before the gap than after it: those move up and the table
            // starts later. Emptied places are reset, so what they held goes now.
            std::move_backward(begin(), from, from + n);
            std::fill(begin(), begin() + n, T{});
            first += static_cast<std::size_t>(n);
            if (first * 2 >= items.size()) Rebase();
        } else {
            items.erase(from, from + n);
        }
        return Count();
    }
    T* Addr(int i) { return &items[Check(i)]; }
    auto begin() { return items.begin() + static_cast<std::ptrdiff_t>(first); }
    auto end() { return items.end(); }
    auto begin() const { return items.begin() + static_cast<std::ptrdiff_t>(first); }
    auto end() const { return items.end(); }

private:
    std::size_t Check(int i) const {
        if (i < 0 || i >= Count()) throw MaxSDKTabOutOfRange();
        return first + static_cast<std::size_t>(i);
    }
    // Moves the entries back to the start of the storage, once the unused front is at
    // least as long as the table, so the moves cost no more than the deletions did.
    void Rebase() {
        items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(first));
        first = 0;
    }
    std::vector<T> items;
    std::size_t first = 0;  // the table's entry 0 in items
};
