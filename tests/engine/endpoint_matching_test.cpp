#include "engine/endpoint_matching.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace Lnt4Lib {
namespace {

// Ends on a coarse lattice so that many coincide, with whole-number scores so that ties
// are common and the tie order matters.
struct Fixture {
    std::vector<EndpointKey> keys;
    std::vector<float> weights;  // per end; a pair scores weight[b] * weight[c]

    explicit Fixture(std::uint32_t seed, std::size_t count) {
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> cell(0, 7);
        std::uniform_int_distribution<int> weight(-2, 2);
        for (std::size_t e = 0; e < count; ++e) {
            EndpointKey key{static_cast<float>(cell(random)), static_cast<float>(cell(random)),
                            -1.0f - static_cast<float>(cell(random) % 2)};
            if (e % 17 == 0) key.x = -0.0f;  // equal to 0 but not the same bits
            if (e % 23 == 0) key.depth = std::numeric_limits<float>::quiet_NaN();
            keys.push_back(key);
            weights.push_back(static_cast<float>(weight(random)));
        }
    }

    std::vector<std::int32_t> Match(const EndpointBuckets& buckets) const {
        const auto count = static_cast<std::int32_t>(keys.size());
        std::vector<std::int32_t> links(keys.size(), LinkOpen);
        std::vector<float> scores(keys.size(), NoScore);
        MatchEndpoints(buckets, scores, links, count, ThreadProcessInfo{},
                       [&](std::int32_t b, std::int32_t c, float& score) {
                           const EndpointKey& kb = keys[static_cast<std::size_t>(b)];
                           const EndpointKey& kc = keys[static_cast<std::size_t>(c)];
                           if (!(kb.x == kc.x && kb.y == kc.y && kb.depth == kc.depth))
                               return false;
                           score = weights[static_cast<std::size_t>(b)] *
                                   weights[static_cast<std::size_t>(c)];
                           return true;
                       });
        return links;
    }
};

TEST(MatchEndpoints, CoincidentBucketsMatchExactlyAsHashBuckets) {
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        const Fixture fixture(seed, 600);
        EndpointBuckets hashed;
        BucketEndpointsByHash(hashed, fixture.keys);
        EndpointBuckets grouped;
        BucketCoincidentEndpoints(grouped, fixture.keys);
        EXPECT_EQ(fixture.Match(grouped), fixture.Match(hashed));
    }
}

TEST(MatchEndpoints, EveryEndIsSettledAndPairsAreMutual) {
    const Fixture fixture(7, 300);
    EndpointBuckets buckets;
    BucketCoincidentEndpoints(buckets, fixture.keys);
    const std::vector<std::int32_t> links = fixture.Match(buckets);
    const auto count = static_cast<std::int32_t>(links.size());
    for (std::int32_t e = 0; e < count; ++e) {
        const std::int32_t link = links[static_cast<std::size_t>(e)];
        ASSERT_LT(link, 0) << e;
        if (link == LinkNone) continue;
        const std::int32_t partner = link + count;
        EXPECT_EQ(links[static_cast<std::size_t>(partner)], e - count);
    }
}

TEST(MatchEndpoints, EqualScoresKeepTheFirstCandidate) {
    // Three coincident ends, all pairs scoring alike: 0 and 1 pair, 2 stays alone.
    const std::vector<EndpointKey> keys(3, EndpointKey{1.0f, 1.0f, -1.0f});
    EndpointBuckets buckets;
    BucketCoincidentEndpoints(buckets, keys);
    std::vector<std::int32_t> links(3, LinkOpen);
    std::vector<float> scores(3, NoScore);
    MatchEndpoints(buckets, scores, links, 3, ThreadProcessInfo{},
                   [](std::int32_t, std::int32_t, float& score) {
                       score = 1.0f;
                       return true;
                   });
    EXPECT_EQ(links, (std::vector<std::int32_t>{1 - 3, 0 - 3, LinkNone}));
}

TEST(BuildEndpointGrid, EndsStraddlingABorderShareABucket) {
    constexpr float Tolerance = 0.5f;
    // The box runs from 0 to 100; 2000 ends give cells of 100 / 6 pixels.
    std::vector<Point2> positions{{0, 0}, {100, 100}};
    std::mt19937 random(3);
    std::uniform_real_distribution<float> coordinate(0.0f, 100.0f);
    for (int i = 0; i < 2000; ++i)
        positions.push_back({coordinate(random), coordinate(random)});
    const std::size_t firstPair = positions.size();
    const float border = 100.0f / 3.0f;
    const std::vector<Point2> pairs{
        {border - 0.2f, 8.0f},          {border + 0.2f, 8.0f},           // vertical border
        {8.0f, 50.0f - 0.2f},           {8.0f, 50.0f + 0.2f},            // horizontal border
        {50.0f - 0.2f, border - 0.2f},  {50.0f + 0.2f, border + 0.2f},   // corner
        {border + 0.1f, border - 0.3f}, {border - 0.3f, border + 0.1f},  // corner
    };
    positions.insert(positions.end(), pairs.begin(), pairs.end());
    const std::vector<std::int32_t> links(positions.size(), LinkOpen);
    EndpointBuckets buckets;
    BuildEndpointGrid(buckets, positions, links, Tolerance);
    ASSERT_EQ(buckets.Count(), 36 + 25 + 30 + 30);
    std::vector<std::vector<std::int32_t>> bucketsOf(positions.size());
    for (std::int32_t b = 0; b < buckets.Count(); ++b)
        for (std::int32_t i = buckets.start[b]; i < buckets.start[b + 1]; ++i)
            bucketsOf[static_cast<std::size_t>(buckets.items[static_cast<std::size_t>(i)])]
                .push_back(b);
    for (std::size_t a = firstPair; a < positions.size(); a += 2) {
        SCOPED_TRACE(a - firstPair);
        bool shared = false;
        for (std::int32_t x : bucketsOf[a])
            for (std::int32_t y : bucketsOf[a + 1])
                shared = shared || x == y;
        EXPECT_TRUE(shared);
    }
}

TEST(BuildEndpointGrid, EndsWithoutLinkAreLeftOut) {
    const std::vector<Point2> positions{{0, 0}, {1, 1}, {2, 2}};
    const std::vector<std::int32_t> links{LinkNone, LinkOpen, LinkNone};
    EndpointBuckets buckets;
    BuildEndpointGrid(buckets, positions, links, 1.0f);
    EXPECT_EQ(buckets.items, (std::vector<std::int32_t>{1}));
    const std::vector<std::int32_t> none(3, LinkNone);
    BuildEndpointGrid(buckets, positions, none, 1.0f);
    EXPECT_EQ(buckets.Count(), 0);
}

}  // namespace
}  // namespace Lnt4Lib
