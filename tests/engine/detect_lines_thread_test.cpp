#include <gtest/gtest.h>

#include <algorithm>

#include "engine/detect_lines.h"
#include "engine/edge_classification.h"
#include "engine/render_object_info_ex.h"
#include "tests/engine/detection_fixtures.h"
#include "tests/engine/face_tree_fixtures.h"

namespace Lnt4Lib {
namespace {

using namespace DetectionFixtures;

// Random soups, a mirrored object, interpenetrating boxes and a strip, with every kind on in
// both halves and a second line set that masks the hidden lines of the first.
std::unique_ptr<Scene> MixedScene() {
    TestScenes::Rng rng(7);
    std::vector<std::shared_ptr<RenderObject>> objects;
    for (int o = 0; o < 3; ++o)
        objects.push_back(TestScenes::MakeRandomObject(rng, 300, o == 1, ProjectionPerspective));
    objects.push_back(MakeBox({2, 0.5f, 0.5f}, Pose(0.3f, 0.2f, {0, 0, -10})));
    objects.push_back(MakeBox({1, 1, 1}, Pose(0.3f, 0.2f, {0, 0, -10})));
    objects.push_back(
        MakeStrip(RenderFaceFlag::EdgeVisible(1), RenderFaceFlag::EdgeSelected(2), 1, 2));
    return MakeScene(std::move(objects));
}

LineDetectionSettings MixedSettings(int objectCount) {
    LineDetectionSettings settings = TestScenes::MakeFlagSettings(objectCount);
    for (LineSetEdgeFlags& flags : settings.lineSetEdgeFlags) {
        for (EdgeKindFlags* half : {&flags.visible, &flags.hidden}) {
            for (int k = 0; k < 8; ++k)
                half->kindEnabled[static_cast<std::size_t>(k)] = true;
            half->cosNormalMin = 0.7f;
        }
    }
    settings.objectSettings[3].groupId = 1;
    settings.objectSettings[4].groupId = 1;
    return settings;
}

class DetectLinesWorkers : public ::testing::TestWithParam<int> {};

TEST_P(DetectLinesWorkers, ResultIsBitIdenticalToOneWorker) {
    auto scene = MixedScene();
    const LineDetectionSettings settings = MixedSettings(scene->objectCount);
    DetectRun reference = RunDetect(*scene, settings, 1);
    ASSERT_TRUE(reference.ok) << reference.error;
    const std::string expected = Serialize(reference.result);
    EXPECT_GT(expected.size(), 10000u);  // the scene does produce pieces
    for (int repeat = 0; repeat < 2; ++repeat) {
        DetectRun run = RunDetect(*scene, settings, GetParam());
        ASSERT_TRUE(run.ok) << run.error;
        EXPECT_TRUE(Serialize(run.result) == expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Workers, DetectLinesWorkers, ::testing::Values(1, 2, 3, 8));

// A torus large enough that its object job, its self pair and its face tree are each cut
// into parts, with a box cutting through it.
std::unique_ptr<Scene> LargeTorusScene() {
    auto scene = MakeScene({MakeTorus(150, 240, Pose(0.3f, 0.6f, {0, 0, -9})),
                            MakeBox({0.5f, 2, 0.5f}, Pose(0.2f, 0.1f, {2, 0, -9}))});
    const auto faces = static_cast<std::int64_t>(scene->objects[0]->faces.size());
    EXPECT_GT(ObjectJobPartCount(faces), 1);
    EXPECT_GE(faces, RenderObjectInfoEx::ParallelTreeFaces);
    return scene;
}

LineDetectionSettings LargeTorusSettings() {
    LineDetectionSettings settings =
        MakeSettings(2, {EdgeKind::Outline, EdgeKind::Object, EdgeKind::MaterialId,
                         EdgeKind::NormalAngle, EdgeKind::Intersection});
    for (EdgeKindFlags* half :
         {&settings.lineSetEdgeFlags[0].visible, &settings.lineSetEdgeFlags[0].hidden}) {
        half->cosNormalMin = 0.999f;
        half->selfIsect = true;
    }
    return settings;
}

// Cutting the large jobs and the large face tree into parts changes nothing, byte for byte.
TEST(DetectLinesLargeObject, SplitAndUnsplitJobsGiveTheSameBytes) {
    auto scene = LargeTorusScene();
    const LineDetectionSettings settings = LargeTorusSettings();
    auto pool = CreateThreadManager(3);
    std::string bytes[2];
    for (bool split : {false, true}) {
        LineDetectionResult result;
        std::string error;
        ASSERT_TRUE(
            DetectLines(result, settings, *scene, *pool, {}, &error, DetectionOptions{split}))
            << error;
        bytes[split ? 1 : 0] = Serialize(result);
    }
    EXPECT_GT(bytes[0].size(), 100000u);
    EXPECT_TRUE(bytes[0] == bytes[1]);
}

class DetectLinesLargeObject : public ::testing::TestWithParam<int> {};

TEST_P(DetectLinesLargeObject, SplitJobsGiveTheSameResultForEveryWorkerCount) {
    auto scene = LargeTorusScene();
    const LineDetectionSettings settings = LargeTorusSettings();
    DetectRun reference = RunDetect(*scene, settings, 1);
    ASSERT_TRUE(reference.ok) << reference.error;
    const std::string expected = Serialize(reference.result);
    const auto& records = reference.result.intersections;
    const auto torusBox = std::find_if(records.begin(), records.end(), [](const auto& r) {
        return r.firstObject != r.secondObject;
    });
    ASSERT_NE(torusBox, records.end());
    ASSERT_GT(torusBox->visibleEdges.Size(), 0u);
    for (int repeat = 0; repeat < 2; ++repeat) {
        DetectRun run = RunDetect(*scene, settings, GetParam());
        ASSERT_TRUE(run.ok) << run.error;
        EXPECT_TRUE(Serialize(run.result) == expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Workers, DetectLinesLargeObject, ::testing::Values(1, 2, 3, 8));

// Stacks of bit-identical objects, which the queries answer as copy sets, partly behind a
// box and partly grouped, with MixedSettings' kinds and masking.
std::unique_ptr<Scene> CopiesScene() {
    TestScenes::Rng rng(11);
    const auto soup = TestScenes::MakeRandomObject(rng, 40, false, ProjectionPerspective);
    std::vector<std::shared_ptr<RenderObject>> objects;
    objects.push_back(MakeBox({0.6f, 0.6f, 0.6f}, Pose(0.3f, 0.2f, {0.5f, 0, -8})));
    for (int i = 0; i < 24; ++i) {
        objects.push_back(MakeBox({1, 1, 1}, Pose(0.5f, 0.4f, {0, 0, -10})));
        auto copy = std::make_shared<RenderObject>(*soup);
        copy->info = nullptr;
        objects.push_back(copy);
    }
    return MakeScene(std::move(objects));
}

class DetectLinesCopies : public ::testing::TestWithParam<int> {};

TEST_P(DetectLinesCopies, ResultIsBitIdenticalToOneWorker) {
    auto scene = CopiesScene();
    LineDetectionSettings settings = MixedSettings(scene->objectCount);
    for (int o = 5; o < 15; ++o)
        settings.objectSettings[static_cast<std::size_t>(o)].groupId = 2;
    DetectRun reference = RunDetect(*scene, settings, 1);
    ASSERT_TRUE(reference.ok) << reference.error;
    const std::string expected = Serialize(reference.result);
    EXPECT_GT(expected.size(), 10000u);
    DetectRun run = RunDetect(*scene, settings, GetParam());
    ASSERT_TRUE(run.ok) << run.error;
    EXPECT_TRUE(Serialize(run.result) == expected);
}

INSTANTIATE_TEST_SUITE_P(Workers, DetectLinesCopies, ::testing::Values(1, 2, 3, 8));

}  // namespace
}  // namespace Lnt4Lib
