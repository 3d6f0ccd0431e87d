#include "engine/line_effect.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/debug_trace.h"
#include "tests/engine/aborted_delegates.h"

namespace Lnt4Lib {
namespace {

class CountingDrawDelegate final : public LineEffectDrawDelegate {
public:
    bool IsReverseOrder() override { return false; }
    bool BeginLineSet(const LineSetSettings&, std::int32_t, bool) override { return true; }
    void BeginStroke(float, float, float, float, std::int32_t, float, float) override {}
    void Segment(std::int32_t, const Point2&, const Point2&) override {}
    void EndStroke() override {}
    void EndLineSet() override {}
};

// A scene of two empty objects with settings for one line set, and a captured debug trace.
class LineEffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousSink =
            SetDebugTraceSink([this](std::string_view line) { trace.emplace_back(line); });
        scene.Setup(SceneView{}, {std::make_shared<RenderObject>(), nullptr});
        detection.lineSetEdgeFlags.resize(1);
        detection.objectSettings.resize(2);
        connection.lineSets.resize(1);
        draw.lineSets.resize(1);
        image.Resize(8, 4);
    }
    void TearDown() override { SetDebugTraceSink(previousSink); }

    bool RunAll(LineEffect& effect) {
        return effect.Detect(detection, pool) && effect.Connect(connection, pool) &&
               effect.Draw(&target, draw, pool, nullptr);
    }

    DebugTraceSink previousSink;
    std::vector<std::string> trace;
    Scene scene;
    std::shared_ptr<ThreadManager> pool = CreateThreadManager(2);
    std::shared_ptr<LineEffectDelegate> aborting = std::make_shared<AbortedLineEffectDelegate>();
    LineDetectionSettings detection;
    LineConnectionSettings connection;
    LineDrawSettings draw;
    Raster<ColorFloat> image;
    LineEffectRasterForColorFloatRaster target{&image};
};

TEST_F(LineEffectTest, FullRunSucceedsAndLeavesEmptyResultsOfTheRightShape) {
    LineEffect effect(&scene, DefaultLineEffectDelegate());
    ASSERT_TRUE(RunAll(effect));
    ASSERT_NE(effect.GetDetectionResult(), nullptr);
    ASSERT_EQ(effect.GetDetectionResult()->lineSets.size(), 1u);
    EXPECT_EQ(effect.GetDetectionResult()->lineSets[0].visible.size(), 2u);
    EXPECT_EQ(effect.GetDetectionResult()->lineSets[0].hidden.size(), 2u);
    ASSERT_NE(effect.GetConnectionResult(), nullptr);
    EXPECT_EQ(effect.GetConnectionResult()->lineSets.size(), 1u);
    EXPECT_TRUE(trace.empty());
}

// A reused result needs no pass: neither a pool nor a delegate that would abort matters.
TEST_F(LineEffectTest, EqualSettingsReuseBothResults) {
    LineEffect effect(&scene, DefaultLineEffectDelegate());
    ASSERT_TRUE(RunAll(effect));
    effect.SetDelegate(aborting);
    LineDetectionSettings sameDetection = detection;
    sameDetection.lineSetEdgeFlags[0].visible.openEdgeOutline = false;  // outline is off
    EXPECT_TRUE(effect.Detect(sameDetection, nullptr));
    EXPECT_TRUE(effect.Connect(connection, nullptr));
    EXPECT_NE(effect.GetConnectionResult(), nullptr);
    EXPECT_TRUE(trace.empty());
}

TEST_F(LineEffectTest, NewDetectionSettingsDropTheConnectionResult) {
    LineEffect effect(&scene, DefaultLineEffectDelegate());
    ASSERT_TRUE(RunAll(effect));
    detection.marginXMax = 10.0f;
    ASSERT_TRUE(effect.Detect(detection, pool));
    EXPECT_EQ(effect.GetConnectionResult(), nullptr);
    EXPECT_FALSE(effect.Draw(&target, draw, pool, nullptr));
    EXPECT_EQ(trace,
              std::vector<std::string>{"LineEffect::Draw error : invalid connection result."});
    EXPECT_TRUE(effect.Connect(connection, pool));
    EXPECT_TRUE(effect.Draw(&target, draw, pool, nullptr));
}

TEST_F(LineEffectTest, NewConnectionSettingsKeepTheDetectionResult) {
    LineEffect effect(&scene, DefaultLineEffectDelegate());
    ASSERT_TRUE(RunAll(effect));
    const LineDetectionResult* kept = effect.GetDetectionResult();
    connection.lineSets[0].weldEdgesBetweenObjects = true;
    effect.SetDelegate(aborting);
    EXPECT_FALSE(effect.Connect(connection, pool));  // the pass ran and was aborted
    EXPECT_EQ(trace, std::vector<std::string>{"LineEffect::Connect aborted."});
    EXPECT_EQ(effect.GetDetectionResult(), kept);
    EXPECT_EQ(effect.GetConnectionResult(), nullptr);
}

TEST_F(LineEffectTest, AbortedDetectionDropsBothResults) {
    LineEffect effect(&scene, DefaultLineEffectDelegate());
    ASSERT_TRUE(RunAll(effect));
    detection.marginYMin = 1.0f;
    effect.SetDelegate(aborting);
    EXPECT_FALSE(effect.Detect(detection, pool));
    EXPECT_EQ(trace, std::vector<std::string>{"LineEffect::Detect aborted."});
    EXPECT_EQ(effect.GetDetectionResult(), nullptr);
    EXPECT_EQ(effect.GetConnectionResult(), nullptr);
    // The cached settings stay, but without a result the pass runs again.
    effect.SetDelegate(DefaultLineEffectDelegate());
    EXPECT_TRUE(effect.Detect(detection, pool));
}

TEST_F(LineEffectTest, FailuresWriteTheirTextAndDropBothResults) {
    struct Case {
        const char* name;
        bool detect;  // else Connect
        bool nullPool;
        const char* expected;
    };
    for (const Case& c : {
             Case{"detect without pool", true, true,
                  "LineEffect::Detect error : threadManager is null."},
             Case{"detect with bad object count", true, false,
                  "LineEffect::Detect error : invalid LineDetectionSettings."},
             Case{"connect without pool", false, true,
                  "LineEffect::Connect error : threadManager is null."},
             Case{"connect with bad line set count", false, false,
                  "LineEffect::Connect error : invalid settings or detection results."},
         }) {
        SCOPED_TRACE(c.name);
        trace.clear();
        LineEffect effect(&scene, DefaultLineEffectDelegate());
        ASSERT_TRUE(RunAll(effect));
        const auto poolToUse = c.nullPool ? nullptr : pool;
        bool ok;
        if (c.detect) {
            LineDetectionSettings bad = detection;
            bad.objectSettings.resize(c.nullPool ? 2 : 3);
            bad.marginXMin = 2.0f;
            ok = effect.Detect(bad, poolToUse);
        } else {
            LineConnectionSettings bad = connection;
            bad.lineSets.resize(c.nullPool ? 1 : 2);
            bad.lineSets[0].weldEdgesBetweenObjects = true;
            ok = effect.Connect(bad, poolToUse);
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(trace, std::vector<std::string>{c.expected});
        EXPECT_EQ(effect.GetDetectionResult(), nullptr);
        EXPECT_EQ(effect.GetConnectionResult(), nullptr);
    }
}

TEST_F(LineEffectTest, ConnectBeforeDetectFails) {
    LineEffect effect(&scene, DefaultLineEffectDelegate());
    EXPECT_FALSE(effect.Connect(connection, pool));
    EXPECT_EQ(trace,
              std::vector<std::string>{"LineEffect::Connect error : invalid detection result."});
}

TEST_F(LineEffectTest, FailedDrawKeepsBothResults) {
    LineEffect effect(&scene, DefaultLineEffectDelegate());
    ASSERT_TRUE(RunAll(effect));
    Raster<ColorFloat> empty;
    LineEffectRasterForColorFloatRaster emptyTarget(&empty);
    EXPECT_FALSE(effect.Draw(&emptyTarget, draw, pool, nullptr));
    EXPECT_FALSE(effect.Draw(nullptr, draw, pool, nullptr));
    EXPECT_FALSE(effect.Draw(&target, draw, nullptr, nullptr));
    EXPECT_EQ(trace, (std::vector<std::string>{"LineEffect::Draw error : invalid raster size.",
                                               "LineEffect::Draw error : invalid raster size.",
                                               "LineEffect::Draw error : threadManager is null."}));
    EXPECT_NE(effect.GetDetectionResult(), nullptr);
    EXPECT_NE(effect.GetConnectionResult(), nullptr);
    EXPECT_TRUE(effect.Draw(&target, draw, pool, std::make_shared<LineEffectWorkBuffer>()));
}

TEST_F(LineEffectTest, AbortedDrawWritesAbortedAndKeepsResults) {
    LineEffect effect(&scene, DefaultLineEffectDelegate());
    ASSERT_TRUE(RunAll(effect));
    effect.SetDelegate(aborting);
    EXPECT_FALSE(effect.Draw(&target, draw, pool, nullptr));
    EXPECT_EQ(trace, std::vector<std::string>{"LineEffect::Draw aborted."});
    EXPECT_NE(effect.GetConnectionResult(), nullptr);
}

TEST_F(LineEffectTest, DrawToDelegateNeedsNoOutputsOrPool) {
    LineEffect effect(&scene, DefaultLineEffectDelegate());
    CountingDrawDelegate drawDelegate;
    EXPECT_FALSE(effect.Draw(drawDelegate, draw));
    EXPECT_EQ(trace,
              std::vector<std::string>{"LineEffect::Draw error : invalid connection result."});
    ASSERT_TRUE(RunAll(effect));
    ASSERT_TRUE(draw.renderElementOutputSettings.empty());
    EXPECT_TRUE(effect.Draw(drawDelegate, draw));
}

TEST_F(LineEffectTest, SceneIsRequired) {
    LineEffect effect(nullptr, DefaultLineEffectDelegate());
    EXPECT_FALSE(effect.Detect(detection, pool));
    EXPECT_EQ(trace, std::vector<std::string>{"LineEffect::Detect error : scene is null."});
}

TEST(DrawBrushPreview, NeedsARasterOfAtLeastOnePixel) {
    BrushSettings brush;
    for (auto [w, h] : {std::pair{0, 0}, std::pair{5, 0}, std::pair{0, 5}}) {
        Raster<ColorFloat> raster;
        raster.Resize(w, h);
        EXPECT_FALSE(DrawBrushPreview(raster, 90.0f, 2.0f, brush));
    }
    Raster<ColorFloat> raster;
    raster.Resize(64, 32);
    EXPECT_TRUE(DrawBrushPreview(raster, 90.0f, 2.0f, brush));
}

}  // namespace
}  // namespace Lnt4Lib
