#pragma once
// One side of the links between reference makers and their targets: the items in order of
// their first link, each with how many links it has. A scene of many nodes puts tens of
// thousands of items on one list (the dependents of a shared material, the targets of a
// table of nodes), so finding and removing an item must not cost the length of the list:
// a long list keeps an index, and a removed item leaves a gap that is closed once gaps
// outnumber the items. Every maker and target holds one, and most hold a single item (a
// parameter block's one dependent is its owner), so a single item is held in place and
// only a list of more items has storage of its own.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace host {

template <typename T>
class RefLinkList {
public:
    struct Entry {
        T* item = nullptr;  // null: a gap left by a removed item
        int count = 0;      // links of the item, > 0
        int slot = -1;      // the reference index of the item's latest link; may be stale
    };

    bool Empty() const { return Size() == 0; }
    std::size_t Size() const {
        if (many) return many->live;
        return one.item != nullptr ? 1 : 0;
    }

    // Adds one link; a new item goes to the end.
    void Add(T* item, int slot) {
        if (Entry* e = Find(item)) {
            ++e->count;
            e->slot = slot;
            return;
        }
        if (!many && one.item == nullptr) {
            one = {item, 1, slot};
            return;
        }
        if (!many) {
            many = std::make_unique<Many>();
            many->entries.push_back(one);
            many->live = 1;
            one = Entry{};
        }
        Many& m = *many;
        if (m.Indexed() || m.entries.size() >= IndexFrom) m.Index().emplace(item, m.entries.size());
        m.entries.push_back({item, 1, slot});
        ++m.live;
    }

    // Removes one link; answers false when the item has none.
    bool RemoveOne(T* item) {
        Entry* e = Find(item);
        if (e == nullptr) return false;
        if (--e->count <= 0) Erase(*e);
        return true;
    }

    // Removes every link of the item.
    void RemoveAll(T* item) {
        if (Entry* e = Find(item)) Erase(*e);
    }

    Entry* Find(T* item) {
        if (item == nullptr) return nullptr;
        if (!many) return one.item == item ? &one : nullptr;
        Many& m = *many;
        if (m.Indexed()) {
            auto it = m.index->find(item);
            return it != m.index->end() ? &m.entries[it->second] : nullptr;
        }
        for (std::size_t k = m.head; k < m.entries.size(); ++k)
            if (m.entries[k].item == item) return &m.entries[k];
        return nullptr;
    }

    // The first item still linked, or null.
    Entry* Front() {
        if (!many) return one.item != nullptr ? &one : nullptr;
        Many& m = *many;
        while (m.head < m.entries.size() && m.entries[m.head].item == nullptr)
            ++m.head;
        return m.head < m.entries.size() ? &m.entries[m.head] : nullptr;
    }

    // The linked items in order; a copy, so the caller may change the list while it walks.
    std::vector<T*> Items() const {
        std::vector<T*> out;
        out.reserve(Size());
        ForEach([&](const Entry& e) { out.push_back(e.item); });
        return out;
    }

    // Every entry in order, with no gaps.
    std::vector<Entry> Entries() const {
        std::vector<Entry> out;
        out.reserve(Size());
        ForEach([&](const Entry& e) { out.push_back(e); });
        return out;
    }

private:
    // Below this length a scan is quicker than a hash look-up.
    static constexpr std::size_t IndexFrom = 16;

    // The storage of a list of more than one item.
    struct Many {
        bool Indexed() const { return index && !index->empty(); }

        std::unordered_map<T*, std::size_t>& Index() {
            if (!index) index = std::make_unique<std::unordered_map<T*, std::size_t>>();
            if (index->empty())
                for (std::size_t k = head; k < entries.size(); ++k)
                    if (entries[k].item != nullptr) index->emplace(entries[k].item, k);
            return *index;
        }

        void Compact() {
            std::erase_if(entries, [](const Entry& e) { return e.item == nullptr; });
            head = 0;
            index.reset();
            if (entries.size() >= IndexFrom) Index();
        }

        std::vector<Entry> entries;
        std::unique_ptr<std::unordered_map<T*, std::size_t>> index;  // item -> position
        std::uint32_t live = 0;
        std::uint32_t head = 0;  // no item before it
    };

    template <typename F>
    void ForEach(F&& f) const {
        if (!many) {
            if (one.item != nullptr) f(one);
            return;
        }
        for (std::size_t k = many->head; k < many->entries.size(); ++k)
            if (many->entries[k].item != nullptr) f(many->entries[k]);
    }

    void Erase(Entry& e) {
        if (!many) {
            one = Entry{};
            return;
        }
        Many& m = *many;
        if (m.Indexed()) m.index->erase(e.item);
        e = Entry{};
        --m.live;
        if (m.live == 0) {
            many.reset();
        } else if (m.entries.size() - m.live > m.live && m.entries.size() >= IndexFrom) {
            m.Compact();
        }
    }

    Entry one;                   // the item while there is at most one and no `many`
    std::unique_ptr<Many> many;  // made at the second item, dropped when the list empties
};

}  // namespace host
