#pragma once
// Settling ends by mutual choice in chains, as rounds of pairwise sweeps would settle them.
//
// A pair of ends that choose each other stays so while other ends settle (they only leave),
// and an end without a candidate is nobody's candidate, so the ends settle alike in any
// order: the sweeps settle them in rounds, this in chains. From an open end it follows each
// end's best candidate until two ends name each other, settles them and goes on from the
// end below, whose best has just left. An end is looked up again only when its best
// settled, so a point where thousands of ends meet costs n log n, not a sweep per pair.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Lnt4Lib {

// Settles every open end of 0 .. count - 1. `ends` answers:
//   bool IsOpen(std::int32_t e);
//   std::int32_t BestOpen(std::int32_t e);  // e's best open candidate, or -1 for none
//   void SettlePair(std::int32_t e, std::int32_t best);  // they chose each other
//   void SettleAlone(std::int32_t e);
//   bool Aborted();
// False when aborted.
template <typename Ends>
bool SettleByMutualChoice(std::int32_t count, Ends& ends) {
    std::vector<std::uint8_t> onChain(static_cast<std::size_t>(count), 0);
    std::vector<std::int32_t> chain;  // each end's best is the next one
    const auto take = [&](std::int32_t e) {
        chain.push_back(e);
        onChain[static_cast<std::size_t>(e)] = 1;
    };
    const auto drop = [&]() {
        const std::int32_t e = chain.back();
        chain.pop_back();
        onChain[static_cast<std::size_t>(e)] = 0;
        return e;
    };
    for (std::int32_t start = 0; start < count; ++start) {
        if (!ends.IsOpen(start)) continue;
        take(start);
        while (!chain.empty()) {
            if (ends.Aborted()) return false;
            const std::int32_t x = chain.back();
            const std::int32_t c = ends.BestOpen(x);
            if (ends.Aborted()) return false;
            if (c < 0) {
                ends.SettleAlone(drop());
            } else if (chain.size() >= 2 && chain[chain.size() - 2] == c) {
                drop();
                drop();
                ends.SettlePair(x, c);
            } else if (onChain[static_cast<std::size_t>(c)] != 0) {
                // A ring of ends each naming the next, possible only through equal scores
                // met in different orders: the sweeps would never settle it. Its ends stay
                // unlinked.
                for (;;) {
                    const std::int32_t e = drop();
                    ends.SettleAlone(e);
                    if (e == c) break;
                }
            } else {
                take(c);
            }
        }
    }
    return true;
}

}  // namespace Lnt4Lib
