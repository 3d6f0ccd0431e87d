#include "engine/scene_view.h"

#include <gtest/gtest.h>

#include "engine/testkit/scene_maker.h"

namespace Lnt4Lib {
namespace {

TEST(ProjectPoint, PerspectiveDividesByDepth) {
    const SceneView view = SceneMaker::MakeView({.projection = ProjectionPerspective});
    const Point2 p = ProjectPoint(view, {1, 2, -4});
    EXPECT_FLOAT_EQ(p.x, 320 + (-400.0f * 1 / -4));
    EXPECT_FLOAT_EQ(p.y, 240 + (400.0f * 2 / -4));
}

TEST(ProjectPoint, PerspectiveAtDepthZeroUsesTheLargeFactor) {
    const SceneView view = SceneMaker::MakeView({.projection = ProjectionPerspective});
    const Point2 p = ProjectPoint(view, {0.5f, -0.25f, 0.0f});
    EXPECT_FLOAT_EQ(p.x, 320 + -400.0f * 0.5f * 1.0e10f);
    EXPECT_FLOAT_EQ(p.y, 240 + 400.0f * -0.25f * 1.0e10f);
}

TEST(ProjectPoint, OrthographicIgnoresDepth) {
    const SceneView view = SceneMaker::MakeView({.projection = ProjectionOrthographic});
    EXPECT_EQ(ProjectPoint(view, {1, 2, -4}), (Point2{-80, 1040}));
    EXPECT_EQ(ProjectPoint(view, {1, 2, 0}), (Point2{-80, 1040}));
}

TEST(ProjectNearCrossing, ProjectsThePointOnTheNearPlane) {
    const SceneView perspective = SceneMaker::MakeView({.projection = ProjectionPerspective});
    // The segment crosses z = -1 halfway, at (1, 1, -1).
    const Point2 p = ProjectNearCrossing(perspective, {0, 0, 0}, {2, 2, -2});
    EXPECT_EQ(p, ProjectPoint(perspective, {1, 1, -1}));
    const SceneView orthographic = SceneMaker::MakeView({.projection = ProjectionOrthographic});
    EXPECT_EQ(ProjectNearCrossing(orthographic, {0, 0, 0}, {2, 2, -2}),
              ProjectPoint(orthographic, {1, 1, -1}));
}

TEST(ProjectNearCrossing, NearPlaneAtZeroUsesTheLargeFactor) {
    SceneView view = SceneMaker::MakeView({.projection = ProjectionPerspective});
    view.nearZ = 0.0f;
    const Point2 p = ProjectNearCrossing(view, {1, 0, 1}, {1, 0, -1});
    EXPECT_FLOAT_EQ(p.x, 320 + -400.0f * 1.0f * 1.0e10f);
    EXPECT_FLOAT_EQ(p.y, 240.0f);
}

TEST(IsNearClipped, PointOnThePlaneIsNotClipped) {
    const SceneView view = SceneMaker::MakeView({.projection = ProjectionPerspective});
    EXPECT_FALSE(IsNearClipped(view, {0, 0, -1.0f}));
    EXPECT_TRUE(IsNearClipped(view, {0, 0, -0.9999999f}));
    EXPECT_FALSE(IsNearClipped(view, {0, 0, -1000.0f}));
}

}  // namespace
}  // namespace Lnt4Lib
