/*
 * Checks the axis-aligned boxes Box2 and Box3 and the row-based AffineMatrix. Boxes start empty,
 * grow by points or boxes, and test overlap and containment inclusively; the matrix maps points
 * through rows X, Y, Z plus T, and directions without T.
 */
#include "engine/geometry.h"

#include <gtest/gtest.h>

#include <limits>

namespace Lnt4Lib {
namespace {

TEST(Box2, EmptyBoxExtendedByOnePointIsThatPoint) {
    Box2 box;
    EXPECT_TRUE(box.IsEmpty());
    box.Extend(Point2{3.0f, -2.0f});
    EXPECT_FALSE(box.IsEmpty());
    EXPECT_EQ(box.min, (Point2{3.0f, -2.0f}));
    EXPECT_EQ(box.max, (Point2{3.0f, -2.0f}));
}

// Empty bounds are inverted, with min at the largest float and max at its negative, so the first
// Extend sets both corners to that point.
TEST(Box2, EmptyBoxHasTheLargestFloatAsBounds) {
    const Box2 box;
    EXPECT_EQ(box.min.x, std::numeric_limits<float>::max());
    EXPECT_EQ(box.max.y, -std::numeric_limits<float>::max());
    EXPECT_EQ(Box3{}.min.z, std::numeric_limits<float>::max());
}

TEST(Box2, OverlapIsInclusiveAndFailsForEmptyAndNaN) {
    const Box2 unit{{0, 0}, {1, 1}};
    struct Case {
        const char* name;
        Box2 other;
        bool overlaps;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Touching edges or corners count as overlap, while an empty box or a NaN bound overlaps
    // nothing; each case is checked in both argument orders.
    for (const Case& c : {Case{"shared edge", {{1, 0}, {2, 1}}, true},
                          Case{"shared corner", {{1, 1}, {2, 2}}, true},
                          Case{"apart", {{1.001f, 0}, {2, 1}}, false},
                          Case{"inside", {{0.25f, 0.25f}, {0.5f, 0.5f}}, true},
                          Case{"empty", Box2{}, false}, Case{"NaN", {{nan, 0}, {2, 1}}, false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unit.Overlaps(c.other), c.overlaps);
        EXPECT_EQ(c.other.Overlaps(unit), c.overlaps);
    }
    EXPECT_FALSE(Box2{}.Overlaps(Box2{}));
}

TEST(Box2, ContainsBothEnds) {
    const Box2 box{{0, 0}, {2, 1}};
    EXPECT_TRUE(box.Contains({0, 0}));
    EXPECT_TRUE(box.Contains({2, 1}));
    EXPECT_FALSE(box.Contains({2.0001f, 0.5f}));
    EXPECT_FALSE(Box2{}.Contains({0, 0}));
}

TEST(Box2, ExtendByBoxAndNaNPointKeepsBounds) {
    Box2 box{{0, 0}, {1, 1}};
    box.Extend(Box2{{-1, 0.5f}, {0.5f, 3}});
    EXPECT_EQ(box, (Box2{{-1, 0}, {1, 3}}));
    // Extending by an empty box or by a NaN point must leave the bounds unchanged.
    box.Extend(Box2{});
    EXPECT_EQ(box, (Box2{{-1, 0}, {1, 3}}));
    box.Extend(Point2{std::numeric_limits<float>::quiet_NaN(), 0.0f});
    EXPECT_EQ(box, (Box2{{-1, 0}, {1, 3}}));
}

TEST(Box3, ExtendOverlapAndEmptiness) {
    Box3 box;
    EXPECT_TRUE(box.IsEmpty());
    box.Extend(Point3{1, 2, 3});
    box.Extend(Point3{-1, 0, 5});
    EXPECT_EQ(box, (Box3{{-1, 0, 3}, {1, 2, 5}}));
    EXPECT_TRUE(box.Overlaps(Box3{{1, 2, 5}, {4, 4, 6}}));
    // Here z starts at 5.5, past the box's max z of 5, so the boxes are apart even though x and y
    // still touch.
    EXPECT_FALSE(box.Overlaps(Box3{{1, 2, 5.5f}, {4, 4, 6}}));
    EXPECT_TRUE(box.Contains({0, 1, 4}));
}

TEST(AffineMatrix, RowsMapPointsAndDirections) {
    AffineMatrix m;
    EXPECT_EQ(m, IdentityMatrix);
    m.X = {0, 1, 0};
    m.Y = {-1, 0, 0};
    m.Z = {0, 0, 2};
    m.T = {10, 20, 30};
    // The point gives 1*X + 2*Y + 3*Z + T = (0,1,0) + (-2,0,0) + (0,0,6) + (10,20,30) = (8,21,36);
    // the direction drops T, giving (-2,1,6).
    EXPECT_EQ(TransformPoint(m, {1, 2, 3}), (Point3{8, 21, 36}));
    EXPECT_EQ(TransformDirection(m, {1, 2, 3}), (Point3{-2, 1, 6}));
    // X · (Y × Z) = (0,1,0) · (0,2,0) = 2; flipping Z to (0,0,-1) gives -1, which marks a
    // mirroring matrix.
    EXPECT_FLOAT_EQ(TripleProduct(m), 2.0f);
    m.Z = {0, 0, -1};
    EXPECT_LT(TripleProduct(m), 0.0f);
}

}  // namespace
}  // namespace Lnt4Lib
