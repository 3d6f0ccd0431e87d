#pragma once
// Mutual-best matching of line ends: which two ends of edges (or strokes) join. Ends are
// grouped into buckets first and only ends sharing a bucket are compared.

#include <climits>
#include <cstdint>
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
                    if (test(b, c, score)) {
                        if (score > scores[b]) {
                            scores[b] = score;
                            links[b] = c;
                        }
                        if (score > scores[c]) {
                            scores[c] = score;
                            links[c] = b;
                        }
                    }
                    tested += 1.0;
                }
            }
        }
        const bool again = SettleMutualBest(scores, links, settled);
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
