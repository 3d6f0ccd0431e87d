#pragma once
// Mutual-best matching of line ends: which two ends of edges (or strokes) join. Ends are
// grouped into buckets first and only ends sharing a bucket are compared.

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <limits>
#include <span>
#include <type_traits>
#include <vector>

#include "engine/geometry.h"
#include "engine/mutual_choice.h"
#include "engine/thread_manager.h"

namespace Lnt4Lib {

// Link table values. Open ends hold LinkOpen; during a sweep an end holds its best
// candidate (0 or more); a settled end holds LinkNone or (partner - endpoint count).
constexpr std::int32_t LinkOpen = INT_MAX;
constexpr std::int32_t LinkNone = INT_MIN;
constexpr float NoScore = -FloatMax;

// Bucket i holds items[start[i]] to items[start[i + 1] - 1], ends in increasing order.
struct EndpointBuckets {
    std::vector<std::int32_t> start{0};
    std::vector<std::int32_t> items;

    std::int32_t Count() const { return static_cast<std::int32_t>(start.size()) - 1; }
};

// Where an end lies; ends join in the first phase only when all three are equal.
struct EndpointKey {
    float x = 0.0f;
    float y = 0.0f;
    float depth = 0.0f;
};

// 256 buckets by the low 8 bits of the sum of the key's bit patterns.
void BucketEndpointsByHash(EndpointBuckets& buckets, std::span<const EndpointKey> keys);

// One bucket per group of two or more ends with equal values (bit patterns, with -0 as 0).
// Every pair that can pass the exact-equality test shares a bucket here just as in the
// hash buckets, in the same order, so the matching is identical; crowded hash buckets no
// longer cost n^2. Ends whose key holds a NaN equal no other end and get no bucket.
void BucketCoincidentEndpoints(EndpointBuckets& buckets, std::span<const EndpointKey> keys);

// Score of joining two coincident ends: ends leaving in opposite directions score highest,
// and any pair of one kind beats every pair of two kinds.
inline float CoincidentEndScore(Point2 directionB, Point2 directionC, bool sameKind) {
    float score = -Dot(directionB, directionC);
    if (sameKind) score += 2.0f;
    return score;
}

// Uniform grid over the ends whose link is not LinkNone, with extra buckets along the cell
// borders so that two ends within tolerance of each other always share a bucket.
void BuildEndpointGrid(EndpointBuckets& buckets, std::span<const Point2> positions,
                       std::span<const std::int32_t> links, float tolerance);

// The end of a sweep: ends without a candidate settle unlinked, mutual best candidates
// settle as a pair, every other end opens again. True when some end opened again.
bool SettleMutualBest(std::vector<float>& scores, std::vector<std::int32_t>& links,
                      std::int64_t& settled);

// Both ends of a pair that passed the test take it when it beats their best so far: in
// sweep order with a strict comparison, so among equal scores the first found stays.
inline void OfferPair(std::vector<float>& scores, std::vector<std::int32_t>& links, std::int32_t b,
                      std::int32_t c, float score) {
    if (score > scores[static_cast<std::size_t>(b)]) {
        scores[static_cast<std::size_t>(b)] = score;
        links[static_cast<std::size_t>(b)] = c;
    }
    if (score > scores[static_cast<std::size_t>(c)]) {
        scores[static_cast<std::size_t>(c)] = score;
        links[static_cast<std::size_t>(c)] = b;
    }
}

// Runs sweeps until every end is settled. test(b, c, score) answers whether ends b and c
// may join and with which score; a higher score wins, and among equal scores the first
// candidate found. Returns early when the process is aborted.
template <typename Test>
void MatchEndpoints(const EndpointBuckets& buckets, std::vector<float>& scores,
                    std::vector<std::int32_t>& links, std::int32_t endpointCount,
                    const ThreadProcessInfo& info, Test&& test) {
    const std::int32_t bucketCount = buckets.Count();
    double pairsTotal = 0.0;  // for progress only
    for (std::int32_t i = 0; i < bucketCount; ++i) {
        const double n = buckets.start[i + 1] - buckets.start[i];
        pairsTotal += n * (n - 1.0) * 0.5;
    }
    std::int64_t settled = 0;
    if (info.IsAborted()) return;
    std::uint64_t comparisons = 0;
    const std::int32_t* items = buckets.items.data();
    for (;;) {
        double tested = 0.0;
        for (std::int32_t i = 0; i < bucketCount; ++i) {
            const std::int32_t end = buckets.start[i + 1];
            for (std::int32_t j = buckets.start[i]; j < end; ++j) {
                const std::int32_t b = items[j];
                if (links[b] < 0) {
                    tested += end - j - 1;
                    continue;
                }
                for (std::int32_t k = j + 1; k < end; ++k) {
                    const std::int32_t c = items[k];
                    if (links[c] < 0) {
                        tested += 1.0;
                        continue;
                    }
                    if ((++comparisons & 1023u) == 0) {
                        const double share = pairsTotal > 0.0 ? tested / pairsTotal : 0.0;
                        info.SetThreadProgress(
                            settled + static_cast<std::int64_t>(share * (endpointCount - settled)),
                            endpointCount);
                        if (info.IsAborted()) return;
                    }
                    float score = 0.0f;
                    if (test(b, c, score)) OfferPair(scores, links, b, c, score);
                    tested += 1.0;
                }
            }
        }
        const bool again = SettleMutualBest(scores, links, settled);
        info.SetThreadProgress(settled, endpointCount);
        if (!again || info.IsAborted()) return;
    }
}

// What the far-connect matching may rely on to leave pairs untested: a pair the test accepts
// lies within the link length (the float Dot of the position difference at most
// linkLengthSq), shares an object key (unless objects is empty) and scores at most
// (1 - dB . dC)^4 - distanceWeight d^2 (float). Ends with the same position, direction and a
// shared key are tested alike by any third end, except the other end of its own stroke
// (ends 2k and 2k + 1).
struct NearEndLayout {
    std::span<const Point2> positions;   // per end
    std::span<const Point2> directions;  // per end
    // Per end, the objects it belongs to: always the first, the second unless NoObjectKey.
    // Empty when any two ends may join.
    std::span<const std::array<std::int32_t, 2>> objects;
    float linkLengthSq = 0.0f;
    float distanceWeight = 0.0f;
};

constexpr std::int32_t NoObjectKey = INT_MIN;

// The best candidate of one end within one bucket, by the rule of the pairwise sweep: a
// higher score wins, and among equal scores the lowest end, which that sweep meets first.
struct BestCandidate {
    float score = NoScore;
    std::int32_t end = -1;

    void Offer(float candidateScore, std::int32_t candidate) {
        if (candidateScore > score || (candidateScore == score && end >= 0 && candidate < end)) {
            score = candidateScore;
            end = candidate;
        }
    }
};

// The crowded buckets of a grid split by object key, each group a small tree over position
// and direction whose boxes bound every score inside, so a query skips whole boxes that
// cannot beat the best found. Ends of a group with equal position and direction share one
// entry, of which only the lowest open end can win, so a thousand stacked copies cost one
// test, not a thousand. Small buckets keep the pairwise sweep.
class NearEndIndex {
public:
    // Up to this many ends a bucket sweeps every pair: a typical grid cell holds about 48,
    // and up to a few times that, building the trees costs more than the pairs.
    static constexpr std::int32_t PairwiseBucketSize = 128;

    NearEndIndex(const EndpointBuckets& buckets, const NearEndLayout& layout);

    bool Pairwise(std::int32_t bucket) const {
        return bucketGroups[static_cast<std::size_t>(bucket)] ==
               bucketGroups[static_cast<std::size_t>(bucket) + 1];
    }

    // The best open candidate of open end b within the bucket, by test(low, high, score)
    // called with the lower end first as the pairwise sweep does. Stops early (answering no
    // candidate) once poll() answers true; poll is called every 1024 tests.
    template <typename Test, typename Poll>
    BestCandidate Query(std::int32_t bucket, std::int32_t b, const std::vector<std::int32_t>& links,
                        Test& test, Poll& poll) {
        BestCandidate best;
        const auto first = bucketGroups[static_cast<std::size_t>(bucket)];
        const auto last = bucketGroups[static_cast<std::size_t>(bucket) + 1];
        if (layout.objects.empty()) {
            QueryGroup(first, b, links, test, poll, best);
            return best;
        }
        const auto& keys = layout.objects[static_cast<std::size_t>(b)];
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const std::int32_t key = keys[k];
            if (k > 0 && (key == NoObjectKey || key == keys[0])) continue;
            const auto* begin = groupKeys.data() + first;
            const auto* end = groupKeys.data() + last;
            const auto* at = std::lower_bound(begin, end, key);
            if (at != end && *at == key)
                QueryGroup(static_cast<std::int32_t>(at - groupKeys.data()), b, links, test, poll,
                           best);
            if (stopped) break;
        }
        return best;
    }

    bool Stopped() const { return stopped; }
    bool Empty() const { return groups.empty(); }

    // Takes a settled end out of the open counts, so that queries skip entries and boxes
    // with no open end left.
    void Leave(std::int32_t e);

private:
    struct Node {
        std::array<float, 4> low{};  // x, y, direction x, direction y
        std::array<float, 4> high{};
        std::int32_t begin = 0;  // into treeEntries
        std::int32_t end = 0;
        std::int32_t left = -1;  // -1 for a leaf
        std::int32_t right = -1;
        std::int32_t parent = -1;
    };
    struct Group {
        std::int32_t root = -1;      // -1 when no entry has finite values
        std::int32_t begin = 0;      // into treeEntries, the tree's first
        std::int32_t finiteEnd = 0;  // entries past this have a non-finite value
        std::int32_t end = 0;
    };
    // Ends of one group with equal bits of position and direction, lowest first.
    struct Entry {
        std::int32_t first = 0;  // into entryEnds
        std::int32_t head = 0;   // no open end before it
        std::int32_t end = 0;
        std::int32_t open = 0;
        std::int32_t leaf = -1;  // the tree node holding it; -1 when not in a tree
    };

    std::int32_t BuildNode(std::int32_t begin, std::int32_t end);
    bool Finite(std::int32_t e) const;
    std::int32_t Representative(std::int32_t entry) const {
        return entryEnds[static_cast<std::size_t>(entries[static_cast<std::size_t>(entry)].first)];
    }
    // An upper bound of every score of end b against the node's entries, with room for the
    // float rounding; -infinity when no entry can lie within the link length.
    double Bound(const Node& node, std::int32_t b) const;

    // Offers the entry's lowest open end that the test accepts. Its ends are tested alike
    // except b itself and b's stroke partner, so the first refusal by another end ends it.
    template <typename Test, typename Poll>
    void Offer(std::int32_t entryIndex, std::int32_t b, const std::vector<std::int32_t>& links,
               Test& test, Poll& poll, BestCandidate& best) {
        Entry& entry = entries[static_cast<std::size_t>(entryIndex)];
        if (entry.open == 0) return;
        while (entry.head < entry.end &&
               links[static_cast<std::size_t>(entryEnds[static_cast<std::size_t>(entry.head)])] < 0)
            ++entry.head;
        for (std::int32_t m = entry.head; m < entry.end; ++m) {
            const std::int32_t c = entryEnds[static_cast<std::size_t>(m)];
            if (c == b || links[static_cast<std::size_t>(c)] < 0) continue;
            if ((++tests & 1023u) == 0 && poll()) stopped = true;
            float score = 0.0f;
            if (b < c ? test(b, c, score) : test(c, b, score)) {
                best.Offer(score, c);
                return;
            }
            if (c != (b ^ 1)) return;
        }
    }

    template <typename Test, typename Poll>
    void QueryGroup(std::int32_t g, std::int32_t b, const std::vector<std::int32_t>& links,
                    Test& test, Poll& poll, BestCandidate& best) {
        const Group& group = groups[static_cast<std::size_t>(g)];
        // Every entry of an end with a non-finite value, which no bound covers.
        const std::int32_t treeEnd = Finite(b) ? group.finiteEnd : group.begin;
        for (std::int32_t m = treeEnd; m < group.end && !stopped; ++m)
            Offer(treeEntries[static_cast<std::size_t>(m)], b, links, test, poll, best);
        if (treeEnd == group.begin || group.root < 0) return;
        const double inf = std::numeric_limits<double>::infinity();
        struct Pending {
            std::int32_t node;
            double bound;
        };
        std::array<Pending, 64> stack;
        std::int32_t depth = 0;
        stack[static_cast<std::size_t>(depth++)] = {group.root, inf};
        while (depth > 0 && !stopped) {
            const Pending pending = stack[static_cast<std::size_t>(--depth)];
            if (openCount[static_cast<std::size_t>(pending.node)] == 0 ||
                pending.bound < static_cast<double>(best.score))
                continue;
            const Node& node = nodes[static_cast<std::size_t>(pending.node)];
            if (node.left < 0) {
                // A leaf is scanned without bounding its entries: the bound costs more than
                // the few tests it could save.
                for (std::int32_t m = node.begin; m < node.end && !stopped; ++m)
                    Offer(treeEntries[static_cast<std::size_t>(m)], b, links, test, poll, best);
                continue;
            }
            // The child with the higher bound first, so the best found rises early.
            const double left = Bound(nodes[static_cast<std::size_t>(node.left)], b);
            const double right = Bound(nodes[static_cast<std::size_t>(node.right)], b);
            const bool leftFirst = left >= right;
            stack[static_cast<std::size_t>(depth++)] =
                leftFirst ? Pending{node.right, right} : Pending{node.left, left};
            stack[static_cast<std::size_t>(depth++)] =
                leftFirst ? Pending{node.left, left} : Pending{node.right, right};
        }
    }

    NearEndLayout layout;
    std::vector<std::int32_t> bucketGroups;  // per bucket, its first group; one more at the end
    std::vector<std::int32_t> groupKeys;     // per group, increasing within a bucket
    std::vector<Group> groups;
    std::vector<Entry> entries;
    std::vector<std::int32_t> entryEnds;    // the ends of every entry, entry after entry
    std::vector<std::int32_t> treeEntries;  // per group, its entries; nodes hold ranges of it
    std::vector<Node> nodes;
    std::vector<std::int32_t> openCount;  // per node, the open ends of its entries
    // Per end, the entries holding it: endEntries[endEntryStart[e]] onwards.
    std::vector<std::int32_t> endEntryStart;
    std::vector<std::int32_t> endEntries;
    std::uint32_t tests = 0;
    bool stopped = false;
};

// Settles ends exactly as the sweeps of MatchEndpoints would over the grid of
// BuildEndpointGrid, for a test that keeps the promises of the layout, without sweeping
// (SettleByMutualChoice). Every end is looked up once at the start (the first sweep) and
// again only when its best settles.
template <typename Test>
class NearEndMatching {
public:
    NearEndMatching(const EndpointBuckets& buckets, const NearEndLayout& layout,
                    std::vector<float>& scores, std::vector<std::int32_t>& links,
                    std::int32_t endpointCount, const ThreadProcessInfo& info, Test& test)
        : buckets(buckets),
          index(buckets, layout),
          scores(scores),
          links(links),
          count(endpointCount),
          info(info),
          test(test) {}

    // False when aborted.
    bool Run() {
        MapEndBuckets();
        best.assign(static_cast<std::size_t>(count), BestCandidate{});
        if (!LookAll()) return false;
        // Settled ends have their links below 0.
        struct Ends {
            NearEndMatching& m;
            bool IsOpen(std::int32_t e) const { return m.links[static_cast<std::size_t>(e)] >= 0; }
            std::int32_t BestOpen(std::int32_t e) {
                const std::int32_t c = m.best[static_cast<std::size_t>(e)].end;
                if (c >= 0 && !IsOpen(c)) m.Look(e);
                return m.best[static_cast<std::size_t>(e)].end;
            }
            void SettlePair(std::int32_t e, std::int32_t c) { m.SettlePair(e, c); }
            void SettleAlone(std::int32_t e) { m.SettleAlone(e); }
            bool Aborted() const { return m.aborted; }
        };
        Ends settling{*this};
        if (!SettleByMutualChoice(count, settling)) return false;
        info.SetThreadProgress(settled, count);
        return true;
    }

    // Pair tests made, for the cost bound of a test.
    std::int64_t Tests() const { return testCount; }

private:
    bool Poll() {
        if ((++testCount & 1023) != 0) return false;
        info.SetThreadProgress(settled, count);
        aborted = aborted || info.IsAborted();
        return aborted;
    }

    // Each end's buckets, in bucket order: the cell, then at most one border.
    void MapEndBuckets() {
        endBucketStart.assign(static_cast<std::size_t>(count) + 1, 0);
        for (const std::int32_t e : buckets.items)
            ++endBucketStart[static_cast<std::size_t>(e) + 1];
        for (std::size_t e = 0; e < static_cast<std::size_t>(count); ++e)
            endBucketStart[e + 1] += endBucketStart[e];
        endBuckets.resize(buckets.items.size());
        std::vector<std::int32_t> fill(endBucketStart.begin(), endBucketStart.end() - 1);
        for (std::int32_t i = 0; i < buckets.Count(); ++i)
            for (std::int32_t j = buckets.start[static_cast<std::size_t>(i)];
                 j < buckets.start[static_cast<std::size_t>(i) + 1]; ++j)
                endBuckets[static_cast<std::size_t>(
                    fill[static_cast<std::size_t>(buckets.items[static_cast<std::size_t>(j)])]++)] =
                    i;
    }

    // The first sweep: every open end's best, buckets in order, each small bucket's pairs
    // tested once for both ends.
    bool LookAll() {
        const auto poll = [this] { return Poll(); };
        const std::int32_t* items = buckets.items.data();
        for (std::int32_t i = 0; i < buckets.Count(); ++i) {
            const std::int32_t end = buckets.start[static_cast<std::size_t>(i) + 1];
            if (!index.Pairwise(i)) {
                for (std::int32_t j = buckets.start[static_cast<std::size_t>(i)]; j < end; ++j) {
                    const std::int32_t b = items[j];
                    if (links[static_cast<std::size_t>(b)] < 0) continue;
                    Take(b, index.Query(i, b, links, test, poll));
                    if (aborted) return false;
                }
                continue;
            }
            for (std::int32_t j = buckets.start[static_cast<std::size_t>(i)]; j < end; ++j) {
                const std::int32_t b = items[j];
                if (links[static_cast<std::size_t>(b)] < 0) continue;
                for (std::int32_t k = j + 1; k < end; ++k) {
                    const std::int32_t c = items[k];
                    if (links[static_cast<std::size_t>(c)] < 0) continue;
                    if (Poll()) return false;
                    float score = 0.0f;
                    if (!test(b, c, score)) continue;
                    Take(b, {score, c});
                    Take(c, {score, b});
                }
            }
        }
        return true;
    }

    // An earlier bucket's candidate keeps its place among equal scores.
    void Take(std::int32_t b, const BestCandidate& found) {
        BestCandidate& mine = best[static_cast<std::size_t>(b)];
        if (found.end >= 0 && found.score > mine.score) mine = found;
    }

    void Look(std::int32_t b) {
        const auto poll = [this] { return Poll(); };
        best[static_cast<std::size_t>(b)] = {};
        for (std::int32_t k = endBucketStart[static_cast<std::size_t>(b)];
             k < endBucketStart[static_cast<std::size_t>(b) + 1]; ++k) {
            const std::int32_t i = endBuckets[static_cast<std::size_t>(k)];
            if (!index.Pairwise(i)) {
                Take(b, index.Query(i, b, links, test, poll));
                if (aborted) return;
                continue;
            }
            BestCandidate found;
            for (std::int32_t j = buckets.start[static_cast<std::size_t>(i)];
                 j < buckets.start[static_cast<std::size_t>(i) + 1]; ++j) {
                const std::int32_t c = buckets.items[static_cast<std::size_t>(j)];
                if (c == b || links[static_cast<std::size_t>(c)] < 0) continue;
                if (Poll()) return;
                float score = 0.0f;
                if (b < c ? test(b, c, score) : test(c, b, score)) found.Offer(score, c);
            }
            Take(b, found);
        }
    }

    void SettleAlone(std::int32_t e) {
        links[static_cast<std::size_t>(e)] = LinkNone;
        Leave(e);
    }

    void SettlePair(std::int32_t b, std::int32_t c) {
        links[static_cast<std::size_t>(b)] = c - count;
        links[static_cast<std::size_t>(c)] = b - count;
        scores[static_cast<std::size_t>(b)] = best[static_cast<std::size_t>(b)].score;
        scores[static_cast<std::size_t>(c)] = best[static_cast<std::size_t>(c)].score;
        Leave(b);
        Leave(c);
    }

    void Leave(std::int32_t e) {
        if (!index.Empty()) index.Leave(e);
        ++settled;
    }

    const EndpointBuckets& buckets;
    NearEndIndex index;
    std::vector<float>& scores;
    std::vector<std::int32_t>& links;
    const std::int32_t count;
    const ThreadProcessInfo& info;
    Test& test;
    std::vector<BestCandidate> best;  // per end, its best open candidate when last looked
    std::vector<std::int32_t> endBucketStart;
    std::vector<std::int32_t> endBuckets;
    std::int64_t settled = 0;
    std::int64_t testCount = 0;
    bool aborted = false;
};

// Settles the ends as MatchEndpoints would over the grid of BuildEndpointGrid, for a test
// that keeps the promises of the layout. Answers the number of pair tests made.
template <typename Test>
std::int64_t MatchNearEndpoints(const EndpointBuckets& buckets, const NearEndLayout& layout,
                                std::vector<float>& scores, std::vector<std::int32_t>& links,
                                std::int32_t endpointCount, const ThreadProcessInfo& info,
                                Test&& test) {
    if (info.IsAborted()) return 0;
    NearEndMatching<std::remove_reference_t<Test>> matching(buckets, layout, scores, links,
                                                            endpointCount, info, test);
    matching.Run();
    return matching.Tests();
}

// The sweeps of MatchEndpoints with the CoincidentEndScore test, over buckets from
// BucketCoincidentEndpoints; every end has its direction (unit, pointing into its piece)
// and kind. The links and scores come out as MatchEndpoints leaves them, but each end
// finds its best partner by walking its bucket's directions outwards from its own
// opposite, so a point where thousands of ends meet costs n log n per sweep, not n^2.
void MatchCoincidentEndpoints(const EndpointBuckets& buckets, std::span<const Point2> directions,
                              std::span<const std::int32_t> kinds, std::vector<float>& scores,
                              std::vector<std::int32_t>& links, const ThreadProcessInfo& info);

}  // namespace Lnt4Lib
