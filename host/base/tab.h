#pragma once
// The host's growable table. Indexing is bounds-checked and throws the host's
// out-of-range exception; nothing else signals an index fault.

#include <stdexcept>
#include <vector>

class MaxSDKTabOutOfRange : public std::out_of_range {
public:
    MaxSDKTabOutOfRange()
        : std::out_of_range("Invalid index passed into a Max SDK Tab::operator[]") {}
};

template <typename T>
class Tab {
public:
    int Count() const { return static_cast<int>(items.size()); }
    // Resizes to n entries; new entries are value-initialised. Answers the new count.
    int SetCount(int n) {
        items.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        return Count();
    }
    void ZeroCount() { items.clear(); }
    void Resize(int n) { items.reserve(n < 0 ? 0 : static_cast<std::size_t>(n)); }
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
        items.insert(items.begin() + at, el, el + n);
        return at;
    }
    int Delete(int start, int n) {
        if (start < 0 || n < 0 || start + n > Count()) throw MaxSDKTabOutOfRange();
        items.erase(items.begin() + start, items.begin() + start + n);
        return Count();
    }
    T* Addr(int i) { return &items[Check(i)]; }
    auto begin() { return items.begin(); }
    auto end() { return items.end(); }
    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }

private:
    std::size_t Check(int i) const {
        if (i < 0 || i >= Count()) throw MaxSDKTabOutOfRange();
        return static_cast<std::size_t>(i);
    }
    std::vector<T> items;
};
