#pragma once
// The host's affine transform: three axis rows and a translation row. Points are row
// vectors, so a point goes through A and then B as p * (A * B).

#include <cmath>

#include "host/base/geom.h"
#include "host/base/win_types.h"

// Vector helpers the transform code and its callers share; inline, as the renderer and the
// materials call them several times per sample.
inline float Length(const Point3& p) {
    return std::sqrt(DotProd(p, p));
}
// The unit vector along p; the zero vector stays zero.
inline Point3 Normalize(const Point3& p) {
    const float len = Length(p);
    return len > 0.0f ? p / len : Point3();
}
inline Point3 CrossProd(const Point3& a, const Point3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Bits of Matrix3::GetIdentFlags: which parts are known to be identity.
inline constexpr DWORD POS_IDENT = 1;
inline constexpr DWORD ROT_IDENT = 2;
inline constexpr DWORD SCL_IDENT = 4;
inline constexpr DWORD MAT_IDENT = POS_IDENT | ROT_IDENT | SCL_IDENT;

class Matrix3 {
public:
    // The identity.
    Matrix3() { IdentityMatrix(); }
    Matrix3(const Point3& r0, const Point3& r1, const Point3& r2, const Point3& r3);

    void IdentityMatrix();
    // Row 0..2 are the images of the X, Y and Z axes, row 3 the translation. Rows outside
    // 0..3 read as zero and are not written.
    Point3 GetRow(int i) const;
    void SetRow(int i, const Point3& p);
    Point3 GetTrans() const { return rows[3]; }
    void SetTrans(const Point3& p);
    void NoTrans() { SetTrans(Point3()); }
    // Recomputes the identity flags from the rows.
    void ValidateFlags();
    DWORD GetIdentFlags() const { return flags; }
    bool IsIdentity() const { return flags == MAT_IDENT; }

    // Applies this matrix and then m.
    Matrix3 operator*(const Matrix3& m) const;
    Matrix3& operator*=(const Matrix3& m) { return *this = *this * m; }
    bool operator==(const Matrix3& m) const;

    Point3 PointTransform(const Point3& p) const { return VectorTransform(p) + rows[3]; }
    // Rotation and scale only.
    Point3 VectorTransform(const Point3& v) const {
        return rows[0] * v.x + rows[1] * v.y + rows[2] * v.z;
    }

private:
    Point3 rows[4];
    DWORD flags = MAT_IDENT;
};

inline Point3 operator*(const Point3& p, const Matrix3& m) {
    return m.PointTransform(p);
}
inline Point3 VectorTransform(const Matrix3& m, const Point3& v) {
    return m.VectorTransform(v);
}

// The inverse; a singular matrix answers the identity.
Matrix3 Inverse(const Matrix3& m);
Matrix3 TransMatrix(const Point3& p);
Matrix3 ScaleMatrix(const Point3& s);
// Right-handed rotations by angle radians: RotateZMatrix(pi/2) takes X to Y.
Matrix3 RotateXMatrix(float angle);
Matrix3 RotateYMatrix(float angle);
Matrix3 RotateZMatrix(float angle);
