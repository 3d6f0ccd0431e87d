#include "engine/stroke_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

#include "engine/texmap_interface.h"
#include "tests/engine/constant_map.h"

namespace Lnt4Lib {
namespace {

using testing::ConstantMap;

constexpr float GeometryTolerance = 1e-4f;

// A chain of edges through the given points, linked as the connection pass links them.
// flipped[i] stores edge i with its ends swapped, so the walk enters it at end 1.
class Chain {
public:
    Chain(const std::vector<Point2>& points, bool closed, std::vector<bool> flipped = {},
          std::int32_t kind = 0) {
        const std::size_t count = closed ? points.size() : points.size() - 1;
        flipped.resize(count, false);
        for (std::size_t i = 0; i < count; ++i) {
            DetectedEdge& e = edges.emplace_back();
            Point2 a = points[i];
            Point2 b = points[(i + 1) % points.size()];
            float za = -1.0f - static_cast<float>(i);
            float zb = -2.0f - static_cast<float>(i);
            if (flipped[i]) {
                std::swap(a, b);
                std::swap(za, zb);
            }
            e.kind = static_cast<EdgeKind>(kind);
            e.start = a;
            e.end = b;
            e.startDepth = za;
            e.endDepth = zb;
            e.length = std::hypot(b.x - a.x, b.y - a.y);
            e.direction = e.length > 0.0f ? (b - a) * (1.0f / e.length) : Point2{1.0f, 0.0f};
            entered.push_back(flipped[i] ? 1 : 0);
        }
        for (std::size_t i = 0; i + 1 < count; ++i) {
            edges[i].next = {&edges[i + 1], entered[i + 1]};
            edges[i + 1].previous = {&edges[i], 1 - entered[i]};
        }
        if (closed) {
            edges.back().next = {&edges.front(), entered.front()};
            edges.front().previous = {&edges.back(), 1 - entered.back()};
        }
        stroke.closed = closed;
        stroke.first = {&edges.front(), entered.front()};
        stroke.last = {&edges.back(), 1 - entered.back()};
        for (const DetectedEdge& e : edges)
            stroke.length += e.length;
    }

    std::deque<DetectedEdge> edges;  // deque: links stay valid while it grows
    std::vector<std::int32_t> entered;
    StrokeRecord stroke;
};

struct Piece {
    StrokePoint from, to;
    std::int32_t priority = 0;
    std::int32_t kind = 0;
    std::int32_t objectIndex = -1;  // of the surface context when the piece was stamped
    std::int32_t faceIndex = -1;
};

class RecordingSink : public StrokePieceSink {
public:
    void StampSegment(const StrokePoint& from, const StrokePoint& to, std::int32_t priority,
                      std::int32_t edgeKind) override {
        pieces.push_back({from, to, priority, edgeKind, -1, -1});
        if (context != nullptr) {
            pieces.back().objectIndex = context->objectIndex;
            pieces.back().faceIndex = context->faceIndex;
        }
    }
    std::vector<Piece> pieces;
    const TexmapContext3D* context = nullptr;
};

class DrawRecordingDelegate : public LineEffectDrawDelegate {
public:
    bool IsReverseOrder() override { return false; }
    bool BeginLineSet(const LineSetSettings&, std::int32_t, bool) override { return true; }
    void BeginStroke(float, float, float, float, std::int32_t, float, float) override {}
    void Segment(std::int32_t edgeKind, const Point2& from, const Point2& to) override {
        segments.push_back({edgeKind, from, to});
    }
    void EndStroke() override {}
    void EndLineSet() override {}

    struct Call {
        std::int32_t kind;
        Point2 from, to;
    };
    std::vector<Call> segments;
};

void ExpectPoint(Point2 actual, Point2 expected) {
    EXPECT_NEAR(actual.x, expected.x, GeometryTolerance);
    EXPECT_NEAR(actual.y, expected.y, GeometryTolerance);
}

bool IsFinite(const StrokePoint& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.depth) &&
           std::isfinite(p.fraction) && std::isfinite(p.offset);
}

// A worker's geometry over an orthographic 1:1 view with its own sink and delegate.
class StrokeGeometryTest : public ::testing::Test {
protected:
    StrokeGeometryTest() {
        view.projection = ProjectionOrthographic;
        sink.context = &context;
    }

    StrokeGeometry Make() { return StrokeGeometry(view, brush, excluded, noise, &context, sink); }

    // Draws the whole stroke from its first end as the drawing pass would.
    EdgeLink DrawAll(StrokeGeometry& g, const Chain& chain, bool normalsNeeded = false,
                     float startExtension = 0.0f, float endExtension = 0.0f) {
        g.StartStroke(chain.stroke.length + startExtension + endExtension);
        if (normalsNeeded) g.state.nextNormal = StartNormal(chain.stroke.first, 0, false);
        if (startExtension > 0.0f) {
            g.state.previousNormal = g.state.nextNormal;
            g.DrawStrokeExtension(chain.stroke.first, 99, startExtension, false, &delegate);
        }
        const EdgeLink last =
            g.DrawStrokeEdges(chain.stroke.first, 0, normalsNeeded, false, false, &delegate);
        if (endExtension > 0.0f) g.DrawStrokeExtension(last, 99, endExtension, true, &delegate);
        return last;
    }

    SceneView view;
    BrushSettings brush;
    std::vector<std::int32_t> excluded;
    LatticeNoise noise;
    TexmapContext3D context{nullptr};
    RecordingSink sink;
    DrawRecordingDelegate delegate;
};

TEST(StrokeGeometryStart, OpenStrokeRunsAlongTheDirectionAngle) {
    Chain chain({{0.0f, 0.0f}, {10.0f, 0.0f}, {20.0f, 1.0f}}, false);
    const StrokeStart along = ChooseStrokeStart(chain.stroke, 1.0f, 0.0f, {1.0f, 1.0f}, true);
    EXPECT_EQ(along, (StrokeStart{0, chain.stroke.first}));
    // Against (cos, sin): starts at its last end.
    const StrokeStart against = ChooseStrokeStart(chain.stroke, -1.0f, 0.0f, {1.0f, 1.0f}, true);
    EXPECT_EQ(against, (StrokeStart{1, chain.stroke.last}));
}

TEST(StrokeGeometryStart, ClosedSquareStartsAgainstTheDirection) {
    // Counter-clockwise in screen coordinates: positive cross-product sum, so t = 0 before
    // the camera rule; the left edge (index 3) lies furthest against (1, 0).
    Chain square({{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 10.0f}, {0.0f, 10.0f}}, true);
    const StrokeStart normalOff = ChooseStrokeStart(square.stroke, 1.0f, 0.0f, {1.0f, 1.0f}, true);
    const StrokeStart normalOn = ChooseStrokeStart(square.stroke, 1.0f, 0.0f, {1.0f, 1.0f}, false);
    const StrokeStart mirroredOff =
        ChooseStrokeStart(square.stroke, 1.0f, 0.0f, {-1.0f, 1.0f}, true);
    EXPECT_EQ(normalOn, (StrokeStart{0, {&square.edges[3], 0}}));
    // A normal camera with loop direction off, or a mirrored one with it on, flips.
    EXPECT_EQ(normalOff, (StrokeStart{1, {&square.edges[3], 1}}));
    EXPECT_EQ(mirroredOff, normalOn);
    EXPECT_NE(mirroredOff.t, normalOff.t);
}

TEST(StrokeGeometryStart, ClockwiseLoopWalksBackwards) {
    Chain square({{0.0f, 0.0f}, {0.0f, 10.0f}, {10.0f, 10.0f}, {10.0f, 0.0f}}, true);
    const StrokeStart start = ChooseStrokeStart(square.stroke, 1.0f, 0.0f, {1.0f, 1.0f}, false);
    // Walking backwards, the left edge (index 0) is entered at its end 1.
    EXPECT_EQ(start, (StrokeStart{1, {&square.edges[0], 1}}));
}

TEST(StrokeGeometryNormal, JointNormals) {
    Chain straight({{0.0f, 0.0f}, {10.0f, 0.0f}, {30.0f, 0.0f}}, false);
    ExpectPoint(JointNormal({&straight.edges[0], 0}, 0, false), {0.0f, 1.0f});
    ExpectPoint(JointNormal({&straight.edges[0], 0}, 0, true), {0.0f, -1.0f});
    // Without a neighbour: the perpendicular of the edge itself.
    ExpectPoint(JointNormal({&straight.edges[1], 0}, 0, false), {0.0f, 1.0f});

    Chain corner({{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 20.0f}}, false);
    const float h = std::sqrt(0.5f);
    ExpectPoint(JointNormal({&corner.edges[0], 0}, 0, false), {-h, h});

    // An exact U-turn gives the first edge's direction.
    Chain uTurn({{0.0f, 0.0f}, {10.0f, 0.0f}, {5.0f, 0.0f}}, false);
    ExpectPoint(JointNormal({&uTurn.edges[0], 0}, 0, false), {1.0f, 0.0f});

    // An edge stored backwards gives the same normal for the same walk.
    Chain flipped({{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 20.0f}}, false, {true, false});
    ExpectPoint(JointNormal(flipped.stroke.first, 0, false), {-h, h});
}

TEST(StrokeGeometryNormal, ZeroLengthEdgesGiveUnitNormals) {
    Chain dot({{4.0f, 4.0f}, {4.0f, 4.0f}}, false);
    ExpectPoint(JointNormal(dot.stroke.first, 0, false), {0.0f, 1.0f});
    ExpectPoint(StartNormal(dot.stroke.first, 0, false), {0.0f, 1.0f});
    Chain twoDots({{4.0f, 4.0f}, {4.0f, 4.0f}, {4.0f, 4.0f}}, false);
    ExpectPoint(JointNormal(twoDots.stroke.first, 0, false), {1.0f, 0.0f});
}

TEST(StrokeGeometryNormal, StartNormalPointsLikeTheEdgeNormals) {
    Chain corner({{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 20.0f}}, false);
    ExpectPoint(StartNormal(corner.stroke.first, 0, false), {0.0f, 1.0f});
    ExpectPoint(StartNormal(corner.stroke.first, 0, true), {0.0f, -1.0f});
    // A closed square averages the start edge with the loop's last edge.
    Chain square({{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 10.0f}, {0.0f, 10.0f}}, true);
    const float h = std::sqrt(0.5f);
    ExpectPoint(StartNormal(square.stroke.first, 0, false), {h, h});
}

TEST(StrokeGeometryDepth, InterpolateDepth) {
    struct Case {
        float z0, z1, q;
        bool ortho;
        float expected;
    };
    for (const Case& c :
         {Case{-1.0f, -3.0f, 0.5f, true, -2.0f}, Case{-1.0f, -3.0f, 0.5f, false, -1.5f},
          Case{-1.0f, -3.0f, 0.0f, false, -1.0f}, Case{-1.0f, -3.0f, 1.0f, false, -3.0f},
          Case{-1.0f, -3.0f, -0.5f, false, -1.0f}, Case{2.0f, -2.0f, 0.5f, false, 0.0f},
          Case{0.0f, 0.0f, 0.5f, false, 0.0f}}) {
        SCOPED_TRACE(c.q);
        EXPECT_FLOAT_EQ(InterpolateDepth(c.z0, c.z1, c.q, c.ortho), c.expected);
    }
}

TEST_F(StrokeGeometryTest, StraightStrokeGivesOnePiecePerEdge) {
    Chain chain({{0.0f, 0.0f}, {10.0f, 0.0f}, {20.0f, 0.0f}, {30.0f, 0.0f}}, false,
                {false, true, false}, static_cast<std::int32_t>(EdgeKind::Wire));
    for (std::size_t i = 0; i < 3; ++i) {
        chain.edges[i].objectIndex = static_cast<std::int32_t>(i) + 3;
        chain.edges[i].faceIndex = static_cast<std::int32_t>(i) * 10;
    }
    StrokeGeometry g = Make();
    const EdgeLink last = DrawAll(g, chain);
    EXPECT_EQ(last, (EdgeLink{&chain.edges[2], 0}));
    ASSERT_EQ(sink.pieces.size(), 3u);
    ASSERT_EQ(delegate.segments.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Piece& p = sink.pieces[static_cast<std::size_t>(i)];
        EXPECT_NEAR(p.from.x, 10.0f * static_cast<float>(i), GeometryTolerance);
        EXPECT_NEAR(p.to.x, 10.0f * static_cast<float>(i + 1), GeometryTolerance);
        EXPECT_NEAR(p.from.fraction, static_cast<float>(i) / 3.0f, GeometryTolerance);
        EXPECT_NEAR(p.to.fraction, static_cast<float>(i + 1) / 3.0f, GeometryTolerance);
        EXPECT_EQ(p.priority, 40);
        EXPECT_EQ(p.kind, static_cast<std::int32_t>(EdgeKind::Wire));
        // The stamping finds the piece's surface through the context.
        EXPECT_EQ(p.objectIndex, i + 3);
        EXPECT_EQ(p.faceIndex, i * 10);
        ExpectPoint(delegate.segments[static_cast<std::size_t>(i)].from, {p.from.x, p.from.y});
    }
    // The flipped middle edge is entered at its end 1: depths follow the walk.
    EXPECT_EQ(sink.pieces[1].from.depth, -2.0f);
    EXPECT_EQ(sink.pieces[1].to.depth, -3.0f);
    EXPECT_FLOAT_EQ(g.state.distanceDrawn, 30.0f);
}

TEST_F(StrokeGeometryTest, IntersectionEdgesOfOutlinedStrokesLieOnTop) {
    Chain chain({{0.0f, 0.0f}, {10.0f, 0.0f}}, false, {},
                static_cast<std::int32_t>(EdgeKind::Intersection));
    StrokeGeometry g = Make();
    g.StartStroke(10.0f);
    g.DrawStrokeEdges(chain.stroke.first, 0, false, false, false, nullptr);
    g.DrawStrokeEdges(chain.stroke.first, 0, false, false, true, nullptr);
    ASSERT_EQ(sink.pieces.size(), 2u);
    EXPECT_EQ(sink.pieces[0].priority, 90);
    EXPECT_EQ(sink.pieces[1].priority, 99);
}

TEST_F(StrokeGeometryTest, ClosedSquareWalksEveryEdgeOnce) {
    Chain square({{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 10.0f}, {0.0f, 10.0f}}, true);
    const StrokeStart start = ChooseStrokeStart(square.stroke, 1.0f, 0.0f, {1.0f, 1.0f}, false);
    StrokeGeometry g = Make();
    g.StartStroke(square.stroke.length);
    g.DrawStrokeEdges(start.link, start.t, true, false, false, &delegate);
    ASSERT_EQ(sink.pieces.size(), 4u);
    // From the left edge's top end down, then round.
    ExpectPoint({sink.pieces[0].from.x, sink.pieces[0].from.y}, {0.0f, 10.0f});
    ExpectPoint({sink.pieces[3].to.x, sink.pieces[3].to.y}, {0.0f, 10.0f});
    EXPECT_NEAR(sink.pieces[3].to.fraction, 1.0f, GeometryTolerance);
}

TEST_F(StrokeGeometryTest, NormalOffsetMovesTheCornerAlongTheJointNormal) {
    Chain corner({{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 20.0f}}, false);
    StrokeGeometry g = Make();
    g.state.normalOffset = 2.0f;
    g.state.strokeOffset = {1.0f, 0.0f};
    DrawAll(g, corner, true);
    ASSERT_EQ(sink.pieces.size(), 2u);
    const float h = std::sqrt(0.5f) * 2.0f;
    ExpectPoint({sink.pieces[0].from.x, sink.pieces[0].from.y}, {1.0f, 2.0f});
    ExpectPoint({sink.pieces[0].to.x, sink.pieces[0].to.y}, {11.0f - h, h});
    ExpectPoint({sink.pieces[1].from.x, sink.pieces[1].from.y}, {11.0f - h, h});
    ExpectPoint({sink.pieces[1].to.x, sink.pieces[1].to.y}, {9.0f, 20.0f});
}

TEST_F(StrokeGeometryTest, ZeroLengthStrokeHasZeroFractionsAndNoNaN) {
    Chain dot({{4.0f, 4.0f}, {4.0f, 4.0f}}, false);
    brush.noiseAmount = 1.0f;
    brush.strokeStyle = Lnt4Lib::StrokeStyle::Dashed;
    StrokeGeometry g = Make();
    g.state.normalOffset = 1.0f;
    g.state.dashRandom.SetSeed(5);
    g.NextDash();
    DrawAll(g, dot, true);
    // Every part has length 0, so the dashes stamp nothing; the solid brush stamps it.
    EXPECT_TRUE(sink.pieces.empty());
    brush.strokeStyle = Lnt4Lib::StrokeStyle::Solid;
    StrokeGeometry solid = Make();
    solid.state.normalOffset = 1.0f;
    DrawAll(solid, dot, true);
    ASSERT_FALSE(sink.pieces.empty());
    for (const Piece& p : sink.pieces) {
        EXPECT_TRUE(IsFinite(p.from) && IsFinite(p.to));
        EXPECT_EQ(p.from.fraction, 0.0f);
        EXPECT_EQ(p.to.fraction, 0.0f);
    }
    EXPECT_TRUE(std::isfinite(solid.state.nextNormal.x) && std::isfinite(solid.state.nextNormal.y));
}

TEST_F(StrokeGeometryTest, ExtensionsExtendTheStrokeStraight) {
    Chain chain({{0.0f, 0.0f}, {10.0f, 0.0f}}, false);
    StrokeGeometry g = Make();
    DrawAll(g, chain, false, 5.0f, 5.0f);
    ASSERT_EQ(sink.pieces.size(), 3u);
    ASSERT_EQ(delegate.segments.size(), 3u);
    const float xs[4] = {-5.0f, 0.0f, 10.0f, 15.0f};
    const float fractions[4] = {0.0f, 0.25f, 0.75f, 1.0f};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(sink.pieces[i].from.x, xs[i], GeometryTolerance);
        EXPECT_NEAR(sink.pieces[i].to.x, xs[i + 1], GeometryTolerance);
        EXPECT_NEAR(sink.pieces[i].from.fraction, fractions[i], GeometryTolerance);
        EXPECT_NEAR(sink.pieces[i].to.fraction, fractions[i + 1], GeometryTolerance);
    }
    // The extensions keep the depth of the end they continue.
    EXPECT_EQ(sink.pieces[0].from.depth, -1.0f);
    EXPECT_EQ(sink.pieces[2].to.depth, -2.0f);
}

TEST_F(StrokeGeometryTest, ExcludedKindsCallSegmentButStampNothing) {
    Chain chain({{0.0f, 0.0f}, {10.0f, 0.0f}, {20.0f, 0.0f}}, false, {},
                static_cast<std::int32_t>(EdgeKind::Wire));
    excluded = {static_cast<std::int32_t>(EdgeKind::Wire)};
    StrokeGeometry g = Make();
    DrawAll(g, chain);
    EXPECT_EQ(delegate.segments.size(), 2u);
    EXPECT_TRUE(sink.pieces.empty());
}

TEST_F(StrokeGeometryTest, DashesCutPiecesAndCarryOverBetweenPieces) {
    brush.strokeStyle = Lnt4Lib::StrokeStyle::Dashed;
    brush.strokeLength = 3.0f;
    brush.strokeSpace = 2.0f;
    StrokeGeometry g = Make();
    g.NextDash();
    EXPECT_EQ(g.state.dashLength, 3.0f);
    EXPECT_EQ(g.state.gapLength, 2.0f);
    g.StampStrokePiece({0.0f, 0.0f, -1.0f, 0.0f, 0.0f}, {10.0f, 0.0f, -1.0f, 0.5f, 0.0f}, 50, 5);
    // This piece ends exactly at the end of a gap: new lengths wait for the next piece.
    EXPECT_EQ(g.state.dashPosition, 5.0f);
    // Two draws of two values: the first lengths and those after the first gap.
    Random16 fourValues;
    fourValues.Skip(4);
    EXPECT_EQ(g.state.dashRandom, fourValues);
    g.StampStrokePiece({10.0f, 0.0f, -1.0f, 0.5f, 0.0f}, {14.0f, 0.0f, -1.0f, 0.7f, 0.0f}, 50, 5);
    ASSERT_EQ(sink.pieces.size(), 3u);
    const float expected[3][2] = {{0.0f, 3.0f}, {5.0f, 8.0f}, {10.0f, 13.0f}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(sink.pieces[i].from.x, expected[i][0], GeometryTolerance);
        EXPECT_NEAR(sink.pieces[i].to.x, expected[i][1], GeometryTolerance);
        EXPECT_NEAR(sink.pieces[i].to.fraction, expected[i][1] * 0.05f, GeometryTolerance);
    }
    EXPECT_EQ(g.state.dashPosition, 4.0f);
    fourValues.Skip(2);
    EXPECT_EQ(g.state.dashRandom, fourValues);
}

TEST_F(StrokeGeometryTest, ZeroLengthPieceLeavesTheDashPosition) {
    brush.strokeStyle = Lnt4Lib::StrokeStyle::Dashed;
    StrokeGeometry g = Make();
    g.NextDash();
    g.state.dashPosition = 1.5f;
    g.StampStrokePiece({3.0f, 3.0f, -1.0f, 0.0f, 0.0f}, {3.0f, 3.0f, -1.0f, 0.0f, 0.0f}, 50, 5);
    EXPECT_TRUE(sink.pieces.empty());
    EXPECT_EQ(g.state.dashPosition, 1.5f);
}

TEST_F(StrokeGeometryTest, DashesWithoutLengthStampSolid) {
    brush.strokeStyle = Lnt4Lib::StrokeStyle::Dashed;
    struct Case {
        float dash, gap;
    };
    // Lengths of 0 (a size scale of 0) and a pattern far below the piece's float spacing.
    for (const Case& c : {Case{0.0f, 0.0f}, Case{-1.0f, 0.0f}, Case{1e-7f, 1e-7f}}) {
        SCOPED_TRACE(c.dash);
        sink.pieces.clear();
        brush.strokeLength = c.dash;
        brush.strokeSpace = c.gap;
        StrokeGeometry g = Make();
        g.NextDash();
        g.StampStrokePiece({0.0f, 0.0f, -1.0f, 0.0f, 0.0f}, {1000.0f, 0.0f, -1.0f, 1.0f, 0.0f}, 50,
                           5);
        ASSERT_FALSE(sink.pieces.empty());
        EXPECT_EQ(sink.pieces.back().to.x, 1000.0f);
    }
}

TEST_F(StrokeGeometryTest, NextDashVariesAndNeverGoesNegative) {
    brush.strokeLength = 4.0f;
    brush.strokeLengthRnd = 2.0f;
    brush.strokeSpace = 3.0f;
    brush.strokeSpaceRnd = 0.5f;
    StrokeGeometry g = Make();
    g.state.dashRandom.SetSeed(1234);
    Random16 check(1234);
    for (int i = 0; i < 100; ++i) {
        g.NextDash();
        const float r1 = static_cast<float>(check.Next());
        const float r2 = static_cast<float>(check.Next());
        ASSERT_EQ(g.state.dashLength,
                  std::max(((r1 / 32768.0f - 1.0f) * 2.0f + 1.0f) * 4.0f, 0.0f));
        ASSERT_EQ(g.state.gapLength, std::max(((r2 / 32768.0f - 1.0f) * 0.5f + 1.0f) * 3.0f, 0.0f));
    }
}

TEST_F(StrokeGeometryTest, NoiseWobblesAlongTheNormal) {
    Chain chain({{0.0f, 0.0f}, {40.0f, 0.0f}}, false);
    brush.noiseAmount = 2.0f;
    brush.noiseCycle = 20.0f;
    StrokeGeometry g = Make();
    DrawAll(g, chain, true);
    ASSERT_GT(sink.pieces.size(), 4u);
    EXPECT_NEAR(sink.pieces.front().from.x, 0.0f, GeometryTolerance);
    EXPECT_NEAR(sink.pieces.back().to.x, 40.0f, GeometryTolerance);
    for (std::size_t i = 0; i < sink.pieces.size(); ++i) {
        const Piece& p = sink.pieces[i];
        // Pushed along the normal (0, 1) by the sine: y = 2 sin(2 pi x / 20).
        EXPECT_NEAR(p.to.y, 2.0f * std::sin(6.2831855f * p.to.x / 20.0f), 1e-3f);
        EXPECT_EQ(p.to.y, p.to.offset);
        if (i > 0) {
            EXPECT_EQ(p.from, sink.pieces[i - 1].to);
        }
    }
    EXPECT_FLOAT_EQ(g.state.distanceDrawn, 40.0f);
}

TEST_F(StrokeGeometryTest, ConstantNoiseMapShiftsButStaysOnePiece) {
    Chain chain({{0.0f, 0.0f}, {40.0f, 0.0f}}, false);
    brush.noiseMap = std::make_shared<ConstantMap>(0.5f);
    brush.noiseMapOpacity = 2.0f;
    StrokeGeometry g = Make();
    DrawAll(g, chain, true);
    ASSERT_EQ(sink.pieces.size(), 1u);
    ExpectPoint({sink.pieces[0].from.x, sink.pieces[0].from.y}, {0.0f, 1.0f});
    ExpectPoint({sink.pieces[0].to.x, sink.pieces[0].to.y}, {40.0f, 1.0f});
}

TEST_F(StrokeGeometryTest, NoiseWithoutCycleDrawsNoNaN) {
    Chain chain({{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 10.0f}}, false);
    brush.noiseAmount = 2.0f;
    brush.noiseCycle = 0.0f;
    brush.noiseAmountRandom = 0.5f;
    StrokeGeometry g = Make();
    DrawAll(g, chain, true);
    ASSERT_FALSE(sink.pieces.empty());
    for (const Piece& p : sink.pieces)
        EXPECT_TRUE(IsFinite(p.from) && IsFinite(p.to));
}

// A cycle far below a pixel steps the phase by many turns per point: it wraps in one step
// (a turn-by-turn wrap never ends once a turn is below the phase's precision).
TEST_F(StrokeGeometryTest, NoiseCycleFarBelowAPixelStillEnds) {
    Chain chain({{0.0f, 0.0f}, {10.0f, 0.0f}}, false);
    brush.noiseAmount = 2.0f;
    brush.noiseCycle = 1e-30f;
    StrokeGeometry g = Make();
    DrawAll(g, chain, true);
    ASSERT_FALSE(sink.pieces.empty());
    for (const Piece& p : sink.pieces) {
        EXPECT_TRUE(IsFinite(p.from) && IsFinite(p.to));
        EXPECT_LE(std::fabs(p.to.y), 2.0f);
    }
}

TEST_F(StrokeGeometryTest, RandomNoiseIsRepeatable) {
    Chain chain({{0.0f, 0.0f}, {30.0f, 5.0f}, {50.0f, 30.0f}}, false);
    brush.noiseAmount = 3.0f;
    brush.noiseCycle = 12.0f;
    brush.noiseAmountRandom = 0.8f;
    brush.noiseCycleRandom = 0.5f;
    noise.SetSeed(77);
    StrokeGeometry g = Make();
    DrawAll(g, chain, true);
    const std::vector<Piece> first = sink.pieces;
    sink.pieces.clear();
    StrokeGeometry again = Make();
    DrawAll(again, chain, true);
    ASSERT_EQ(sink.pieces.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(sink.pieces[i].from, first[i].from);
        EXPECT_EQ(sink.pieces[i].to, first[i].to);
    }
}

}  // namespace
}  // namespace Lnt4Lib
