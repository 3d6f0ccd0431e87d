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
// Every pair that
// can pass the exact-equality test shares a bucket here just as in the hash buckets, in the
// same order, so the matching is identical; crowded hash buckets no longer cost n^2.
void BucketCoincidentEndpoints(EndpointBuckets& buckets, std::span<const EndpointKey> keys);

// Uniform grid over the ends whose link is not LinkNone, with extra buckets along the cell
// borders so that two ends within tolerance of each other always share a bucket.
void BuildEndpointGrid(EndpointBuckets& buckets, std::span<const Point2> positions,
                       std::span<const std::int32_t> links, float tolerance);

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
        bool again = false;
        for (std::int32_t j = 0; j < endpointCount; ++j) {
            const std::int32_t p = links[j];
            if (p < 0) continue;
            if (p == LinkOpen) {
                links[j] = LinkNone;
                settled += 1;
            } else if (links[p] == j) {
                links[j] = p - endpointCount;
                links[p] = j - endpointCount;
                settled += 2;
            } else {
                links[j] = LinkOpen;
                scores[j] = NoScore;
                again = true;
            }
        }
        info.SetThreadProgress(settled, endpointCount);
        if (!again || info.IsAborted()) return;
    }
}

}  // namespace Lnt4Lib
