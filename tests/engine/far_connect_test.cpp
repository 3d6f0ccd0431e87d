#include "engine/far_connect.h"

#include <gtest/gtest.h>

#include <deque>

#include "engine/stroke_chaining.h"
#include "tests/engine/connection_fixtures.h"

namespace Lnt4Lib {
namespace {

using namespace ConnectionTest;

// Strokes made by chaining polylines, then far connected. Each polyline is chained on its
// own, as a separate object or brush job would be.
class FarConnectFixture {
public:
    void Add(const std::vector<Point2>& points, std::int32_t object = 0) {
        ObjectEdges& edges = objects.emplace_back();
        AddPolyline(edges.edges[Outline], Outline, points, object);
        std::array<bool, EdgeKindCount> mask{};
        mask[Outline] = true;
        std::vector<StrokeRecord> chained;
        ChainObjectEdges(chained, edges, BrushLinkSettings{180.0f, 0.0f}, mask,
                         ThreadProcessInfo{});
        for (const StrokeRecord& s : chained)
            in.Append(s);
        flags.resize(in.Size(), 0);
    }
    // An intersection stroke between two objects.
    void AddIntersection(Point2 a, Point2 b, std::int32_t object, std::int32_t other) {
        auto& pieces = intersections.emplace_back();
        auto& piece = pieces.Append(MakeEdge<IntersectionEdge>(2, a, b, object));
        piece.otherObject = other;
        std::vector<StrokeRecord> chained;
        ChainIntersectionEdges(chained, pieces, SceneView{}, object, other, {-1.0f},
                               ThreadProcessInfo{});
        for (const StrokeRecord& s : chained)
            in.Append(s);
        flags.resize(in.Size(), 1);
    }
    std::vector<StrokeShape> Connect(float linkLength, bool weld = false,
                                     float splitAngleDeg = 180.0f) {
        ChunkArray<StrokeRecord> out;
        FarConnectStrokes(out, in, flags, BrushLinkSettings{splitAngleDeg, linkLength}, weld,
                          ThreadProcessInfo{});
        return Describe(out);
    }

    ChunkArray<StrokeRecord> in;

private:
    std::deque<ObjectEdges> objects;  // edges must not move
    std::deque<ChunkArray<IntersectionEdge>> intersections;
    std::vector<std::uint8_t> flags;
};

TEST(FarConnectStrokes, JoinsEndsWithinTheLinkLengthOnly) {
    struct Case {
        float gap;
        float linkLength;
        std::size_t strokes;
    };
    for (const Case c : {Case{1.5f, 2.0f, 1}, Case{2.5f, 2.0f, 2}, Case{0.0005f, 0.0f, 1},
                         Case{0.002f, 0.0f, 2}}) {
        SCOPED_TRACE(c.gap);
        FarConnectFixture fixture;
        fixture.Add({{0, 0}, {10, 0}});
        fixture.Add({{10 + c.gap, 0}, {20, 0}});
        const auto shapes = fixture.Connect(c.linkLength);
        ASSERT_EQ(shapes.size(), c.strokes);
        if (c.strokes == 1) {
            EXPECT_EQ(shapes[0].points.front(), (Point2{0, 0}));
            EXPECT_EQ(shapes[0].points.back(), (Point2{20, 0}));
            EXPECT_FLOAT_EQ(shapes[0].length, 20.0f - c.gap);
        }
    }
}

TEST(FarConnectStrokes, ReversesAStrokeThatPointsTheOtherWay) {
    FarConnectFixture fixture;
    fixture.Add({{0, 0}, {10, 0}});
    fixture.Add({{20, 0}, {11, 0}});
    const auto shapes = fixture.Connect(2.0f);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].points, (std::vector<Point2>{{0, 0}, {11, 0}, {20, 0}}));
    EXPECT_EQ(shapes[0].endDirection, (Point2{-1, 0}));
}

TEST(FarConnectStrokes, ObjectsJoinOnlyWhenWeldedOrSharedByAnIntersection) {
    {
        FarConnectFixture fixture;
        fixture.Add({{0, 0}, {10, 0}}, 0);
        fixture.Add({{11, 0}, {20, 0}}, 1);
        EXPECT_EQ(fixture.Connect(2.0f, false).size(), 2u);
        FarConnectFixture welded;
        welded.Add({{0, 0}, {10, 0}}, 0);
        welded.Add({{11, 0}, {20, 0}}, 1);
        EXPECT_EQ(welded.Connect(2.0f, true).size(), 1u);
    }
    {
        // An intersection line between objects 3 and 5 continues a line of object 5.
        FarConnectFixture fixture;
        fixture.AddIntersection({0, 0}, {10, 0}, 3, 5);
        fixture.Add({{11, 0}, {20, 0}}, 5);
        EXPECT_EQ(fixture.Connect(2.0f, false).size(), 1u);
        FarConnectFixture unrelated;
        unrelated.AddIntersection({0, 0}, {10, 0}, 3, 5);
        unrelated.Add({{11, 0}, {20, 0}}, 4);
        EXPECT_EQ(unrelated.Connect(2.0f, false).size(), 2u);
    }
}

TEST(FarConnectStrokes, ClosesAStrokeIntoALoopUnlessItHeadsAtItsOwnEnd) {
    {
        // A square outline of length 100 missing 1 pixel: closes.
        FarConnectFixture fixture;
        fixture.Add({{1, 0}, {25, 0}, {25, 25}, {0, 25}, {0, 0}});
        const auto shapes = fixture.Connect(2.0f);
        ASSERT_EQ(shapes.size(), 1u);
        EXPECT_TRUE(shapes[0].closed);
    }
    // Strokes that start at (0, 0) heading right, straight at their own end point (1.5, 0):
    // 1.5 is more than a quarter of 3.5 but not of 10.
    struct Case {
        std::vector<Point2> points;
        bool closed;
    };
    for (const Case& c :
         {Case{{{0, 0}, {2, 0}, {2, 0.5f}, {1.5f, 0.5f}, {1.5f, 0}}, false},
          Case{{{0, 0}, {5.25f, 0}, {5.25f, 0.5f}, {1.5f, 0.5f}, {1.5f, 0}}, true}}) {
        SCOPED_TRACE(c.closed);
        FarConnectFixture fixture;
        fixture.Add(c.points);
        const auto shapes = fixture.Connect(2.0f);
        ASSERT_EQ(shapes.size(), 1u);
        EXPECT_EQ(shapes[0].closed, c.closed);
    }
}

TEST(FarConnectStrokes, ClosedStrokesStayClosedAndAloneAndAreSplitAgain) {
    FarConnectFixture fixture;
    fixture.Add(Square100);
    fixture.Add({{101, 0}, {150, 0}});
    ASSERT_TRUE(fixture.in[0].closed);
    EXPECT_EQ(fixture.Connect(5.0f, false, 90.0f).size(), 2u);
    FarConnectFixture sharp;
    sharp.Add(Square100);
    EXPECT_EQ(sharp.Connect(5.0f, false, 80.0f).size(), 4u);
}

// The end (0, 0) of a stroke heading right has two candidates within the link length 10:
// one straight ahead 8 away, one 2 or 5 away that turns off along (24, 7) / 25. A pair
// scores (1 - dB.dC)^4 - w d^2 with w = 1.7071067^2 / 10^2 = 0.0291421, so
//   straight: 2^4 - 64 w = 14.1349
//   turning at 2: 1.96^4 - 4 w = 14.6413 (wins)
//   turning at 5: 1.96^4 - 25 w = 14.0293 (loses)
// A weight below 1.44 or above 1.78 in place of 1.7071067 picks the other candidate.
TEST(FarConnectStrokes, ScoreWeighsTurnAgainstDistance) {
    struct Case {
        float turnGap;
        bool turnWins;
    };
    for (const Case c : {Case{2.0f, true}, Case{5.0f, false}}) {
        SCOPED_TRACE(c.turnGap);
        const Point2 turnStart{0, -c.turnGap};
        const Point2 turnEnd{24, 7 - c.turnGap};
        FarConnectFixture fixture;
        fixture.Add({{-20, 0}, {0, 0}});
        fixture.Add({{8, 0}, {40, 0}});
        fixture.Add({turnStart, turnEnd});
        const auto shapes = fixture.Connect(10.0f);
        ASSERT_EQ(shapes.size(), 2u);
        const std::vector<Point2> joined = c.turnWins
                                               ? std::vector<Point2>{{-20, 0}, turnStart, turnEnd}
                                               : std::vector<Point2>{{-20, 0}, {8, 0}, {40, 0}};
        const std::vector<Point2> alone = c.turnWins ? std::vector<Point2>{{8, 0}, {40, 0}}
                                                     : std::vector<Point2>{turnStart, turnEnd};
        EXPECT_EQ(shapes[0].points, joined);
        EXPECT_EQ(shapes[1].points, alone);
    }
}

}  // namespace
}  // namespace Lnt4Lib
