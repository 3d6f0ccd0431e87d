#pragma once
// One side of the links between reference makers and their targets: the items in order of
// their first link, each with how many links it has. A scene of many nodes puts tens of
// thousands of items on one list (the dependents of a shared material, the targets of a
// table of nodes), so finding and removing an item must not cost the length of the list:
// a long list keeps an index, and a removed item leaves a gap that is closed once gaps
// outnumber the items. Every maker and target holds one, nearly all short, so the index
// is held out of line and a list is small.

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

    bool Empty() const { return live == 0; }
    std::size_t Size() const { return live; }

    // Adds one link; a new item goes to the end.
    void Add(T* item, int slot) {
        if (Entry* e = Find(item)) {
            ++e->count;
            e->slot = slot;
            return;
        }
        if (Indexed() || entries.size() >= IndexFrom) Index().emplace(item, entries.size());
        entries.push_back({item, 1, slot});
        ++live;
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
        if (Indexed()) {
            auto it = index->find(item);
            return it != index->end() ? &entries[it->second] : nullptr;
        }
        for (std::size_t k = head; k < entries.size(); ++k)
            if (entries[k].item == item) return &entries[k];
        return nullptr;
    }

    // The first item still linked, or null.
    Entry* Front() {
        while (head < entries.size() && entries[head].item == nullptr)
            ++head;
        return head < entries.size() ? &entries[head] : nullptr;
    }

    // The linked items in order; a copy, so the caller may change the list while it walks.
    std::vector<T*> Items() const {
        std::vector<T*> out;
        out.reserve(live);
        for (std::size_t k = head; k < entries.size(); ++k)
            if (entries[k].item != nullptr) out.push_back(entries[k].item);
        return out;
    }

    // Every entry in order, with no gaps.
    std::vector<Entry> Entries() const {
        std::vector<Entry> out;
        out.reserve(live);
        for (std::size_t k = head; k < entries.size(); ++k)
            if (entries[k].item != nullptr) out.push_back(entries[k]);
        return out;
    }

private:
    // Below this length a scan is quicker than a hash look-up.
    static constexpr std::size_t IndexFrom = 16;

    bool Indexed() const { return index && !index->empty(); }

    std::unordered_map<T*, std::size_t>& Index() {
        if (!index) index = std::make_unique<std::unordered_map<T*, std::size_t>>();
        if (index->empty())
            for (std::size_t k = head; k < entries.size(); ++k)
                if (entries[k].item != nullptr) index->emplace(entries[k].item, k);
        return *index;
    }

    void Erase(Entry& e) {
        if (Indexed()) index->erase(e.item);
        e = Entry{};
        --live;
        if (live == 0) {
            entries.clear();
            index.reset();
            head = 0;
        } else if (entries.size() - live > live && entries.size() >= IndexFrom) {
            Compact();
        }
    }

    void Compact() {
        std::erase_if(entries, [](const Entry& e) { return e.item == nullptr; });
        head = 0;
        index.reset();
        if (entries.size() >= IndexFrom) Index();
    }

    std::vector<Entry> entries;
    std::unique_ptr<std::unordered_map<T*, std::size_t>> index;  // item -> position, long lists
    std::uint32_t live = 0;  // 32 bits: lists are in every maker and target
    std::uint32_t head = 0;  // no item before it
};

}  // namespace host
