#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "engine/isect_tree.h"
#include "engine/render_object_info_ex.h"
#include "tests/engine/detection_fixtures.h"
#include "tests/engine/face_tree_fixtures.h"

namespace Lnt4Lib {
namespace {

using namespace TestScenes;

void ExpectSameTree(const ISectTree& a, const ISectTree& b) {
    ASSERT_EQ(a.nodes.size(), b.nodes.size());
    for (std::size_t i = 0; i < a.nodes.size(); ++i) {
        SCOPED_TRACE(i);
        const ISectNode& x = a.nodes[i];
        const ISectNode& y = b.nodes[i];
        ASSERT_EQ(x.first, y.first);
        ASSERT_EQ(x.last, y.last);
        ASSERT_EQ(x.occluderStart, y.occluderStart);
        ASSERT_EQ(x.isectEnd, y.isectEnd);
        ASSERT_EQ(x.flags, y.flags);
        ASSERT_EQ(x.zMin, y.zMin);
        ASSERT_EQ(x.zMax, y.zMax);
        ASSERT_EQ(x.box, y.box);
    }
    EXPECT_EQ(a.faceIndices, b.faceIndices);
    EXPECT_TRUE(a.faceRecords == b.faceRecords);
}

// A random soup with faces cut by the near plane (listed twice) and every settings flag,
// and a fine torus whose small faces split down many levels.
std::unique_ptr<Scene> TreeScene(int soupFaces) {
    Rng rng(11);
    auto scene = std::make_unique<Scene>();
    scene->Setup(
        MakeTreeView(ProjectionPerspective),
        {MakeRandomObject(rng, soupFaces, false, ProjectionPerspective),
         DetectionFixtures::MakeTorus(60, 100, DetectionFixtures::Pose(0.3f, 0.6f, {0, 0, -9}))});
    return scene;
}

// Takes the build's tree on this thread while threads - 1 others help with it.
ISectTree TakeWithHelpers(ISectTreeBuild& build, int threads) {
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back([&] { build.Help(); });
    ISectTree tree = build.Take();
    for (std::thread& helper : helpers)
        helper.join();
    return tree;
}

class ISectTreeBuildHelpers : public ::testing::TestWithParam<int> {};

// Whatever the cut below the top and however many threads help, the tree is node for node
// the one the serial build makes.
TEST_P(ISectTreeBuildHelpers, PartsGiveTheSerialTree) {
    auto scene = TreeScene(3000);
    const LineDetectionSettings settings = MakeFlagSettings(2);
    for (const auto& object : scene->objects)
        object->info->Update(scene.get(), &settings);
    for (int o = 0; o < 2; ++o) {
        const RenderObject* object = scene->objects[static_cast<std::size_t>(o)].get();
        const ISectTree serial = CalcISectTree(scene.get(), object, o);
        ASSERT_GT(serial.nodes.size(), 50u);
        for (std::int64_t cut : {1, 7, 64, 500, 100000}) {
            SCOPED_TRACE(cut);
            ISectTreeBuild build(scene.get(), object, cut);
            ExpectSameTree(TakeWithHelpers(build, GetParam()), serial);
        }
    }
    for (const auto& object : scene->objects)
        object->info->ClearSettings();
}

// The top's splits of large ranges are shared by the threads waiting for the top, in chunks
// of positions: the tree is still the serial one.
TEST_P(ISectTreeBuildHelpers, SharedTopSplitsGiveTheSerialTree) {
    auto scene = TreeScene(static_cast<int>(2 * RenderObjectInfoEx::ParallelTreeFaces));
    const RenderObject* object = scene->objects[0].get();
    const ISectTree serial = CalcISectTree(scene.get(), object, 0);
    ISectTreeBuild build(
        scene.get(), object,
        static_cast<std::int64_t>(object->faces.size()) / RenderObjectInfoEx::TreeParts);
    ExpectSameTree(TakeWithHelpers(build, GetParam()), serial);
}

INSTANTIATE_TEST_SUITE_P(Helpers, ISectTreeBuildHelpers, ::testing::Values(1, 2, 3, 8));

// A large object's tree is built in parts by the threads that ask for it: before any update
// (as the material tracer asks), and again from the last tree's storage after each update.
TEST(ISectTreeBuild, LargeObjectTreeMatchesTheSerialBuild) {
    auto scene = TreeScene(static_cast<int>(RenderObjectInfoEx::ParallelTreeFaces));
    const LineDetectionSettings settings = MakeFlagSettings(2);
    RenderObjectInfoEx& info = *scene->objects[0]->info;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        if (round > 0) info.Update(scene.get(), &settings);
        std::vector<std::thread> helpers;
        for (int t = 0; t < 3; ++t)
            helpers.emplace_back([&] { info.FaceTree(); });
        for (std::thread& helper : helpers)
            helper.join();
        ExpectSameTree(info.faceTree.Get(), CalcISectTree(scene.get(), scene->objects[0].get(), 0));
    }
    info.ClearSettings();
}

// The faces of a large object are gathered in chunks: the leaves list each face that takes
// part once, twice when the near plane cuts it into two triangles that both hide lines, and
// no other face.
TEST(ISectTreeBuild, LargeObjectListsEveryTakingFaceOnce) {
    auto scene = TreeScene(static_cast<int>(RenderObjectInfoEx::ParallelTreeFaces));
    const LineDetectionSettings settings = MakeFlagSettings(2);
    RenderObjectInfoEx& info = *scene->objects[0]->info;
    info.Update(scene.get(), &settings);
    const ISectTree& tree = info.FaceTree();
    const UnfilledList<std::uint8_t>& flags = info.faceFlags.Get();
    const UnfilledList<Box2>& boxes = info.faceBounds.Get().faceBoxes;
    std::vector<int> listed(flags.size());
    for (const ISectNode& node : tree.nodes) {
        if (!node.IsLeaf()) continue;
        for (std::int32_t p = node.first; p < node.last; ++p)
            ++listed[static_cast<std::size_t>(tree.faceIndices[static_cast<std::size_t>(p)])];
    }
    constexpr std::uint8_t Excluded = FaceFlag::IsectDisabled | FaceFlag::MaskingDisabled;
    int twice = 0;
    for (std::size_t f = 0; f < flags.size(); ++f) {
        int expected = 0;
        if ((flags[f] & Excluded) != Excluded && !boxes[f].IsEmpty()) {
            // A face with masking disabled hides nothing: its second triangle is dropped.
            const bool second =
                NearClipCount(flags[f]) == 1 && (flags[f] & FaceFlag::MaskingDisabled) == 0;
            expected = second ? 2 : 1;
        }
        twice += expected == 2;
        ASSERT_EQ(listed[f], expected) << "face " << f;
    }
    EXPECT_GT(twice, 0);
    info.ClearSettings();
}

}  // namespace
}  // namespace Lnt4Lib
