#include "engine/stroke_chaining.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "tests/engine/connection_fixtures.h"

namespace Lnt4Lib {
namespace {

using namespace ConnectionTest;

constexpr int NormalAngle = static_cast<int>(EdgeKind::NormalAngle);

std::array<bool, EdgeKindCount> AllKinds() {
    std::array<bool, EdgeKindCount> mask{};
    mask.fill(true);
    return mask;
}

std::vector<StrokeRecord> ChainStrokes(ObjectEdges& edges, float splitAngleDeg) {
    std::vector<StrokeRecord> strokes;
    ChainObjectEdges(strokes, edges, BrushLinkSettings{splitAngleDeg, 2.0f}, AllKinds(),
                     ThreadProcessInfo{});
    return strokes;
}

TEST(SplitCosine, NinetyDegreesIsSlightlyBelowZero) {
    EXPECT_LT(SplitCosine(90.0f), 0.0f);
    EXPECT_GT(SplitCosine(90.0f), -1.0e-6f);
}

TEST(ChainObjectEdges, SquareOutlineSplitsOnlyBelowNinetyDegrees) {
    struct Case {
        float splitAngleDeg;
        std::size_t strokes;
        bool closed;
    };
    for (const Case c : {Case{90.0f, 1, true}, Case{180.0f, 1, true}, Case{80.0f, 4, false}}) {
        SCOPED_TRACE(c.splitAngleDeg);
        ObjectEdges edges;
        AddPolyline(edges.edges[Outline], Outline, Square100);
        const auto shapes = Describe(ChainStrokes(edges, c.splitAngleDeg));
        ASSERT_EQ(shapes.size(), c.strokes);
        for (const StrokeShape& shape : shapes) {
            EXPECT_EQ(shape.closed, c.closed);
            EXPECT_FLOAT_EQ(shape.length, 400.0f / static_cast<float>(c.strokes));
        }
        if (c.strokes == 4) {
            // Opened at the first corner met, then split at the other three; each piece
            // starts along its own side.
            EXPECT_EQ(shapes[0].points, (std::vector<Point2>{{0, 0}, {100, 0}}));
            EXPECT_EQ(shapes[0].startDirection, (Point2{1, 0}));
            EXPECT_EQ(shapes[0].endDirection, (Point2{-1, 0}));
            EXPECT_EQ(shapes[3].points, (std::vector<Point2>{{0, 100}, {0, 0}}));
        }
    }
}

TEST(ChainObjectEdges, ShortChainIsEmittedWholeDespiteSharpCorners) {
    ObjectEdges edges;
    AddPolyline(edges.edges[Outline], Outline, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    const auto shapes = Describe(ChainStrokes(edges, 0.0f));
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].points.size(), 4u);
}

TEST(ChainObjectEdges, NoSplitWithinThreePixelsOfAnEnd) {
    // A right-angle turn 2 pixels from the start, and one 10 pixels from it.
    struct Case {
        float firstLeg;
        std::size_t strokes;
    };
    for (const Case c : {Case{2.0f, 1}, Case{10.0f, 2}}) {
        SCOPED_TRACE(c.firstLeg);
        ObjectEdges edges;
        AddPolyline(edges.edges[Outline], Outline, {{0, 0}, {c.firstLeg, 0}, {c.firstLeg, 20}});
        EXPECT_EQ(ChainStrokes(edges, 45.0f).size(), c.strokes);
    }
}

TEST(ChainObjectEdges, SameKindJoinBeatsStraighterJoinOfAnotherKind) {
    // Outline arrives at (10, 0); an outline edge turns 90 degrees there, a normal-angle
    // edge goes straight on.
    ObjectEdges edges;
    AddPolyline(edges.edges[Outline], Outline, {{0, 0}, {10, 0}});
    AddPolyline(edges.edges[Outline], Outline, {{10, 0}, {10, 10}});
    AddPolyline(edges.edges[NormalAngle], NormalAngle, {{10, 0}, {20, 0}});
    const auto shapes = Describe(ChainStrokes(edges, 180.0f));
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].points, (std::vector<Point2>{{0, 0}, {10, 0}, {10, 10}}));
    EXPECT_EQ(shapes[1].points, (std::vector<Point2>{{10, 0}, {20, 0}}));
}

TEST(ChainObjectEdges, OnlyKindsInTheMaskAreChained) {
    ObjectEdges edges;
    AddPolyline(edges.edges[Outline], Outline, {{0, 0}, {10, 0}});
    AddPolyline(edges.edges[NormalAngle], NormalAngle, {{10, 0}, {20, 0}});
    std::array<bool, EdgeKindCount> mask{};
    mask[NormalAngle] = true;
    std::vector<StrokeRecord> strokes;
    ChainObjectEdges(strokes, edges, BrushLinkSettings{}, mask, ThreadProcessInfo{});
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(KindIndex(strokes[0].first.edge->kind), NormalAngle);
}

TEST(ChainObjectEdges, ZeroLengthEdgesGiveFiniteDirections) {
    ObjectEdges edges;
    AddPolyline(edges.edges[Outline], Outline, {{0, 0}, {5, 0}, {5, 0}, {10, 0}, {10, 0}});
    AddPolyline(edges.edges[Outline], Outline, {{30, 30}, {30, 30}});
    const auto shapes = Describe(ChainStrokes(edges, 10.0f));
    ASSERT_FALSE(shapes.empty());
    for (const StrokeShape& shape : shapes) {
        for (const Point2 d : {shape.startDirection, shape.endDirection}) {
            EXPECT_TRUE(std::isfinite(d.x) && std::isfinite(d.y));
            EXPECT_NEAR(Dot(d, d), 1.0f, 1e-5f);
        }
    }
}

// Three outline edges meet at (10, 0) on screen: A arrives from the left, B goes straight
// on, C turns up. B's start lies at a chosen depth; A's ends lie at -5 and -10, C's start
// at -10. Ends join only at equal depth, so a B in front or behind leaves A to C.
TEST(ChainObjectEdges, EndsJoinOnlyAtEqualDepth) {
    struct Case {
        float depthB;
        std::vector<Point2> joined;
        std::vector<Point2> alone;
    };
    const Case cases[] = {
        {-10.0f, {{0, 0}, {10, 0}, {20, 0}}, {{10, 0}, {10, 10}}},
        {-30.0f, {{0, 0}, {10, 0}, {10, 10}}, {{10, 0}, {20, 0}}},
        {-5.0f, {{0, 0}, {10, 0}, {10, 10}}, {{10, 0}, {20, 0}}},  // A's other end's depth
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depthB);
        ObjectEdges edges;
        auto& list = edges.edges[Outline];
        auto add = [&](Point2 a, Point2 b, float startDepth, float endDepth) {
            DetectedEdge& edge = list.Append(MakeEdge(Outline, a, b));
            edge.startDepth = startDepth;
            edge.endDepth = endDepth;
        };
        add({0, 0}, {10, 0}, -5.0f, -10.0f);
        add({10, 0}, {20, 0}, c.depthB, -40.0f);
        add({10, 0}, {10, 10}, -10.0f, -12.0f);
        const auto shapes = Describe(ChainStrokes(edges, 180.0f));
        ASSERT_EQ(shapes.size(), 2u);
        EXPECT_EQ(shapes[0].points, c.joined);
        EXPECT_EQ(shapes[1].points, c.alone);
    }
}

// A right-angle turn 6 pixels from one end of a 32-pixel stroke, then a right turn 2
// pixels on. At a vertex a pixels from the start, the direction onward is measured over
// min(a / 3, 3) pixels and the direction back over min((length - a) / 3, 3). At the first
// turn that is 2 pixels onward (straight up) and 3 back (straight left): 90 degrees, split
// at 75. Measured the other way round, both turns look below 75 degrees and nothing splits.
TEST(ChainObjectEdges, CornerWindowsShrinkNearTheStart) {
    struct Case {
        const char* name;
        std::vector<Point2> points;
        std::vector<Point2> first;
        std::vector<Point2> second;
    };
    const Case cases[] = {
        {"turn near the start",
         {{0, 0}, {6, 0}, {6, 2}, {30, 2}},
         {{0, 0}, {6, 0}},
         {{6, 0}, {6, 2}, {30, 2}}},
        {"turn near the end",
         {{30, 2}, {6, 2}, {6, 0}, {0, 0}},
         {{30, 2}, {6, 2}, {6, 0}},
         {{6, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectEdges edges;
        AddPolyline(edges.edges[Outline], Outline, c.points);
        const auto shapes = Describe(ChainStrokes(edges, 75.0f));
        ASSERT_EQ(shapes.size(), 2u);
        EXPECT_EQ(shapes[0].points, c.first);
        EXPECT_EQ(shapes[1].points, c.second);
    }
}

TEST(DirectionAlongStroke, WalksPastShortEdgesToTheWindowPoint) {
    ObjectEdges edges;
    AddPolyline(edges.edges[Outline], Outline, {{0, 0}, {1, 0}, {1, 0}, {1, 2}});
    const auto strokes = ChainStrokes(edges, 180.0f);
    ASSERT_EQ(strokes.size(), 1u);
    // 3 pixels along: 1 right, nothing, 2 up: the point (1, 2).
    const Point2 d = DirectionAlongStroke(strokes[0].first, StrokeWalk::Next, 3.0f);
    EXPECT_NEAR(d.x, 1.0f / std::sqrt(5.0f), 1e-6f);
    EXPECT_NEAR(d.y, 2.0f / std::sqrt(5.0f), 1e-6f);
}

// A linked open chain of edges with the given screen lengths, and one corner per interior
// vertex with the given scores, for SplitStrokeAtCorners alone.
struct SplitFixture {
    std::vector<DetectedEdge> edges;
    std::vector<CornerEntry> corners;
    StrokeRecord chain;

    SplitFixture(const std::vector<float>& lengths, const std::vector<float>& scores)
        : edges(lengths.size()), corners(scores.size()) {
        for (std::size_t e = 0; e < edges.size(); ++e) {
            edges[e].length = lengths[e];
            if (e > 0) edges[e].previous = {&edges[e - 1], 1};
            if (e + 1 < edges.size()) edges[e].next = {&edges[e + 1], 0};
            chain.length += lengths[e];
        }
        for (std::size_t k = 0; k < corners.size(); ++k) {
            corners[k].score = scores[k];
            corners[k].forward = {static_cast<float>(k), 1.0f};
            corners[k].backward = {1.0f, static_cast<float>(k)};
        }
        chain.first = {&edges.front(), 0};
        chain.last = {&edges.back(), 1};
    }

    // Each stroke as its first and last edge, its length's bits and its end directions.
    std::vector<std::array<float, 7>> Split(std::int64_t indexAfter, std::int64_t& steps) {
        std::vector<StrokeRecord> strokes;
        SplitStrokeAtCorners(strokes, chain, -0.5f, corners, indexAfter, &steps);
        std::vector<std::array<float, 7>> out;
        for (const StrokeRecord& s : strokes) {
            out.push_back({static_cast<float>(s.first.edge - edges.data()),
                           static_cast<float>(s.last.edge - edges.data()), s.length,
                           s.startDirection.x, s.startDirection.y, s.endDirection.x,
                           s.endDirection.y});
        }
        return out;
    }
};

TEST(SplitStrokeAtCorners, IndexedPartsSplitAsTheWalk) {
    struct Case {
        const char* name;
        std::vector<float> lengths;
        std::vector<float> scores;
    };
    std::vector<Case> cases;
    const std::size_t n = 3000;
    // A zigzag whose every corner is equally sharp splits at every corner it may.
    cases.push_back({"zigzag", std::vector<float>(n, 2.0f), std::vector<float>(n - 1, -1.0f)});
    // Sharper towards the end: each part's best corner lies near its far end.
    std::vector<float> falling(n - 1);
    for (std::size_t k = 0; k < falling.size(); ++k)
        falling[k] = -0.6f - 0.4f * static_cast<float>(k) / static_cast<float>(n);
    cases.push_back({"sharper towards the end", std::vector<float>(n, 1.5f), falling});
    // Lengths of many sizes, zero among them, so float sums round; scores with ties and NaN.
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    std::vector<float> mixedLengths(n);
    std::vector<float> mixedScores(n - 1);
    for (float& l : mixedLengths) {
        const float r = next();
        l = r < 0.1f   ? 0.0f
            : r < 0.5f ? 0.1f * next()
            : r < 0.9f ? 3.0f * next()
                       : 1000.0f * next();
    }
    for (float& s : mixedScores) {
        const float r = next();
        s = r < 0.05f  ? std::numeric_limits<float>::quiet_NaN()
            : r < 0.5f ? -1.0f
                       : std::round(8.0f * next()) / 4.0f - 1.0f;
    }
    cases.push_back({"mixed", mixedLengths, mixedScores});
    // The end margin falls between equal sums: the last sure corners decide.
    cases.push_back({"straight", std::vector<float>(n, 0.25f), std::vector<float>(n - 1, 1.0f)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SplitFixture walked(c.lengths, c.scores);
        SplitFixture indexed(c.lengths, c.scores);
        std::int64_t walkSteps = 0;
        std::int64_t indexSteps = 0;
        const auto expected = walked.Split(INT64_MAX, walkSteps);
        const auto got = indexed.Split(0, indexSteps);
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            for (std::size_t f = 0; f < got[i].size(); ++f)
                EXPECT_EQ(std::bit_cast<std::uint32_t>(got[i][f]),
                          std::bit_cast<std::uint32_t>(expected[i][f]))
                    << "stroke " << i << " field " << f;
        }
        for (std::size_t e = 0; e < n; ++e) {
            EXPECT_EQ(indexed.edges[e].next.edge == nullptr, walked.edges[e].next.edge == nullptr);
            EXPECT_EQ(indexed.edges[e].previous.edge == nullptr,
                      walked.edges[e].previous.edge == nullptr);
        }
        EXPECT_LE(indexSteps, walkSteps);
    }
}

TEST(SplitStrokeAtCorners, ZigzagCostsItsLengthNotItsSquare) {
    // Every corner sharp: the walk took each part from its start to its end, once per split.
    const std::size_t n = 4096;
    SplitFixture zigzag(std::vector<float>(n, 2.0f), std::vector<float>(n - 1, -1.0f));
    std::int64_t steps = 0;
    const auto strokes = zigzag.Split(-1, steps);
    EXPECT_GT(strokes.size(), n / 4);
    EXPECT_LE(steps, static_cast<std::int64_t>(6 * n));
}

TEST(ChainIntersectionEdges, ChainNamesTheObjectCarryingMostOfItFirst) {
    struct Case {
        float onA;  // pixels measured on object 3 (side 0)
        std::int32_t primary;
    };
    for (const Case c : {Case{30.0f, 5}, Case{70.0f, 3}, Case{50.0f, 5}}) {
        SCOPED_TRACE(c.onA);
        ChunkArray<IntersectionEdge> edges;
        auto& a = edges.Append(MakeEdge<IntersectionEdge>(2, {0, 0}, {c.onA, 0}, 3));
        a.side = 0;
        a.otherObject = 5;
        a.faceIndex = 30;
        a.otherFace = 50;
        auto& b = edges.Append(MakeEdge<IntersectionEdge>(2, {c.onA, 0}, {100, 0}, 5));
        b.side = 1;
        b.otherObject = 3;
        b.faceIndex = 50;
        b.otherFace = 30;
        std::vector<StrokeRecord> strokes;
        ChainIntersectionEdges(strokes, edges, SceneView{}, 3, 5, {SplitCosine(90.0f)},
                               ThreadProcessInfo{});
        ASSERT_EQ(strokes.size(), 1u);
        EXPECT_FLOAT_EQ(strokes[0].length, 100.0f);
        for (const IntersectionEdge& edge : edges) {
            EXPECT_EQ(edge.objectIndex, c.primary);
            EXPECT_EQ(edge.otherObject, c.primary == 3 ? 5 : 3);
            EXPECT_EQ(edge.faceIndex, c.primary == 3 ? 30 : 50);
        }
    }
}

TEST(ChainIntersectionEdges, EndsJoinOnlyWithinTheToleranceAndLineSet) {
    struct Case {
        float gap;
        std::int32_t secondLineSet;
        std::size_t strokes;
    };
    for (const Case c : {Case{0.00005f, 0, 1}, Case{0.001f, 0, 2}, Case{0.0f, 1, 2}}) {
        SCOPED_TRACE(c.gap);
        ChunkArray<IntersectionEdge> edges;
        edges.Append(MakeEdge<IntersectionEdge>(2, {0, 0}, {10, 0}, 0));
        auto& b = edges.Append(MakeEdge<IntersectionEdge>(2, {10 + c.gap, 0}, {20, 0}, 0));
        b.lineSet = c.secondLineSet;
        std::vector<StrokeRecord> strokes;
        ChainIntersectionEdges(strokes, edges, SceneView{}, 0, 1, {-1.0f, -1.0f},
                               ThreadProcessInfo{});
        EXPECT_EQ(strokes.size(), c.strokes);
    }
}

// Two pieces meeting at one screen point join when their depths there differ by at most
// sqrt(tolerance), with tolerance = 9.999999e-9 / |scale.x scale.y| in orthographic views
// and zMax^2 times that in perspective ones, zMax the nearer depth; nearer than the near
// plane only equal depths join. Both views here have |scale.x scale.y| = 1e-6: the depths
// may differ by 0.1 (orthographic) or a tenth of the nearer depth (perspective).
TEST(ChainIntersectionEdges, EndsJoinWithinTheDepthTolerance) {
    struct Case {
        const char* name;
        std::int32_t projection;
        float depthA;
        float depthB;
        bool joined;
    };
    const Case cases[] = {
        {"orthographic, within", ProjectionOrthographic, -2.0f, -2.09f, true},
        {"orthographic, beyond", ProjectionOrthographic, -2.0f, -2.11f, false},
        {"perspective, within", ProjectionPerspective, -10.0f, -10.9f, true},
        {"perspective, beyond", ProjectionPerspective, -10.0f, -11.05f, false},
        {"perspective, beyond, swapped", ProjectionPerspective, -11.05f, -10.0f, false},
        {"at the near plane", ProjectionPerspective, -0.1f, -0.1005f, true},
        {"before the near plane", ProjectionPerspective, -0.05f, -0.0501f, false},
        {"before the near plane, equal", ProjectionPerspective, -0.05f, -0.05f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneView view;
        view.projection = c.projection;
        view.scale = {-0.001f, 0.001f};  // a negative product counts by its size
        view.nearZ = -0.1f;
        ChunkArray<IntersectionEdge> edges;
        edges.Append(MakeEdge<IntersectionEdge>(2, {0, 0}, {10, 0}, 0)).endDepth = c.depthA;
        edges.Append(MakeEdge<IntersectionEdge>(2, {10, 0}, {20, 0}, 0)).startDepth = c.depthB;
        std::vector<StrokeRecord> strokes;
        ChainIntersectionEdges(strokes, edges, view, 0, 1, {-1.0f}, ThreadProcessInfo{});
        EXPECT_EQ(strokes.size(), c.joined ? 1u : 2u);
    }
}

TEST(ChainIntersectionEdges, PieceOfUnknownLineSetIsInvalidInput) {
    ChunkArray<IntersectionEdge> edges;
    edges.Append(MakeEdge<IntersectionEdge>(2, {0, 0}, {10, 0}, 0)).lineSet = 2;
    std::vector<StrokeRecord> strokes;
    EXPECT_THROW(
        ChainIntersectionEdges(strokes, edges, SceneView{}, 0, 1, {0.0f}, ThreadProcessInfo{}),
        std::runtime_error);
}

}  // namespace
}  // namespace Lnt4Lib
