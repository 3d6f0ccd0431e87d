#include "engine/endpoint_matching.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <tuple>
#include <utility>

#include "engine/mutual_choice.h"

namespace Lnt4Lib {

namespace {

// Fills the buckets from (bucket, end) pairs given in increasing end order; a stable
// counting sort keeps the ends of every bucket in that order.
void FillBuckets(EndpointBuckets& buckets, std::int32_t bucketCount,
                 const std::vector<std::pair<std::int32_t, std::int32_t>>& entries) {
    std::vector<std::int32_t> start(static_cast<std::size_t>(bucketCount) + 1, 0);
    for (const auto& entry : entries)
        ++start[static_cast<std::size_t>(entry.first) + 1];
    for (std::size_t i = 1; i < start.size(); ++i)
        start[i] += start[i - 1];
    std::vector<std::int32_t> items(entries.size());
    std::vector<std::int32_t> fill(start.begin(), start.end() - 1);
    for (const auto& entry : entries)
        items[static_cast<std::size_t>(fill[static_cast<std::size_t>(entry.first)]++)] =
            entry.second;
    buckets.start = std::move(start);
    buckets.items = std::move(items);
}

// Cells along one axis: at least 1, and bounded so that extreme or NaN input cannot ask for
// an absurd grid.
std::int32_t CellCount(float extent, float tolerance, float minCell) {
    const float n = (extent - tolerance) / minCell;
    if (!(n >= 1.0f)) return 1;
    if (n >= 4096.0f) return 4096;
    return static_cast<std::int32_t>(n);
}

std::int32_t CellIndex(float offset, float inverseCell, std::int32_t count) {
    const float v = offset * inverseCell;
    if (!(v >= 0.0f)) return 0;
    if (v >= static_cast<float>(count)) return count - 1;
    return std::min(static_cast<std::int32_t>(v), count - 1);
}

// The border k (1 to count - 1) within tolerance of the offset, tried at cell and cell + 1;
// answers k - 1, or -1 when none.
std::int32_t BorderIndex(float offset, float cell, std::int32_t index, std::int32_t count,
                         float tolerance) {
    for (std::int32_t k = index; k <= index + 1; ++k) {
        if (k < 1 || k > count - 1) continue;
        if (std::fabs(offset - static_cast<float>(k) * cell) < tolerance) return k - 1;
    }
    return -1;
}

// Up to this many ends, a bucket sweeps every pair: the ends of a mesh vertex are a
// handful, and sorting them by angle would cost more.
constexpr std::int32_t PairwiseBucketSize = 32;

double Radius(Point2 v) {
    return std::hypot(static_cast<double>(v.x), static_cast<double>(v.y));
}

// Sweeps over one small bucket alone, as the generic sweeps would, with no allocation: the
// ends of a mesh vertex are a handful, and there are as many buckets as vertices.
void MatchSmallBucket(std::span<const std::int32_t> ends, std::span<const Point2> directions,
                      std::span<const std::int32_t> kinds, std::vector<float>& scores,
                      std::vector<std::int32_t>& links, std::int32_t endpointCount) {
    const auto n = static_cast<std::int32_t>(ends.size());
    std::array<BestCandidate, PairwiseBucketSize> best;
    std::array<bool, PairwiseBucketSize> open{};
    for (std::int32_t i = 0; i < n; ++i)
        open[static_cast<std::size_t>(i)] = true;
    const auto at = [&](std::int32_t i) {
        return static_cast<std::size_t>(ends[static_cast<std::size_t>(i)]);
    };
    for (std::int32_t left = n; left > 0;) {
        for (std::int32_t j = 0; j < n; ++j)
            best[static_cast<std::size_t>(j)] = {};
        for (std::int32_t j = 0; j < n; ++j) {
            if (!open[static_cast<std::size_t>(j)]) continue;
            for (std::int32_t k = j + 1; k < n; ++k) {
                if (!open[static_cast<std::size_t>(k)]) continue;
                const float score = CoincidentEndScore(directions[at(j)], directions[at(k)],
                                                       kinds[at(j)] == kinds[at(k)]);
                // In end order with strict comparisons: the first best stays.
                BestCandidate& bj = best[static_cast<std::size_t>(j)];
                BestCandidate& bk = best[static_cast<std::size_t>(k)];
                if (score > bj.score) bj = {score, k};
                if (score > bk.score) bk = {score, j};
            }
        }
        for (std::int32_t j = 0; j < n; ++j) {
            if (!open[static_cast<std::size_t>(j)]) continue;
            const BestCandidate& mine = best[static_cast<std::size_t>(j)];
            if (mine.end < 0) {
                links[at(j)] = LinkNone;
                open[static_cast<std::size_t>(j)] = false;
                --left;
            } else if (best[static_cast<std::size_t>(mine.end)].end == j &&
                       open[static_cast<std::size_t>(mine.end)]) {
                links[at(j)] = static_cast<std::int32_t>(at(mine.end)) - endpointCount;
                links[at(mine.end)] = static_cast<std::int32_t>(at(j)) - endpointCount;
                scores[at(j)] = mine.score;
                scores[at(mine.end)] = best[static_cast<std::size_t>(mine.end)].score;
                open[static_cast<std::size_t>(j)] = false;
                open[static_cast<std::size_t>(mine.end)] = false;
                left -= 2;
            }
        }
    }
}

// Settles the ends of one coincident bucket exactly as the pairwise sweeps would, without
// sweeping (SettleByMutualChoice). An end looks for its partner by walking the directions
// outwards from its own opposite.
class BucketMatcher {
public:
    BucketMatcher(std::span<const std::int32_t> ends, std::span<const Point2> directions,
                  std::span<const std::int32_t> kinds)
        : ends(ends), count(static_cast<std::int32_t>(ends.size())) {
        local.resize(ends.size());
        for (std::size_t i = 0; i < ends.size(); ++i) {
            const auto e = static_cast<std::size_t>(ends[i]);
            local[i] = {directions[e], kinds[e]};
        }
        open.assign(ends.size(), 1);
        best.assign(ends.size(), {});
        BuildEntries();
    }

    void Match(std::vector<float>& scores, std::vector<std::int32_t>& links,
               std::int32_t endpointCount) {
        for (std::int32_t b = 0; b < count; ++b)
            Look(b);
        // The bucket's ends by their index in it; links and scores by their global number.
        struct Ends {
            BucketMatcher& m;
            std::vector<float>& scores;
            std::vector<std::int32_t>& links;
            std::int32_t endpointCount;

            bool IsOpen(std::int32_t e) const { return m.open[static_cast<std::size_t>(e)] != 0; }
            std::int32_t BestOpen(std::int32_t e) {
                const std::int32_t c = m.best[static_cast<std::size_t>(e)].end;
                if (c >= 0 && !IsOpen(c)) m.Look(e);
                return m.best[static_cast<std::size_t>(e)].end;
            }
            void SettlePair(std::int32_t b, std::int32_t c) {
                const auto global = static_cast<std::size_t>(m.ends[static_cast<std::size_t>(b)]);
                const auto partner = static_cast<std::size_t>(m.ends[static_cast<std::size_t>(c)]);
                links[global] = static_cast<std::int32_t>(partner) - endpointCount;
                links[partner] = static_cast<std::int32_t>(global) - endpointCount;
                scores[global] = m.best[static_cast<std::size_t>(b)].score;
                scores[partner] = m.best[static_cast<std::size_t>(c)].score;
                for (const std::int32_t e : {b, c})
                    Close(e);
            }
            void SettleAlone(std::int32_t e) {
                links[static_cast<std::size_t>(m.ends[static_cast<std::size_t>(e)])] = LinkNone;
                Close(e);
            }
            void Close(std::int32_t e) {
                m.open[static_cast<std::size_t>(e)] = 0;
                m.Leave(e);
            }
            bool Aborted() const { return false; }
        };
        Ends settling{*this, scores, links, endpointCount};
        SettleByMutualChoice(count, settling);
    }

private:
    struct End {
        Point2 direction;
        std::int32_t kind = 0;
    };
    // One direction of one kind: its ends, all scoring alike against any end, so only the
    // lowest open one other than the asking end can win.
    struct Entry {
        double angle = 0.0;  // radians, (-pi, pi]
        Point2 direction;
        std::int32_t kind = 0;
        std::int32_t first = 0;  // members[first, last): local ends in increasing order
        std::int32_t last = 0;
        std::int32_t openCount = 0;
    };
    // Entries in angle order, with the range of radii of their directions. Entries that run
    // out of open ends are skipped through two union-find chains, one upwards and one
    // downwards, so a walk never wades through them one by one.
    struct AngleOrder {
        std::vector<std::int32_t> entries;
        std::vector<std::int32_t> positionOf;  // per entry; -1 when not listed
        std::vector<std::int32_t> up;          // n + 1 links; a live position links to itself
        std::vector<std::int32_t> down;        // the same downwards, shifted by one
        double minRadius = std::numeric_limits<double>::infinity();
        double maxRadius = 0.0;
        std::int32_t alive = 0;

        std::int32_t Size() const { return static_cast<std::int32_t>(entries.size()); }

        static std::int32_t Find(std::vector<std::int32_t>& links, std::int32_t i) {
            std::int32_t root = i;
            while (links[static_cast<std::size_t>(root)] != root)
                root = links[static_cast<std::size_t>(root)];
            while (links[static_cast<std::size_t>(i)] != root) {
                const std::int32_t next = links[static_cast<std::size_t>(i)];
                links[static_cast<std::size_t>(i)] = root;
                i = next;
            }
            return root;
        }

        void Kill(std::int32_t entry) {
            const std::int32_t p = positionOf[static_cast<std::size_t>(entry)];
            if (p < 0) return;
            up[static_cast<std::size_t>(p)] = p + 1;
            down[static_cast<std::size_t>(p) + 1] = p;
            --alive;
        }

        // Cursors run past both ends: u stands for position u mod n, a turn up or down.
        std::int32_t Turn(std::int32_t u) const {
            const std::int32_t n = Size();
            return u >= 0 ? u / n : -((n - 1 - u) / n);
        }
        // The first live cursor at or above u; there must be a live entry.
        std::int32_t LiveAbove(std::int32_t u) {
            const std::int32_t n = Size();
            std::int32_t turn = Turn(u);
            std::int32_t f = Find(up, u - turn * n);
            if (f == n) f = Find(up, 0), ++turn;
            return f + turn * n;
        }
        std::int32_t LiveBelow(std::int32_t u) {
            const std::int32_t n = Size();
            std::int32_t turn = Turn(u);
            std::int32_t f = Find(down, u - turn * n + 1) - 1;
            if (f < 0) f = Find(down, n) - 1, --turn;
            return f + turn * n;
        }
    };

    static bool Usable(Point2 d) { return d.x == d.x && d.y == d.y; }

    void BuildEntries() {
        entryOf.assign(static_cast<std::size_t>(count), -1);
        for (std::int32_t i = 0; i < count; ++i)
            if (Usable(local[static_cast<std::size_t>(i)].direction)) members.push_back(i);
        const auto bitsOf = [&](std::int32_t i) {
            const End& e = local[static_cast<std::size_t>(i)];
            return std::tuple(e.kind, std::bit_cast<std::uint32_t>(e.direction.x),
                              std::bit_cast<std::uint32_t>(e.direction.y));
        };
        std::sort(members.begin(), members.end(), [&](std::int32_t a, std::int32_t b) {
            const auto ka = bitsOf(a);
            const auto kb = bitsOf(b);
            return ka != kb ? ka < kb : a < b;
        });
        for (std::size_t i = 0, j = 0; i < members.size(); i = j) {
            j = i + 1;
            while (j < members.size() && bitsOf(members[j]) == bitsOf(members[i]))
                ++j;
            const End& e = local[static_cast<std::size_t>(members[i])];
            const auto index = static_cast<std::int32_t>(entries.size());
            entries.push_back(
                {std::atan2(static_cast<double>(e.direction.y), static_cast<double>(e.direction.x)),
                 e.direction, e.kind, static_cast<std::int32_t>(i), static_cast<std::int32_t>(j),
                 static_cast<std::int32_t>(j - i)});
            for (std::size_t k = i; k < j; ++k)
                entryOf[static_cast<std::size_t>(members[k])] = index;
        }
        // Entries come by kind: one order per kind, and one over every kind when there are
        // several.
        for (std::size_t i = 0, j = 0; i < entries.size(); i = j) {
            j = i + 1;
            while (j < entries.size() && entries[j].kind == entries[i].kind)
                ++j;
            rangeKinds.push_back(entries[i].kind);
            byKind.push_back(MakeOrder(static_cast<std::int32_t>(i), static_cast<std::int32_t>(j)));
        }
        if (byKind.size() > 1) all = MakeOrder(0, static_cast<std::int32_t>(entries.size()));
    }

    AngleOrder MakeOrder(std::int32_t begin, std::int32_t end) const {
        AngleOrder order;
        for (std::int32_t i = begin; i < end; ++i) {
            order.entries.push_back(i);
            const double r = Radius(entries[static_cast<std::size_t>(i)].direction);
            order.minRadius = std::min(order.minRadius, r);
            order.maxRadius = std::max(order.maxRadius, r);
        }
        std::sort(order.entries.begin(), order.entries.end(), [&](std::int32_t a, std::int32_t b) {
            return entries[static_cast<std::size_t>(a)].angle <
                   entries[static_cast<std::size_t>(b)].angle;
        });
        const std::int32_t n = order.Size();
        order.positionOf.assign(entries.size(), -1);
        for (std::int32_t p = 0; p < n; ++p)
            order.positionOf[static_cast<std::size_t>(order.entries[static_cast<std::size_t>(p)])] =
                p;
        order.up.resize(static_cast<std::size_t>(n) + 1);
        order.down.resize(static_cast<std::size_t>(n) + 1);
        for (std::int32_t p = 0; p <= n; ++p)
            order.up[static_cast<std::size_t>(p)] = order.down[static_cast<std::size_t>(p)] = p;
        order.alive = n;
        return order;
    }

    // A settled end leaves its entry; an entry without open ends leaves the orders.
    void Leave(std::int32_t e) {
        if (entryOf.empty() || entryOf[static_cast<std::size_t>(e)] < 0) return;
        const std::int32_t index = entryOf[static_cast<std::size_t>(e)];
        Entry& entry = entries[static_cast<std::size_t>(index)];
        if (--entry.openCount > 0) return;
        const auto kind =
            std::lower_bound(rangeKinds.begin(), rangeKinds.end(), entry.kind) - rangeKinds.begin();
        byKind[static_cast<std::size_t>(kind)].Kill(index);
        if (byKind.size() > 1) all.Kill(index);
    }

    // The lowest open end of the entry other than the asking one, or -1. The entry's first
    // members only ever close, so its head moves past them for good.
    std::int32_t Candidate(Entry& entry, std::int32_t asking) const {
        while (entry.first < entry.last &&
               !open[static_cast<std::size_t>(members[static_cast<std::size_t>(entry.first)])])
            ++entry.first;
        for (std::int32_t k = entry.first; k < entry.last; ++k) {
            const std::int32_t m = members[static_cast<std::size_t>(k)];
            if (m != asking && open[static_cast<std::size_t>(m)]) return m;
        }
        return -1;
    }

    // Offers the order's entries in increasing angular distance from the opposite of the
    // asking end's direction, and stops once none left can reach the best score: an entry at
    // angular distance d scores at most |u| |v| cos d + bonus, and the float score differs
    // from that by less than the slack. otherKinds: only entries of kinds other than the
    // asking end's, without the bonus.
    void Walk(AngleOrder& order, std::int32_t asking, bool otherKinds, BestCandidate& found) {
        if (order.alive == 0) return;
        const std::int32_t n = order.Size();
        constexpr double Pi = std::numbers::pi;
        const End& me = local[static_cast<std::size_t>(asking)];
        const double target =
            std::atan2(-static_cast<double>(me.direction.y), -static_cast<double>(me.direction.x));
        const double radius = Radius(me.direction);
        // The float dot product errs by at most 2^-23 sqrt(2) |u| |v|, and the rounding of the
        // sum by half an ulp of the score; both with a margin.
        const double product = radius * order.maxRadius;
        const double slack = 2.5e-7 * product + 1.5e-7 * (product + 2.0);
        const double bonus = otherKinds ? 0.0 : 2.0;
        const auto entryAt = [&](std::int32_t u) -> Entry& {
            const std::int32_t p = u - order.Turn(u) * n;
            return entries[static_cast<std::size_t>(order.entries[static_cast<std::size_t>(p)])];
        };
        const auto angleAt = [&](std::int32_t u) {
            return entryAt(u).angle + 2.0 * Pi * static_cast<double>(order.Turn(u));
        };
        const auto start = static_cast<std::int32_t>(
            std::lower_bound(order.entries.begin(), order.entries.end(), target,
                             [&](std::int32_t e, double a) {
                                 return entries[static_cast<std::size_t>(e)].angle < a;
                             }) -
            order.entries.begin());
        std::int32_t right = order.LiveAbove(start);
        std::int32_t left = order.LiveBelow(start - 1);
        for (std::int32_t taken = 0; taken < order.alive; ++taken) {
            const double toRight = angleAt(right) - target;
            const double toLeft = target - angleAt(left);
            const bool goRight = toRight <= toLeft;
            const double c = std::cos(std::min(std::min(toRight, toLeft), Pi));
            const double bound =
                radius * (c >= 0.0 ? order.maxRadius : order.minRadius) * c + bonus + slack;
            if (bound < static_cast<double>(found.score)) return;
            Entry& entry = entryAt(goRight ? right : left);
            if (goRight)
                right = order.LiveAbove(right + 1);
            else
                left = order.LiveBelow(left - 1);
            if (otherKinds && entry.kind == me.kind) continue;
            const std::int32_t candidate = Candidate(entry, asking);
            if (candidate < 0) continue;
            found.Offer(CoincidentEndScore(me.direction, entry.direction, entry.kind == me.kind),
                        candidate);
        }
    }

    void Look(std::int32_t b) {
        BestCandidate found;
        const End& me = local[static_cast<std::size_t>(b)];
        if (Usable(me.direction)) {
            // A NaN direction scores NaN against everything, which never wins. Its own kind
            // first, with the bonus; the other kinds' walk may then stop at once.
            const auto own = std::lower_bound(rangeKinds.begin(), rangeKinds.end(), me.kind) -
                             rangeKinds.begin();
            Walk(byKind[static_cast<std::size_t>(own)], b, false, found);
            if (byKind.size() > 1) Walk(all, b, true, found);
        }
        best[static_cast<std::size_t>(b)] = found;
    }

    std::span<const std::int32_t> ends;  // global end of each local one
    std::int32_t count = 0;
    std::vector<End> local;
    std::vector<std::uint8_t> open;
    std::vector<BestCandidate> best;
    std::vector<std::int32_t> members;
    std::vector<Entry> entries;
    std::vector<std::int32_t> entryOf;  // per local end, -1 for a NaN direction
    std::vector<std::int32_t> rangeKinds;
    std::vector<AngleOrder> byKind;
    AngleOrder all;
};

}  // namespace

NearEndIndex::NearEndIndex(const EndpointBuckets& buckets, const NearEndLayout& layout)
    : layout(layout) {
    bucketGroups.reserve(static_cast<std::size_t>(buckets.Count()) + 1);
    std::vector<std::pair<std::int32_t, std::int32_t>> keyed;  // key, end
    // Equal bits of position and direction make one entry; -0 and +0 stay apart, which costs
    // a second entry at most.
    const auto bitsOf = [&](std::int32_t e) {
        const Point2 p = layout.positions[static_cast<std::size_t>(e)];
        const Point2 d = layout.directions[static_cast<std::size_t>(e)];
        return std::array<std::uint32_t, 4>{
            std::bit_cast<std::uint32_t>(p.x), std::bit_cast<std::uint32_t>(p.y),
            std::bit_cast<std::uint32_t>(d.x), std::bit_cast<std::uint32_t>(d.y)};
    };
    std::vector<std::int32_t> sorted;
    for (std::int32_t i = 0; i < buckets.Count(); ++i) {
        bucketGroups.push_back(static_cast<std::int32_t>(groups.size()));
        const std::int32_t first = buckets.start[static_cast<std::size_t>(i)];
        const std::int32_t last = buckets.start[static_cast<std::size_t>(i) + 1];
        if (last - first <= PairwiseBucketSize) continue;
        keyed.clear();
        for (std::int32_t j = first; j < last; ++j) {
            const std::int32_t e = buckets.items[static_cast<std::size_t>(j)];
            if (layout.objects.empty()) {
                keyed.emplace_back(0, e);
                continue;
            }
            const auto& keys = layout.objects[static_cast<std::size_t>(e)];
            keyed.emplace_back(keys[0], e);
            if (keys[1] != NoObjectKey && keys[1] != keys[0]) keyed.emplace_back(keys[1], e);
        }
        std::sort(keyed.begin(), keyed.end());
        for (std::size_t k = 0; k < keyed.size();) {
            std::size_t next = k;
            while (next < keyed.size() && keyed[next].first == keyed[k].first)
                ++next;
            sorted.clear();
            for (std::size_t m = k; m < next; ++m)
                sorted.push_back(keyed[m].second);
            // By bits, then by end, so every entry lists its ends lowest first.
            std::sort(sorted.begin(), sorted.end(), [&](std::int32_t a, std::int32_t b) {
                const auto ba = bitsOf(a);
                const auto bb = bitsOf(b);
                return ba != bb ? ba < bb : a < b;
            });
            Group group;
            const auto firstEntry = static_cast<std::int32_t>(entries.size());
            for (std::size_t m = 0; m < sorted.size();) {
                std::size_t same = m + 1;
                while (same < sorted.size() && bitsOf(sorted[same]) == bitsOf(sorted[m]))
                    ++same;
                Entry entry;
                entry.first = entry.head = static_cast<std::int32_t>(entryEnds.size());
                entryEnds.insert(entryEnds.end(), sorted.begin() + static_cast<std::ptrdiff_t>(m),
                                 sorted.begin() + static_cast<std::ptrdiff_t>(same));
                entry.end = static_cast<std::int32_t>(entryEnds.size());
                entry.open = entry.end - entry.head;
                entries.push_back(entry);
                m = same;
            }
            const auto lastEntry = static_cast<std::int32_t>(entries.size());
            group.begin = static_cast<std::int32_t>(treeEntries.size());
            for (std::int32_t n = firstEntry; n < lastEntry; ++n)
                if (Finite(Representative(n))) treeEntries.push_back(n);
            group.finiteEnd = static_cast<std::int32_t>(treeEntries.size());
            for (std::int32_t n = firstEntry; n < lastEntry; ++n)
                if (!Finite(Representative(n))) treeEntries.push_back(n);
            group.end = static_cast<std::int32_t>(treeEntries.size());
            if (group.finiteEnd > group.begin) group.root = BuildNode(group.begin, group.finiteEnd);
            groupKeys.push_back(keyed[k].first);
            groups.push_back(group);
            k = next;
        }
    }
    bucketGroups.push_back(static_cast<std::int32_t>(groups.size()));

    if (groups.empty()) return;
    openCount.assign(nodes.size(), 0);
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        const Node& node = nodes[n];
        if (node.left >= 0) continue;
        for (std::int32_t m = node.begin; m < node.end; ++m) {
            Entry& entry =
                entries[static_cast<std::size_t>(treeEntries[static_cast<std::size_t>(m)])];
            entry.leaf = static_cast<std::int32_t>(n);
            for (std::int32_t up = static_cast<std::int32_t>(n); up >= 0;
                 up = nodes[static_cast<std::size_t>(up)].parent)
                openCount[static_cast<std::size_t>(up)] += entry.open;
        }
    }
    const std::size_t endCount = layout.positions.size();
    endEntryStart.assign(endCount + 1, 0);
    for (const std::int32_t e : entryEnds)
        ++endEntryStart[static_cast<std::size_t>(e) + 1];
    for (std::size_t e = 0; e < endCount; ++e)
        endEntryStart[e + 1] += endEntryStart[e];
    endEntries.resize(entryEnds.size());
    std::vector<std::int32_t> fill(endEntryStart.begin(), endEntryStart.end() - 1);
    for (std::size_t n = 0; n < entries.size(); ++n)
        for (std::int32_t m = entries[n].first; m < entries[n].end; ++m)
            endEntries[static_cast<std::size_t>(
                fill[static_cast<std::size_t>(entryEnds[static_cast<std::size_t>(m)])]++)] =
                static_cast<std::int32_t>(n);
}

void NearEndIndex::Leave(std::int32_t e) {
    for (std::int32_t k = endEntryStart[static_cast<std::size_t>(e)];
         k < endEntryStart[static_cast<std::size_t>(e) + 1]; ++k) {
        Entry& entry = entries[static_cast<std::size_t>(endEntries[static_cast<std::size_t>(k)])];
        --entry.open;
        for (std::int32_t n = entry.leaf; n >= 0; n = nodes[static_cast<std::size_t>(n)].parent)
            --openCount[static_cast<std::size_t>(n)];
    }
}

bool NearEndIndex::Finite(std::int32_t e) const {
    const Point2 p = layout.positions[static_cast<std::size_t>(e)];
    const Point2 d = layout.directions[static_cast<std::size_t>(e)];
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(d.x) && std::isfinite(d.y);
}

std::int32_t NearEndIndex::BuildNode(std::int32_t begin, std::int32_t end) {
    constexpr std::int32_t LeafSize = 16;
    const auto value = [&](std::int32_t entry, std::size_t axis) {
        const auto e = static_cast<std::size_t>(Representative(entry));
        const Point2 p = layout.positions[e];
        const Point2 d = layout.directions[e];
        return axis == 0 ? p.x : axis == 1 ? p.y : axis == 2 ? d.x : d.y;
    };
    Node node;
    node.begin = begin;
    node.end = end;
    node.low.fill(FloatMax);
    node.high.fill(-FloatMax);
    for (std::int32_t m = begin; m < end; ++m)
        for (std::size_t axis = 0; axis < 4; ++axis) {
            const float v = value(treeEntries[static_cast<std::size_t>(m)], axis);
            node.low[axis] = std::min(node.low[axis], v);
            node.high[axis] = std::max(node.high[axis], v);
        }
    const auto index = static_cast<std::int32_t>(nodes.size());
    nodes.push_back(node);
    if (end - begin <= LeafSize) return index;
    // Split the axis along which the scores vary most: positions by the link length, unit
    // directions over their range of 2.
    const double linkLength = std::sqrt(std::max(static_cast<double>(layout.linkLengthSq), 1e-12));
    std::size_t axis = 0;
    double widest = -1.0;
    for (std::size_t a = 0; a < 4; ++a) {
        const double extent = static_cast<double>(node.high[a]) - static_cast<double>(node.low[a]);
        const double spread = a < 2 ? extent / linkLength : extent * 2.0;
        if (spread > widest) {
            widest = spread;
            axis = a;
        }
    }
    const std::int32_t middle = begin + (end - begin) / 2;
    std::nth_element(
        treeEntries.begin() + begin, treeEntries.begin() + middle, treeEntries.begin() + end,
        [&](std::int32_t a, std::int32_t b) { return value(a, axis) < value(b, axis); });
    const std::int32_t left = BuildNode(begin, middle);
    const std::int32_t right = BuildNode(middle, end);
    nodes[static_cast<std::size_t>(index)].left = left;
    nodes[static_cast<std::size_t>(index)].right = right;
    nodes[static_cast<std::size_t>(left)].parent = index;
    nodes[static_cast<std::size_t>(right)].parent = index;
    return index;
}

double NearEndIndex::Bound(const Node& node, std::int32_t b) const {
    const Point2 p = layout.positions[static_cast<std::size_t>(b)];
    const Point2 u = layout.directions[static_cast<std::size_t>(b)];
    const auto gap = [](double v, float low, float high) {
        return std::max({0.0, static_cast<double>(low) - v, v - static_cast<double>(high)});
    };
    const double gx = gap(p.x, node.low[0], node.high[0]);
    const double gy = gap(p.y, node.low[1], node.high[1]);
    const double nearSq = gx * gx + gy * gy;
    // The float distance test passes only within a hair of the true link length.
    if (nearSq > static_cast<double>(layout.linkLengthSq) * (1.0 + 1e-4))
        return -std::numeric_limits<double>::infinity();
    const double ux = u.x;
    const double uy = u.y;
    const auto range = [](double w, float low, float high) {
        const double a = w * static_cast<double>(low);
        const double b = w * static_cast<double>(high);
        return std::pair{std::min(a, b), std::max(a, b)};
    };
    const auto [xLow, xHigh] = range(ux, node.low[2], node.high[2]);
    const auto [yLow, yHigh] = range(uy, node.low[3], node.high[3]);
    // (1 - t)^4 is convex, so over the box's range of t its largest value lies at an end.
    const double a = 1.0 - (xLow + yLow);
    const double c = 1.0 - (xHigh + yHigh);
    const double turn = std::max(a * a * a * a, c * c * c * c);
    const double far = static_cast<double>(layout.distanceWeight) * nearSq;
    // The float score errs far less than this margin, relative to its terms.
    return turn - far + 1e-4 * (1.0 + turn + far);
}

void BucketEndpointsByHash(EndpointBuckets& buckets, std::span<const EndpointKey> keys) {
    std::vector<std::pair<std::int32_t, std::int32_t>> entries;
    entries.reserve(keys.size());
    for (std::size_t e = 0; e < keys.size(); ++e) {
        const std::uint32_t sum = std::bit_cast<std::uint32_t>(keys[e].x) +
                                  std::bit_cast<std::uint32_t>(keys[e].y) +
                                  std::bit_cast<std::uint32_t>(keys[e].depth);
        entries.emplace_back(static_cast<std::int32_t>(sum & 0xFFu), static_cast<std::int32_t>(e));
    }
    FillBuckets(buckets, 256, entries);
}

void BucketCoincidentEndpoints(EndpointBuckets& buckets, std::span<const EndpointKey> keys) {
    using Bits = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::int32_t>;
    std::vector<Bits> sorted;
    sorted.reserve(keys.size());
    // -0 and +0 compare equal and always share a hash bucket, so they group together.
    const auto bits = [](float v) { return v == 0.0f ? 0u : std::bit_cast<std::uint32_t>(v); };
    for (std::size_t e = 0; e < keys.size(); ++e)
        sorted.emplace_back(bits(keys[e].x), bits(keys[e].y), bits(keys[e].depth),
                            static_cast<std::int32_t>(e));
    // Sorting on the end index last keeps every group in increasing end order.
    std::sort(sorted.begin(), sorted.end());
    EndpointBuckets out;
    out.items.reserve(sorted.size());
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t j = i + 1;
        const auto same = [&](const Bits& a, const Bits& b) {
            return std::get<0>(a) == std::get<0>(b) && std::get<1>(a) == std::get<1>(b) &&
                   std::get<2>(a) == std::get<2>(b);
        };
        while (j < sorted.size() && same(sorted[i], sorted[j]))
            ++j;
        const EndpointKey& key = keys[static_cast<std::size_t>(std::get<3>(sorted[i]))];
        const bool comparable = key.x == key.x && key.y == key.y && key.depth == key.depth;
        if (j - i >= 2 && comparable) {
            for (std::size_t k = i; k < j; ++k)
                out.items.push_back(std::get<3>(sorted[k]));
            out.start.push_back(static_cast<std::int32_t>(out.items.size()));
        }
        i = j;
    }
    buckets = std::move(out);
}

void BuildEndpointGrid(EndpointBuckets& buckets, std::span<const Point2> positions,
                       std::span<const std::int32_t> links, float tolerance) {
    const std::int32_t endpointCount = static_cast<std::int32_t>(positions.size());
    Box2 box;
    bool any = false;
    for (std::int32_t e = 0; e < endpointCount; ++e) {
        if (links[static_cast<std::size_t>(e)] == LinkNone) continue;
        box.Extend(positions[static_cast<std::size_t>(e)]);
        any = true;
    }
    if (!any) {
        buckets = EndpointBuckets{};
        return;
    }
    const float width = box.Width();
    const float height = box.Height();
    std::int32_t q = endpointCount / 48;
    if (q < 2) q = 1;
    const float f = 1.0f / std::sqrt(static_cast<float>(q));
    const float minCellW = std::max({2.0f * tolerance, width * f, 0.000001f});
    const float minCellH = std::max({2.0f * tolerance, height * f, 0.000001f});
    const std::int32_t nx = CellCount(width, tolerance, minCellW);
    const std::int32_t ny = CellCount(height, tolerance, minCellH);
    const float cellW = width / static_cast<float>(nx);
    const float cellH = height / static_cast<float>(ny);
    const float inverseW = cellW == 0.0f ? 0.0f : 1.0f / cellW;
    const float inverseH = cellH == 0.0f ? 0.0f : 1.0f / cellH;

    const std::int32_t cornerBase = nx * ny;
    const std::int32_t verticalBase = cornerBase + (nx - 1) * (ny - 1);
    const std::int32_t horizontalBase = verticalBase + ny * (nx - 1);
    const std::int32_t bucketCount = horizontalBase + (ny - 1) * nx;

    std::vector<std::pair<std::int32_t, std::int32_t>> entries;
    entries.reserve(static_cast<std::size_t>(endpointCount) * 2);
    for (std::int32_t e = 0; e < endpointCount; ++e) {
        if (links[static_cast<std::size_t>(e)] == LinkNone) continue;
        const Point2 p = positions[static_cast<std::size_t>(e)];
        const float dx = p.x - box.min.x;
        const float dy = p.y - box.min.y;
        const std::int32_t ix = CellIndex(dx, inverseW, nx);
        const std::int32_t iy = CellIndex(dy, inverseH, ny);
        entries.emplace_back(iy * nx + ix, e);
        const std::int32_t vb = BorderIndex(dx, cellW, ix, nx, tolerance);
        const std::int32_t hb = BorderIndex(dy, cellH, iy, ny, tolerance);
        if (vb >= 0 && hb >= 0) {
            entries.emplace_back(cornerBase + hb * (nx - 1) + vb, e);
        } else if (vb >= 0) {
            entries.emplace_back(verticalBase + iy * (nx - 1) + vb, e);
        } else if (hb >= 0) {
            entries.emplace_back(horizontalBase + hb * nx + ix, e);
        }
    }
    FillBuckets(buckets, bucketCount, entries);
}

bool SettleMutualBest(std::vector<float>& scores, std::vector<std::int32_t>& links,
                      std::int64_t& settled) {
    const auto endpointCount = static_cast<std::int32_t>(links.size());
    bool again = false;
    for (std::int32_t j = 0; j < endpointCount; ++j) {
        const std::int32_t p = links[static_cast<std::size_t>(j)];
        if (p < 0) continue;
        if (p == LinkOpen) {
            links[static_cast<std::size_t>(j)] = LinkNone;
            settled += 1;
        } else if (links[static_cast<std::size_t>(p)] == j) {
            links[static_cast<std::size_t>(j)] = p - endpointCount;
            links[static_cast<std::size_t>(p)] = j - endpointCount;
            settled += 2;
        } else {
            links[static_cast<std::size_t>(j)] = LinkOpen;
            scores[static_cast<std::size_t>(j)] = NoScore;
            again = true;
        }
    }
    return again;
}

void MatchCoincidentEndpoints(const EndpointBuckets& buckets, std::span<const Point2> directions,
                              std::span<const std::int32_t> kinds, std::vector<float>& scores,
                              std::vector<std::int32_t>& links, const ThreadProcessInfo& info) {
    const auto endpointCount = static_cast<std::int32_t>(links.size());
    if (info.IsAborted()) return;
    // Each end lies in one bucket at most, so the buckets settle apart; an end in none has
    // no candidate.
    std::int64_t settled = 0;
    for (std::int32_t i = 0; i < buckets.Count(); ++i) {
        const std::span<const std::int32_t> ends(
            buckets.items.data() + buckets.start[static_cast<std::size_t>(i)],
            buckets.items.data() + buckets.start[static_cast<std::size_t>(i) + 1]);
        if (ends.size() <= static_cast<std::size_t>(PairwiseBucketSize))
            MatchSmallBucket(ends, directions, kinds, scores, links, endpointCount);
        else
            BucketMatcher(ends, directions, kinds).Match(scores, links, endpointCount);
        settled += static_cast<std::int64_t>(ends.size());
        if ((i & 1023) == 0 || ends.size() > PairwiseBucketSize) {
            info.SetThreadProgress(settled, endpointCount);
            if (info.IsAborted()) return;
        }
    }
    for (std::int32_t& link : links)
        if (link == LinkOpen) link = LinkNone;
    info.SetThreadProgress(endpointCount, endpointCount);
}

}  // namespace Lnt4Lib
