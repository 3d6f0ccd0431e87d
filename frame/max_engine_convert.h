#pragma once
// Conversions between the host's geometry types and the engine's.

#include <box3.h>
#include <geom.h>
#include <matrix3.h>

#include "engine/geometry.h"

// Keeps the box as it is, empty boxes included.
Box3 ToMaxBox3(const Lnt4Lib::Box3& box);
// Rows X, Y, Z and the translation; the identity flags are recomputed.
Matrix3 ToMaxMatrix3(const Lnt4Lib::AffineMatrix& m);
Lnt4Lib::AffineMatrix ToAffineMatrix(const Matrix3& m);

inline Point3 ToMaxPoint3(const Lnt4Lib::Point3& p) {
    return Point3(p.x, p.y, p.z);
}
inline Lnt4Lib::Point3 ToEnginePoint3(const Point3& p) {
    return {p.x, p.y, p.z};
}
