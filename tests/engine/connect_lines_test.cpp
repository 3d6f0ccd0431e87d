#include "engine/connect_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "tests/engine/connection_fixtures.h"

namespace Lnt4Lib {
namespace {

using namespace ConnectionTest;

// Records texts; answers aborted when told to.
class RecordingDelegate final : public LineEffectDelegate {
public:
    explicit RecordingDelegate(bool aborted = false, bool quiet = false)
        : aborted(aborted), quiet(quiet) {}
    bool IsQuiet() override { return quiet; }
    void SetText(const std::string& text) override {
        std::lock_guard<std::mutex> guard(lock);
        texts.push_back(text);
    }
    void SetThreadText(int, const std::string&) override {}
    // Each figure with the text shown at the time.
    void SetProgress(float value) override {
        std::lock_guard<std::mutex> guard(lock);
        progress.push_back({texts.empty() ? std::string() : texts.back(), value});
    }
    void SetThreadProgress(int, float) override {}
    bool IsAborted() override { return aborted; }

    struct Figure {
        std::string text;
        float value = 0.0f;
    };
    std::mutex lock;
    std::vector<std::string> texts;
    std::vector<Figure> progress;

private:
    bool aborted;
    bool quiet;
};

struct PassRun {
    bool ok = false;
    std::string error;
};

PassRun Connect(LineConnectionResult& result, const LineConnectionSettings& settings,
                LineDetectionResult& detection,
                const std::shared_ptr<LineEffectDelegate>& delegate = nullptr) {
    auto pool = CreateThreadManager(1);
    PassRun run;
    run.ok = ConnectLines(result, settings, detection, Scene{}, *pool, delegate, &run.error);
    return run;
}

LineDetectionResult OneObject(std::int32_t lineSets = 1) {
    LineDetectionResult detection;
    detection.lineSets.resize(static_cast<std::size_t>(lineSets));
    for (LineSetEdges& lineSet : detection.lineSets) {
        lineSet.visible.resize(1);
        lineSet.hidden.resize(1);
    }
    return detection;
}

TEST(ConnectLines, InvalidInputFailsAndLeavesTheResultAlone) {
    struct Case {
        const char* name;
        std::int32_t detectionLineSets;
        std::int32_t brushIndex;
    };
    for (const Case c : {Case{"line set counts differ", 3, 0}, Case{"brush slot 10", 2, 10},
                         Case{"brush slot -1", 2, -1}}) {
        SCOPED_TRACE(c.name);
        LineDetectionResult detection = OneObject(c.detectionLineSets);
        LineConnectionSettings settings;
        settings.lineSets.resize(2);
        settings.lineSets[1].hiddenBrushIndex[4] = c.brushIndex;
        LineConnectionResult result;
        result.lineSets.resize(5);
        const PassRun run = Connect(result, settings, detection);
        EXPECT_FALSE(run.ok);
        EXPECT_EQ(run.error, "invalid settings or detection results.");
        EXPECT_EQ(result.lineSets.size(), 5u);
    }
}

TEST(ConnectLines, KindsSharingABrushChainIntoOneList) {
    struct Case {
        std::int32_t objectKindBrush;
        std::size_t strokesInSlot0;
    };
    for (const Case c : {Case{0, 1}, Case{1, 1}}) {
        SCOPED_TRACE(c.objectKindBrush);
        LineDetectionResult detection = OneObject();
        ObjectEdges& edges = detection.lineSets[0].visible[0];
        AddPolyline(edges.edges[0], 0, {{0, 0}, {10, 0}});
        AddPolyline(edges.edges[1], 1, {{10, 0}, {20, 0}});
        LineConnectionSettings settings;
        settings.lineSets.resize(1);
        settings.lineSets[0].visibleBrushIndex[1] = c.objectKindBrush;
        LineConnectionResult result;
        ASSERT_TRUE(Connect(result, settings, detection).ok);
        const auto shapes = Describe(result.lineSets[0].visible[0]);
        ASSERT_EQ(shapes.size(), c.strokesInSlot0);
        EXPECT_EQ(shapes[0].points.size(), c.objectKindBrush == 0 ? 3u : 2u);
        EXPECT_EQ(result.lineSets[0].visible[1].Size(), c.objectKindBrush == 0 ? 0u : 1u);
        EXPECT_TRUE(result.lineSets[0].hidden[0].Empty());
    }
}

TEST(ConnectLines, IntersectionStrokesGoToTheirLineSetsIntersectionBrush) {
    LineDetectionResult detection = OneObject(2);
    for (LineSetEdges& lineSet : detection.lineSets) {
        lineSet.visible.resize(2);
        lineSet.hidden.resize(2);
    }
    IntersectionRecord& record = detection.intersections.emplace_back();
    record.firstObject = 0;
    record.secondObject = 1;
    auto& visible = record.visibleEdges.Append(MakeEdge<IntersectionEdge>(2, {0, 0}, {10, 0}));
    visible.lineSet = 1;
    visible.otherObject = 1;
    auto& hidden = record.hiddenEdges.Append(MakeEdge<IntersectionEdge>(2, {0, 5}, {10, 5}));
    hidden.lineSet = 0;
    hidden.otherObject = 1;
    LineConnectionSettings settings;
    settings.lineSets.resize(2);
    settings.lineSets[1].visibleBrushIndex[2] = 4;
    settings.lineSets[0].hiddenBrushIndex[2] = 7;
    LineConnectionResult result;
    ASSERT_TRUE(Connect(result, settings, detection).ok);
    const auto lists = Describe(result);
    std::vector<std::size_t> filled;
    for (std::size_t i = 0; i < lists.size(); ++i)
        if (!lists[i].empty()) filled.push_back(i);
    // Lists run line set 0 visible 0-9, hidden 10-19, then line set 1 from 20.
    EXPECT_EQ(filled, (std::vector<std::size_t>{17, 24}));
}

TEST(ConnectLines, AbortAfterAPhaseFailsWithoutText) {
    LineDetectionResult detection = MakeObjectGrid(4);
    LineConnectionResult result;
    const PassRun run =
        Connect(result, GridSettings(), detection, std::make_shared<RecordingDelegate>(true));
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.error, "");
}

TEST(ConnectLines, ReportsEveryPhaseWithItsJobCount) {
    LineDetectionResult detection = OneObject();
    AddPolyline(detection.lineSets[0].visible[0].edges[0], 0, {{0, 0}, {10, 0}});
    LineConnectionSettings settings;
    settings.lineSets.resize(1);
    auto delegate = std::make_shared<RecordingDelegate>();
    LineConnectionResult result;
    ASSERT_TRUE(Connect(result, settings, detection, delegate).ok);
    for (const char* text : {"[Phase 1] 1 / 1", "[Phase 2] 0 / 0", "[Phase 3] 1 / 1"}) {
        SCOPED_TRACE(text);
        EXPECT_NE(std::find(delegate->texts.begin(), delegate->texts.end(), text),
                  delegate->texts.end());
    }
}

// The pass's figure runs once from 0 to 1 over its three phases: each phase has its third,
// so the figure never starts again at a new phase.
TEST(ConnectLines, ProgressIsOneRisingFigureOverThePhases) {
    LineDetectionResult detection = MakeObjectGrid(4);
    auto delegate = std::make_shared<RecordingDelegate>();
    LineConnectionResult result;
    ASSERT_TRUE(Connect(result, GridSettings(), detection, delegate).ok);
    ASSERT_FALSE(delegate->progress.empty());
    float last = 0.0f;
    for (const RecordingDelegate::Figure& figure : delegate->progress) {
        SCOPED_TRACE(figure.text);
        EXPECT_GE(figure.value, last);
        last = figure.value;
        const float phaseEnd = figure.text.starts_with("[Phase 1]")   ? 1.0f / 3.0f
                               : figure.text.starts_with("[Phase 2]") ? 2.0f / 3.0f
                                                                      : 1.0f;
        EXPECT_LE(figure.value, phaseEnd + 1e-6f);
    }
    EXPECT_FLOAT_EQ(delegate->progress.back().value, 1.0f);
}

TEST(ConnectLines, EmptySceneGivesEmptyListsPerLineSet) {
    LineDetectionResult detection;
    detection.lineSets.resize(2);
    LineConnectionSettings settings;
    settings.lineSets.resize(2);
    LineConnectionResult result;
    ASSERT_TRUE(Connect(result, settings, detection).ok);
    ASSERT_EQ(result.lineSets.size(), 2u);
    for (const auto& list : Describe(result))
        EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace Lnt4Lib
