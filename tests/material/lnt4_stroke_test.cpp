// The stroke map: its pattern arithmetic (cells, tables, bars, borders, tapers, colour
// ranges), the stroke shade context it is evaluated through, its cache, defaults file, clone
// and its five rollouts.

#include "material/lnt4_stroke.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/blend_mode.h"
#include "engine/random16.h"
#include "frame/cap_data_holder.h"
#include "frame/curve_cap_dlg_proc.h"
#include "frame/ini_handler.h"
#include "frame/mem_ini_handler.h"
#include "frame/module_seams.h"
#include "frame/preset_dlg_proc.h"
#include "host/os/file_system.h"
#include "host/pb2/auto_rollouts.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_map2.h"
#include "host/ref/hold.h"
#include "host/ref/remap_dir.h"
#include "host/ref/single_ref_maker.h"
#include "host/render/host_render_instance.h"
#include "host/render/render_global_context.h"
#include "host/scenefile/chunk_io.h"
#include "host/shade/constant_color_map.h"
#include "host/shade/uv_gen.h"
#include "host/testkit/host_fixture.h"
#include "host/testkit/owned.h"
#include "host/win/button.h"
#include "host/win/combo_box.h"
#include "host/win/win_api.h"
#include "material/lnt4_stroke_dlg_procs.h"
#include "material/stroke_shade_context.h"
#include "tests/frame/plugin_test_env.h"
#include "tests/host/ref/message_listener.h"
#include "tests/host/shade/test_shade_context.h"

namespace stroketest {
namespace {

// y at x through the curve's lookup table.
float TableValue(ICurve* curve, float x) {
    Interval valid = FOREVER;
    return curve->GetValue(0, x, valid, TRUE);
}

using host::Owned;
using Refs = Lnt4StrokeRefsDef;

StrokeSettings Plain(float size = 5.0f, float length = 0.0f) {
    StrokeSettings s;
    s.size = size;
    s.length = length;
    DeriveStrokeValues(s);
    return s;
}

AColor At(const StrokeSettings& s, Point2 p, int animationIndex = 0,
          const StrokeCurves& curves = {}) {
    return StrokePatternAt(s, curves, p, animationIndex, Color(0.2f, 0.4f, 0.6f));
}

// The centre of cell (0, 0) with no position jitter.
Point2 CellCentre(const StrokeSettings& s) {
    return Point2(0.5f * s.cellWidth, 0.5f * s.cellHeight);
}

// The stroke generator worked by hand: next = (state x 2061 + 7) mod 65536.
std::uint32_t NextRandom16(std::uint32_t& state) {
    state = (state * 2061u + 7u) % 65536u;
    return state;
}

// Entry `index` of the stroke table seeded with `seed`: the (index + 1)-th value.
std::uint32_t StrokeTableEntry(std::uint32_t seed, int index) {
    std::uint32_t v = 0;
    for (int i = 0; i <= index; ++i)
        v = NextRandom16(seed);
    return v;
}

TEST(StrokePattern, SizeOneHundredGivesTheBaseEverywhere) {
    const StrokeSettings s = Plain(100.0f);
    for (Point2 p : {Point2(0, 0), Point2(37.5f, -12.0f)}) {
        const AColor c = At(s, p);
        EXPECT_FLOAT_EQ(c.a, 1.0f);
        EXPECT_FLOAT_EQ(c.g, 0.4f);
    }
}

// Length 0 makes round dots of radius size: full inside 0.9 of it, nothing beyond it.
TEST(StrokePattern, DotsHaveTheSizeAsRadiusWithASoftOuterTenth) {
    const StrokeSettings s = Plain(5.0f);
    const Point2 c = CellCentre(s);
    struct Case {
        float r;
        float low, high;
    };
    for (const Case& k : {Case{0.0f, 1.0f, 1.0f}, Case{4.4f, 1.0f, 1.0f}, Case{4.75f, 0.3f, 0.7f},
                          Case{5.05f, 0.0f, 0.0f}}) {
        SCOPED_TRACE(k.r);
        for (Point2 d : {Point2(1, 0), Point2(0, 1), Point2(0.6f, -0.8f)}) {
            const float a = At(s, c + d * k.r).a;
            EXPECT_GE(a, k.low - 1e-5f);
            EXPECT_LE(a, k.high + 1e-5f);
        }
    }
    // A soft border widens the dot by 0.75 % of the size per percent.
    StrokeSettings soft = Plain(5.0f);
    soft.anti = 100.0f;
    DeriveStrokeValues(soft);
    EXPECT_GT(At(soft, CellCentre(soft) + Point2(5.0f * 1.7f, 0)).a, 0.0f);
    EXPECT_EQ(At(soft, CellCentre(soft) + Point2(5.0f * 1.76f, 0)).a, 0.0f);
}

TEST(StrokePattern, WithoutRandomnessThePatternRepeatsByTheCellSize) {
    StrokeSettings s = Plain(3.0f, 12.0f);
    s.angleRnd = 0.0f;
    DeriveStrokeValues(s);
    for (Point2 p : {Point2(1.3f, 2.2f), Point2(-7.0f, 4.5f), Point2(20.0f, -9.0f)})
        for (Point2 step : {Point2(s.cellWidth, 0), Point2(0, s.cellHeight),
                            Point2(-3 * s.cellWidth, 2 * s.cellHeight)}) {
            EXPECT_NEAR(At(s, p).a, At(s, p + step).a, 1e-4f);
        }
    // The origin is a corner shared by four cells: a gap when the spaces are wide.
    EXPECT_EQ(At(s, Point2(0, 0)).a, 0.0f);
}

TEST(StrokePattern, NegativeCellsAndAnimationIndicesWrapIntoTheTables) {
    const StrokeTables& t = GetStrokeTables();
    Lnt4Lib::Random16 a(1024);
    EXPECT_EQ(t.a[0], a.Next());
    Lnt4Lib::Random16 b(55535);
    EXPECT_EQ(t.b[0], b.Next());
    const std::uint32_t expected = (t.a[65535] * (t.b[3] + 1u) + t.b[3] + t.a[0]) & 0xFFFFu;
    EXPECT_EQ(StrokeCellSeed(-1, 3, 0), expected);
    EXPECT_EQ(StrokeCellSeed(4, -2, 0), StrokeCellSeed(4, 65534, 0));
    EXPECT_EQ(StrokeCellSeed(5, 6, 0), StrokeCellSeed(5, 6, 65536));
    EXPECT_EQ(StrokeCellSeed(5, 6, -1), StrokeCellSeed(5, 6, 65535));
    EXPECT_NE(StrokeCellSeed(5, 6, 0), StrokeCellSeed(5, 6, 1));
}

// Each cell's colour moves by up to the range around the base, and the hue wraps.
TEST(StrokePattern, ColourRangeStaysWithinItsAmounts) {
    StrokeSettings rgb = Plain(2.0f);
    rgb.hSpace = rgb.vSpace = 0.0f;
    rgb.colorRangeR = 10.0f;
    rgb.colorRangeB = 20.0f;
    DeriveStrokeValues(rgb);
    StrokeSettings hsv = rgb;
    hsv.colorRangeType = StrokeColorRange::Hsv;
    float rMin = 1, rMax = 0;
    for (int i = 0; i < 400; ++i) {
        const Point2 p(static_cast<float>(i % 20) * 4.0f + 2.0f,
                       static_cast<float>(i / 20) * 4.0f + 2.0f);
        const AColor c = At(rgb, p);
        if (c.a <= 0.0f) continue;
        EXPECT_NEAR(c.g, 0.4f, 1e-5f);
        EXPECT_LE(std::fabs(c.r - 0.2f), 0.1f + 1e-5f);
        EXPECT_LE(std::fabs(c.b - 0.6f), 0.2f + 1e-5f);
        rMin = std::min(rMin, c.r);
        rMax = std::max(rMax, c.r);
        const AColor h = At(hsv, p);
        for (float v : {h.r, h.g, h.b}) {
            EXPECT_GE(v, 0.0f);
            EXPECT_LE(v, 1.0f);
        }
    }
    EXPECT_GT(rMax - rMin, 0.1f);
}

// Each amount moves its own component and no other: R, G and B in the RGB type; hue,
// saturation and value in the HSV type.
TEST(StrokePattern, EachRangeAmountMovesItsOwnComponent) {
    struct Case {
        StrokeColorRange type;
        int channel;  // whose amount is set: 0 R, 1 G, 2 B
    };
    constexpr StrokeColorRange Rgb = StrokeColorRange::Rgb;
    constexpr StrokeColorRange Hsv = StrokeColorRange::Hsv;
    const Lnt4Lib::ColorHsv base = Lnt4Lib::RgbToHsv({0.2f, 0.4f, 0.6f});
    for (const Case& k :
         {Case{Rgb, 0}, Case{Rgb, 1}, Case{Rgb, 2}, Case{Hsv, 0}, Case{Hsv, 1}, Case{Hsv, 2}}) {
        SCOPED_TRACE(testing::Message()
                     << "type " << static_cast<int>(k.type) << " channel " << k.channel);
        StrokeSettings s = Plain(2.0f);
        s.hSpace = s.vSpace = 0.0f;
        s.colorRangeType = k.type;
        (k.channel == 0 ? s.colorRangeR : k.channel == 1 ? s.colorRangeG : s.colorRangeB) = 20.0f;
        DeriveStrokeValues(s);
        float low[3] = {1, 1, 1};
        float high[3] = {0, 0, 0};
        for (int i = 0; i < 400; ++i) {
            const AColor c = At(s, Point2(static_cast<float>(i % 20) * 4.0f + 2.0f,
                                          static_cast<float>(i / 20) * 4.0f + 2.0f));
            if (c.a < 0.999f) continue;  // only where one stroke covers the point
            float parts[3] = {c.r, c.g, c.b};
            if (k.type == Hsv) {
                const Lnt4Lib::ColorHsv h = Lnt4Lib::RgbToHsv({c.r, c.g, c.b});
                parts[0] = h.h;
                parts[1] = h.s;
                parts[2] = h.v;
            }
            for (int j = 0; j < 3; ++j) {
                low[j] = std::min(low[j], parts[j]);
                high[j] = std::max(high[j], parts[j]);
            }
        }
        const float baseParts[3] = {k.type == Hsv ? base.h : 0.2f, k.type == Hsv ? base.s : 0.4f,
                                    k.type == Hsv ? base.v : 0.6f};
        for (int j = 0; j < 3; ++j) {
            if (j == k.channel) {
                EXPECT_GT(high[j] - low[j], 0.05f) << j;
            } else {
                EXPECT_NEAR(low[j], baseParts[j], 1e-4f) << j;
                EXPECT_NEAR(high[j], baseParts[j], 1e-4f) << j;
            }
        }
    }
}

// The colour a cell's stroke gets, worked out by hand from the generator: the cell's seed
// from tables A (seeded 1024) and B (seeded 55535), a colour generator seeded with that seed
// + 900, and its draws taken for blue, then green, then red.
TEST(StrokePattern, ColourRangeDrawsBlueThenGreenThenRedFromTheCellsSeed) {
    auto next = NextRandom16;
    auto tableEntry = StrokeTableEntry;
    auto wrap = [](int i) { return i < 0 ? i + 65536 : i; };
    const Color base(0.2f, 0.4f, 0.6f);
    struct Case {
        StrokeColorRange type;
        int cx, cy, animationIndex;
    };
    constexpr StrokeColorRange Rgb = StrokeColorRange::Rgb;
    constexpr StrokeColorRange Hsv = StrokeColorRange::Hsv;
    for (const Case& k : {Case{Rgb, 0, 0, 0}, Case{Rgb, 2, -1, 0}, Case{Rgb, -3, 1, 5},
                          Case{Hsv, 0, 0, 0}, Case{Hsv, 1, 4, 2}}) {
        SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(k.type) << " cell " << k.cx
                                        << ", " << k.cy << " index " << k.animationIndex);
        StrokeSettings s = Plain(2.0f);
        s.colorRangeType = k.type;
        s.colorRangeR = 10.0f;
        s.colorRangeG = 20.0f;
        s.colorRangeB = 30.0f;
        DeriveStrokeValues(s);
        const std::uint32_t a = tableEntry(1024, wrap(k.cx));
        const std::uint32_t b = tableEntry(55535, wrap(k.cy));
        const std::uint32_t seed =
            (a * (b + 1u) + b + tableEntry(1024, k.animationIndex)) & 0xFFFFu;
        std::uint32_t state = (seed + 900u) & 0xFFFFu;
        const float dB = (2.0f * static_cast<float>(next(state)) / 65536.0f - 1.0f) * 0.3f;
        const float dG = (2.0f * static_cast<float>(next(state)) / 65536.0f - 1.0f) * 0.2f;
        const float dR = (2.0f * static_cast<float>(next(state)) / 65536.0f - 1.0f) * 0.1f;
        Color expected;
        if (k.type == Rgb) {
            expected =
                Color(std::clamp(base.r + dR, 0.0f, 1.0f), std::clamp(base.g + dG, 0.0f, 1.0f),
                      std::clamp(base.b + dB, 0.0f, 1.0f));
        } else {
            Lnt4Lib::ColorHsv hsv = Lnt4Lib::RgbToHsv({base.r, base.g, base.b});
            hsv.h += dR * 0.5f;
            hsv.h -= std::floor(hsv.h);
            hsv.s = std::clamp(hsv.s + dG, 0.0f, 1.0f);
            hsv.v = std::clamp(hsv.v + dB, 0.0f, 1.0f);
            const Lnt4Lib::ColorRgb rgb = Lnt4Lib::HsvToRgb(hsv);
            expected = Color(rgb.r, rgb.g, rgb.b);
        }
        // The middle of the cell's dot, which no other stroke reaches.
        const Point2 middle((static_cast<float>(k.cx) + 0.5f) * s.cellWidth,
                            (static_cast<float>(k.cy) + 0.5f) * s.cellHeight);
        const AColor got = StrokePatternAt(s, {}, middle, k.animationIndex, base);
        ASSERT_FLOAT_EQ(got.a, 1.0f);
        EXPECT_NEAR(got.r, expected.r, 1e-5f);
        EXPECT_NEAR(got.g, expected.g, 1e-5f);
        EXPECT_NEAR(got.b, expected.b, 1e-5f);
    }
}

// A bar drawn narrower than the size by its size jitter (wr < 0) keeps its soft border as
// wide as an unjittered bar's: r is taken as 1 - (1 - r)(1 + wr) before the border.
TEST(StrokePattern, NarrowedBarsKeepTheirBorderWidth) {
    StrokeSettings s = Plain(4.0f);
    s.sizeRnd = 50.0f;
    DeriveStrokeValues(s);
    const Point2 centre = CellCentre(s);
    int narrowed = 0;
    for (std::uint32_t seed = 1; seed < 40; ++seed) {
        // Draws: centre x, centre y, angle, width.
        std::uint32_t state = seed;
        for (int i = 0; i < 3; ++i)
            NextRandom16(state);
        const float wr =
            (static_cast<float>(NextRandom16(state)) / 65536.0f - 0.5f) * 50.0f * 0.02f;
        const float hw = (wr + 1.0f) * 4.0f;
        SCOPED_TRACE(seed);
        for (float rel : {0.5f, 0.93f, 0.97f}) {
            float r = rel;
            if (wr < 0.0f) r = 1.0f - (1.0f - r) * (1.0f + wr);
            float expected = 1.0f;
            if (r > 0.9f) {
                const float x = (r - 0.9f) / 0.1f;
                expected = 0.5f + 1.3333334f * (x + 0.5f) * (x - 0.5f) * (x - 1.5f);
            }
            EXPECT_NEAR(StrokeCoverage(s, {}, centre + Point2(rel * hw, 0.0f), 0, 0, seed),
                        expected, 1e-4f)
                << rel;
        }
        narrowed += wr < 0.0f;
    }
    EXPECT_GT(narrowed, 5);
}

// Every cell near p is visited, and no more than the reach needs.
TEST(StrokePattern, VisitsOnlyTheCellsAStrokeCanReachFrom) {
    const StrokeSettings s = Plain(2.0f, 20.0f);
    for (Point2 p : {Point2(3, 4), Point2(-50, 17), Point2(1000, -1000)})
        EXPECT_LE(StrokeCellsVisited(s, p), 5 * 4);
    EXPECT_EQ(At(s, Point2(NAN, 0)).a, 0.0f);
}

class StrokeMapTest : public host::HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        map = Owned<Lnt4Stroke>(static_cast<Lnt4Stroke*>(GetLnt4StrokeDesc()->Create(FALSE)));
    }
    void TearDown() override {
        GetCaPDataHolder().Clear();
        host::ClearUndo();
        map.reset();
        HostFixture::TearDown();
    }
    IParamBlock2* Block(int ref) { return map->GetParamBlock(ref); }
    Owned<Lnt4Stroke> map;
};

TEST_F(StrokeMapTest, NewMapsMapTheScreenAndTheirCurvesFallFromOneToZero) {
    auto* uvGen = dynamic_cast<StdUVGen*>(map->GetTheUVGen());
    ASSERT_NE(uvGen, nullptr);
    EXPECT_EQ(uvGen->GetSlotType(), MAPSLOT_ENVIRON);
    EXPECT_EQ(uvGen->GetCoordMapping(0), UVMAP_SCREEN_ENV);
    EXPECT_FALSE(uvGen->GetClipFlag());
    for (int ref : {Refs::SizeCurveRef, Refs::AlphaCurveRef}) {
        ICurveCtl* control = map->GetCurveControl(ref);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->GetCCFlags(), 0x4021Fu);
        ICurve* curve = control->GetControlCurve(0);
        ASSERT_NE(curve, nullptr);
        EXPECT_NEAR(TableValue(curve, 0.0f), 1.0f, 1e-4f);
        EXPECT_NEAR(TableValue(curve, 0.5f), 0.5f, 0.02f);
        EXPECT_NEAR(TableValue(curve, 1.0f), 0.0f, 1e-4f);
        EXPECT_EQ(curve->GetLookupTableSize(), 128);
    }
    EXPECT_EQ(map->NumSubs(), 9);
    EXPECT_EQ(map->SubAnimName(6), L"Size Curve");
    EXPECT_EQ(map->GetSubTexmapSlotName(0), L"Color Map");
}

// The map's own data is one chunk 0x1000 with the host's map data in it; a load takes that
// chunk, skips others and stops at a damaged one.
TEST_F(StrokeMapTest, SavesItsHostDataInChunk0x1000AndLoadsItBack) {
    map->SetName(L"Hatching");
    map->SetGBufID(4);
    host::ChunkSave save;
    ASSERT_EQ(map->Save(&save), IO_OK);
    host::ChunkLoad top(save.Bytes());
    ASSERT_EQ(top.OpenChunk(), IO_OK);
    EXPECT_EQ(top.CurChunkID(), 0x1000);
    top.CloseChunk();
    EXPECT_EQ(top.OpenChunk(), IO_END);

    // An unknown chunk before it is skipped.
    host::ChunkSave withOther;
    withOther.BeginChunk(0x2222);
    WriteValue(&withOther, 7);
    withOther.EndChunk();
    const std::vector<std::uint8_t>& own = save.Bytes();
    std::vector<std::uint8_t> bytes = withOther.Bytes();
    bytes.insert(bytes.end(), own.begin(), own.end());
    auto loaded = Owned<Lnt4Stroke>(static_cast<Lnt4Stroke*>(GetLnt4StrokeDesc()->Create(TRUE)));
    host::ChunkLoad load(bytes);
    ASSERT_EQ(loaded->Load(&load), IO_OK);
    EXPECT_EQ(loaded->GetName(), L"Hatching");
    EXPECT_EQ(loaded->GetGBufID(), 4u);

    // Cut inside the chunk's data: the load fails.
    std::vector<std::uint8_t> cut = save.Bytes();
    cut.resize(cut.size() - 2);
    cut[2] = static_cast<std::uint8_t>(cut.size());  // the header's length still fits
    host::ChunkLoad damaged(cut);
    EXPECT_EQ(loaded->Load(&damaged), IO_ERROR);
}

// With size reduction and no randomness a bar tapers from full width at one end to nothing.
TEST_F(StrokeMapTest, SizeReductionTapersTheBarAlongItsLength) {
    StrokeSettings s = Plain(4.0f, 40.0f);
    s.sizeReductionEnable = 1;
    DeriveStrokeValues(s);
    StrokeCurves curves;
    curves.size = map->GetCurveControl(Refs::SizeCurveRef)->GetControlCurve(0);
    const Point2 c = CellCentre(s);
    const float offAxis = 1.5f;  // inside the full bar everywhere along it
    const float atOneEnd = At(s, c + Point2(-18.0f, offAxis), 0, curves).a;
    const float atOther = At(s, c + Point2(18.0f, offAxis), 0, curves).a;
    EXPECT_GT(atOneEnd, 0.9f);
    EXPECT_EQ(atOther, 0.0f);
    EXPECT_GT(At(s, c + Point2(18.0f, offAxis)).a, 0.9f);  // untapered

    // A curve at 0 leaves no bar at all, on its axis too.
    for (int i = 0; i < 2; ++i) {
        CurvePoint pt = curves.size->GetPoint(0, i);
        pt.p.y = 0.0f;
        curves.size->SetPoint(0, i, &pt, FALSE);
    }
    EXPECT_EQ(At(s, c, 0, curves).a, 0.0f);
}

TEST_F(StrokeMapTest, UpdateCachesTheSettingsAsFractionsAndDerivedSizes) {
    Block(Refs::StrokesBlockRef)->SetValue(stroke_blendAmount, 0, 40.0f);
    Block(Refs::StrokesBlockRef)->SetValue(stroke_size, 0, 2.0f);
    Block(Refs::StrokesBlockRef)->SetValue(stroke_length, 0, 10.0f);
    Block(Refs::StrokesBlockRef)->SetValue(stroke_hSpace, 0, 3.0f);
    Block(Refs::SizeReductionBlockRef)->SetValue(stroke_reductionRandom, 0, 50.0f);
    Block(Refs::AlphaReductionBlockRef)->SetValue(stroke_reductionRandom, 0, 25.0f);
    Block(Refs::ColorRangeBlockRef)->SetValue(stroke_colorRangeG, 0, 30.0f);
    Block(Refs::CoordExtensionsBlockRef)->SetValue(stroke_origin, 0, 1);
    Interval valid = FOREVER;
    map->Update(0, valid);
    const StrokeSettings& s = map->Cached();
    EXPECT_FLOAT_EQ(s.blendAmount, 0.4f);
    EXPECT_FLOAT_EQ(s.cellWidth, 2 * 2.0f + 10.0f + 3.0f - (1.0f - 0.2f) * 2.0f);
    EXPECT_FLOAT_EQ(s.cellHeight, 2 * 2.0f + 10.0f);
    EXPECT_FLOAT_EQ(s.sizeReductionRandom, 1.0f);
    EXPECT_FLOAT_EQ(s.alphaReductionRandom, 0.5f);
    EXPECT_FLOAT_EQ(s.colorRangeG, 0.3f);
    const Point3 ranges = map->GetStrokeColorRange(0);  // what the colour range rollout shows
    EXPECT_FLOAT_EQ(ranges.y, 0.3f);
    EXPECT_FLOAT_EQ(ranges.z, 0.0f);
    EXPECT_EQ(s.colorRangeActive, 1);
    EXPECT_EQ(s.origin, 1);
    // The object centre needs an environment slot.
    map->GetTheUVGen()->InitSlotType(MAPSLOT_TEXTURE);
    map->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    Block(Refs::StrokesBlockRef)->SetValue(stroke_size, 0, 2.5f);
    map->Update(0, valid);
    EXPECT_EQ(map->Cached().origin, 0);
}

// A colour map that counts its updates and is valid at one instant only.
class CountingColorMap : public host::ConstantColorMap {
public:
    void Update(TimeValue t, Interval& valid) override {
        ++updates;
        valid &= Interval(t, t);
    }
    int updates = 0;
};

// A new colour map makes the cache stale: the next update reaches the map and the map's
// validity narrows the stroke map's.
TEST_F(StrokeMapTest, ANewColourMapIsUpdatedWithTheMap) {
    Interval valid = FOREVER;
    map->Update(0, valid);
    auto* colorMap = new CountingColorMap();  // the stroke map's reference deletes it
    map->SetSubTexmap(0, colorMap);
    valid = FOREVER;
    map->Update(0, valid);
    EXPECT_EQ(colorMap->updates, 1);
    EXPECT_EQ(valid, Interval(0, 0));
}

// A render with one object, its pivot on the view axis `depth` units in front of the camera.
class OneObjectRender : public RenderGlobalContext {
public:
    explicit OneObjectRender(float depth) {
        devWidth = 100;
        devHeight = 100;
        xscale = 100.0f;
        yscale = 100.0f;
        xc = 50.0f;
        yc = 50.0f;
        object.objToCam = TransMatrix(Point3(0.0f, 0.0f, -depth));
    }
    RenderInstance* GetRenderInstance(int i) override { return i == 0 ? &object : nullptr; }

    host::HostRenderInstance object;
};

// With the object centre as origin, an object beyond the z reduction start (or before it,
// when the end lies nearer) sees the pattern as with the stroke scale of its depth over the
// start, limited by the end; equal start and end change nothing.
TEST_F(StrokeMapTest, ZReductionScalesThePatternByTheObjectsDepth) {
    struct Case {
        float depth, start, end, scale;
    };
    const Case cases[] = {{200.0f, 100.0f, 400.0f, 2.0f}, {200.0f, 100.0f, 150.0f, 1.5f},
                          {50.0f, 100.0f, 20.0f, 2.0f},   {50.0f, 100.0f, 80.0f, 1.25f},
                          {200.0f, 100.0f, 100.0f, 1.0f}, {50.0f, 100.0f, 100.0f, 1.0f}};
    Block(Refs::StrokesBlockRef)->SetValue(stroke_length, 0, 6.0f);
    IParamBlock2* coord = Block(Refs::CoordExtensionsBlockRef);
    coord->SetValue(stroke_origin, 0, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "depth " << c.depth << ", " << c.start << " to " << c.end);
        OneObjectRender render(c.depth);
        shade_test::TestShadeContext sc;
        sc.globContext = &render;
        sc.nodeId = 0;
        auto pattern = [&](float start, float end, float strokeScale, float u) {
            coord->SetValue(stroke_zReductionStart, 0, start);
            coord->SetValue(stroke_zReductionEnd, 0, end);
            Interval valid = FOREVER;
            map->Update(0, valid);
            return map->EvalStrokeAtUV(sc, u, 0.43f, 0, strokeScale);
        };
        bool changed = false;
        for (float u = 0.05f; u < 0.95f; u += 0.03f) {
            const AColor reduced = pattern(c.start, c.end, 1.0f, u);
            const AColor scaled = pattern(100.0f, 100.0f, c.scale, u);
            EXPECT_NEAR(reduced.a, scaled.a, 1e-3f) << u;
            changed |= std::fabs(reduced.a - pattern(100.0f, 100.0f, 1.0f, u).a) > 0.1f;
        }
        EXPECT_EQ(changed, c.scale != 1.0f);
    }
}

// The wrapper answers as the wrapped context, shares its cache, and keeps its own output.
TEST_F(StrokeMapTest, StrokeShadeContextForwardsAndCarriesIndexAndScale) {
    shade_test::TestShadeContext sc;
    sc.nodeId = 7;
    sc.p = Point3(1, 2, -30);
    sc.out.gbufId = 3;
    sc.inEditor = true;
    OneObjectRender render(100.0f);
    sc.globContext = &render;
    sc.mtlNum = 2;
    sc.backFace = TRUE;
    StrokeShadeContext wrapper(sc, 12, 0.5f);
    EXPECT_TRUE(wrapper.InMtlEditor());
    EXPECT_EQ(wrapper.globContext, &render);
    EXPECT_EQ(wrapper.mtlNum, 2);
    EXPECT_TRUE(wrapper.backFace);
    EXPECT_EQ(wrapper.NodeID(), 7);
    EXPECT_EQ(wrapper.P().z, -30.0f);
    sc.time = 4800;
    EXPECT_EQ(wrapper.CurTime(), 4800);
    EXPECT_EQ(wrapper.animationIndex, 12);
    EXPECT_FLOAT_EQ(wrapper.strokeScale, 0.5f);
    wrapper.PutCache(map.get(), AColor(0.1f, 0.2f, 0.3f, 0.4f));
    AColor cached;
    EXPECT_TRUE(sc.GetCache(map.get(), cached));
    EXPECT_FLOAT_EQ(cached.a, 0.4f);
    wrapper.SetGBufferID(9);
    EXPECT_EQ(sc.out.gbufId, 3);
    EXPECT_EQ(wrapper.out.gbufId, 9);
}

// A zone's first evaluation at a point is cached; blend amount and mode come from the map.
TEST_F(StrokeMapTest, EvalStrokeColorCachesPerPointAndAppliesTheBlendAmount) {
    Block(Refs::StrokesBlockRef)->SetValue(stroke_size, 0, 100.0f);  // alpha 1 everywhere
    Color colour(0.5f, 0.25f, 1.0f);
    Block(Refs::StrokesBlockRef)->SetValue(stroke_color, 0, colour);
    Block(Refs::StrokesBlockRef)->SetValue(stroke_blendAmount, 0, 50.0f);
    Block(Refs::StrokesBlockRef)->SetValue(stroke_blendMode, 0, 3);
    Interval valid = FOREVER;
    map->Update(0, valid);
    shade_test::TestShadeContext sc;
    sc.screenUV = Point2(0.3f, 0.7f);
    AColor c;
    int mode = -1;
    map->EvalStrokeColor(sc, c, mode, 4, 2.0f);
    EXPECT_EQ(mode, 3);
    EXPECT_FLOAT_EQ(c.a, 0.5f);
    EXPECT_FLOAT_EQ(c.g, 0.25f);  // not premultiplied
    AColor again;
    map->EvalStrokeColor(sc, again, mode, 99, 7.0f);
    EXPECT_FLOAT_EQ(again.a, 0.5f);  // the cached colour, the amount applied once per call
    const AColor premultiplied = map->EvalColor(sc);
    EXPECT_FLOAT_EQ(premultiplied.g, 0.25f);
    EXPECT_FLOAT_EQ(premultiplied.a, 1.0f);
}

// Random U and V move the whole pattern by one offset per animation index, drawn from the
// generator seeded with table A at that index: the first draw for U, the second for V, each
// a shift of up to the amount either way in screen units.
TEST_F(StrokeMapTest, RandomUAndVShiftThePatternByTheIndexsDraws) {
    struct Case {
        ParamID amount;
        int animationIndex;
    };
    Block(Refs::StrokesBlockRef)->SetValue(stroke_size, 0, 2.0f);
    Block(Refs::StrokesBlockRef)->SetValue(stroke_length, 0, 9.0f);
    Block(Refs::StrokesBlockRef)->SetValue(stroke_angle, 0, 30.0f);
    Block(Refs::StrokesBlockRef)->SetValue(stroke_anti, 0, 100.0f);  // soft all through
    IParamBlock2* coord = Block(Refs::CoordExtensionsBlockRef);
    shade_test::TestShadeContext sc;
    for (const Case& c : {Case{stroke_randomU, 0}, Case{stroke_randomV, 0}, Case{stroke_randomU, 7},
                          Case{stroke_randomV, 300}}) {
        SCOPED_TRACE(testing::Message()
                     << (c.amount == stroke_randomU ? "U" : "V") << " index " << c.animationIndex);
        std::uint32_t state = StrokeTableEntry(1024, c.animationIndex);
        const float first = static_cast<float>(NextRandom16(state)) / 65536.0f;
        const float second = static_cast<float>(NextRandom16(state)) / 65536.0f;
        const float amount = 0.04f;
        // u grows to the right and v downwards, the pattern's y upwards.
        const Point2 shift = c.amount == stroke_randomU
                                 ? Point2((first - 0.5f) * -2.0f * amount, 0.0f)
                                 : Point2(0.0f, (second - 0.5f) * 2.0f * amount);
        auto at = [&](float value, float u, float v) {
            coord->SetValue(stroke_randomU, 0, 0.0f);
            coord->SetValue(stroke_randomV, 0, 0.0f);
            coord->SetValue(c.amount, 0, value);
            Interval valid = FOREVER;
            map->Update(0, valid);
            return map->EvalStrokeAtUV(sc, u, v, c.animationIndex, 1.0f).a;
        };
        int partly = 0;
        for (float u = 0.31f; u < 0.36f; u += 0.0023f)
            for (float v = 0.52f; v < 0.55f; v += 0.0031f) {
                const float moved = at(amount, u, v);
                EXPECT_NEAR(moved, at(0.0f, u + shift.x, v + shift.y), 2e-3f) << u << ", " << v;
                partly += moved > 0.05f && moved < 0.95f;
            }
        EXPECT_GT(partly, 3);  // the points meet stroke borders, where a shift shows
    }
}

// The three ways a stroke map is read see one coverage a at a point: as a texture its colour
// comes premultiplied (and as a value the mean of the channels times a); for a zone it comes
// as it is, with a times the blend amount.
TEST_F(StrokeMapTest, TextureAndZoneReadTheSameCoverageDifferently) {
    IParamBlock2* strokes = Block(Refs::StrokesBlockRef);
    strokes->SetValue(stroke_size, 0, 3.0f);
    Color colour(0.6f, 0.3f, 0.9f);
    strokes->SetValue(stroke_color, 0, colour);
    strokes->SetValue(stroke_blendAmount, 0, 50.0f);
    strokes->SetValue(stroke_anti, 0, 100.0f);  // soft all through
    Interval valid = FOREVER;
    map->Update(0, valid);
    int partly = 0;
    for (float u = 0.40f; u < 0.45f; u += 0.0011f) {
        shade_test::TestShadeContext sc;
        sc.screenUV = Point2(u, 0.5f + 8.0f / 480.0f);  // through a row of dots
        AColor zone;
        int mode = -1;
        map->EvalStrokeColor(sc, zone, mode, 0, 1.0f);
        const float a = zone.a / 0.5f;
        if (a <= 0.05f || a >= 0.95f) continue;
        ++partly;
        SCOPED_TRACE(u);
        EXPECT_NEAR(zone.r, 0.6f, 1e-5f);
        EXPECT_NEAR(zone.b, 0.9f, 1e-5f);
        const AColor texture = map->EvalColor(sc);
        EXPECT_NEAR(texture.a, a, 1e-5f);
        EXPECT_NEAR(texture.r, 0.6f * a, 1e-5f);
        EXPECT_NEAR(texture.g, 0.3f * a, 1e-5f);
        EXPECT_NEAR(map->EvalMono(sc), 0.6f * a, 1e-5f);
    }
    EXPECT_GT(partly, 2);
}

// Curvature bends the rows: a point x pattern units from the centre moves up by
// 0.0001 x x x curvature pattern units.
TEST_F(StrokeMapTest, CurvatureBendsTheRowsByTheSquareOfX) {
    IParamBlock2* strokes = Block(Refs::StrokesBlockRef);
    strokes->SetValue(stroke_size, 0, 3.0f);
    strokes->SetValue(stroke_anti, 0, 100.0f);  // soft all through
    shade_test::TestShadeContext sc;
    auto at = [&](float curvature, float u, float v) {
        strokes->SetValue(stroke_curvature, 0, curvature);
        Interval valid = FOREVER;
        map->Update(0, valid);
        return map->EvalStrokeAtUV(sc, u, v, 0, 1.0f).a;
    };
    int partly = 0;
    for (float u = 0.52f; u < 0.62f; u += 0.0037f) {
        const float x = (u - 0.5f) * 480.0f;
        const float lift = 0.0001f * x * x * 40.0f / 480.0f;  // in v, which grows downwards
        for (float v = 0.45f; v < 0.5f; v += 0.0043f) {
            const float bent = at(40.0f, u, v);
            EXPECT_NEAR(bent, at(0.0f, u, v - lift), 2e-3f) << u << ", " << v;
            partly += bent > 0.05f && bent < 0.95f;
        }
    }
    EXPECT_GT(partly, 5);
}

// The colour map mixes into the base colour by its opacity, over what its alpha leaves of
// the base, and only while the map is switched on.
TEST_F(StrokeMapTest, TheColourMapMixesIntoTheBaseByItsOpacity) {
    IParamBlock2* strokes = Block(Refs::StrokesBlockRef);
    strokes->SetValue(stroke_size, 0, 100.0f);  // the base everywhere
    Color colour(1.0f, 0.0f, 0.0f);
    strokes->SetValue(stroke_color, 0, colour);
    map->SetSubTexmap(
        0, new host::ConstantColorMap(AColor(0.2f, 0.4f, 0.6f, 0.5f)));  // held by the map
    struct Case {
        int enable;
        float opacity;
        Color expected;
    };
    for (const Case& c :
         {Case{1, 50.0f, Color(0.85f, 0.2f, 0.3f)}, Case{1, 100.0f, Color(0.7f, 0.4f, 0.6f)},
          Case{0, 100.0f, Color(1.0f, 0.0f, 0.0f)}}) {
        SCOPED_TRACE(testing::Message() << c.enable << " " << c.opacity);
        strokes->SetValue(stroke_mapEnable, 0, c.enable);
        strokes->SetValue(stroke_mapOpacity, 0, c.opacity);
        Interval valid = FOREVER;
        map->Update(0, valid);
        shade_test::TestShadeContext sc;
        const AColor got = map->EvalStrokeAtUV(sc, 0.3f, 0.6f, 0, 1.0f);
        EXPECT_NEAR(got.r, c.expected.r, 1e-5f);
        EXPECT_NEAR(got.g, c.expected.g, 1e-5f);
        EXPECT_NEAR(got.b, c.expected.b, 1e-5f);
    }
}

// A map that hears of a structure change below it tells its own dependents of a change.
TEST_F(StrokeMapTest, AStructureChangeBelowReachesTheDependentsAsAChange) {
    host_test::MessageListener listener;
    listener.SetRef(map.get());
    auto* colorMap = new host::ConstantColorMap();  // held by the map
    map->SetSubTexmap(0, colorMap);
    listener.heard.clear();
    colorMap->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    EXPECT_TRUE(listener.Heard(REFMSG_CHANGE));
    // The listener holds the map's last reference: dropping it deletes the map.
    listener.SetRef(nullptr);
    map.release();
}

TEST_F(StrokeMapTest, CloneCopiesBlocksCurvesAndCoordinates) {
    Block(Refs::StrokesBlockRef)->SetValue(stroke_angle, 0, 33.0f);
    ICurve* curve = map->GetCurveControl(Refs::AlphaCurveRef)->GetControlCurve(0);
    CurvePoint pt = curve->GetPoint(0, 1);
    pt.p.y = 0.5f;
    curve->SetPoint(0, 1, &pt);
    RemapDir remap;
    Owned<Lnt4Stroke> copy(static_cast<Lnt4Stroke*>(map->Clone(remap)));
    EXPECT_FLOAT_EQ(copy->GetParamBlock(Refs::StrokesBlockRef)->GetFloat(stroke_angle), 33.0f);
    ICurveCtl* control = copy->GetCurveControl(Refs::AlphaCurveRef);
    ASSERT_NE(control, nullptr);
    EXPECT_NE(control, map->GetCurveControl(Refs::AlphaCurveRef));
    EXPECT_EQ(host::AsCurveControl(control)->GetResourceMaker(), copy.get());
    EXPECT_FLOAT_EQ(control->GetControlCurve(0)->GetPoint(0, 1).p.y, 0.5f);
    EXPECT_NE(copy->GetTheUVGen(), nullptr);
    EXPECT_NE(copy->GetTheUVGen(), map->GetTheUVGen());
}

// The generator the map samples through is the one its slot holds now: replaced, it is
// the new one; emptied, there is none and a sample is clear.
TEST_F(StrokeMapTest, UVGeneratorFollowsItsSlot) {
    StdUVGen* fresh = static_cast<StdUVGen*>(GetNewDefaultUVGen());
    map->ReplaceReference(Refs::UVGenRef, fresh);
    EXPECT_EQ(map->GetTheUVGen(), fresh);
    map->DeleteReference(Refs::UVGenRef);
    EXPECT_EQ(map->GetTheUVGen(), nullptr);
}

// The alpha curve's section keeps its stored spelling.
TEST_F(StrokeMapTest, DefaultCurvesComeFromTheDefaultsFile) {
    const std::filesystem::path file = host::MapPath(GetStrokeIniHandler()->GetPath());
    std::filesystem::create_directories(file.parent_path());
    {
        std::ofstream out(file);
        out << "[StrokeDampAlphaCureve]\nnum=2\n"
               "0px=0.000000\n0py=0.250000\n0ix=0\n0iy=0\n0ox=0\n0oy=0\n0f=8\n"
               "1px=1.000000\n1py=0.750000\n1ix=0\n1iy=0\n1ox=0\n1oy=0\n1f=8\n";
    }
    Owned<Lnt4Stroke> fresh(static_cast<Lnt4Stroke*>(GetLnt4StrokeDesc()->Create(FALSE)));
    std::filesystem::remove(file);
    ICurve* alpha = fresh->GetCurveControl(Refs::AlphaCurveRef)->GetControlCurve(0);
    EXPECT_NEAR(TableValue(alpha, 0.0f), 0.25f, 1e-4f);
    EXPECT_NEAR(TableValue(alpha, 1.0f), 0.75f, 1e-4f);
    ICurve* size = fresh->GetCurveControl(Refs::SizeCurveRef)->GetControlCurve(0);
    EXPECT_NEAR(TableValue(size, 0.0f), 1.0f, 1e-4f);
}

class StrokeRolloutTest : public StrokeMapTest {
protected:
    void SetUp() override {
        StrokeMapTest::SetUp();
        dialog = map->CreateParamDlg(nullptr, host::MaterialEditorParams());
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override {
        if (dialog) dialog->DeleteThis();
        StrokeMapTest::TearDown();
    }
    HWND Page(int ref) {
        IParamMap2* m = Block(ref)->GetMap(0);
        return m ? m->GetHWnd() : nullptr;
    }
    bool Enabled(int ref, int id) { return IsWindowEnabled(GetDlgItem(Page(ref), id)) != FALSE; }
    ParamDlg* dialog = nullptr;
};

TEST_F(StrokeRolloutTest, OriginFollowsTheSlotTypeAndTheRadioButtons) {
    const int coord = Refs::CoordExtensionsBlockRef;
    ASSERT_NE(Page(coord), nullptr);
    EXPECT_TRUE(Enabled(coord, Lnt4StrokeExcdDlgProc::ObjectCenterId));
    EXPECT_FALSE(Enabled(coord, 1017));  // z reduction start, screen centre
    ASSERT_TRUE(host::ClickButton(GetDlgItem(Page(coord), Lnt4StrokeExcdDlgProc::ObjectCenterId)));
    EXPECT_EQ(map->GetStrokeOrigin(0), 1);
    EXPECT_TRUE(Enabled(coord, 1017));
    auto* uvGen = dynamic_cast<StdUVGen*>(map->GetTheUVGen());
    const int mapping = uvGen->GetCoordMapping(0);
    uvGen->InitSlotType(MAPSLOT_TEXTURE);
    uvGen->SetCoordMapping(mapping);
    uvGen->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    EXPECT_FALSE(Enabled(coord, Lnt4StrokeExcdDlgProc::ScreenCenterId));
    EXPECT_FALSE(Enabled(coord, Lnt4StrokeExcdDlgProc::ObjectCenterId));
    EXPECT_FALSE(Enabled(coord, 1017));
}

// A radio clicked on the origin it already shows changes nothing and adds no undo step;
// each change is one step.
TEST_F(StrokeRolloutTest, AnOriginRadioOnItsOwnValueAddsNoUndoStep) {
    host::ClearUndo();
    HWND page = Page(Refs::CoordExtensionsBlockRef);
    ASSERT_NE(page, nullptr);
    const auto click = [&](int id) { ASSERT_TRUE(host::ClickButton(GetDlgItem(page, id))); };
    click(Lnt4StrokeExcdDlgProc::ScreenCenterId);
    EXPECT_EQ(host::UndoStepLabels().size(), 0u);
    click(Lnt4StrokeExcdDlgProc::ObjectCenterId);
    EXPECT_EQ(map->GetStrokeOrigin(0), 1);
    EXPECT_EQ(host::UndoStepLabels().size(), 1u);
    click(Lnt4StrokeExcdDlgProc::ObjectCenterId);
    EXPECT_EQ(host::UndoStepLabels().size(), 1u);
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(map->GetStrokeOrigin(0), 0);
}

// The coordinates generator's dialog goes with the rollouts and follows another map's
// generator when the editor shows that map.
TEST_F(StrokeRolloutTest, TheCoordinatesDialogFollowsTheShownMap) {
    ParamDlg* coordinates = map->GetTheUVGen()->CreateParamDlg(nullptr, nullptr);
    ASSERT_NE(coordinates, nullptr);
    EXPECT_EQ(coordinates->GetThing(), map->GetTheUVGen());
    // Both maps held by references, as the editor's slots hold them: the dialog lets go of
    // what it stops showing.
    SingleRefMaker shown;
    shown.SetRef(map.release());
    SingleRefMaker holder;
    auto* other = static_cast<Lnt4Stroke*>(GetLnt4StrokeDesc()->Create(FALSE));
    holder.SetRef(other);
    dialog->SetThing(other);
    EXPECT_EQ(coordinates->GetThing(), other->GetTheUVGen());
    EXPECT_FALSE(other->SetDlgThing(dialog));
    auto* first = static_cast<Lnt4Stroke*>(shown.GetRef());
    dialog->SetThing(first);
    EXPECT_EQ(coordinates->GetThing(), first->GetTheUVGen());
    // The rollouts close before the maps they show go.
    dialog->DeleteThis();
    dialog = nullptr;
}

TEST_F(StrokeRolloutTest, ChoosingTheSetBlendModeAddsNoUndoStep) {
    HWND combo = GetDlgItem(Page(Refs::StrokesBlockRef), Lnt4StrokeBasicDlgProc::BlendComboId);
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 16);
    host::ClearUndo();
    ASSERT_TRUE(host::SelectComboItem(combo, 5));
    EXPECT_EQ(map->GetStrokeBlendMode(0), 5);
    EXPECT_EQ(host::UndoStepLabels(), std::vector<std::wstring>{L"Param Change"});
    ASSERT_TRUE(host::SelectComboItem(combo, 5));
    EXPECT_EQ(host::UndoStepLabels().size(), 1u);
    theHold.Suspend();
    map->SetStrokeBlendMode(9, 0);
    theHold.Resume();
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 9);
}

// Kind 6 (a stroke's size reduction) pastes block and curve; kinds 4 and 7 the curve only;
// any other kind nothing.
TEST_F(StrokeRolloutTest, SizeReductionPastesByKind) {
    Owned<Lnt4Stroke> other(static_cast<Lnt4Stroke*>(GetLnt4StrokeDesc()->Create(FALSE)));
    other->GetParamBlock(Refs::SizeReductionBlockRef)->SetValue(stroke_reductionEnable, 0, 1);
    ICurve* source = other->GetCurveControl(Refs::SizeCurveRef)->GetControlCurve(0);
    CurvePoint pt = source->GetPoint(0, 1);
    pt.p.y = 0.4f;
    source->SetPoint(0, 1, &pt);
    HWND page = Page(Refs::SizeReductionBlockRef);
    ASSERT_NE(page, nullptr);
    auto paste = [&](int kind) {
        GetCaPDataHolder().Set(kind, other->GetParamBlock(Refs::SizeReductionBlockRef),
                               other->GetCurveControl(Refs::SizeCurveRef));
        ASSERT_TRUE(host::ClickButton(GetDlgItem(page, PresetDlgProc::PasteId)));
    };
    auto pastedY = [&] {
        return map->GetCurveControl(Refs::SizeCurveRef)->GetControlCurve(0)->GetPoint(0, 1).p.y;
    };
    paste(3);
    EXPECT_FLOAT_EQ(pastedY(), 0.0f);
    for (int kind : {4, 7}) {
        // Each kind pastes onto a curve of its own end value again.
        ICurve* own = map->GetCurveControl(Refs::SizeCurveRef)->GetControlCurve(0);
        CurvePoint end = own->GetPoint(0, 1);
        end.p.y = 0.0f;
        own->SetPoint(0, 1, &end);
        paste(kind);
        EXPECT_FLOAT_EQ(pastedY(), 0.4f);
        EXPECT_EQ(Block(Refs::SizeReductionBlockRef)->GetInt(stroke_reductionEnable), 0);
    }
    paste(6);
    EXPECT_EQ(Block(Refs::SizeReductionBlockRef)->GetInt(stroke_reductionEnable), 1);
}

// Each reduction rollout's curve is live exactly while its own switch is on, and follows the
// switch as it changes.
TEST_F(StrokeRolloutTest, ReductionCurvesFollowTheirOwnSwitch) {
    for (int ref : {Refs::SizeReductionBlockRef, Refs::AlphaReductionBlockRef}) {
        SCOPED_TRACE(ref);
        auto* rollout = dynamic_cast<CurveCapDlgProc*>(map->GetOpenRollout(ref));
        ASSERT_NE(rollout, nullptr);
        ICurveCtl* control = map->GetCurveControl(
            ref == Refs::SizeReductionBlockRef ? Refs::SizeCurveRef : Refs::AlphaCurveRef);
        EXPECT_TRUE(rollout->IsViewDisabled());
        EXPECT_FALSE(control->IsActive());
        Block(ref)->SetValue(stroke_reductionEnable, 0, 1);
        EXPECT_FALSE(rollout->IsViewDisabled());
        EXPECT_TRUE(control->IsActive());
    }
}

// Make Default of each rollout writes its block into its own section of the defaults file,
// and a reduction rollout its curve into its curve section.
TEST_F(StrokeRolloutTest, MakeDefaultWritesEachRolloutsOwnSections) {
    struct Case {
        int ref;
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* curveSection;
    };
    const Case cases[] = {{Refs::SizeReductionBlockRef, L"StrokeDampSize", L"sizeReductionRandom",
                           L"StrokeDampSizeCurve"},
                          {Refs::AlphaReductionBlockRef, L"StrokeDampAlpha",
                           L"alphaReductionRandom", L"StrokeDampAlphaCureve"},
                          {Refs::ColorRangeBlockRef, L"StrokeColorRange", L"colorRangeR", nullptr}};
    const std::filesystem::path file = host::MapPath(GetStrokeIniHandler()->GetPath());
    std::filesystem::create_directories(file.parent_path());
    std::filesystem::remove(file);
    // The values written are the defaults, so that the reloaded defaults stay as they were.
    for (const Case& c : cases)
        ASSERT_TRUE(host::ClickButton(GetDlgItem(Page(c.ref), PresetDlgProc::MakeDefaultId)));
    IniHandler& ini = *GetStrokeIniHandler();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.section);
        float value = -1.0f;
        for (const Case& other : cases)
            EXPECT_EQ(ReadIniFloat(ini, other.section, c.key, value) != FALSE, &other == &c)
                << other.section;
        if (c.curveSection) {
            float y = -1.0f;
            EXPECT_TRUE(ReadIniFloat(ini, c.curveSection, L"1py", y));
            EXPECT_FLOAT_EQ(y, 0.0f);
        }
    }
    std::filesystem::remove(file);
}

TEST_F(StrokeRolloutTest, PresetsCarryBlocksCurvesAndCoordinates) {
    Block(Refs::StrokesBlockRef)->SetValue(stroke_angle, 0, 45.0f);
    Block(Refs::ColorRangeBlockRef)->SetValue(stroke_colorRangeB, 0, 12.0f);
    auto* uvGen = dynamic_cast<StdUVGen*>(map->GetTheUVGen());
    uvGen->SetUOffs(0.25f, 0);
    // Each curve's own end value, so that a curve read into the other one shows.
    auto curveEnd = [&](int ref) -> float {
        return map->GetCurveControl(ref)->GetControlCurve(0)->GetPoint(0, 1).p.y;
    };
    for (auto [ref, y] :
         {std::pair{Refs::SizeCurveRef, 0.3f}, std::pair{Refs::AlphaCurveRef, 0.6f}}) {
        ICurve* curve = map->GetCurveControl(ref)->GetControlCurve(0);
        CurvePoint pt = curve->GetPoint(0, 1);
        pt.p.y = y;
        curve->SetPoint(0, 1, &pt);
    }
    auto* basic = dynamic_cast<Lnt4StrokeBasicDlgProc*>(map->GetOpenRollout(Refs::StrokesBlockRef));
    ASSERT_NE(basic, nullptr);
    basic->SavePreset(L"Cross");
    map->Reset();
    EXPECT_FLOAT_EQ(Block(Refs::StrokesBlockRef)->GetFloat(stroke_angle), 0.0f);
    host::ClearUndo();
    basic->LoadPreset(L"Cross");
    EXPECT_FLOAT_EQ(Block(Refs::StrokesBlockRef)->GetFloat(stroke_angle), 45.0f);
    EXPECT_FLOAT_EQ(Block(Refs::ColorRangeBlockRef)->GetFloat(stroke_colorRangeB), 12.0f);
    EXPECT_FLOAT_EQ(uvGen->GetUOffs(0), 0.25f);
    EXPECT_FLOAT_EQ(curveEnd(Refs::SizeCurveRef), 0.3f);
    EXPECT_FLOAT_EQ(curveEnd(Refs::AlphaCurveRef), 0.6f);
    EXPECT_EQ(host::UndoStepLabels(), std::vector<std::wstring>{L"Param Change"});
    basic->LoadPreset(L"Unknown");
    EXPECT_FLOAT_EQ(Block(Refs::StrokesBlockRef)->GetFloat(stroke_angle), 45.0f);
    GetStrokeMapPresetList()->Clear();
}

}  // namespace
}  // namespace stroketest
