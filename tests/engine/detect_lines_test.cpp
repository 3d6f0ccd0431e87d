#include "engine/detect_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "engine/edge_classification.h"
#include "engine/face_tree_query.h"
#include "engine/render_object_info_ex.h"
#include "tests/engine/detection_fixtures.h"

namespace Lnt4Lib {
namespace {

using namespace DetectionFixtures;

// Not quiet; records what the pass reports and counts the abort questions, answering abort
// when aborted is set or from the abortAt-th question on (0: never).
class ProgressRecordingDelegate final : public LineEffectDelegate {
public:
    bool IsQuiet() override { return false; }
    void SetText(const std::string& text) override {
        std::lock_guard lock(mutex);
        texts.push_back(text);
    }
    void SetThreadText(int, const std::string&) override {}
    void SetProgress(float value) override {
        std::lock_guard lock(mutex);
        progress.push_back(value);
    }
    void SetThreadProgress(int, float) override {}
    bool IsAborted() override {
        const int call = ++calls;
        return aborted || (abortAt > 0 && call >= abortAt);
    }

    std::mutex mutex;
    std::vector<std::string> texts;
    std::vector<float> progress;
    bool aborted = false;
    int abortAt = 0;
    std::atomic<int> calls{0};
};

std::shared_ptr<RenderObject> TiltedCube(Point3 at = {0, 0, -10}) {
    return MakeBox({1, 1, 1}, Pose(0.5f, 0.4f, at));
}

TEST(DetectLines, MismatchedObjectCountFails) {
    auto scene = MakeScene({TiltedCube()});
    const LineDetectionSettings settings = MakeSettings(2, {EdgeKind::Outline});
    DetectRun run = RunDetect(*scene, settings);
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.error, "invalid LineDetectionSettings.");
}

TEST(DetectLines, SceneWithoutLineSetsRunsNoJobs) {
    auto scene = MakeScene({TiltedCube(), TiltedCube({0.5f, 0, -10})});
    LineDetectionSettings settings = MakeSettings(2, {EdgeKind::Outline, EdgeKind::Intersection});
    for (auto& object : settings.objectSettings)
        object.lineSetIndex = -1;
    auto delegate = std::make_shared<ProgressRecordingDelegate>();
    DetectRun run = RunDetect(*scene, settings, 2, delegate);
    ASSERT_TRUE(run.ok) << run.error;
    EXPECT_TRUE(run.result.intersections.empty());
    EXPECT_EQ(OtherLength(run.result, false, EdgeKind(-1)), 0.0f);
    EXPECT_EQ(OtherLength(run.result, true, EdgeKind(-1)), 0.0f);
    ASSERT_FALSE(delegate->progress.empty());
    for (float p : delegate->progress)
        EXPECT_EQ(p, 0.0f);
    ASSERT_FALSE(delegate->texts.empty());
    EXPECT_EQ(delegate->texts.back(), "[Object] 0 / 0  [Intersection] 0 / 0");
}

TEST(DetectLines, ProgressEndsAtOneAndTextCountsTheJobs) {
    auto scene = MakeScene({TiltedCube(), MakeBox({2, 0.5f, 0.5f}, Pose(0.5f, 0.4f, {0, 0, -10}))});
    auto delegate = std::make_shared<ProgressRecordingDelegate>();
    DetectRun run = RunDetect(*scene, MakeSettings(2, {EdgeKind::Outline, EdgeKind::Intersection}),
                              2, delegate);
    ASSERT_TRUE(run.ok) << run.error;
    // Pairs (0, 0), (0, 1) and (1, 1); only (0, 1) finds lines and keeps a record.
    ASSERT_EQ(run.result.intersections.size(), 1u);
    EXPECT_EQ(run.result.intersections[0].firstObject, 0);
    EXPECT_EQ(run.result.intersections[0].secondObject, 1);
    ASSERT_FALSE(delegate->progress.empty());
    EXPECT_EQ(delegate->progress.back(), 1.0f);
    ASSERT_FALSE(delegate->texts.empty());
    EXPECT_EQ(delegate->texts.back(), "[Object] 2 / 2  [Intersection] 3 / 3");
}

TEST(DetectLines, HostAbortAnswersFalseWithoutText) {
    auto scene = MakeScene({TiltedCube()});
    auto delegate = std::make_shared<ProgressRecordingDelegate>();
    delegate->aborted = true;
    DetectRun run = RunDetect(*scene, MakeSettings(1, {EdgeKind::Outline}), 1, delegate);
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.error, "");
}

// Stacked copies pair with each other: 600 cubes in one place make 180,300 pairs to count
// before any worker starts, and that setup must hear an abort and stop at once.
TEST(DetectLines, AbortWhilePairingStopsTheSetup) {
    std::vector<std::shared_ptr<RenderObject>> cubes;
    for (int i = 0; i < 600; ++i)
        cubes.push_back(TiltedCube());
    auto scene = MakeScene(std::move(cubes));
    const LineDetectionSettings settings =
        MakeSettings(scene->objectCount, {EdgeKind::Outline, EdgeKind::Intersection});
    for (const int abortAt : {1, 3, 8}) {
        SCOPED_TRACE(abortAt);
        auto delegate = std::make_shared<ProgressRecordingDelegate>();
        delegate->abortAt = abortAt;
        DetectRun run = RunDetect(*scene, settings, 2, delegate);
        EXPECT_FALSE(run.ok);
        EXPECT_EQ(run.error, "");
        // No question after the abort answer: no job ran.
        EXPECT_EQ(delegate->calls.load(), abortAt);
        // The first answer comes while the pairs are still being found.
        if (abortAt == 1) {
            EXPECT_TRUE(run.result.intersections.empty());
        }
    }
}

// A pool that counts the work items its processes take.
class ItemCountingPool final : public ThreadManager {
public:
    explicit ItemCountingPool(std::int32_t threads) : pool(CreateThreadManager(threads)) {}
    void Run(std::function<bool(int, int, int)> func, bool wait) override {
        pool->Run(std::move(func), wait);
    }
    void Reset() override { pool->Reset(); }
    void Wait() override { pool->Wait(); }
    bool IsBusy() override { return pool->IsBusy(); }
    std::int32_t GetThreadCount() const override { return pool->GetThreadCount(); }
    void Process(std::shared_ptr<ThreadProcess> process, bool wait,
                 std::shared_ptr<ThreadManagerDelegate> delegate) override {
        pool->ProcessFunc(
            [this, process](ThreadProcessInfo& info) {
                if (!process->Run(info)) return false;
                ++items;
                return true;
            },
            wait, std::move(delegate));
    }
    void ProcessFunc(std::function<bool(ThreadProcessInfo&)> func, bool wait,
                     std::shared_ptr<ThreadManagerDelegate> delegate) override {
        Process(std::make_shared<FuncThreadProcess>(std::move(func)), wait, std::move(delegate));
    }
    bool WaitUntil(std::chrono::steady_clock::time_point deadline) override {
        return pool->WaitUntil(deadline);
    }

    std::atomic<std::int64_t> items{0};

private:
    std::shared_ptr<ThreadManager> pool;
};

// One line set's sphere among stacked copies that belong to no line set (as when every merged
// copy brings its own line effect): its pairs with all of them are costly, and must be cut
// into several jobs rather than left to one worker while the others wait.
TEST(DetectLines, ManyCostlyPairsOfOneObjectRunAsSeveralJobs) {
    constexpr int Copies = 40;
    std::vector<std::shared_ptr<RenderObject>> spheres;
    for (int i = 0; i <= Copies; ++i)
        spheres.push_back(MakeUvSphere(32, 16, 1.0f, Pose(0.3f, 1.2f, {0, 0, -10})));
    auto scene = MakeScene(std::move(spheres));
    LineDetectionSettings settings =
        MakeSettings(scene->objectCount, {EdgeKind::Outline, EdgeKind::Intersection});
    for (std::size_t o = 1; o < settings.objectSettings.size(); ++o)
        settings.objectSettings[o].lineSetIndex = -1;
    ItemCountingPool pool(3);
    LineDetectionResult result;
    std::string error;
    ASSERT_TRUE(DetectLines(result, settings, *scene, pool, {}, &error)) << error;
    // Items: a preparation job per paired object, the sphere's object job, then the pair jobs.
    const std::int64_t pairJobs = pool.items.load() - (Copies + 1) - 1;
    EXPECT_GE(pairJobs, 4);
    EXPECT_LE(pairJobs, Copies + 1);
    // The same pieces as one worker finds.
    const DetectRun single = RunDetect(*scene, settings);
    ASSERT_TRUE(single.ok) << single.error;
    EXPECT_EQ(Serialize(result), Serialize(single.result));
}

// Stacks of flat objects: copies whose planes are parallel cut no intersection line, so
// they must not even pair (the status counts the pairs run); copies that cross still do.
struct FlatStackCase {
    const char* name;
    int copies;
    float depthStep;  // camera z between copies
    bool alternateWinding;
    float turnStep;         // radians about the in-plane y axis between copies
    bool crossingTriangle;  // one more triangle standing across the stack
    std::int64_t pairs;
};

TEST(DetectLines, FlatStacksPairOnlyWhereTheyCross) {
    const FlatStackCase cases[] = {
        {"coincident copies", 300, 0.0f, false, 0.0f, false, 0},
        {"parallel layers", 300, 0.01f, false, 0.0f, false, 0},
        {"copies of both windings", 300, 0.0f, true, 0.0f, false, 0},
        {"fanned copies", 12, 0.0f, false, 0.05f, false, 66},
        {"stack with a crossing triangle", 300, 0.0f, false, 0.0f, true, 300},
    };
    for (const FlatStackCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::shared_ptr<RenderObject>> objects;
        for (int i = 0; i < c.copies; ++i) {
            const bool flip = c.alternateWinding && i % 2 == 1;
            objects.push_back(MakeObject({{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}},
                                         {flip ? Face(0, 2, 1) : Face(0, 1, 2)},
                                         Pose(0.4f + c.turnStep * static_cast<float>(i), 0.3f,
                                              {0, 0, -10 - c.depthStep * static_cast<float>(i)})));
        }
        if (c.crossingTriangle) {
            objects.push_back(MakeObject({{0, -0.5f, -1}, {0, -0.5f, 1}, {0, 0.5f, 0}},
                                         {Face(0, 1, 2)}, Pose(0.4f, 0.3f, {0, 0, -10})));
        }
        auto scene = MakeScene(std::move(objects));
        auto delegate = std::make_shared<ProgressRecordingDelegate>();
        DetectRun run = RunDetect(
            *scene, MakeSettings(scene->objectCount, {EdgeKind::Outline, EdgeKind::Intersection}),
            3, delegate);
        ASSERT_TRUE(run.ok) << run.error;
        EXPECT_EQ(run.result.intersections.size(), static_cast<std::size_t>(c.pairs));
        ASSERT_FALSE(delegate->texts.empty());
        const std::string pairs = std::to_string(c.pairs);
        EXPECT_EQ(delegate->texts.back(), "[Object] " + std::to_string(scene->objectCount) + " / " +
                                              std::to_string(scene->objectCount) +
                                              "  [Intersection] " + pairs + " / " + pairs);
    }
}

// One-triangle objects in a line across the view, each overlapping its neighbours on the
// screen: whichever way the line runs, the search for pairs looks at each object's
// neighbours, not at every object that shares its image columns.
TEST(DetectLines, ObjectsInALineLookOnlyAtTheirNeighbours) {
    constexpr int Count = 2000;
    const struct {
        const char* name;
        Point2 step;
    } lines[] = {
        {"row", {0.004f, 0.0f}}, {"column", {0.0f, 0.003f}}, {"diagonal", {0.004f, 0.003f}}};
    for (const auto& line : lines) {
        SCOPED_TRACE(line.name);
        std::vector<std::shared_ptr<RenderObject>> objects;
        for (int i = 0; i < Count; ++i) {
            const Point3 at{(static_cast<float>(i) - Count / 2) * line.step.x,
                            (static_cast<float>(i) - Count / 2) * line.step.y, -10.0f};
            objects.push_back(
                MakeObject({{-0.005f, -0.004f, 0}, {0.005f, -0.004f, 0}, {0, 0.004f, 0}},
                           {Face(0, 1, 2)}, Pose(0.2f * static_cast<float>(i % 5), 0.1f, at)));
        }
        auto scene = MakeScene(std::move(objects));
        const LineDetectionSettings settings =
            MakeSettings(Count, {EdgeKind::Outline, EdgeKind::Intersection});
        auto pool = CreateThreadManager(2);
        LineDetectionResult result;
        std::string error;
        std::int64_t tests = 0;
        DetectionOptions options;
        options.pairSearchTests = &tests;
        ASSERT_TRUE(DetectLines(result, settings, *scene, *pool, {}, &error, options)) << error;
        EXPECT_GT(tests, Count);  // every object with its neighbours
        EXPECT_LE(tests, 16 * Count);
        // Neighbours that cross in space still pair.
        EXPECT_FALSE(result.intersections.empty());
    }
}

// Parallel flat objects a fraction of a pixel apart, through the camera plane so that their
// rectangles reach across the screen: none can cut another, and finding that costs by
// object, not by pair.
TEST(DetectLines, ShiftedFlatCopiesThroughTheCameraPlaneSkipEachOther) {
    constexpr int Count = 2000;
    std::vector<std::shared_ptr<RenderObject>> objects;
    for (int i = 0; i < Count; ++i) {
        const float x = 0.3f + static_cast<float>(i) * 1e-4f;
        objects.push_back(MakeObject({{x, -0.5f, 2.0f}, {x, 0.5f, -10.0f}, {x, -0.5f, -10.0f}},
                                     {Face(0, 1, 2)}, Pose(0, 0, {0, 0, 0})));
    }
    auto scene = MakeScene(std::move(objects));
    // Intersections alone: the edges of overlapping copies would each be tested against all.
    const LineDetectionSettings settings = MakeSettings(Count, {EdgeKind::Intersection});
    auto pool = CreateThreadManager(2);
    LineDetectionResult result;
    std::string error;
    std::int64_t tests = 0;
    DetectionOptions options;
    options.pairSearchTests = &tests;
    ASSERT_TRUE(DetectLines(result, settings, *scene, *pool, {}, &error, options)) << error;
    EXPECT_LE(tests, 16 * Count);
    EXPECT_TRUE(result.intersections.empty());
}

// Near copies side by side, half of them behind an occluder: every sample lies over all
// the copies, but only what reaches its depths may hide it.
TEST(DetectLines, NearCopiesCostWhatReachesEachSample) {
    constexpr int Count = 512;
    std::vector<std::shared_ptr<RenderObject>> objects;
    for (int i = 0; i < Count; ++i) {
        const float x = -0.25f + static_cast<float>(i) * 1e-4f;
        objects.push_back(
            MakeObject({{x, -0.125f, 0.0f}, {x + 0.25f, -0.125f, 0.0f}, {x, 0.125f, 0.0f}},
                       {Face(0, 1, 2)}, Pose(0, 0, {0, 0, -10})));
    }
    // At half the depth, over the copies' left half on screen (x < -0.0625 at depth 10).
    objects.push_back(MakeObject({{-1, -1, 0}, {-0.03125f, -1, 0}, {-0.03125f, 1, 0}, {-1, 1, 0}},
                                 {Face(0, 1, 2), Face(0, 2, 3)}, Pose(0, 0, {0, 0, -5})));
    auto scene = MakeScene(std::move(objects));
    const LineDetectionSettings settings =
        MakeSettings(Count + 1, {EdgeKind::Outline, EdgeKind::Object});
    auto pool = CreateThreadManager(2);
    LineDetectionResult result;
    std::string error;
    std::int64_t work = 0;
    DetectionOptions options;
    options.visibilityWork = &work;
    ASSERT_TRUE(DetectLines(result, settings, *scene, *pool, {}, &error, options)) << error;
    // About 50 samples per copy, each walking the occluder at most (the copies lie beyond
    // every sample's eye segment); a list of every overlapping copy per edge, or a test of
    // each per sample, costs Count times that.
    EXPECT_LE(work, 128 * Count);
    // The occluder's edge lies at x = 320 - 0.03125 / 5 * 400 = 317.5 on screen.
    const float edgeX = 317.5f;
    float visible = 0.0f;
    float hidden = 0.0f;
    for (int o = 0; o < Count; ++o) {
        for (const bool half : {false, true}) {
            for (const DetectedEdge& e :
                 (half ? result.lineSets[0].hidden
                       : result.lineSets[0].visible)[static_cast<std::size_t>(o)]
                     .edges[0]) {
                (half ? hidden : visible) += e.length;
                const float middle = (e.start.x + e.end.x) * 0.5f;
                if (half) {
                    EXPECT_LT(middle, edgeX + 0.5f) << o;
                } else {
                    EXPECT_GT(std::max(e.start.x, e.end.x), edgeX - 0.5f) << o;
                }
            }
        }
    }
    EXPECT_GT(visible, 0.0f);
    EXPECT_GT(hidden, 0.0f);
}

// One object of blades around one edge: every sample near the edge lies in the box of every
// tree node, and on screen in every blade wider than its own. What a sample costs must not
// grow with the blades.
TEST(DetectLines, FanAroundOneEdgeCostsWhatReachesEachSample) {
    constexpr int Count = 1024;
    auto scene = MakeScene({MakeFan(Count, Pose(0, 0, {0, 0, -10}))});
    std::int64_t tests = 0;
    DetectionOptions options;
    options.visibilityFaceTests = &tests;
    const DetectRun run =
        RunDetect(*scene, MakeSettings(1, {EdgeKind::Outline, EdgeKind::Object}), 2, {}, options);
    ASSERT_TRUE(run.ok) << run.error;
    EXPECT_GT(Length(run.result, 0, false, 0, EdgeKind::Outline), 0.0f);
    // About 40 face tests per blade; testing the wider blades at each sample costs a
    // quarter of them, thousands per blade.
    EXPECT_LE(tests, 256 * Count);
}

TEST(DetectLines, CubeSilhouetteIsVisibleOutline) {
    auto scene = MakeScene({TiltedCube()});
    DetectRun run = RunDetect(*scene, MakeSettings(1, {EdgeKind::Outline, EdgeKind::Object}));
    ASSERT_TRUE(run.ok) << run.error;
    const float outline = Length(run.result, 0, false, 0, EdgeKind::Outline);
    // Six silhouette edges of a cube of side 2 at depth 10, 40 pixels per unit.
    EXPECT_GT(outline, 6 * 60.0f);
    EXPECT_LT(outline, 6 * 120.0f);
    EXPECT_EQ(OtherLength(run.result, false, EdgeKind::Outline), 0.0f);
    EXPECT_EQ(OtherLength(run.result, true, EdgeKind(-1)), 0.0f);
    for (const DetectedEdge& e : run.result.lineSets[0].visible[0].edges[0]) {
        EXPECT_EQ(e.kind, EdgeKind::Outline);
        EXPECT_EQ(e.objectIndex, 0);
        EXPECT_NEAR(e.direction.x * e.direction.x + e.direction.y * e.direction.y, 1.0f, 1e-5f);
        EXPECT_LE(e.startDepth, -1.0f);
        EXPECT_GE(e.startDepth, -100.0f);
    }
}

// Outlines run one way round the object, so the connection pass can chain them.
TEST(DetectLines, CubeOutlineRunsOneWayRound) {
    for (bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored);
        auto cube = TiltedCube();
        if (mirrored) {
            cube->objectToCamera.X = -cube->objectToCamera.X;
            cube->normalToCamera.X = -cube->normalToCamera.X;
        }
        auto scene = MakeScene({cube});
        DetectRun run = RunDetect(*scene, MakeSettings(1, {EdgeKind::Outline}));
        ASSERT_TRUE(run.ok) << run.error;
        const Point2 centre{320, 240};
        int left = 0;
        int right = 0;
        for (const DetectedEdge& e : run.result.lineSets[0].visible[0].edges[0]) {
            (Cross(e.start - centre, e.end - e.start) > 0.0f ? left : right) += 1;
        }
        EXPECT_GT(left + right, 0);
        EXPECT_TRUE(left == 0 || right == 0) << left << " " << right;
    }
}

TEST(DetectLines, SilhouetteWithoutOutlineIsObjectBorder) {
    auto scene = MakeScene({TiltedCube()});
    DetectRun run = RunDetect(*scene, MakeSettings(1, {EdgeKind::Object}));
    ASSERT_TRUE(run.ok) << run.error;
    EXPECT_GT(Length(run.result, 0, false, 0, EdgeKind::Object), 6 * 60.0f);
    EXPECT_EQ(OtherLength(run.result, false, EdgeKind::Object), 0.0f);
}

// A cube in front of a larger box of the same group: where the cube's silhouette lies over
// the box, group outlines turn it into an object border.
TEST(DetectLines, GroupOutlineMakesBordersOverGroupMembers) {
    for (bool groupOutline : {true, false}) {
        SCOPED_TRACE(groupOutline);
        auto scene =
            MakeScene({TiltedCube({0, 0, -10}), MakeBox({6, 6, 1}, Pose(0, 0, {0, 0, -20}))});
        LineDetectionSettings settings = MakeSettings(2, {EdgeKind::Outline, EdgeKind::Object});
        settings.lineSetEdgeFlags[0].visible.groupOutline = groupOutline;
        settings.objectSettings[0].groupId = 0;
        settings.objectSettings[1].groupId = 0;
        DetectRun run = RunDetect(*scene, settings);
        ASSERT_TRUE(run.ok) << run.error;
        const float border = Length(run.result, 0, false, 0, EdgeKind::Object);
        if (groupOutline) {
            EXPECT_GT(border, 6 * 60.0f);
            EXPECT_EQ(Length(run.result, 0, false, 0, EdgeKind::Outline), 0.0f);
        } else {
            EXPECT_EQ(border, 0.0f);
        }
    }
}

TEST(DetectLines, HiddenPartOfABoxBehindAnotherIsHiddenOutline) {
    auto scene =
        MakeScene({MakeBox({1, 1, 1}, Pose(0, 0, {0, 0, -10})), TiltedCube({0.8f, 0, -20})});
    DetectRun run = RunDetect(*scene, MakeSettings(2, {EdgeKind::Outline}));
    ASSERT_TRUE(run.ok) << run.error;
    EXPECT_GT(Length(run.result, 0, true, 1, EdgeKind::Outline), 5.0f);
    EXPECT_GT(Length(run.result, 0, false, 1, EdgeKind::Outline), 5.0f);
    EXPECT_EQ(Length(run.result, 0, true, 0, EdgeKind::Outline), 0.0f);
    // Hidden only: nothing lands in the visible lists.
    DetectRun hiddenOnly =
        RunDetect(*scene, MakeSettings(2, {EdgeKind::Outline}, /*visible=*/false));
    ASSERT_TRUE(hiddenOnly.ok);
    EXPECT_EQ(OtherLength(hiddenOnly.result, false, EdgeKind(-1)), 0.0f);
    EXPECT_EQ(Length(hiddenOnly.result, 0, true, 1, EdgeKind::Outline),
              Length(run.result, 0, true, 1, EdgeKind::Outline));
}

// Ends of one list's pieces that no other piece of the list shares: two for one unbroken
// open line.
int FreeEnds(const LineDetectionResult& result, bool hidden, int object, EdgeKind kind) {
    const LineSetEdges& set = result.lineSets[0];
    const ObjectEdges& edges =
        (hidden ? set.hidden : set.visible)[static_cast<std::size_t>(object)];
    std::vector<std::pair<float, float>> ends;
    for (const DetectedEdge& e : edges.edges[static_cast<std::size_t>(kind)]) {
        ends.emplace_back(e.start.x, e.start.y);
        ends.emplace_back(e.end.x, e.end.y);
    }
    std::sort(ends.begin(), ends.end());
    int unshared = 0;
    for (std::size_t i = 0; i < ends.size();) {
        std::size_t j = i + 1;
        while (j < ends.size() && ends[j] == ends[i])
            ++j;
        unshared += j - i == 1 ? 1 : 0;
        i = j;
    }
    return unshared;
}

// The silhouette of a finely tessellated sphere is made of slivers. Its outline probes must
// look beyond the edge, away from its own face, or they land in neighbouring slivers and cut
// the outline into object borders and crumbs. A plate hides the sphere's lower half.
TEST(DetectLines, SmoothSphereOutlineStaysWholeAtAnyTessellation) {
    struct Case {
        const char* name;
        std::int32_t projection;
        bool mirrored;
    };
    for (const Case& c : {Case{"perspective", ProjectionPerspective, false},
                          Case{"mirrored", ProjectionPerspective, true},
                          Case{"orthographic", ProjectionOrthographic, false},
                          Case{"orthographic mirrored", ProjectionOrthographic, true}}) {
        const bool ortho = c.projection == ProjectionOrthographic;
        float hiddenLength[2] = {};
        for (const int segments : {16, 128}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(segments));
            auto sphere = MakeUvSphere(segments, segments / 2, 1.0f, Pose(0.3f, 1.2f, {0, 0, -10}));
            if (c.mirrored) {
                sphere->objectToCamera.X = -sphere->objectToCamera.X;
                sphere->normalToCamera.X = -sphere->normalToCamera.X;
            }
            auto plate = MakeBox({2.0f, 0.5f, 0.05f}, Pose(0, 0, {0, ortho ? -0.5f : -0.4f, -8}));
            auto scene = std::make_unique<Scene>();
            scene->Setup(MakeView({.projection = c.projection, .scale = ortho ? 40.0f : 0.0f}),
                         {sphere, plate});
            DetectRun run =
                RunDetect(*scene, MakeSettings(2, {EdgeKind::Outline, EdgeKind::Object}));
            ASSERT_TRUE(run.ok) << run.error;
            for (const bool hidden : {false, true}) {
                EXPECT_EQ(Length(run.result, 0, hidden, 0, EdgeKind::Object), 0.0f) << hidden;
                EXPECT_EQ(FreeEnds(run.result, hidden, 0, EdgeKind::Outline), 2) << hidden;
            }
            hiddenLength[segments == 16 ? 0 : 1] =
                Length(run.result, 0, true, 0, EdgeKind::Outline);
        }
        // Half the outline of a 40-pixel circle; the finer mesh is the rounder.
        EXPECT_GT(hiddenLength[0], 100.0f) << c.name;
        EXPECT_NEAR(hiddenLength[1], hiddenLength[0], 0.05f * hiddenLength[0]) << c.name;
    }
}

// A face seen almost edge-on lies a ten-thousandth of a unit in front of a box's top front
// edge, within the samples' hundredth-pixel footprint there (a four-thousandth of a unit),
// its sliver of screen over the edge. Along the view ray the edge lies far behind it, so the pull
// towards the eye cannot lift the samples past it; measured from its plane it lies within the
// footprint, where the rounding of camera-space vertices decides the side, and so it hides nothing.
// Next to a finely tessellated silhouette such faces would speckle the outline with hidden
// crumbs.
TEST(DetectLines, AFaceSeenEdgeOnHidesNothingWithinTheSampleFootprint) {
    // The plane through the eye and the edge, tilted a thousandth of a radian about the
    // edge's direction and moved to lie `gap` in front of the edge.
    const Point3 edgeMiddle{0, 1, -10};
    Point3 n{0, 10, 1.01f};
    n = n * (1.0f / std::sqrt(Dot(n, n)));
    const Point3 along{0, -n.z, n.y};  // in the plane, across the edge
    auto scene = [&](float gap) {
        const Point3 base = edgeMiddle + n * gap;
        std::vector<Point3> v{base + Point3{-10, 0, 0} - along * 3.0f,
                              base + Point3{10, 0, 0} - along * 3.0f, base + along * 3.0f};
        auto sliver = MakeObject(std::move(v), {Face(0, 1, 2, RenderFaceFlag::TwoSided)});
        return MakeScene({MakeBox({1, 1, 1}, Pose(0, 0, {0, 0, -11})), sliver});
    };
    struct Case {
        float gap;  // camera units
        bool hidden;
    };
    for (const Case& c : {Case{1e-4f, false}, Case{1e-3f, true}}) {
        SCOPED_TRACE(c.gap);
        auto s = scene(c.gap);
        DetectRun run = RunDetect(*s, MakeSettings(2, {EdgeKind::Outline}));
        ASSERT_TRUE(run.ok) << run.error;
        // The top front edge is 80 pixels long; the box's other silhouette edges stay visible.
        const float hidden = Length(run.result, 0, true, 0, EdgeKind::Outline);
        EXPECT_NEAR(hidden, c.hidden ? 80.0f : 0.0f, 1.0f);
    }
}

TEST(DetectLines, OpenEdgesNeedTheOpenEdgeOption) {
    for (bool open : {true, false}) {
        SCOPED_TRACE(open);
        auto scene = MakeScene({MakeStrip(0, 0, 0, 1)});
        LineDetectionSettings settings = MakeSettings(1, {EdgeKind::Outline});
        settings.lineSetEdgeFlags[0].visible.openEdgeOutline = open;
        DetectRun run = RunDetect(*scene, settings);
        ASSERT_TRUE(run.ok) << run.error;
        // The strip's border: 4 x 2 units at 40 pixels per unit.
        EXPECT_NEAR(Length(run.result, 0, false, 0, EdgeKind::Outline), open ? 480.0f : 0.0f, 0.5f);
    }
}

// The strip's shared edge is 80 pixels long; its diagonals must never show.
TEST(DetectLines, SharedEdgeKinds) {
    struct Case {
        const char* name;
        std::vector<EdgeKind> kinds;
        std::uint32_t flagsLeft;
        std::uint32_t flagsRight;
        std::uint16_t materialRight;
        std::uint32_t smoothingRight;
        EdgeKind expected;
        float length;
    };
    const std::uint32_t wireLeft = RenderFaceFlag::EdgeVisible(1);
    const std::uint32_t wireRight = RenderFaceFlag::EdgeVisible(2);
    const std::uint32_t selectedRight = RenderFaceFlag::EdgeSelected(2);
    const Case cases[] = {
        {"smoothing before material",
         {EdgeKind::SmoothingGroup, EdgeKind::MaterialId},
         0,
         0,
         1,
         2,
         EdgeKind::SmoothingGroup,
         80.0f},
        {"material alone", {EdgeKind::MaterialId}, 0, 0, 1, 2, EdgeKind::MaterialId, 80.0f},
        {"shared smoothing bit",
         {EdgeKind::SmoothingGroup},
         0,
         0,
         0,
         3,
         EdgeKind::SmoothingGroup,
         0.0f},
        {"no smoothing on one side",
         {EdgeKind::SmoothingGroup},
         0,
         0,
         0,
         0,
         EdgeKind::SmoothingGroup,
         80.0f},
        {"same material", {EdgeKind::MaterialId}, 0, 0, 0, 1, EdgeKind::MaterialId, 0.0f},
        {"wire", {EdgeKind::Wire}, wireLeft, wireRight, 0, 1, EdgeKind::Wire, 80.0f},
        {"selected in the second face",
         {EdgeKind::SelectedEdge, EdgeKind::Wire},
         wireLeft,
         wireRight | selectedRight,
         0,
         1,
         EdgeKind::SelectedEdge,
         80.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto scene =
            MakeScene({MakeStrip(c.flagsLeft, c.flagsRight, c.materialRight, c.smoothingRight)});
        DetectRun run = RunDetect(*scene, MakeSettings(1, c.kinds));
        ASSERT_TRUE(run.ok) << run.error;
        EXPECT_NEAR(Length(run.result, 0, false, 0, c.expected), c.length, 0.01f);
        EXPECT_EQ(OtherLength(run.result, false, c.expected), 0.0f);
        EXPECT_EQ(OtherLength(run.result, true, EdgeKind(-1)), 0.0f);
    }
}

TEST(DetectLines, NormalAngleTakesOnlyCreasesInItsRange) {
    auto scene = MakeScene({TiltedCube()});
    LineDetectionSettings settings = MakeSettings(1, {EdgeKind::NormalAngle});
    for (EdgeKindFlags* half :
         {&settings.lineSetEdgeFlags[0].visible, &settings.lineSetEdgeFlags[0].hidden}) {
        half->cosNormalMin = 0.5f;  // creases of 60 degrees or more
        half->cosNormalMax = -1.0f;
    }
    DetectRun run = RunDetect(*scene, settings);
    ASSERT_TRUE(run.ok) << run.error;
    // The three creases between the front faces; the flat diagonals stay out.
    const float creases = Length(run.result, 0, false, 0, EdgeKind::NormalAngle);
    EXPECT_GT(creases, 3 * 50.0f);
    EXPECT_LT(creases, 3 * 85.0f);
    settings.lineSetEdgeFlags[0].visible.cosNormalMin = -0.5f;  // 120 degrees or more
    DetectRun narrow = RunDetect(*scene, settings);
    ASSERT_TRUE(narrow.ok);
    EXPECT_EQ(Length(narrow.result, 0, false, 0, EdgeKind::NormalAngle), 0.0f);
}

// A wall facing the camera on a floor below it: the crease between them is a right angle
// whose normals' dot is exactly 0, and 4 units at depth 10 make it 160 pixels long. The
// range of normal angles includes both its ends.
TEST(DetectLines, NormalAngleRangeIncludesItsBounds) {
    const std::vector<Point3> vertices{{-2, -1, 0}, {2, -1, 0}, {2, 1, 0},
                                       {-2, 1, 0},  {2, -1, 2}, {-2, -1, 2}};
    const std::vector<RenderFace> faces{Face(0, 1, 2), Face(0, 2, 3), Face(0, 4, 1), Face(0, 5, 4)};
    auto scene = MakeScene({MakeObject(vertices, faces, Pose(0, 0, {0, 0, -10}))});
    struct Case {
        const char* name;
        float cosNormalMin;
        float cosNormalMax;
        float length;
    };
    const Case cases[] = {
        {"at the minimum angle", 0.0f, -1.0f, 160.0f},
        {"below the minimum angle", -1e-6f, -1.0f, 0.0f},
        {"at the maximum angle", 0.5f, 0.0f, 160.0f},
        {"above the maximum angle", 0.5f, 1e-6f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineDetectionSettings settings = MakeSettings(1, {EdgeKind::NormalAngle});
        for (EdgeKindFlags* half :
             {&settings.lineSetEdgeFlags[0].visible, &settings.lineSetEdgeFlags[0].hidden}) {
            half->cosNormalMin = c.cosNormalMin;
            half->cosNormalMax = c.cosNormalMax;
        }
        DetectRun run = RunDetect(*scene, settings);
        ASSERT_TRUE(run.ok) << run.error;
        EXPECT_NEAR(Length(run.result, 0, false, 0, EdgeKind::NormalAngle), c.length, 0.01f);
        EXPECT_EQ(OtherLength(run.result, false, EdgeKind::NormalAngle), 0.0f);
        EXPECT_EQ(OtherLength(run.result, true, EdgeKind(-1)), 0.0f);
    }
}

TEST(DetectLines, LowerLineSetWinsAnEdgeBetweenTwo) {
    auto scene = MakeScene({MakeStrip(0, 0, 1, 2)});
    LineDetectionSettings settings = MakeSettings(1, {EdgeKind::MaterialId});
    settings.lineSetEdgeFlags.resize(4, settings.lineSetEdgeFlags[0]);
    settings.objectSettings[0].materialLineSets = {3, 1};
    DetectRun run = RunDetect(*scene, settings);
    ASSERT_TRUE(run.ok) << run.error;
    EXPECT_NEAR(Length(run.result, 1, false, 0, EdgeKind::MaterialId), 80.0f, 0.01f);
    EXPECT_EQ(Length(run.result, 3, false, 0, EdgeKind::MaterialId), 0.0f);
}

TEST(DetectLines, ObjectBehindTheFarPlaneOrBeforeTheNearPlaneGivesNothing) {
    for (float z : {-200.0f, 5.0f}) {
        SCOPED_TRACE(z);
        auto scene = MakeScene({TiltedCube({0, 0, z})});
        DetectRun run = RunDetect(*scene, MakeSettings(1, {EdgeKind::Outline}));
        ASSERT_TRUE(run.ok) << run.error;
        EXPECT_EQ(OtherLength(run.result, false, EdgeKind(-1)), 0.0f);
    }
}

TEST(DetectLines, CubeCutByTheNearPlaneStopsThere) {
    auto scene = MakeScene({MakeBox({1, 1, 1}, Pose(0.5f, 0.4f, {0, 0, -1.5f}))});
    DetectRun run = RunDetect(*scene, MakeSettings(1, {EdgeKind::Outline, EdgeKind::Object}));
    ASSERT_TRUE(run.ok) << run.error;
    for (const auto& list : run.result.lineSets[0].visible[0].edges) {
        for (const DetectedEdge& e : list) {
            EXPECT_LE(e.startDepth, -1.0f);
            EXPECT_LE(e.endDepth, -1.0f);
            EXPECT_TRUE(std::isfinite(e.start.x) && std::isfinite(e.end.y));
        }
    }
}

// Every kind but intersection on in both halves, with a crease range for normal angles.
LineDetectionSettings AllEdgeKinds(int objectCount) {
    LineDetectionSettings settings =
        MakeSettings(objectCount, {EdgeKind::Outline, EdgeKind::Object, EdgeKind::SmoothingGroup,
                                   EdgeKind::MaterialId, EdgeKind::NormalAngle, EdgeKind::Wire,
                                   EdgeKind::SelectedEdge});
    settings.lineSetEdgeFlags[0].visible.cosNormalMin = 0.99f;
    settings.lineSetEdgeFlags[0].hidden.cosNormalMin = 0.99f;
    return settings;
}

// An object job cut into parts gives, part after part, exactly the pieces of the whole job.
TEST(DetectObjectEdges, PartsInOrderEqualTheWholeJob) {
    auto scene = MakeScene({MakeTorus(40, 60, Pose(0.3f, 0.6f, {0, 0, -9})),
                            MakeBox({0.5f, 2, 0.5f}, Pose(0.2f, 0.1f, {0.5f, 0, -6}))});
    const LineDetectionSettings settings = AllEdgeKinds(2);
    DetectRun whole = RunDetect(*scene, settings);
    ASSERT_TRUE(whole.ok) << whole.error;
    const std::string expected = Serialize(whole.result);
    ASSERT_GT(Length(whole.result, 0, true, 0, EdgeKind::Outline), 0.0f);  // the box hides some

    for (const auto& object : scene->objects)
        object->info->Update(scene.get(), &settings);
    const MeshEdgeClusterList& clusters = scene->objects[0]->info->edgeClusters.Get();
    FaceTreeQuery query(scene.get());
    ObjectEdgeWork work;
    const ThreadProcessInfo info;
    const GroupMembers noGroups;
    for (int parts : {1, 2, 5, 16}) {
        SCOPED_TRACE(parts);
        LineDetectionResult merged;
        merged.lineSets.resize(1);
        merged.lineSets[0].visible.resize(2);
        merged.lineSets[0].hidden.resize(2);
        std::vector<ObjectPartEdges> later(static_cast<std::size_t>(parts));
        for (int part = 0; part < parts; ++part) {
            DetectObjectEdgePart(merged, part == 0 ? nullptr : &later[part], settings, noGroups,
                                 *scene, query, work, 0, info, clusters, part, parts);
        }
        for (int part = 1; part < parts; ++part)
            AppendObjectPartEdges(merged, 0, later[part]);
        DetectObjectEdges(merged, settings, noGroups, *scene, query, work, 1, info);
        EXPECT_TRUE(Serialize(merged) == expected);
    }
    for (const auto& object : scene->objects)
        object->info->ClearSettings();
    EXPECT_EQ(ObjectJobPartCount(0), 1);
    EXPECT_EQ(ObjectJobPartCount(std::int64_t{1} << 40), MaxObjectParts);
}

bool AllFinite(const DetectedEdge& e) {
    for (float x : {e.start.x, e.start.y, e.end.x, e.end.y, e.startDepth, e.endDepth, e.length,
                    e.direction.x, e.direction.y}) {
        if (!std::isfinite(x)) return false;
    }
    return true;
}

// Margins far beyond the image widen the detection area without breaking the clipping: an
// object on screen gives the same pieces, and objects reaching past the image and through
// the near plane give only finite ones.
TEST(DetectLines, HugeMarginsGiveCleanPieces) {
    auto scene = MakeScene({TiltedCube(), MakeBox({8, 0.5f, 0.5f}, Pose(0.3f, 0.2f, {0, 0, -10})),
                            MakeBox({0.5f, 8, 0.5f}, Pose(0.3f, 0.2f, {0, 0, -10})),
                            MakeBox({1, 1, 1}, Pose(0.5f, 0.4f, {0, 0, -1.5f}))});
    LineDetectionSettings settings = AllEdgeKinds(4);
    for (EdgeKindFlags* half :
         {&settings.lineSetEdgeFlags[0].visible, &settings.lineSetEdgeFlags[0].hidden}) {
        half->kindEnabled[static_cast<std::size_t>(EdgeKind::Intersection)] = true;
    }
    DetectRun plain = RunDetect(*scene, settings);
    ASSERT_TRUE(plain.ok) << plain.error;
    const float infinity = std::numeric_limits<float>::infinity();
    for (float margin : {1e6f, 1e20f, std::numeric_limits<float>::max(), infinity}) {
        SCOPED_TRACE(margin);
        settings.marginXMin = settings.marginXMax = margin;
        settings.marginYMin = settings.marginYMax = margin;
        DetectRun run = RunDetect(*scene, settings);
        ASSERT_TRUE(run.ok) << run.error;
        std::size_t pieces = 0;
        for (const auto* half : {&run.result.lineSets[0].visible, &run.result.lineSets[0].hidden}) {
            for (const ObjectEdges& object : *half) {
                for (const auto& list : object.edges) {
                    for (const DetectedEdge& e : list) {
                        EXPECT_TRUE(AllFinite(e));
                        ++pieces;
                    }
                }
            }
        }
        for (const IntersectionRecord& record : run.result.intersections) {
            for (const auto* list : {&record.visibleEdges, &record.hiddenEdges}) {
                for (const IntersectionEdge& e : *list) {
                    EXPECT_TRUE(AllFinite(e));
                    ++pieces;
                }
            }
        }
        EXPECT_GT(pieces, 0u);
        for (int k = 0; k < EdgeKindCount; ++k) {
            const auto kind = static_cast<EdgeKind>(k);
            EXPECT_EQ(Length(run.result, 0, false, 0, kind),
                      Length(plain.result, 0, false, 0, kind));
            EXPECT_EQ(Length(run.result, 0, true, 0, kind), Length(plain.result, 0, true, 0, kind));
        }
    }
}

}  // namespace
}  // namespace Lnt4Lib
