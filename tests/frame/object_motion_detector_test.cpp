#include "frame/object_motion_detector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/render_object.h"
#include "engine/scene.h"

namespace {

using Lnt4Lib::RenderObject;

std::shared_ptr<RenderObject> Triangle(float dx) {
    auto object = std::make_shared<RenderObject>();
    object->vertices = {{dx, 0, -5}, {dx + 1, 0, -5}, {dx, 1, -5}};
    object->faces.assign(1, {});  // resize would leave the face unset
    object->faces[0].v = {0, 1, 2};
    return object;
}

// Renders `frames` frames of a still object, a moving one and an empty slot.
TEST(ObjectMotionDetector, CountsFramesInWhichAnObjectMoved) {
    ObjectMotionDetectorList list;
    constexpr int frames = 10;
    for (int frame = 0; frame < frames; ++frame) {
        Lnt4Lib::Scene scene;
        scene.Setup({}, {Triangle(0.0f), Triangle(static_cast<float>(frame)), nullptr});
        ASSERT_TRUE(UpdateObjectMotionDetectors(list, scene));
    }
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(GetObjectMotionCount(list, 0), 1);  // the first frame finds no snapshot
    EXPECT_EQ(GetObjectMotionCount(list, 1), frames);
    EXPECT_EQ(GetObjectMotionCount(list, 2), 0);  // an empty slot never counts
}

TEST(ObjectMotionDetector, CountsEveryChangeOfTheVertexCount) {
    ObjectMotionDetector detector;
    for (std::size_t count : {3u, 3u, 4u, 4u, 2u}) {
        RenderObject object;
        object.vertices.assign(count, Lnt4Lib::Point3{1, 2, 3});
        detector.Update(object);
    }
    EXPECT_EQ(detector.changeCount, 3);
    EXPECT_EQ(detector.snapshot.size(), 2u);
}

TEST(ObjectMotionDetector, NaNInBothFramesIsNoChange) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ObjectMotionDetector detector;
    RenderObject object;
    object.vertices = {{nan, 0, 0}, {1, 1, 1}};
    detector.Update(object);
    detector.Update(object);
    EXPECT_EQ(detector.changeCount, 1);
}

TEST(ObjectMotionDetector, ComparesCameraSpaceSoACameraMoveCounts) {
    ObjectMotionDetector detector;
    RenderObject object;
    object.vertices = {{0, 0, 0}};
    detector.Update(object);
    object.objectToCamera.T = {0, 0, -1};
    detector.Update(object);
    EXPECT_EQ(detector.changeCount, 2);
    EXPECT_EQ(detector.snapshot[0], (Lnt4Lib::Point3{0, 0, -1}));
}

TEST(ObjectMotionDetector, AListOfAnotherSizeIsLeftAlone) {
    ObjectMotionDetectorList list;
    Lnt4Lib::Scene two;
    two.Setup({}, {Triangle(0), Triangle(1)});
    ASSERT_TRUE(UpdateObjectMotionDetectors(list, two));
    Lnt4Lib::Scene three;
    three.Setup({}, {Triangle(5), Triangle(6), Triangle(7)});
    EXPECT_FALSE(UpdateObjectMotionDetectors(list, three));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(GetObjectMotionCount(list, 0), 1);
    EXPECT_TRUE(ClearObjectMotionDetectors(list));
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(UpdateObjectMotionDetectors(list, three));
    EXPECT_EQ(list.size(), 3u);
}

}  // namespace
