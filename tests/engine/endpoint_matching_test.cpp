/*
 * Checks that each endpoint matcher settles exactly the links that the plain pairwise sweep,
 * MatchEndpoints, settles over reference buckets. Three pairings are compared: coincident grouping
 * against hash buckets under one equality test, the angle-order walk MatchCoincidentEndpoints
 * against the sweep scored with CoincidentEndScore, and MatchNearEndpoints against the sweep over
 * one BuildEndpointGrid grid. Every run starts with links filled with LinkOpen and scores with
 * NoScore. Whole link vectors are compared, so the order in which ties are broken must agree as
 * well. Settled links are LinkNone or the partner index minus the end count, and further tests
 * bound the test calls for stacked copies and check how the grid fills its buckets.
 */
#include "engine/endpoint_matching.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>

#include "tests/support/sanitized.h"

namespace Lnt4Lib {
namespace {

// Ends on a coarse lattice so that many coincide, with whole-number scores so that ties
// are common and the tie order matters.
struct Fixture {
    // One key per end: two ends count as coincident when x, y and depth all compare equal.
    std::vector<EndpointKey> keys;
    std::vector<float> weights;  // per end; a pair scores weight[b] * weight[c]

    // The seed fixes the whole layout, so every Match call on one fixture sees the same keys and
    // weights.
    explicit Fixture(std::uint32_t seed, std::size_t count) {
        std::mt19937 random(seed);
        // Eight by eight places at two depths give 128 keys, so 600 ends average about 4.7 per key
        // and most buckets hold several ends.
        std::uniform_int_distribution<int> cell(0, 7);
        // Weights from -2 to 2 give products such as 2 × -1 = -2 or 0 × 2 = 0, so negative, zero
        // and equal scores all occur.
        std::uniform_int_distribution<int> weight(-2, 2);
        for (std::size_t e = 0; e < count; ++e) {
            EndpointKey key{static_cast<float>(cell(random)), static_cast<float>(cell(random)),
                            -1.0f - static_cast<float>(cell(random) % 2)};
            // The test below compares with ==, so these ends still match ends at x = 0 and must
            // land in the same bucket as them.
            if (e % 17 == 0) key.x = -0.0f;  // equal to 0 but not the same bits
            // A NaN depth compares unequal to everything, itself included, so ends 0, 23, 46 and
            // so on can never pass the test and stay unjoined.
            if (e % 23 == 0) key.depth = std::numeric_limits<float>::quiet_NaN();
            keys.push_back(key);
            weights.push_back(static_cast<float>(weight(random)));
        }
    }

    std::vector<std::int32_t> Match(const EndpointBuckets& buckets) const {
        const auto count = static_cast<std::int32_t>(keys.size());
        // Each call starts from fresh vectors, so both bucketings are matched from the same state.
        std::vector<std::int32_t> links(keys.size(), LinkOpen);
        std::vector<float> scores(keys.size(), NoScore);
        // The count is the number of ends, which is also the offset that the returned links
        // subtract from each partner.
        MatchEndpoints(buckets, scores, links, count, ThreadProcessInfo{},
                       [&](std::int32_t b, std::int32_t c, float& score) {
                           const EndpointKey& kb = keys[static_cast<std::size_t>(b)];
                           const EndpointKey& kc = keys[static_cast<std::size_t>(c)];
                           // The negated chain of == keeps float equality: NaN never matches,
                           // while -0 and 0 do.
                           if (!(kb.x == kc.x && kb.y == kc.y && kb.depth == kc.depth))
                               return false;
                           // Example: weights 2 and -1 score the pair -2.
                           score = weights[static_cast<std::size_t>(b)] *
                                   weights[static_cast<std::size_t>(c)];
                           return true;
                       });
        return links;
    }
};

// Twenty layouts of 600 ends each; any difference in grouping or in candidate order inside a
// bucket shows up as a differing link vector.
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

// Crowded points: the ends of a few points in directions drawn by the case, some of them
// NaN, in three kinds. The walk in angle order must settle exactly what the pairwise sweep
// over the hash buckets settles, ties and all. The sweep's cost grows with the square of a
// bucket: under the sanitizers the large cases take a quarter of their ends, buckets of
// about 170 to 380, still far above the size from which the walk takes over, with NaN and
// negative-zero directions among them.
TEST(MatchCoincidentEndpoints, SettlesAsThePairwiseSweepOverHashBuckets) {
    constexpr float Pi = 3.14159265f;
    enum class Spread { Around, HalfTurn, FewRepeated, OneDirection };
    struct Case {
        const char* name;
        Spread spread;
        std::size_t count;
        int points;
    };
    // The points field sets how many distinct keys the ends spread over, so 3000 ends on 2 points
    // make buckets of about 1500 without sanitizers.
    for (const Case& c : {Case{"all around", Spread::Around, 3000, 2},
                          Case{"within a half turn", Spread::HalfTurn, 1500, 1},
                          Case{"few directions, many ties", Spread::FewRepeated, 2000, 3},
                          Case{"one direction", Spread::OneDirection, 800, 1},
                          Case{"small buckets", Spread::Around, 400, 60},
                          Case{"small buckets, many ties", Spread::FewRepeated, 400, 60}}) {
        SCOPED_TRACE(c.name);
        // Reseeded for each case, so each case draws the same sequence whichever cases run before
        // it.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> angle(-Pi, Pi);
        std::uniform_int_distribution<int> pick(0, 1 << 20);
        std::vector<EndpointKey> keys;
        std::vector<Point2> directions;
        std::vector<std::int32_t> kinds;
        // Example: under sanitizers "all around" keeps 750 ends on 2 points, about 375 per bucket,
        // and "few directions" keeps 500 on 3, about 167; the 400-end cases are never cut.
        const std::size_t ends = lnt4test::Sanitized && c.count > 400 ? c.count / 4 : c.count;
        for (std::size_t e = 0; e < ends; ++e) {
            // Only x varies, so two ends share a key exactly when they drew the same point.
            keys.push_back({static_cast<float>(pick(random) % c.points), 2.0f, -1.0f});
            float a = angle(random);
            // Halving (-Pi, Pi) and adding Pi/4 leaves angles in (-Pi/4, 3Pi/4), a half turn.
            if (c.spread == Spread::HalfTurn) a = a * 0.5f + Pi * 0.25f;
            // Multiples of Pi/4 give eight directions, so many pairs score alike.
            if (c.spread == Spread::FewRepeated) a = static_cast<float>(pick(random) % 8) * Pi / 4;
            // All directions are equal, so directions never separate the candidates.
            if (c.spread == Spread::OneDirection) a = 0.5f;
            Point2 d{std::cos(a), std::sin(a)};
            if (e % 97 == 0) d.x = std::numeric_limits<float>::quiet_NaN();
            // End 0 meets both rules; this later assignment wins, so end 0 gets (-0, 1) rather
            // than NaN.
            if (e % 89 == 0) d = {-0.0f, 1.0f};
            directions.push_back(d);
            // About one end in three gets kind 1; only whether two kinds are equal reaches the
            // score.
            kinds.push_back(pick(random) % 3 == 0 ? 1 : 0);
        }
        const auto count = static_cast<std::int32_t>(keys.size());

        EndpointBuckets hashed;
        BucketEndpointsByHash(hashed, keys);
        std::vector<std::int32_t> pairwiseLinks(keys.size(), LinkOpen);
        std::vector<float> pairwiseScores(keys.size(), NoScore);
        // The reference result: the generic sweep over hash buckets, scoring each coincident pair
        // with CoincidentEndScore.
        MatchEndpoints(hashed, pairwiseScores, pairwiseLinks, count, ThreadProcessInfo{},
                       [&](std::int32_t b, std::int32_t c, float& score) {
                           const auto kb = keys[static_cast<std::size_t>(b)];
                           const auto kc = keys[static_cast<std::size_t>(c)];
                           if (!(kb.x == kc.x && kb.y == kc.y && kb.depth == kc.depth))
                               return false;
                           score = CoincidentEndScore(directions[static_cast<std::size_t>(b)],
                                                      directions[static_cast<std::size_t>(c)],
                                                      kinds[static_cast<std::size_t>(b)] ==
                                                          kinds[static_cast<std::size_t>(c)]);
                           return true;
                       });

        EndpointBuckets grouped;
        BucketCoincidentEndpoints(grouped, keys);
        std::vector<std::int32_t> links(keys.size(), LinkOpen);
        std::vector<float> scores(keys.size(), NoScore);
        // The walk takes directions and kinds directly, with no callback, and must still arrive at
        // the reference links.
        MatchCoincidentEndpoints(grouped, directions, kinds, scores, links, ThreadProcessInfo{});
        // Only links are compared; the scores left behind are not checked.
        EXPECT_EQ(links, pairwiseLinks);
    }
}

// Stroke ends crowded within the link length, scored as far connect scores them. The grouped
// tree search must settle exactly what the pairwise sweep settles over the same grid, ties
// included: lattice positions and compass directions make equal scores common.
TEST(MatchNearEndpoints, SettlesAsThePairwiseSweep) {
    enum class Layout { Scattered, OnePoint, Lattice, Compass, Stacked };
    struct Case {
        const char* name;
        Layout layout;
        std::size_t count;
        float linkLength;
        std::int32_t objectCount;  // 0: any two ends may join
        bool oddValues;            // some NaN and infinite positions and directions
    };
    for (const Case& c : {
             Case{"scattered, many objects", Layout::Scattered, 3000, 2.0f, 40, false},
             Case{"scattered, welded", Layout::Scattered, 2000, 2.0f, 0, false},
             Case{"one point, welded", Layout::OnePoint, 1500, 2.0f, 0, false},
             Case{"lattice ties", Layout::Lattice, 2500, 3.0f, 3, false},
             Case{"compass ties, welded", Layout::Compass, 2000, 2.0f, 0, false},
             Case{"compass ties, odd values", Layout::Compass, 1500, 4.0f, 5, true},
             Case{"stacked copies", Layout::Stacked, 2400, 2.0f, 2, false},
             Case{"stacked copies, welded", Layout::Stacked, 1800, 2.0f, 0, false},
         }) {
        SCOPED_TRACE(c.name);
        // One seed for every case, so each case's layout does not depend on the cases before it.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        std::uniform_int_distribution<int> pick(0, 1 << 20);
        const auto count = static_cast<std::int32_t>(c.count);
        std::vector<Point2> positions;
        std::vector<Point2> directions;
        std::vector<std::array<std::int32_t, 2>> objects;
        for (std::int32_t e = 0; e < count; ++e) {
            Point2 p;
            switch (c.layout) {
                case Layout::Scattered:  // dense clusters, most within one link length
                    // Cluster corners lie 30 apart with up to 4 of jitter, so two ends in one
                    // cluster can be about 5.7 apart, beyond a link length of 2, while clusters
                    // never reach each other.
                    p = {static_cast<float>(pick(random) % 4) * 30.0f + 4.0f * unit(random),
                         static_cast<float>(pick(random) % 3) * 30.0f + 4.0f * unit(random)};
                    break;
                case Layout::OnePoint:
                    p = {7.0f, 7.0f};
                    break;
                case Layout::Lattice:
                case Layout::Compass:
                    // Nine by seven integer points; with a link length of 3, an end reaches
                    // neighbours up to 3 cells away.
                    p = {static_cast<float>(pick(random) % 9),
                         static_cast<float>(pick(random) % 7)};
                    break;
                case Layout::Stacked:  // the corners of copies of one triangle
                    // e % 3 puts the ends at x = 0, 40 and 80, so each point holds a third of the
                    // ends and the points never reach each other.
                    p = {static_cast<float>(e % 3) * 40.0f, 0.0f};
                    break;
            }
            const float a = c.layout == Layout::Scattered || c.layout == Layout::OnePoint
                                ? 6.2831853f * unit(random)
                                : static_cast<float>(pick(random) % 8) * 0.78539816f;
            Point2 d{std::cos(a), std::sin(a)};
            // The x component is -1, 0 or 1 and y is 0, so some directions are zero and many dot
            // products are equal.
            if (c.layout == Layout::Compass) d = {static_cast<float>(pick(random) % 3 - 1), 0.0f};
            // Alike directions give a dot product of 1.0625 and opposite ones -0.9375, so only
            // opposite pairs score high.
            if (c.layout == Layout::Stacked) d = {pick(random) % 2 == 0 ? 1.0f : -1.0f, 0.25f};
            if (c.oddValues && e % 53 == 0) p.x = std::numeric_limits<float>::quiet_NaN();
            if (c.oddValues && e % 59 == 0) d.y = std::numeric_limits<float>::infinity();
            if (c.oddValues && e % 61 == 0) d.x = std::numeric_limits<float>::quiet_NaN();
            positions.push_back(p);
            directions.push_back(d);
            // With no objects every end gets object 0, which the welded test never looks at.
            const std::int32_t object = c.objectCount > 0 ? pick(random) % c.objectCount : 0;
            // Every fifth end may carry a second object, so an end can join through either of its
            // two entries.
            const std::int32_t second =
                c.objectCount > 0 && e % 5 == 0 ? pick(random) % c.objectCount : NoObjectKey;
            objects.push_back({object, second});
        }
        const float linkLengthSq = c.linkLength * c.linkLength;
        // The score subtracts weight × distanceSq, so an end exactly one link length away loses
        // 2.914213 whatever the link length is.
        const float weight = 2.914213f / linkLengthSq;
        const bool weld = c.objectCount == 0;
        // True when some entry of one end, other than NoObjectKey, equals some entry of the other.
        const auto share = [&](std::int32_t b, std::int32_t e) {
            const auto& kb = objects[static_cast<std::size_t>(b)];
            const auto& ke = objects[static_cast<std::size_t>(e)];
            for (const std::int32_t x : kb)
                for (const std::int32_t y : ke)
                    if (x != NoObjectKey && x == y) return true;
            return false;
        };
        // The two ends of one stroke (2k, 2k + 1) refuse each other when they point alike,
        // as a loop folding back would.
        const auto test = [&](std::int32_t b, std::int32_t e, float& score) {
            if (!weld && !share(b, e)) return false;
            const Point2 d =
                positions[static_cast<std::size_t>(b)] - positions[static_cast<std::size_t>(e)];
            const float distanceSq = Dot(d, d);
            if (distanceSq > linkLengthSq) return false;
            const Point2 db = directions[static_cast<std::size_t>(b)];
            const Point2 de = directions[static_cast<std::size_t>(e)];
            // Example: ends 4 and 5 with a dot product of 0.7 are refused; with 0.2 they may join.
            if (b / 2 == e / 2 && Dot(db, de) > 0.5f) return false;
            const float t = 1.0f - Dot(db, de);
            const float t2 = t * t;
            // Example: opposite directions give t = 2 and t2 * t2 = 16; at distance 1 with link
            // length 2 the weight is 0.7286, so the score is 15.27.
            score = t2 * t2 - weight * distanceSq;
            return true;
        };
        // Every end starts open, so the grid takes every end.
        const std::vector<std::int32_t> open(c.count, LinkOpen);
        EndpointBuckets buckets;
        BuildEndpointGrid(buckets, positions, open, c.linkLength);

        std::vector<std::int32_t> pairwiseLinks = open;
        std::vector<float> pairwiseScores(c.count, NoScore);
        MatchEndpoints(buckets, pairwiseScores, pairwiseLinks, count, ThreadProcessInfo{}, test);

        std::vector<std::int32_t> links = open;
        std::vector<float> scores(c.count, NoScore);
        const std::vector<std::array<std::int32_t, 2>> noObjects;
        MatchNearEndpoints(
            buckets,
            NearEndLayout{positions, directions, weld ? noObjects : objects, linkLengthSq, weight},
            scores, links, count, ThreadProcessInfo{}, test);
        EXPECT_EQ(links, pairwiseLinks);
        // Counts the ends that found a partner.
        std::int32_t joined = 0;
        for (const std::int32_t link : links)
            joined += link != LinkNone ? 1 : 0;
        EXPECT_GT(joined, count / 4);  // the fixture really joins ends
    }
}

// Copies of one stroke end pair stacked at one point, as thousands of copies of one object
// give: each end finds its partner among the stacked copies at a cost that grows with the
// count, not with its square.
TEST(MatchNearEndpoints, StackedCopiesCostTestsInProportionToTheirCount) {
    constexpr std::int32_t Copies = 4000;
    const std::int32_t count = 2 * Copies;
    // 8000 ends, all at (5, 5), so a single bucket holds them all.
    std::vector<Point2> positions(static_cast<std::size_t>(count), Point2{5.0f, 5.0f});
    std::vector<Point2> directions;
    for (std::int32_t e = 0; e < count; ++e)
        directions.push_back(e < Copies ? Point2{1.0f, 0.0f} : Point2{-0.6f, 0.8f});
    std::int64_t tests = 0;
    const auto test = [&](std::int32_t b, std::int32_t c, float& score) {
        ++tests;
        // Pairs within one half score 1 - 1 = 0, and pairs across the halves score 1 - (-0.6) =
        // 1.6.
        score = 1.0f - Dot(directions[static_cast<std::size_t>(b)],
                           directions[static_cast<std::size_t>(c)]);
        return true;
    };
    const std::vector<std::int32_t> open(static_cast<std::size_t>(count), LinkOpen);
    EndpointBuckets buckets;
    BuildEndpointGrid(buckets, positions, open, 2.0f);
    std::vector<std::int32_t> links = open;
    std::vector<float> scores(static_cast<std::size_t>(count), NoScore);
    // No objects and a squared link length of 4; this callback ignores distance and never uses the
    // weight.
    MatchNearEndpoints(buckets, NearEndLayout{positions, directions, {}, 4.0f, 0.7f}, scores, links,
                       count, ThreadProcessInfo{}, test);
    // A full sweep of one bucket would call the test about count² / 2 = 32 million times; the
    // bound here is 80000.
    EXPECT_LT(tests, 10 * static_cast<std::int64_t>(count));
    // The lowest open end of one direction joins the lowest open end of the other.
    for (std::int32_t e = 0; e < Copies; ++e)
        ASSERT_EQ(links[static_cast<std::size_t>(e)], e + Copies - count) << e;
}

TEST(MatchEndpoints, EveryEndIsSettledAndPairsAreMutual) {
    const Fixture fixture(7, 300);
    EndpointBuckets buckets;
    BucketCoincidentEndpoints(buckets, fixture.keys);
    const std::vector<std::int32_t> links = fixture.Match(buckets);
    const auto count = static_cast<std::int32_t>(links.size());
    for (std::int32_t e = 0; e < count; ++e) {
        const std::int32_t link = links[static_cast<std::size_t>(e)];
        // No end is left open: every settled value is negative.
        ASSERT_LT(link, 0) << e;
        if (link == LinkNone) continue;
        // Example: with 300 ends a link of -250 names partner 50, whose link must be e - 300.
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
    // Ends 0 and 1 store each other as 1 - 3 = -2 and 0 - 3 = -3.
    EXPECT_EQ(links, (std::vector<std::int32_t>{1 - 3, 0 - 3, LinkNone}));
}

TEST(BuildEndpointGrid, EndsStraddlingABorderShareABucket) {
    // Passed as the link length of the grid.
    constexpr float Tolerance = 0.5f;
    // The box runs from 0 to 100; 2000 ends give cells of 100 / 6 pixels.
    std::vector<Point2> positions{{0, 0}, {100, 100}};
    std::mt19937 random(3);
    std::uniform_real_distribution<float> coordinate(0.0f, 100.0f);
    for (int i = 0; i < 2000; ++i)
        positions.push_back({coordinate(random), coordinate(random)});
    const std::size_t firstPair = positions.size();
    // 100 / 3 is the border between the second and third of six cells; 50 lies between the third
    // and fourth.
    const float border = 100.0f / 3.0f;
    const std::vector<Point2> pairs{
        {border - 0.2f, 8.0f},          {border + 0.2f, 8.0f},           // vertical border
        {8.0f, 50.0f - 0.2f},           {8.0f, 50.0f + 0.2f},            // horizontal border
        {50.0f - 0.2f, border - 0.2f},  {50.0f + 0.2f, border + 0.2f},   // corner
        {border + 0.1f, border - 0.3f}, {border - 0.3f, border + 0.1f},  // corner
    };
    // The pairs go after the random ends, so firstPair indexes the first of them.
    positions.insert(positions.end(), pairs.begin(), pairs.end());
    const std::vector<std::int32_t> links(positions.size(), LinkOpen);
    EndpointBuckets buckets;
    BuildEndpointGrid(buckets, positions, links, Tolerance);
    // 36 of these buckets are the 6 × 6 cells over the box.
    ASSERT_EQ(buckets.Count(), 36 + 25 + 30 + 30);
    // One end can sit in several buckets, so each end gets a list.
    std::vector<std::vector<std::int32_t>> bucketsOf(positions.size());
    // start holds offsets: bucket b owns items from start[b] up to, but not including, start[b +
    // 1].
    for (std::int32_t b = 0; b < buckets.Count(); ++b)
        for (std::int32_t i = buckets.start[b]; i < buckets.start[b + 1]; ++i)
            bucketsOf[static_cast<std::size_t>(buckets.items[static_cast<std::size_t>(i)])]
                .push_back(b);
    // Steps two at a time over the four straddling pairs.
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
    // Only end 1 is open.
    const std::vector<std::int32_t> links{LinkNone, LinkOpen, LinkNone};
    EndpointBuckets buckets;
    BuildEndpointGrid(buckets, positions, links, 1.0f);
    EXPECT_EQ(buckets.items, (std::vector<std::int32_t>{1}));
    const std::vector<std::int32_t> none(3, LinkNone);
    // Rebuilding into the same object must drop its earlier contents, leaving no buckets when no
    // end is open.
    BuildEndpointGrid(buckets, positions, none, 1.0f);
    EXPECT_EQ(buckets.Count(), 0);
}

}  // namespace
}  // namespace Lnt4Lib
