#pragma once
// Positions in a list whose removed entries leave empty slots behind until the list
// closes the gaps in one pass. Between those passes this index turns a slot into the
// position of its entry among the live ones and back, each in O(log n), so removing an
// entry from the middle of a long list costs neither a search nor a shift of the rest.
// A Fenwick tree over the slots, each counting 1 while live.

#include <bit>
#include <cstddef>
#include <vector>

namespace host {

class LiveSlotIndex {
public:
    bool Built() const { return !tree.empty(); }
    void Clear() { tree.clear(); }

    // Indexes `slots` slots of which those answering live(slot) hold an entry.
    template <typename IsLive>
    void Build(std::size_t slots, IsLive live) {
        tree.assign(slots + 1, 0);
        for (std::size_t k = 1; k <= slots; ++k) {
            tree[k] += live(k - 1) ? 1 : 0;
            const std::size_t up = k + (k & (~k + 1));
            if (up <= slots) tree[up] += tree[k];
        }
    }

    // A live slot added after the last one (once built).
    void PushBack() {
        const std::size_t k = tree.size();
        const std::size_t low = k & (~k + 1);
        tree.push_back(1 + Prefix(k - 1) - Prefix(k - low));
    }
    // Keeps the first n slots only; no sum of an earlier slot covers a later one.
    void Truncate(std::size_t slots) { tree.resize(slots + 1); }

    // The live slot becomes a gap.
    void Remove(std::size_t slot) {
        for (std::size_t k = slot + 1; k < tree.size(); k += k & (~k + 1))
            --tree[k];
    }

    // Live slots before `slot`: the position of the entry there when it is live.
    std::size_t Rank(std::size_t slot) const { return Prefix(slot); }

    // The slot of the entry at `position` (0-based among the live ones); position must be
    // below the number of live slots.
    std::size_t Select(std::size_t position) const {
        std::size_t at = 0;
        std::size_t left = position + 1;
        for (std::size_t step = std::bit_floor(tree.size() - 1); step > 0; step >>= 1) {
            if (at + step < tree.size() && tree[at + step] < left) {
                at += step;
                left -= tree[at];
            }
        }
        return at;  // the 1-based tree index at + 1 is slot `at`
    }

private:
    // Live slots among the first n.
    std::size_t Prefix(std::size_t n) const {
        std::size_t sum = 0;
        for (std::size_t k = n; k > 0; k -= k & (~k + 1))
            sum += tree[k];
        return sum;
    }

    std::vector<std::size_t> tree;  // 1-based; tree[k] counts the live slots (k - lowbit k, k]
};

}  // namespace host
