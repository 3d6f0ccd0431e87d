#include "engine/brush_stamp.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "engine/curve_interface.h"

namespace Lnt4Lib {
namespace {

constexpr float StampTolerance = 1e-5f;

// One worker stamping into a 40 x 20 layer of an orthographic scene without objects.
struct StampFixture {
    explicit StampFixture(int overSampling = 1, float antialiasing = 1.0f) {
        SceneView view;
        view.width = 40 / overSampling;
        view.height = 20 / overSampling;
        view.projection = ProjectionOrthographic;
        scene.Setup(view, {});
        settings.overSampling = overSampling;
        settings.antialiasing = antialiasing;
        drawContext = MakeDrawLineContext(settings);
        Resize(20);
    }
    // Layers of `rows` sample rows.
    void Resize(int rows) {
        samples.Resize(40, rows, 1);
        samples.Clear();
        mask.Resize(40, rows);
        mask.Clear();
    }
    DrawLineThreadContext& Context() {
        if (!context) {
            strokeStamps = std::make_unique<StrokeStamps>(samples, mask, 1);
            context = std::make_unique<DrawLineThreadContext>(scene, settings, nullptr, nullptr,
                                                              brush, drawContext, *strokeStamps);
        }
        return *context;
    }
    // The stroke's record at a sample, before the flush: its own sums and largest opacity.
    const SampleFragment* At(int x, int y) const {
        const std::int32_t i = samples.Head(x, y);
        return i < 0 ? nullptr : &samples.RowRecords(y)[static_cast<std::size_t>(i)];
    }
    void Stamp(Point2 a, Point2 b, std::int32_t key = 99) {
        StampSegment(Context(), {a.x, a.y, -5.0f, 0.0f, 0.0f}, {b.x, b.y, -5.0f, 1.0f, 0.0f}, key,
                     0);
    }

    Scene scene;
    LineDrawSettings settings;
    BrushSettings brush;
    DrawLineContext drawContext;
    SampleLayer samples;
    CoverageMask mask;
    std::unique_ptr<StrokeStamps> strokeStamps;
    std::unique_ptr<DrawLineThreadContext> context;
};

TEST(PrepareSegment, RadiusFollowsTheWidth) {
    struct Case {
        float width;
        int overSampling;
        float radius;  // supersampled pixels
    };
    // antialiasing 1: width >= 2 gives (width + 2) / 2, below it width (a + 1) / 2.
    const Case cases[] = {{4.0f, 1, 3.0f}, {2.0f, 1, 2.0f}, {1.0f, 1, 1.0f},
                          {0.5f, 1, 0.5f}, {1.0f, 2, 2.0f}, {4.0f, 2, 6.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x" << c.overSampling);
        StampFixture f(c.overSampling);
        f.Context().stroke.width = c.width;
        ASSERT_TRUE(PrepareSegment(f.Context(), {1, 1, -5, 0, 0}, {5, 1, -5, 1, 0}, 0));
        EXPECT_FLOAT_EQ(f.Context().segment.radius, c.radius);
    }
}

TEST(PrepareSegment, PieceOfLengthZeroDrawsNothing) {
    StampFixture f;
    EXPECT_FALSE(PrepareSegment(f.Context(), {3, 3, -5, 0, 0}, {3, 3, -5, 1, 0}, 0));
    f.Stamp({3, 3}, {3, 3});
    EXPECT_TRUE(f.samples.records[0].Empty());
}

TEST(StampSegment, SolidPieceCoversItsCapsule) {
    StampFixture f;
    f.Context().stroke.width = 2.0f;  // radius 2
    f.Stamp({10, 10}, {30, 10});
    ASSERT_NE(f.At(20, 9), nullptr);
    EXPECT_FLOAT_EQ(f.At(20, 9)->opacity, 1.0f);
    EXPECT_EQ(f.At(20, 12), nullptr);  // centre 2.5 from the axis
    EXPECT_NE(f.At(8, 9), nullptr);    // in the start cap
    EXPECT_EQ(f.At(6, 10), nullptr);   // beyond it
    EXPECT_EQ(f.At(20, 9)->key, 99);
}

TEST(StampSegment, PieceThatContinuesThePreviousOneLeavesOutItsStartCap) {
    for (bool joined : {true, false}) {
        SCOPED_TRACE(joined);
        StampFixture f;
        f.Context().stroke.width = 2.0f;
        StartStrokeStamping(f.Context());
        f.Stamp({0, 10}, {joined ? 20.0f : 19.0f, 10});
        f.Stamp({20, 10}, {38, 10});
        // Pixel 18 lies inside the first piece and inside the second piece's start cap.
        const SampleFragment* p = f.At(18, 10);
        ASSERT_NE(p, nullptr);
        if (joined)
            EXPECT_FLOAT_EQ(p->opacitySum, p->opacity);
        else
            EXPECT_GT(p->opacitySum, p->opacity);
    }
}

TEST(StampSegment, ABandStampsOnlyItsRowsIntoItsOwnLayerRows) {
    // Rows 8 to 11 of the sample rows, held as rows 0 to 3 of a band-sized stamp layer; the
    // piece's capsule reaches rows 5 to 14 for either brush.
    for (BrushType brushType : {BrushType::Solid, BrushType::Tip}) {
        SCOPED_TRACE(static_cast<int>(brushType));
        StampFixture whole;
        StampFixture band;
        band.Resize(4);
        for (StampFixture* f : {&whole, &band}) {
            f->brush.brushType = brushType;
            if (UsesTips(brushType)) BuildBrushTipCache(f->drawContext.tipCache, f->brush, 64, {0});
            f->Context().stroke.width = 6.0f;
        }
        band.Context().bandTop = 8;
        band.Context().bandBottom = 12;
        whole.Stamp({10, 10}, {30, 10});
        band.Stamp({10, 10}, {30, 10});
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 40; ++x) {
                if (y < 8 || y >= 12) continue;
                const SampleFragment* expected = whole.At(x, y);
                const SampleFragment* got = band.At(x, y - 8);
                ASSERT_EQ(got != nullptr, expected != nullptr) << x << ", " << y;
                if (got == nullptr) continue;
                EXPECT_EQ(got->opacity, expected->opacity);
            }
        }
        EXPECT_NE(band.At(20, 2), nullptr);
        EXPECT_NE(whole.At(20, 6), nullptr);
    }
}

// Every column whose sample centre passes the solid stamping's test |across| <= 1 lies in
// the row's span, for pieces short and long, steep and flat, near and far off the layer.
TEST(SolidRowSpans, HoldEveryColumnThatPassesTheAcrossTest) {
    std::mt19937 random(2024);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const auto at = [&](float range) { return (unit(random) - 0.5f) * 2.0f * range; };
    constexpr int ColFrom = 0;
    constexpr int ColTo = 400;
    int passing = 0;
    for (int piece = 0; piece < 400; ++piece) {
        const float range = piece % 4 == 0 ? 1e5f : 300.0f;
        const Point2 s{200.0f + at(range), at(range)};
        Point2 d{at(range), piece % 5 == 0 ? at(1e-3f) : at(range)};
        if (piece % 7 == 0) d.x = at(1e-3f);
        const float length = Length(d);
        if (!(length > 0.0f)) continue;
        const float r = 0.5f + 20.0f * unit(random);
        const Point2 n = r * Point2{d.y / length, -d.x / length};
        const float o = d.x * n.y - d.y * n.x;
        if (o == 0.0f || !std::isfinite(o)) continue;
        const float invO = 1.0f / o;
        const SolidRowSpans spans(ColFrom, ColTo, s.x, d, invO);
        for (int y = -30; y < 30; ++y) {
            const float cy = static_cast<float>(y) + 0.5f - s.y + at(range);
            const ColumnSpan span = spans.Row(cy);
            ASSERT_LE(ColFrom, span.from);
            ASSERT_LE(span.to, ColTo);
            for (int x = ColFrom; x < ColTo; ++x) {
                const float cx = static_cast<float>(x) + 0.5f - s.x;
                const float across = (cx * d.y - cy * d.x) * invO;
                if (!(across >= -1.0f && across <= 1.0f)) continue;
                ++passing;
                ASSERT_TRUE(x >= span.from && x < span.to)
                    << "piece " << piece << " row " << y << " column " << x;
            }
        }
    }
    EXPECT_GT(passing, 1000);  // the pieces do cross the rows
}

class OneCurve final : public CurveInterface {
public:
    float Evaluate(float) override { return 1.0f; }
};

// A piece without per-sample curves, maps or reductions takes a shorter way through each
// sample, several columns at a time; a curve that is 1 everywhere sends it the general way,
// one column at a time, which must stamp the same records in the same order, bit for bit.
// The cases hold pieces of every slope, crossing the layer's edges, joined to the piece
// before (no start cap), thin and wide, in both projections and with a depth that
// passes through 0 in perspective (a zero denominator along the piece).
TEST(StampSegment, PlainPieceStampsAsTheGeneralWayDoes) {
    struct Case {
        Point2 from, to;
        float width;
        bool perspective;
        float fromDepth, toDepth;
        bool joined;  // drawn after a piece that ends at `from`
    };
    const Case cases[] = {
        {{3.3f, 2.2f}, {36.1f, 17.4f}, 1.5f, true, -5.0f, -9.0f, false},
        {{30.0f, 1.5f}, {4.2f, 12.9f}, 1.5f, true, -5.0f, -9.0f, false},
        {{5.0f, 10.0f}, {35.0f, 10.0f}, 1.5f, true, -5.0f, -9.0f, false},
        {{20.2f, 1.0f}, {20.2f, 19.0f}, 1.5f, true, -5.0f, -9.0f, false},
        {{3.3f, 2.2f}, {36.1f, 17.4f}, 1.5f, false, -5.0f, -9.0f, false},
        {{12.7f, 6.1f}, {33.0f, 14.8f}, 0.5f, true, -5.0f, -9.0f, true},
        {{12.7f, 6.1f}, {31.0f, 3.9f}, 6.0f, false, -2.0f, -40.0f, true},
        {{-6.0f, 3.0f}, {47.0f, 15.5f}, 3.0f, true, -5.0f, -9.0f, false},
        {{8.1f, 4.4f}, {29.6f, 16.2f}, 2.0f, true, 2.0f, -2.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.from.x << ", " << c.from.y << " to " << c.to.x << ", " << c.to.y);
        StampFixture plain(2);
        StampFixture general(2);
        general.brush.alphaReductionCurve = std::make_shared<OneCurve>();
        for (StampFixture* f : {&plain, &general}) {
            f->Context().stroke.width = c.width;
            f->brush.color = {0.2f, 0.4f, 0.6f, 1.0f};
            f->scene.view.projection =
                c.perspective ? ProjectionPerspective : ProjectionOrthographic;
            StartStrokeStamping(f->Context());
            if (c.joined) {
                // The piece before: its end cap and the next piece's body overlap.
                StampSegment(f->Context(),
                             {c.from.x - 7.0f, c.from.y + 3.0f, c.fromDepth, 0.0f, 0.0f},
                             {c.from.x, c.from.y, c.fromDepth, 0.5f, 0.0f}, 99, 0);
            }
            StampSegment(f->Context(), {c.from.x, c.from.y, c.fromDepth, 0.0f, 0.0f},
                         {c.to.x, c.to.y, c.toDepth, 1.0f, 0.0f}, 99, 0);
        }
        const auto& a = plain.samples.records[0];
        const auto& b = general.samples.records[0];
        ASSERT_EQ(a.Size(), b.Size());
        ASSERT_GT(a.Size(), 10u);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x) {
                ASSERT_EQ(plain.samples.Head(x, y), general.samples.Head(x, y)) << x << ", " << y;
                ASSERT_EQ(plain.mask.At(x, y), general.mask.At(x, y)) << x << ", " << y;
            }
        for (std::size_t i = 0; i < a.Size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(a[i].next, b[i].next);
            EXPECT_EQ(a[i].key, b[i].key);
            EXPECT_EQ(std::bit_cast<std::uint32_t>(a[i].opacity),
                      std::bit_cast<std::uint32_t>(b[i].opacity));
            EXPECT_EQ(std::bit_cast<std::uint32_t>(a[i].depth),
                      std::bit_cast<std::uint32_t>(b[i].depth));
            EXPECT_EQ(a[i].redSum, b[i].redSum);
            EXPECT_EQ(a[i].greenSum, b[i].greenSum);
            EXPECT_EQ(a[i].blueSum, b[i].blueSum);
            EXPECT_EQ(a[i].opacitySum, b[i].opacitySum);
        }
    }
}

TEST(StampSegment, TipBrushStampsAlongThePiece) {
    StampFixture f;
    f.brush.brushType = Lnt4Lib::BrushType::Tip;
    f.brush.reductionStart = 0.5f;
    BuildBrushTipCache(f.drawContext.tipCache, f.brush, 64, {0});
    f.Context().stroke.width = 4.0f;
    f.Stamp({10, 10}, {30, 10});
    ASSERT_NE(f.At(20, 10), nullptr);
    EXPECT_GT(f.At(20, 10)->opacity, 0.9f);
    EXPECT_EQ(f.At(20, 15), nullptr);
    EXPECT_EQ(f.At(3, 10), nullptr);
}

class RecordingCurve final : public CurveInterface {
public:
    float Evaluate(float x) override {
        last = x;
        return 0.25f + x;
    }
    float last = -1.0f;
};

TEST(EvaluateReduction, DistanceParameterThroughTheCurve) {
    Scene scene;
    SceneView view;
    view.worldToCamera.T = {0.0f, 0.0f, -10.0f};
    scene.Setup(view, {});
    EXPECT_EQ(EvaluateReduction(nullptr, {0, 0, -100}, scene), 1.0f);

    struct Case {
        float start, end;
        bool objectEnable;
        Point3 point;
        float parameter;
    };
    const Case cases[] = {
        {100, 1000, false, {0, 0, -100}, 0.0f},  // 100 in front of the camera
        {100, 1000, false, {0, 0, -550}, 0.5f},   {100, 1000, false, {0, 0, -2000}, 1.0f},
        {1000, 100, false, {0, 0, -550}, 0.5f},  // reversed range
        {1000, 100, false, {0, 0, -50}, 1.0f},    {1000, 100, false, {0, 0, -5000}, 0.0f},
        {0, 30, true, {0, 20, -10}, 2.0f / 3.0f},  // object at camera (0, 0, -10)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.start << " " << c.end << " " << c.point.z);
        ReductionSettings reduction;
        reduction.start = c.start;
        reduction.end = c.end;
        reduction.objectEnable = c.objectEnable;
        auto curve = std::make_shared<RecordingCurve>();
        reduction.curve = curve;
        EXPECT_NEAR(EvaluateReduction(&reduction, c.point, scene), 0.25f + c.parameter,
                    StampTolerance);
        EXPECT_NEAR(curve->last, c.parameter, StampTolerance);
    }
}

TEST(EllipseCoverage, SoftEdgeAndStretch) {
    struct Case {
        float a, b, m, k, sx, sy, expected;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 2.0f, 1.0f, 1.0f, 1.0f, 1.0f},      // centre
        {1.5f, 0.0f, 2.0f, 1.0f, 1.0f, 1.0f, 0.5f},      // half a pixel inside the edge
        {2.5f, 0.0f, 2.0f, 1.0f, 1.0f, 1.0f, 0.0f},      // outside
        {0.0f, 1.5f, 2.0f, 1.0f, 1.0f, 1.0f, 0.5f},      // on the other axis
        {0.5f, 0.0f, 2.0f, 1.0f, 0.25f, 1.0f, 0.0f},     // squeezed to a quarter on a
        {0.0f, 1.5f, 2.0f, 1.0f, 0.25f, 1.0f, 0.5f},     // but not on b
        {1.0f, 0.0f, 2.0f, FloatMax, 1.0f, 1.0f, 1.0f},  // hard edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a << ", " << c.b << " s" << c.sx);
        EXPECT_NEAR(EllipseCoverage(c.a, c.b, c.m, c.k, c.sx, c.sy), c.expected, StampTolerance);
    }
}

TEST(ApplyColorRange, OffsetsInRgbOrHsv) {
    struct Case {
        bool hsv;
        float offsets[3];
        ColorRgb in, expected;
    };
    const Case cases[] = {
        {false, {0.0f, 0.0f, 0.0f}, {0.2f, 0.4f, 0.6f}, {0.2f, 0.4f, 0.6f}},
        {false, {0.5f, -0.5f, 0.1f}, {0.7f, 0.4f, 0.6f}, {1.0f, 0.0f, 0.7f}},
        // Hue + 0.75 * (4 / 9) = +1/3 turns red into green.
        {true, {4.0f / 9.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        // Hue - 0.75 * (4 / 9) wraps red round to blue.
        {true, {-4.0f / 9.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
        {true, {0.0f, -1.0f, -0.5f}, {1.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.hsv << " " << c.offsets[0]);
        StrokeStampValues values;
        for (int i = 0; i < 3; ++i)
            values.colorRange[i] = c.offsets[i];
        ColorRgb color = c.in;
        ApplyColorRange(values, c.hsv, color);
        EXPECT_NEAR(color.r, c.expected.r, 1e-4f);
        EXPECT_NEAR(color.g, c.expected.g, 1e-4f);
        EXPECT_NEAR(color.b, c.expected.b, 1e-4f);
    }
}

// A hue offset of any size wraps in one step, into the colour wheel.
TEST(ApplyColorRange, HugeHueOffsetsWrap) {
    for (const float offset : {1e30f, -1e30f, 3e7f, -1.5f}) {
        SCOPED_TRACE(offset);
        StrokeStampValues values;
        values.colorRange[0] = offset;
        ColorRgb color{1.0f, 0.2f, 0.0f};
        ApplyColorRange(values, true, color);
        for (const float channel : {color.r, color.g, color.b}) {
            EXPECT_GE(channel, 0.0f);
            EXPECT_LE(channel, 1.0f);
        }
    }
}

}  // namespace
}  // namespace Lnt4Lib
