#pragma once
// Mutual-best matching of line ends: which two ends of edges (or strokes) join. Ends are
// grouped into buckets first and only ends sharing a bucket are compared.

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "engine/geometry.h"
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

// What the far-connect sweeps may rely on to leave pairs untested: a pair the test accepts
// lies within the link length (the float Dot of the position difference at most
// linkLengthSq), shares an object key (unless objects is empty) and scores at most
// (1 - dB . dC)^4 - distanceWeight d^2 (float).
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
// cannot beat the best found. Small buckets keep the pairwise sweep.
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
                        Test& test, Poll& poll) const {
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

    // Takes the settled ends (links below 0) out of the trees' open counts, so that queries
    // skip boxes with no open end left.
    void Leave(const std::vector<std::int32_t>& links);

private:
    struct Node {
        std::array<float, 4> low{};  // x, y, direction x, direction y
        std::array<float, 4> high{};
        std::int32_t begin = 0;  // into members
        std::int32_t end = 0;
        std::int32_t left = -1;  // -1 for a leaf
        std::int32_t right = -1;
        std::int32_t parent = -1;
    };
    struct Group {
        std::int32_t root = -1;      // -1 when no member has finite values
        std::int32_t begin = 0;      // every member, the tree's first
        std::int32_t finiteEnd = 0;  // members past this have a non-finite value
        std::int32_t end = 0;
    };

    std::int32_t BuildNode(std::int32_t begin, std::int32_t end);
    bool Finite(std::int32_t e) const;
    // An upper bound of every score of end b against the node's members, with room for the
    // float rounding; -infinity when no member can lie within the link length.
    double Bound(const Node& node, std::int32_t b) const;

    template <typename Test, typename Poll>
    void Offer(std::int32_t b, std::int32_t c, const std::vector<std::int32_t>& links, Test& test,
               Poll& poll, BestCandidate& best) const {
        if (c == b || links[static_cast<std::size_t>(c)] < 0) return;
        if ((++tests & 1023u) == 0 && poll()) stopped = true;
        float score = 0.0f;
        if (b < c ? test(b, c, score) : test(c, b, score)) best.Offer(score, c);
    }

    template <typename Test, typename Poll>
    void QueryGroup(std::int32_t g, std::int32_t b, const std::vector<std::int32_t>& links,
                    Test& test, Poll& poll, BestCandidate& best) const {
        const Group& group = groups[static_cast<std::size_t>(g)];
        // Every member of an end with a non-finite value, which no bound covers.
        const std::int32_t treeEnd = Finite(b) ? group.finiteEnd : group.begin;
        for (std::int32_t m = treeEnd; m < group.end && !stopped; ++m)
            Offer(b, members[static_cast<std::size_t>(m)], links, test, poll, best);
        if (treeEnd == group.begin || group.root < 0) return;
        // A group of one leaf is scanned without bounding it: the bound costs more than
        // the few tests it could save.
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
                for (std::int32_t m = node.begin; m < node.end; ++m)
                    Offer(b, members[static_cast<std::size_t>(m)], links, test, poll, best);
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
    std::vector<std::int32_t> members;
    std::vector<Node> nodes;
    std::vector<std::int32_t> openCount;   // per node, its open members
    std::vector<std::int32_t> memberLeaf;  // per tree member
    // Per end, its tree members: endMembers[endMemberStart[e]] onwards.
    std::vector<std::int32_t> endMemberStart;
    std::vector<std::int32_t> endMembers;
    std::vector<std::uint8_t> settledEnds;  // per end, already out of the open counts
    mutable std::uint32_t tests = 0;
    mutable bool stopped = false;
};

// The sweeps of MatchEndpoints over the grid of BuildEndpointGrid, for a test that keeps the
// promises of the layout: the links and scores come out exactly as MatchEndpoints leaves
// them, but a crowded bucket no longer tests every pair.
template <typename Test>
void MatchNearEndpoints(const EndpointBuckets& buckets, const NearEndLayout& layout,
                        std::vector<float>& scores, std::vector<std::int32_t>& links,
                        std::int32_t endpointCount, const ThreadProcessInfo& info, Test&& test) {
    if (info.IsAborted()) return;
    NearEndIndex index(buckets, layout);
    std::int64_t settled = 0;
    std::uint32_t comparisons = 0;
    bool aborted = false;
    const auto poll = [&] {
        aborted = aborted || info.IsAborted();
        return aborted;
    };
    const std::int32_t* items = buckets.items.data();
    // The best of each end within each crowded bucket, kept across sweeps: it stays the best
    // while that candidate is open (the others only leave), so only an end whose candidate
    // settled looks again.
    const std::size_t slots = index.Empty() ? 0 : buckets.items.size();
    std::vector<BestCandidate> bucketBest(slots);
    std::vector<std::uint8_t> known(slots, 0);
    for (;;) {
        for (std::int32_t i = 0; i < buckets.Count() && !aborted; ++i) {
            const std::int32_t end = buckets.start[i + 1];
            if (!index.Pairwise(i)) {
                for (std::int32_t j = buckets.start[i]; j < end && !aborted; ++j) {
                    const std::int32_t b = items[j];
                    if (links[b] < 0) continue;
                    BestCandidate& found = bucketBest[static_cast<std::size_t>(j)];
                    if (known[static_cast<std::size_t>(j)] == 0 ||
                        (found.end >= 0 && links[found.end] < 0)) {
                        found = index.Query(i, b, links, test, poll);
                        known[static_cast<std::size_t>(j)] = 1;
                    }
                    if (found.end >= 0 && found.score > scores[b]) {
                        scores[b] = found.score;
                        links[b] = found.end;
                    }
                }
                continue;
            }
            for (std::int32_t j = buckets.start[i]; j < end; ++j) {
                const std::int32_t b = items[j];
                if (links[b] < 0) continue;
                for (std::int32_t k = j + 1; k < end; ++k) {
                    const std::int32_t c = items[k];
                    if (links[c] < 0) continue;
                    if ((++comparisons & 1023u) == 0 && poll()) return;
                    float score = 0.0f;
                    if (test(b, c, score)) OfferPair(scores, links, b, c, score);
                }
            }
            if ((i & 255) == 0) info.SetThreadProgress(settled, endpointCount);
        }
        if (aborted || index.Stopped()) return;
        const bool again = SettleMutualBest(scores, links, settled);
        if (!index.Empty()) index.Leave(links);
        info.SetThreadProgress(settled, endpointCount);
        if (!again || info.IsAborted()) return;
    }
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
