#include "host/base/matrix3.h"

#include <gtest/gtest.h>

#include <numbers>

#include "host/base/box3.h"

namespace {

constexpr float Tol = 1e-5f;  // float rounding of a few products

void ExpectNear(const Point3& a, const Point3& b) {
    EXPECT_NEAR(a.x, b.x, Tol);
    EXPECT_NEAR(a.y, b.y, Tol);
    EXPECT_NEAR(a.z, b.z, Tol);
}

TEST(Matrix3, BuildersMovePointsAsNamed) {
    const float quarter = std::numbers::pi_v<float> / 2;
    struct Case {
        const char* name;
        Matrix3 m;
        Point3 in, out;
    };
    for (const Case& c : {
             Case{"translate", TransMatrix({1, 2, 3}), {1, 1, 1}, {2, 3, 4}},
             Case{"scale", ScaleMatrix({2, 3, 4}), {1, 1, 1}, {2, 3, 4}},
             Case{"rotate z", RotateZMatrix(quarter), {1, 0, 0}, {0, 1, 0}},
             Case{"rotate x", RotateXMatrix(quarter), {0, 1, 0}, {0, 0, 1}},
             Case{"rotate y", RotateYMatrix(quarter), {0, 0, 1}, {1, 0, 0}},
         }) {
        SCOPED_TRACE(c.name);
        ExpectNear(c.in * c.m, c.out);
    }
}

TEST(Matrix3, ProductAppliesTheLeftMatrixFirst) {
    const Matrix3 move = TransMatrix({10, 0, 0});
    const Matrix3 turn = RotateZMatrix(std::numbers::pi_v<float> / 2);
    ExpectNear(Point3(0, 0, 0) * (move * turn), {0, 10, 0});
    ExpectNear(Point3(0, 0, 0) * (turn * move), {10, 0, 0});
    // Vectors ignore the translation.
    ExpectNear(VectorTransform(move * turn, {1, 0, 0}), {0, 1, 0});
}

TEST(Matrix3, InverseUndoesAnAffineTransform) {
    const Matrix3 m = ScaleMatrix({2, 3, 0.5f}) * RotateXMatrix(0.3f) * RotateZMatrix(1.1f) *
                      TransMatrix({5, -7, 2});
    const Matrix3 both = m * Inverse(m);
    for (int r = 0; r < 4; ++r)
        ExpectNear(both.GetRow(r), Matrix3().GetRow(r));
    ExpectNear(Point3(1, 2, 3) * m * Inverse(m), {1, 2, 3});
}

TEST(Matrix3, SingularMatrixInvertsToIdentity) {
    EXPECT_TRUE(Inverse(ScaleMatrix({1, 0, 1})).IsIdentity());
}

TEST(Matrix3, IdentFlagsFollowTheRows) {
    struct Case {
        const char* name;
        Matrix3 m;
        DWORD flags;
    };
    for (const Case& c : {Case{"identity", Matrix3(), MAT_IDENT},
                          Case{"translate", TransMatrix({0, 0, 1}), ROT_IDENT | SCL_IDENT},
                          Case{"scale", ScaleMatrix({2, 2, 2}), POS_IDENT | ROT_IDENT},
                          Case{"rotate", RotateZMatrix(0.5f), POS_IDENT}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.m.GetIdentFlags(), c.flags);
    }
    Matrix3 m;
    m.SetRow(7, {1, 1, 1});  // out of range: ignored
    EXPECT_TRUE(m.IsIdentity());
}

TEST(Box3, GrowsFromEmptyAndTransforms) {
    Box3 box;
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_EQ(box.Width(), Point3());
    box += Point3(1, 2, 3);
    box += Point3(-1, 0, 5);
    EXPECT_FALSE(box.IsEmpty());
    EXPECT_EQ(box.pmin, Point3(-1, 0, 3));
    EXPECT_EQ(box.pmax, Point3(1, 2, 5));
    EXPECT_TRUE(box.Contains({0, 1, 4}));
    Box3 moved = box * TransMatrix({10, 0, 0});
    EXPECT_EQ(moved.pmin, Point3(9, 0, 3));
    EXPECT_TRUE((Box3() * TransMatrix({1, 1, 1})).IsEmpty());
}

}  // namespace
