#include <gtest/gtest.h>

#include "engine/detect_lines.h"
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

}  // namespace
}  // namespace Lnt4Lib
