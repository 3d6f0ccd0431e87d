#pragma once
// The host's growable table. Indexing is bounds-checked and throws the host's
// out-of-range exception; nothing else signals an index fault.
//
// Deleting an entry moves nothing at once: the entry's slot becomes a gap, and the gaps are
// closed in one pass once they outnumber the entries. Until then an index is found through
// a tree of the live slots in O(log n), so a long table emptied one entry at a time, in any
// order (a list of nodes while the scene is torn down), costs O(log n) per entry instead
// of a shift of the rest. Gaps before the first entry and after the last need no tree.
//
// The host's own bookkeeping may remember where an entry lives as a slot (SlotOf) and find
// the entry's index from it again later (IndexOfSlot) until SlotGeneration changes: slots
// move only when gaps are closed or entries are inserted before others.
//
// Reading the table whole (begin, end) closes the gaps in the middle first, so a table with
// such gaps is not to be iterated from two threads at once; indexed reads change nothing.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "host/base/live_slot_index.h"
#include "host/base/win_types.h"

class MaxSDKTabOutOfRange : public std::out_of_range {
public:
    MaxSDKTabOutOfRange()
        : std::out_of_range("Invalid index passed into a Max SDK Tab::operator[]") {}
};

template <typename T>
class Tab {
public:
    int Count() const { return static_cast<int>(items.size() - first - inner); }
    // Resizes to n entries; new entries are value-initialised. With resize, a table that
    // shrinks gives back its spare storage; without, it keeps it for the entries to come.
    void SetCount(int n, BOOL resize = TRUE) {
        if (Gapped()) Compact();
        const std::size_t count = n < 0 ? 0 : static_cast<std::size_t>(n);
        const bool shrinks = first + count < items.size();
        items.resize(first + count);
        if (resize && shrinks) items.shrink_to_fit();
    }
    void ZeroCount() {
        items.clear();
        Forget();
    }
    void Resize(int n) {
        items.reserve(items.size() - static_cast<std::size_t>(Count()) +
                      (n < 0 ? 0 : static_cast<std::size_t>(n)));
    }
    T& operator[](int i) { return items[Check(i)]; }
    const T& operator[](int i) const { return items[Check(i)]; }
    // Appends n items from el; answers the index of the first. When the storage has to
    // grow, it grows by allocExtra entries more, so that appends one at a time stay cheap.
    int Append(int n, T* el, int allocExtra = 0) {
        int at = Count();
        if (n > 0 && allocExtra > 0 &&
            items.size() + static_cast<std::size_t>(n) > items.capacity())
            items.reserve(items.size() + static_cast<std::size_t>(n) +
                          static_cast<std::size_t>(allocExtra));
        // One by one: GCC 12 at -O2 mistakes a range insert into an empty vector for an
        // overflow (-Wstringop-overflow).
        for (int i = 0; i < n; ++i) {
            items.push_back(el[i]);
            if (Gapped()) {
                live.push_back(1);
                slots.PushBack();
            }
        }
        return at;
    }
    int Insert(int at, int n, const T* el) {
        if (at < 0 || at > Count()) throw MaxSDKTabOutOfRange();
        if (n <= 0) return at;
        Compact();
        items.insert(begin() + at, el, el + n);
        if (at < Count() - n) ++generation;  // entries after `at` moved
        return at;
    }
    int Delete(int start, int n) {
        if (start < 0 || n < 0 || start + n > Count()) throw MaxSDKTabOutOfRange();
        for (int k = 0; k < n; ++k)
            DeleteOne(start);
        return Count();
    }
    T* Addr(int i) { return &items[Check(i)]; }
    auto begin() {
        CloseGaps();
        return items.begin() + static_cast<std::ptrdiff_t>(first);
    }
    auto end() {
        CloseGaps();
        return items.end();
    }
    auto begin() const {
        CloseGaps();
        return items.cbegin() + static_cast<std::ptrdiff_t>(first);
    }
    auto end() const {
        CloseGaps();
        return items.cend();
    }

    // Where entry i lives in the storage; see the note at the top.
    int SlotOf(int i) const { return static_cast<int>(Check(i)); }
    // The index of the entry at a slot, or -1 when the slot holds none.
    int IndexOfSlot(int slot) const {
        if (slot < static_cast<int>(first) || slot >= static_cast<int>(items.size())) return -1;
        const auto s = static_cast<std::size_t>(slot);
        if (!Gapped()) return static_cast<int>(s - first);
        if (live[s] == 0) return -1;
        return static_cast<int>(slots.Rank(s));
    }
    // Changes whenever entries move to other slots.
    std::uint64_t SlotGeneration() const { return generation; }

private:
    std::size_t Check(int i) const {
        if (i < 0 || i >= Count()) throw MaxSDKTabOutOfRange();
        const auto at = static_cast<std::size_t>(i);
        return Gapped() ? slots.Select(at) : first + at;
    }

    void DeleteOne(int i) {
        const std::size_t slot = Check(i);
        if (Count() == 1) {
            ZeroCount();
            return;
        }
        items[slot] = T{};  // what the entry held goes now
        if (i == 0 && !Gapped()) {
            ++first;
        } else if (i == Count() - 1) {
            // The last slot always holds an entry: gaps before it go with it.
            items.pop_back();
            if (Gapped()) {
                live.pop_back();
                for (; live.back() == 0; --inner) {
                    items.pop_back();
                    live.pop_back();
                }
                slots.Truncate(items.size());
            }
        } else if (Gapped()) {
            live[slot] = 0;
            ++inner;
            slots.Remove(slot);
        } else {
            // The first gap in the middle: from here on until the gaps are closed, indices
            // go through the tree. Built now rather than on a read, so reads never write.
            live.assign(items.size(), 1);
            std::fill(live.begin(), live.begin() + static_cast<std::ptrdiff_t>(first), 0);
            live[slot] = 0;
            ++inner;
            slots.Build(items.size(), [this](std::size_t s) { return live[s] != 0; });
        }
        if (first + inner >= MinCompactGaps && first + inner >= static_cast<std::size_t>(Count()))
            Compact();
    }

    // Moves the entries back to the start of the storage, in order and without gaps. The
    // gaps it closes are at least as many as the entries it moves, so it costs no more
    // than the deletions did.
    void Compact() const {
        if (first == 0 && !Gapped()) return;
        std::size_t to = 0;
        for (std::size_t s = first; s < items.size(); ++s) {
            if (Gapped() && live[s] == 0) continue;
            if (to != s) items[to] = std::move(items[s]);  // a self-move may empty it
            ++to;
        }
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(to), items.end());
        Forget();
        ++generation;
    }

    // Entries after `first` are contiguous unless gapped, so a whole read moves nothing
    // then: only a table with gaps in the middle changes on a const read.
    void CloseGaps() const {
        if (Gapped()) Compact();
    }

    void Forget() const {
        first = 0;
        inner = 0;
        live.clear();
        slots.Clear();
    }

    // Whether indices go through the tree: from the first gap in the middle until the gaps
    // are closed, even when the gaps left were all at the end.
    bool Gapped() const { return slots.Built(); }

    // Below this many gaps closing them is not worth a pass.
    static constexpr std::size_t MinCompactGaps = 16;

    // Mutable so that a const read of the whole table can close the gaps.
    mutable std::vector<T> items;
    mutable std::size_t first = 0;           // no entry before this slot
    mutable std::size_t inner = 0;           // gaps from `first` on
    mutable std::vector<std::uint8_t> live;  // per slot while gapped: 1 = an entry
    mutable host::LiveSlotIndex slots;       // over `live` while gapped
    mutable std::uint64_t generation = 0;
};
