#pragma once
// An axis-aligned box. A new box is empty (pmin above pmax) until a point is added.

#include <algorithm>
#include <limits>

#include "host/base/geom.h"
#include "host/base/matrix3.h"

class Box3 {
public:
    Point3 pmin{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                std::numeric_limits<float>::max()};
    Point3 pmax{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                -std::numeric_limits<float>::max()};

    Box3() = default;
    Box3(const Point3& p, const Point3& q) : pmin(p), pmax(p) { *this += q; }

    void Init() { *this = Box3(); }
    bool IsEmpty() const { return pmin.x > pmax.x || pmin.y > pmax.y || pmin.z > pmax.z; }
    Point3 Min() const { return pmin; }
    Point3 Max() const { return pmax; }
    Point3 Center() const { return (pmin + pmax) * 0.5f; }
    Point3 Width() const { return IsEmpty() ? Point3() : pmax - pmin; }
    bool Contains(const Point3& p) const {
        return p.x >= pmin.x && p.x <= pmax.x && p.y >= pmin.y && p.y <= pmax.y && p.z >= pmin.z &&
               p.z <= pmax.z;
    }
    // Corner i (0..7): bit 0 picks x, bit 1 y, bit 2 z from pmax.
    Point3 operator[](int i) const {
        return {(i & 1) ? pmax.x : pmin.x, (i & 2) ? pmax.y : pmin.y, (i & 4) ? pmax.z : pmin.z};
    }
    Box3& operator+=(const Point3& p) {
        pmin = {std::min(pmin.x, p.x), std::min(pmin.y, p.y), std::min(pmin.z, p.z)};
        pmax = {std::max(pmax.x, p.x), std::max(pmax.y, p.y), std::max(pmax.z, p.z)};
        return *this;
    }
    Box3& operator+=(const Box3& b) {
        if (!b.IsEmpty()) *this += b.pmin, *this += b.pmax;
        return *this;
    }
    // The box around the eight transformed corners.
    Box3 operator*(const Matrix3& m) const {
        Box3 r;
        if (IsEmpty()) return r;
        for (int i = 0; i < 8; ++i)
            r += (*this)[i] * m;
        return r;
    }
};
