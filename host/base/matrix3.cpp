#include "host/base/matrix3.h"

#include <cmath>

Matrix3::Matrix3(const Point3& r0, const Point3& r1, const Point3& r2, const Point3& r3)
    : rows{r0, r1, r2, r3} {
    ValidateFlags();
}

void Matrix3::IdentityMatrix() {
    rows[0] = {1, 0, 0};
    rows[1] = {0, 1, 0};
    rows[2] = {0, 0, 1};
    rows[3] = {0, 0, 0};
    flags = MAT_IDENT;
}

Point3 Matrix3::GetRow(int i) const {
    return i >= 0 && i < 4 ? rows[i] : Point3();
}

void Matrix3::SetRow(int i, const Point3& p) {
    if (i < 0 || i >= 4) return;
    rows[i] = p;
    ValidateFlags();
}

void Matrix3::SetTrans(const Point3& p) {
    SetRow(3, p);
}

void Matrix3::ValidateFlags() {
    flags = 0;
    if (rows[3] == Point3()) flags |= POS_IDENT;
    bool diagonalOnly = rows[0].y == 0 && rows[0].z == 0 && rows[1].x == 0 && rows[1].z == 0 &&
                        rows[2].x == 0 && rows[2].y == 0;
    bool unitDiagonal = rows[0].x == 1 && rows[1].y == 1 && rows[2].z == 1;
    if (diagonalOnly) flags |= ROT_IDENT;
    if (diagonalOnly && unitDiagonal) flags |= SCL_IDENT;
}

Matrix3 Matrix3::operator*(const Matrix3& m) const {
    Matrix3 r;
    for (int i = 0; i < 3; ++i)
        r.rows[i] = m.VectorTransform(rows[i]);
    r.rows[3] = m.PointTransform(rows[3]);
    r.ValidateFlags();
    return r;
}

bool Matrix3::operator==(const Matrix3& m) const {
    for (int i = 0; i < 4; ++i)
        if (!(rows[i] == m.rows[i])) return false;
    return true;
}

Matrix3 Inverse(const Matrix3& m) {
    Point3 a = m.GetRow(0), b = m.GetRow(1), c = m.GetRow(2);
    // Rows of the inverse 3x3 are the columns of the adjugate over the determinant.
    Point3 bc = CrossProd(b, c), ca = CrossProd(c, a), ab = CrossProd(a, b);
    double det = DotProd(a, bc);
    if (det == 0.0 || !std::isfinite(det)) return Matrix3();
    float inv = static_cast<float>(1.0 / det);
    Point3 r0{bc.x * inv, ca.x * inv, ab.x * inv};
    Point3 r1{bc.y * inv, ca.y * inv, ab.y * inv};
    Point3 r2{bc.z * inv, ca.z * inv, ab.z * inv};
    Point3 t = m.GetTrans();
    Point3 r3 = -(r0 * t.x + r1 * t.y + r2 * t.z);
    return Matrix3(r0, r1, r2, r3);
}

Matrix3 TransMatrix(const Point3& p) {
    Matrix3 m;
    m.SetTrans(p);
    return m;
}

Matrix3 ScaleMatrix(const Point3& s) {
    return Matrix3({s.x, 0, 0}, {0, s.y, 0}, {0, 0, s.z}, {});
}

Matrix3 RotateXMatrix(float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    return Matrix3({1, 0, 0}, {0, c, s}, {0, -s, c}, {});
}

Matrix3 RotateYMatrix(float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    return Matrix3({c, 0, -s}, {0, 1, 0}, {s, 0, c}, {});
}

Matrix3 RotateZMatrix(float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    return Matrix3({c, s, 0}, {-s, c, 0}, {0, 0, 1}, {});
}
