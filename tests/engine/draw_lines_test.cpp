/*
 * Tests DrawLines, DrawBrushPreview and the LineEffect Detect, Connect and Draw sequence.
 * HandStrokes builds a small orthographic scene with hand-linked strokes, hands out matching
 * settings with 2-pixel brushes, and runs DrawLines on a new thread pool with an empty work
 * buffer. RecordingDrawDelegate logs every delegate call as a short text so tests can compare
 * exact call sequences, and AbortLaterDelegate starts reporting abortion after a set number of
 * queries. The tests cover error texts, rasters left untouched on no output or abort, where
 * colours land, render element filtering, results that match across band positions and worker
 * counts, stroke copies, and reuse of a work buffer.
 */
#include "engine/draw_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/line_effect.h"
#include "tests/engine/aborted_delegates.h"
#include "tests/engine/draw_fixtures.h"

namespace Lnt4Lib {
namespace {

// Raster size matching the HandStrokes view; every stroke spans x 8 to 56 inside it, so columns 0
// to 5 stay blank.
constexpr int Width = 64;
constexpr int Height = 48;
// Background for most rasters; a pixel still equal to it was never drawn on.
constexpr ColorFloat White{1.0f, 1.0f, 1.0f, 1.0f};

// Hand-linked strokes on an orthographic 64 x 48 view: per line set, a visible polyline
// along y = 10 + 4 * line set and a hidden one along y = 30 + 4 * line set, three edges
// each, all of one kind. A shift moves the strokes and the view's bottom that many rows
// down.
class HandStrokes {
public:
    // Line set i gets one stroke in slot 0 of its visible list and one in slot 0 of its hidden
    // list. With shift 16, line set 0 has its visible stroke at y 26 and its hidden stroke at y
    // 46, on a view 64 rows tall.
    explicit HandStrokes(int lineSetCount = 1, std::int32_t kind = 0, int shift = 0) {
        SceneView view;
        view.width = Width;
        view.height = Height + shift;
        view.projection = ProjectionOrthographic;
        view.scale = {1.0f, 1.0f};
        scene.Setup(view, {});
        // Sized to lineSetCount so that Settings() produces the same number of line sets;
        // DrawLines rejects a mismatch.
        connection.lineSets.resize(static_cast<std::size_t>(lineSetCount));
        for (int i = 0; i < lineSetCount; ++i) {
            const float visibleY = 10.0f + 4.0f * i + static_cast<float>(shift);
            const float hiddenY = 30.0f + 4.0f * i + static_cast<float>(shift);
            AddStroke(connection.lineSets[static_cast<std::size_t>(i)].visible[0],
                      {{8, visibleY}, {24, visibleY}, {40, visibleY}, {56, visibleY}}, kind);
            AddStroke(connection.lineSets[static_cast<std::size_t>(i)].hidden[0],
                      {{8, hiddenY}, {24, hiddenY}, {40, hiddenY}, {56, hiddenY}}, kind);
        }
    }

    // Ids count from 1, so line set 0 has id 1. The "begin 1 0" texts and excludedLineSetIds {1}
    // depend on this. Size 2 on brush slot 0 produces the "stroke 2" text.
    LineDrawSettings Settings() const {
        LineDrawSettings settings;
        settings.lineSets.resize(connection.lineSets.size());
        for (std::size_t i = 0; i < settings.lineSets.size(); ++i) {
            settings.lineSets[i].id = static_cast<std::int32_t>(i) + 1;
            settings.lineSets[i].visibleBrushes[0].size = 2.0f;
            settings.lineSets[i].hiddenBrushes[0].size = 2.0f;
        }
        return settings;
    }

    // Each call makes its own pool and passes an empty buffer, so nothing carries over between
    // calls; the error text goes into run.error.
    DrawFixtures::DrawRun Draw(const LineDrawSettings& settings, Raster<ColorFloat>& raster,
                               LineEffectDrawDelegate* drawDelegate = nullptr,
                               const std::weak_ptr<LineEffectDelegate>& delegate = {},
                               int threads = 2) {
        DrawFixtures::DrawRun run;
        auto pool = CreateThreadManager(threads);
        LineEffectRasterForColorFloatRaster target(&raster);
        std::shared_ptr<LineEffectWorkBuffer> buffer;
        run.ok = DrawLines(&target, settings, connection, scene, *pool, delegate, &run.error,
                           drawDelegate, buffer);
        return run;
    }

    Scene scene;
    LineConnectionResult connection;

private:
    // Adds one edge per pair of neighbouring points, chains the edges, and records the stroke's
    // first edge, last edge and summed length. The four points at x 8, 24, 40 and 56 give three
    // edges of length 16 and a stroke length of 48, which the minimum-length cases measure
    // against.
    void AddStroke(ChunkArray<StrokeRecord>& list, const std::vector<Point2>& points,
                   std::int32_t kind) {
        const std::size_t first = edges.size();
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            DetectedEdge& e = edges.emplace_back();
            e.kind = static_cast<EdgeKind>(kind);
            e.start = points[i];
            e.end = points[i + 1];
            e.startDepth = e.endDepth = -5.0f;
            const Point2 d = e.end - e.start;
            e.length = std::sqrt(Dot(d, d));
            // Neighbouring points here are 16 apart, so the length is never zero and the division
            // is finite.
            e.direction = d * (1.0f / e.length);
        }
        StrokeRecord& stroke = list.Append();
        // Resets the appended record so that its length starts at zero before the sum below.
        stroke = StrokeRecord{};
        // Each edge's next points to the following edge with 0, and that edge's previous points
        // back with 1, the same pairing as stroke.first and stroke.last below.
        for (std::size_t i = first; i + 1 < edges.size(); ++i) {
            edges[i].next = {&edges[i + 1], 0};
            edges[i + 1].previous = {&edges[i], 1};
        }
        for (std::size_t i = first; i < edges.size(); ++i)
            stroke.length += edges[i].length;
        stroke.first = {&edges[first], 0};
        stroke.last = {&edges.back(), 1};
    }

    std::deque<DetectedEdge> edges;  // deque: links stay valid while it grows
};

// Records the delegate's calls as short texts, and the threads of the stroke calls.
class RecordingDrawDelegate final : public LineEffectDrawDelegate {
public:
    // Read by DrawLines to choose the order of line sets within each half.
    bool IsReverseOrder() override { return reverse; }
    // Returning false refuses the half. The order test shows that a refused half still gets its
    // begin call but no strokes and no end call.
    bool BeginLineSet(const LineSetSettings& lineSet, std::int32_t index, bool hidden) override {
        Add("begin " + std::to_string(lineSet.id) + " " + std::to_string(index) +
            (hidden ? " hidden" : " visible"));
        return !(refuseHidden && hidden);
    }
    // Only the width is recorded, cut to an int, so sizes 2 and 3 show as "stroke 2" and "stroke
    // 3".
    void BeginStroke(float width, float, float, float, std::int32_t, float, float) override {
        Add("stroke " + std::to_string(static_cast<int>(width)));
        strokeThreads.push_back(std::this_thread::get_id());
    }
    // The x coordinates are cut to ints, so an edge from 8 to 24 reads "8-24".
    void Segment(std::int32_t kind, const Point2& from, const Point2& to) override {
        Add("segment " + std::to_string(kind) + " " + std::to_string(static_cast<int>(from.x)) +
            "-" + std::to_string(static_cast<int>(to.x)));
    }
    void EndStroke() override { Add("end stroke"); }
    void EndLineSet() override { Add("end"); }

    // rfind at position 0 only matches at the start of a call. So "stroke" does not match "end
    // stroke", but "end" matches both "end" and "end stroke"; the order test subtracts the second
    // count for this reason.
    int Count(const std::string& prefix) const {
        int n = 0;
        for (const std::string& call : calls)
            n += call.rfind(prefix, 0) == 0;
        return n;
    }

    bool reverse = false;
    bool refuseHidden = false;
    std::vector<std::string> calls;
    std::vector<std::thread::id> strokeThreads;

private:
    // Locked because delegate calls can come from worker threads.
    void Add(std::string call) {
        std::lock_guard lock(mutex);
        calls.push_back(std::move(call));
    }
    std::mutex mutex;
};

// Each case breaks one input and expects DrawLines to fail with exactly the given text.
TEST(DrawLines, BadInputFailsWithItsText) {
    HandStrokes strokes;
    struct Case {
        const char* name;
        int width;
        std::function<void(LineDrawSettings&)> change;
        std::string error;
    };
    // One row shorter than the main raster, so an element that targets it does not match the main
    // raster's size.
    Raster<ColorFloat> small;
    small.Resize(Width, Height - 1);
    const Case cases[] = {
        {"empty raster", 0, [](LineDrawSettings&) {}, "invalid raster size."},
        {"no supersampling", Width, [](LineDrawSettings& s) { s.overSampling = 0; },
         "invalid settings."},
        {"line set count", Width, [](LineDrawSettings& s) { s.lineSets.resize(2); },
         "invalid settings or connection results."},
        {"element without raster", Width,
         [](LineDrawSettings& s) { s.renderElementOutputSettings.resize(1); },
         "invalid renderElementOutputSettings."},
        {"element of another size", Width,
         [&](LineDrawSettings& s) {
             s.renderElementOutputSettings.resize(1);
             s.renderElementOutputSettings[0].raster =
                 std::make_shared<LineEffectRasterForColorFloatRaster>(&small);
         },
         "invalid renderElementOutputSettings."},
        // 64 x 2^26 samples a row do not fit any layer.
        {"layer too large", Width, [](LineDrawSettings& s) { s.overSampling = 1 << 26; },
         "bad alloc"},
    };
    // Every case starts from fresh settings and a fresh raster; only its own change differs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineDrawSettings settings = strokes.Settings();
        c.change(settings);
        Raster<ColorFloat> raster = DrawFixtures::MakeRaster(c.width, Height, White);
        // Only the "empty raster" case has width 0, and it shrinks the raster to 0 x 0.
        if (c.width == 0) raster.Resize(0, 0);
        const auto run = strokes.Draw(settings, raster);
        EXPECT_FALSE(run.ok);
        EXPECT_EQ(run.error, c.error);
    }
}

// With renderElementOnly set and no render elements, there is nothing to draw. DrawLines succeeds,
// never creates a work buffer and leaves the raster white.
TEST(DrawLines, NoOutputReturnsAtOnce) {
    HandStrokes strokes;
    LineDrawSettings settings = strokes.Settings();
    settings.renderElementOnly = true;
    Raster<ColorFloat> raster = DrawFixtures::MakeRaster(Width, Height, White);
    auto pool = CreateThreadManager(1);
    LineEffectRasterForColorFloatRaster target(&raster);
    std::shared_ptr<LineEffectWorkBuffer> buffer;
    std::string error;
    EXPECT_TRUE(DrawLines(&target, settings, strokes.connection, strokes.scene, *pool, {}, &error,
                          nullptr, buffer));
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(raster.rows, DrawFixtures::MakeRaster(Width, Height, White).rows);
}

// AbortedLineEffectDelegate comes from aborted_delegates.h. With it, DrawLines fails with an empty
// error text, and no pixel changes.
TEST(DrawLines, AbortLeavesTheRasterAsItWas) {
    HandStrokes strokes;
    Raster<ColorFloat> raster = DrawFixtures::MakeRaster(Width, Height, White);
    auto aborted = std::make_shared<AbortedLineEffectDelegate>();
    const auto run = strokes.Draw(strokes.Settings(), raster, nullptr, aborted);
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(raster.rows, DrawFixtures::MakeRaster(Width, Height, White).rows);
}

// Only the hidden brush is made red; the visible one keeps the default black. A pixel on each line
// is checked, plus one between the lines at y 20 and one left of the stroke start at x 2.
TEST(DrawLines, VisibleLinesLieOverHiddenOnesAndNothingElseChanges) {
    HandStrokes strokes;
    LineDrawSettings settings = strokes.Settings();
    settings.lineSets[0].hiddenBrushes[0].color = {1.0f, 0.0f, 0.0f, 1.0f};
    Raster<ColorFloat> raster = DrawFixtures::MakeRaster(Width, Height, White);
    ASSERT_TRUE(strokes.Draw(settings, raster).ok);
    // The filter leaves line centres a hair short of full coverage.
    const ColorFloat visible = raster.At(30, 10);
    const ColorFloat hidden = raster.At(30, 30);
    EXPECT_LT(std::max({visible.r, visible.g, visible.b}), 0.01f);  // black
    // Red over white keeps a red channel of exactly 1.
    EXPECT_EQ(hidden.r, 1.0f);                                      // red
    EXPECT_LT(std::max(hidden.g, hidden.b), 0.01f);
    EXPECT_EQ(raster.At(30, 20), White);
    EXPECT_EQ(raster.At(2, 10), White);
}

// Each case gives the single render element one filter and checks which line reaches the element
// raster. In every case the main raster stays white because renderElementOnly is set.
TEST(DrawLines, RenderElementsTakeTheirHalvesLineSetsAndKinds) {
    struct Case {
        const char* name;
        RenderElementOutput output;
        bool visibleDrawn;
        bool hiddenDrawn;
    };
    // Its alpha of 0 sets it apart from any drawn colour, so any change at a pixel shows.
    const ColorFloat elementColor{0.25f, 0.5f, 0.75f, 0.0f};
    RenderElementOutput skipVisible;
    skipVisible.skipVisible = true;
    RenderElementOutput skipHidden;
    skipHidden.skipHidden = true;
    RenderElementOutput excludedSet;
    // Id 1 is the only line set HandStrokes makes, so this case excludes everything.
    excludedSet.excludedLineSetIds = {1};
    RenderElementOutput excludedKind;
    // Kind 0 is the kind of every edge HandStrokes makes, so this case excludes everything.
    excludedKind.excludedEdgeKinds = {0};
    const Case cases[] = {{"all", {}, true, true},
                          {"skip visible", skipVisible, false, true},
                          {"skip hidden", skipHidden, true, false},
                          {"excluded line set", excludedSet, false, false},
                          {"excluded kind", excludedKind, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandStrokes strokes;
        LineDrawSettings settings = strokes.Settings();
        settings.renderElementOnly = true;
        Raster<ColorFloat> main = DrawFixtures::MakeRaster(Width, Height, White);
        Raster<ColorFloat> element = DrawFixtures::MakeRaster(Width, Height, elementColor);
        settings.renderElementOutputSettings.push_back(c.output);
        settings.renderElementOutputSettings[0].raster =
            std::make_shared<LineEffectRasterForColorFloatRaster>(&element);
        ASSERT_TRUE(strokes.Draw(settings, main).ok);
        EXPECT_EQ(element.At(30, 10) != elementColor, c.visibleDrawn);
        EXPECT_EQ(element.At(30, 30) != elementColor, c.hiddenDrawn);
        EXPECT_EQ(element.At(30, 20), elementColor);
        EXPECT_EQ(main.rows, DrawFixtures::MakeRaster(Width, Height, White).rows);
    }
}

// A 1 x 1 raster is enough because the checks only look at delegate calls. The hidden half comes
// before the visible one, each stroke's three edges arrive as three segments, and the hidden brush
// is sized 3 so the two halves can be told apart.
TEST(DrawLines, DelegateSeesEveryStrokeCopyAsSegmentsOnAWorker) {
    HandStrokes strokes;
    LineDrawSettings settings = strokes.Settings();
    settings.lineSets[0].hiddenBrushes[0].size = 3.0f;
    Raster<ColorFloat> pixel = DrawFixtures::MakeRaster(1, 1, White);
    RecordingDrawDelegate recorder;
    ASSERT_TRUE(strokes.Draw(settings, pixel, &recorder, {}, 1).ok);
    const std::vector<std::string> expected = {"begin 1 0 hidden",
                                               "stroke 3",
                                               "segment 0 8-24",
                                               "segment 0 24-40",
                                               "segment 0 40-56",
                                               "end stroke",
                                               "end",
                                               "begin 1 0 visible",
                                               "stroke 2",
                                               "segment 0 8-24",
                                               "segment 0 24-40",
                                               "segment 0 40-56",
                                               "end stroke",
                                               "end"};
    EXPECT_EQ(recorder.calls, expected);
    ASSERT_EQ(recorder.strokeThreads.size(), 2u);
    // Even with a one-thread pool, BeginStroke runs on a thread other than the test's.
    EXPECT_NE(recorder.strokeThreads[0], std::this_thread::get_id());
}

TEST(DrawLines, StrokesReachEveryRowTheirStampsCover) {
    // The image is drawn in bands of 8 rows here; strokes moved down by 1 to 7 rows meet the
    // band edges elsewhere but must draw the same rows moved down. Every stroke is moved 16
    // rows down first, so none reaches the image's edges.
    struct Case {
        const char* name;
        std::function<void(BrushSettings&)> apply;
    };
    const Case cases[] = {
        {"stamp wider than a band", [](BrushSettings& b) { b.size = 21.0f; }},
        {"offset across bands", [](BrushSettings& b) { b.strokeOffsetY = -9.5f; }},
        {"wide tips",
         [](BrushSettings& b) {
             b.brushType = Lnt4Lib::BrushType::Tip;
             b.size = 14.0f;
         }},
        {"wide dashes",
         [](BrushSettings& b) {
             b.size = 12.0f;
             b.strokeStyle = Lnt4Lib::StrokeStyle::Dashed;
             b.strokeLength = 5.0f;
             b.strokeSpace = 2.0f;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The raster grows with the shift, so the strokes keep the same distance from its bottom
        // edge.
        auto draw = [&](int shift) {
            HandStrokes strokes(1, 0, shift);
            LineDrawSettings settings = strokes.Settings();
            c.apply(settings.lineSets[0].visibleBrushes[0]);
            c.apply(settings.lineSets[0].hiddenBrushes[0]);
            settings.overSampling = 2;
            Raster<ColorFloat> raster = DrawFixtures::MakeRaster(Width, Height + shift, White);
            EXPECT_TRUE(strokes.Draw(settings, raster, nullptr, {}, 3).ok);
            return raster;
        };
        constexpr int Margin = 16;
        // The 16-row baseline; every later draw is compared against it.
        const Raster<ColorFloat> unshifted = draw(Margin);
        // Guards against a baseline with nothing drawn, which would make the row comparison pass
        // trivially.
        EXPECT_NE(unshifted.rows, DrawFixtures::MakeRaster(Width, Height + Margin, White).rows);
        // Shifts 1 to 7 put the strokes at every other row offset within an 8-row band.
        for (int shift = 1; shift < 8; ++shift) {
            SCOPED_TRACE(shift);
            const Raster<ColorFloat> shifted = draw(Margin + shift);
            // Row y of the baseline must match row y + shift of the shifted image; the first shift
            // rows of the shifted image are not compared.
            for (int y = 0; y < Height + Margin; ++y)
                ASSERT_EQ(shifted.rows[static_cast<std::size_t>(y + shift)],
                          unshifted.rows[static_cast<std::size_t>(y)])
                    << "row " << y;
        }
    }
}

TEST(DrawLines, DelegateCallsAndImageDoNotDependOnTheWorkerCount) {
    // The delegate's walk runs beside the bands' stamping, which it must not disturb.
    HandStrokes strokes(3);
    LineDrawSettings settings = strokes.Settings();
    for (LineSetSettings& lineSet : settings.lineSets)
        lineSet.visibleBrushes[0].strokeCopy = 2;
    auto draw = [&](int workers, std::vector<std::string>& calls) {
        Raster<ColorFloat> raster = DrawFixtures::MakeRaster(Width, Height, White);
        RecordingDrawDelegate recorder;
        EXPECT_TRUE(strokes.Draw(settings, raster, &recorder, {}, workers).ok);
        calls = recorder.calls;
        return raster;
    };
    std::vector<std::string> oneWorker;
    const Raster<ColorFloat> reference = draw(1, oneWorker);
    // Per line set two visible copies and one hidden stroke.
    EXPECT_EQ(std::count(oneWorker.begin(), oneWorker.end(), "stroke 2"), 9);
    // Both the image and the full call sequence must match the one-worker run exactly.
    for (int workers : {3, 8}) {
        SCOPED_TRACE(workers);
        std::vector<std::string> calls;
        EXPECT_EQ(draw(workers, calls).rows, reference.rows);
        EXPECT_EQ(calls, oneWorker);
    }
}

// Only the visible brush is varied; the hidden strokes are turned off with zero copies, so every
// BeginStroke counted belongs to the visible stroke.
TEST(DrawLines, StrokeCopiesAndMinimumLength) {
    struct Case {
        std::int32_t copies, copiesRnd;
        float minLength;
        int fewest, most;  // BeginStroke calls for the visible stroke
    };
    // The stroke is 48 long, so a minimum of 48 still draws it and 48.5 drops it. Two copies with
    // a random 2 yield 3 or 4 strokes, and zero copies yield none.
    const Case cases[] = {{1, 0, 0.0f, 1, 1}, {2, 0, 0.0f, 2, 2},  {2, 2, 0.0f, 3, 4},
                          {0, 0, 0.0f, 0, 0}, {1, 0, 48.0f, 1, 1}, {1, 0, 48.5f, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.copies << "+" << c.copiesRnd << " min " << c.minLength);
        HandStrokes strokes;
        LineDrawSettings settings = strokes.Settings();
        BrushSettings& brush = settings.lineSets[0].visibleBrushes[0];
        brush.strokeCopy = c.copies;
        brush.strokeCopyRnd = c.copiesRnd;
        brush.strokeMinLength = c.minLength;
        settings.lineSets[0].hiddenBrushes[0].strokeCopy = 0;
        Raster<ColorFloat> pixel = DrawFixtures::MakeRaster(1, 1, White);
        RecordingDrawDelegate recorder;
        ASSERT_TRUE(strokes.Draw(settings, pixel, &recorder, {}, 1).ok);
        EXPECT_GE(recorder.Count("stroke"), c.fewest);
        EXPECT_LE(recorder.Count("stroke"), c.most);
    }
}

// Two line sets. Reverse order flips the line sets within each half, and the hidden half still
// comes first. Refusing hidden halves removes their strokes and end calls, but not their begin
// calls.
TEST(DrawLines, LineSetOrderAndRefusedHalves) {
    struct Case {
        bool reverse;
        bool refuseHidden;
        std::vector<std::string> begins;
        int ends;
        int strokes;
    };
    const Case cases[] = {
        {false,
         false,
         {"begin 1 0 hidden", "begin 2 1 hidden", "begin 1 0 visible", "begin 2 1 visible"},
         4,
         4},
        {true,
         false,
         {"begin 2 1 hidden", "begin 1 0 hidden", "begin 2 1 visible", "begin 1 0 visible"},
         4,
         4},
        {false,
         true,
         {"begin 1 0 hidden", "begin 2 1 hidden", "begin 1 0 visible", "begin 2 1 visible"},
         2,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.reverse << c.refuseHidden);
        HandStrokes strokes(2);
        Raster<ColorFloat> pixel = DrawFixtures::MakeRaster(1, 1, White);
        RecordingDrawDelegate recorder;
        recorder.reverse = c.reverse;
        recorder.refuseHidden = c.refuseHidden;
        ASSERT_TRUE(strokes.Draw(strokes.Settings(), pixel, &recorder, {}, 1).ok);
        std::vector<std::string> begins;
        for (const std::string& call : recorder.calls)
            if (call.rfind("begin", 0) == 0) begins.push_back(call);
        EXPECT_EQ(begins, c.begins);
        // Counts only the line set end calls, because "end" also matches each "end stroke".
        EXPECT_EQ(recorder.Count("end") - recorder.Count("end stroke"), c.ends);
        EXPECT_EQ(recorder.Count("stroke"), c.strokes);
    }
}

// The half's last brush pass lays the half down band by band as it resolves them; when
// that pass draws nothing, the passes before it are still laid down.
TEST(DrawLines, HalfWhoseLastPassDrawsNothingShowsTheEarlierOnes) {
    HandStrokes blankLast(2);
    LineDrawSettings settings = blankLast.Settings();
    // A minimum of 1000 is far above the stroke length of 48, so line set 2's visible pass draws
    // nothing.
    settings.lineSets[1].visibleBrushes[0].strokeMinLength = 1000.0f;
    Raster<ColorFloat> blank = DrawFixtures::MakeRaster(Width, Height, White);
    ASSERT_TRUE(blankLast.Draw(settings, blank).ok);

    HandStrokes withoutLast(2);
    // The reference drops that stroke from the connection instead, and uses the same settings.
    withoutLast.connection.lineSets[1].visible[0].Clear();
    Raster<ColorFloat> reference = DrawFixtures::MakeRaster(Width, Height, White);
    ASSERT_TRUE(withoutLast.Draw(settings, reference).ok);
    EXPECT_EQ(blank.rows, reference.rows);
    EXPECT_NE(blank.At(30, 10), White);  // line set 1's visible line
    // Row 14 is 10 + 4 * 1, the row of line set 2's visible line.
    EXPECT_EQ(blank.At(30, 14), White);  // line set 2's, too short for its brush
}

// The second draw reuses the buffer left by the first. It must produce the same pixels, and the
// image must not be blank.
TEST(DrawLines, KeptWorkBufferGivesTheSameImage) {
    HandStrokes strokes;
    LineDrawSettings settings = strokes.Settings();
    settings.overSampling = 2;
    auto pool = CreateThreadManager(2);
    std::shared_ptr<LineEffectWorkBuffer> buffer;
    std::vector<Raster<ColorFloat>> images;
    for (int i = 0; i < 2; ++i) {
        images.push_back(DrawFixtures::MakeRaster(Width, Height, White));
        LineEffectRasterForColorFloatRaster target(&images.back());
        ASSERT_TRUE(DrawLines(&target, settings, strokes.connection, strokes.scene, *pool, {},
                              nullptr, nullptr, buffer));
        // A successful draw with output leaves a buffer behind for the next call.
        ASSERT_NE(buffer, nullptr);
    }
    EXPECT_EQ(images[0].rows, images[1].rows);
    EXPECT_NE(images[0].rows, DrawFixtures::MakeRaster(Width, Height, White).rows);
}

// Answers aborted from its n-th question on.
class AbortLaterDelegate final : public LineEffectDelegate {
public:
    explicit AbortLaterDelegate(int n) : left(n) {}
    bool IsQuiet() override { return true; }
    void SetText(const std::string&) override {}
    void SetThreadText(int, const std::string&) override {}
    void SetProgress(float) override {}
    void SetThreadProgress(int, float) override {}
    bool IsAborted() override { return --left <= 0; }
    int left;
};

TEST(DrawLines, DrawAfterAnAbortedOneWithTheSameBufferIsUnaffected) {
    HandStrokes strokes;
    const LineDrawSettings black = strokes.Settings();
    LineDrawSettings red = black;
    red.lineSets[0].hiddenBrushes[0].color = {1.0f, 0.0f, 0.0f, 1.0f};
    auto pool = CreateThreadManager(2);
    auto draw = [&](std::shared_ptr<LineEffectWorkBuffer>& buffer, const LineDrawSettings& settings,
                    const std::weak_ptr<LineEffectDelegate>& delegate) {
        Raster<ColorFloat> raster = DrawFixtures::MakeRaster(Width, Height, White);
        LineEffectRasterForColorFloatRaster target(&raster);
        const bool ok = DrawLines(&target, settings, strokes.connection, strokes.scene, *pool,
                                  delegate, nullptr, nullptr, buffer);
        return std::make_pair(ok, raster);
    };
    std::shared_ptr<LineEffectWorkBuffer> fresh;
    // The red image drawn with a new buffer is the target for the draw that follows the abort.
    const auto expected = draw(fresh, red, {});
    ASSERT_TRUE(expected.first);
    // Stopped after the first brush pass stamped, before its samples were resolved; black
    // samples left behind would darken the red lines of the next draw.
    std::shared_ptr<LineEffectWorkBuffer> reused;
    // Allows one IsAborted check to pass, then aborts.
    auto aborting = std::make_shared<AbortLaterDelegate>(2);
    EXPECT_FALSE(draw(reused, black, aborting).first);
    const auto again = draw(reused, red, {});
    ASSERT_TRUE(again.first);
    EXPECT_EQ(again.second.rows, expected.second.rows);
}

// Drawn on a transparent raster, so painted pixels are counted by alpha. Column 2 must stay empty
// and column 10 must hold the stroke's start.
TEST(DrawBrushPreview, PaintsASineAcrossTheMiddle) {
    Raster<ColorFloat> raster = DrawFixtures::MakeRaster(100, 40, {});
    BrushSettings brush;
    brush.color = {0.0f, 0.0f, 1.0f, 1.0f};
    ASSERT_TRUE(DrawBrushPreview(raster, 90.0f, 2.0f, brush));
    int painted = 0;
    for (int y = 0; y < raster.height; ++y)
        for (int x = 0; x < raster.width; ++x)
            painted += raster.At(x, y).a > 0.5f;
    EXPECT_GT(painted, 100);
    EXPECT_EQ(raster.At(2, 20), ColorFloat{});  // left of the stroke
    EXPECT_GT(raster.At(10, 20).b, 0.5f);       // where it starts
}

// Runs Detect, Connect and Draw in that order on an 80 x 60 box scene that finds outlines only. It
// expects over 100 dark pixels, and white at the box's centre and in the corner.
TEST(LineEffect, DrawsADetectedAndConnectedBox) {
    DrawFixtures::DrawScene s = DrawFixtures::MakeBoxScene(80, 60, 1, false);
    LineEffect effect(s.scene.get(), DefaultLineEffectDelegate());
    auto pool = CreateThreadManager(2);
    LineDetectionSettings detect =
        DetectionFixtures::MakeSettings(1, {EdgeKind::Outline}, true, false);
    LineConnectionSettings connect;
    connect.lineSets.resize(1);
    ASSERT_TRUE(effect.Detect(detect, pool));
    ASSERT_TRUE(effect.Connect(connect, pool));
    Raster<ColorFloat> raster = DrawFixtures::MakeRaster(80, 60, White);
    LineEffectRasterForColorFloatRaster target(&raster);
    ASSERT_TRUE(effect.Draw(&target, DrawFixtures::MakeDrawSettings(2.0f), pool, nullptr));
    int dark = 0;
    for (int y = 0; y < raster.height; ++y)
        for (int x = 0; x < raster.width; ++x)
            dark += raster.At(x, y).r < 0.5f;
    EXPECT_GT(dark, 100);
    EXPECT_EQ(raster.At(40, 30), White);  // inside the box no outline
    EXPECT_EQ(raster.At(1, 1), White);
}

}  // namespace
}  // namespace Lnt4Lib
