#include "engine/scene.h"

#include <gtest/gtest.h>

#include "engine/render_object_info_ex.h"

namespace Lnt4Lib {
namespace {

TEST(Scene, SetupOfAnEmptyListHasNoObjects) {
    Scene scene;
    SceneView view;
    view.width = 320;
    EXPECT_TRUE(scene.Setup(view, {}));
    EXPECT_EQ(scene.objectCount, 0);
    EXPECT_TRUE(scene.objects.empty());
    EXPECT_EQ(scene.view.width, 320);
}

TEST(Scene, EmptySlotBecomesAHiddenObjectAtItsIndex) {
    auto first = std::make_shared<RenderObject>();
    auto third = std::make_shared<RenderObject>();
    Scene scene;
    ASSERT_TRUE(scene.Setup(SceneView{}, {first, nullptr, third}));
    ASSERT_EQ(scene.objectCount, 3);
    ASSERT_EQ(scene.objects.size(), 3u);
    EXPECT_EQ(scene.objects[0], first);
    EXPECT_EQ(scene.objects[2], third);
    ASSERT_NE(scene.objects[1], nullptr);
    EXPECT_TRUE(scene.objects[1]->hidden);
    EXPECT_FALSE(first->hidden);
    for (std::int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto info = scene.objects[static_cast<std::size_t>(i)]->GetInfo();
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->index, i);
        EXPECT_EQ(info->object, scene.objects[static_cast<std::size_t>(i)].get());
    }
    EXPECT_TRUE(scene.objects[1]->info->screenRect.IsEmpty());
}

TEST(Scene, SetupAgainAttachesFreshDerivedData) {
    auto object = std::make_shared<RenderObject>();
    Scene first;
    ASSERT_TRUE(first.Setup(SceneView{}, {object}));
    const auto before = object->GetInfo();
    Scene second;
    ASSERT_TRUE(second.Setup(SceneView{}, {nullptr, object}));
    EXPECT_NE(object->GetInfo(), before);
    EXPECT_EQ(object->info->index, 1);
    EXPECT_EQ(before->index, 0);  // the caller's copy stays alive and unchanged
}

}  // namespace
}  // namespace Lnt4Lib
