#include "engine/texmap_context_2d.h"

#include <gtest/gtest.h>

namespace Lnt4Lib {
namespace {

// Maps see a flat unit square facing the camera, whatever they ask through the interface.
TEST(TexmapContext2D, AnswersDescribeTheTipPoint) {
    const TexmapContext2D tip({0.25f, 0.75f});
    const TexmapContext& context = tip;
    EXPECT_EQ(context.GetProjectionType(), 0);
    EXPECT_FALSE(context.IsBackFace());
    EXPECT_EQ(context.GetBarycentricCoords(), (Point3{0, 0, 1}));
    EXPECT_EQ(context.GetMaterialID(), 0);
    EXPECT_EQ(context.GetFaceIndex(), 0);
    EXPECT_EQ(context.GetObjectIndex(), 0);
    EXPECT_EQ(context.GetNormal(), (Point3{0, 0, 1}));
    EXPECT_EQ(context.GetFaceNormal(), (Point3{0, 0, 1}));
    EXPECT_EQ(context.GetCameraPosition(), (Point3{}));
    EXPECT_EQ(context.GetViewDirection(), (Point3{0, 0, -1}));
    EXPECT_EQ(context.GetPoint(), (Point3{0.25f, 0.75f, 0}));
    EXPECT_EQ(context.GetObjectPoint(), (Point3{0.25f, 0.75f, 0}));
    EXPECT_EQ(context.GetObjectBox(), (Box3{{0, 0, 0}, {1, 1, 1}}));
    for (const int channel : {-1, 0, 1, 99, 100})
        EXPECT_EQ(context.GetUVW(channel), (Point3{0.25f, 0.75f, 0}));
    EXPECT_EQ(context.GetScreenUV(), (Point2{0.25f, 0.75f}));
    EXPECT_EQ(context.GetScreenUVDelta(), (Point2{}));
    EXPECT_EQ(context.GetScreenPosition(), (Point2{0.25f, 0.75f}));
    EXPECT_EQ(context.GetCurvature(), 0.0f);
    Point3 dpdx{1, 1, 1}, dpdy{1, 1, 1};
    context.GetPointDerivatives(dpdx, dpdy);
    EXPECT_EQ(dpdx, (Point3{}));
    EXPECT_EQ(dpdy, (Point3{}));
    EXPECT_EQ(context.GetPointDelta(), (Point3{}));
    EXPECT_EQ(context.GetObjectPointDelta(), (Point3{}));
    EXPECT_EQ(context.GetUVWDelta(1), (Point3{}));
    EXPECT_EQ(&context.GetCameraToWorld(), &IdentityMatrix);
    EXPECT_EQ(&context.GetWorldToCamera(), &IdentityMatrix);
    EXPECT_EQ(&context.GetObjectToCamera(), &IdentityMatrix);
    EXPECT_EQ(&context.GetCameraToObject(), &IdentityMatrix);
}

}  // namespace
}  // namespace Lnt4Lib
