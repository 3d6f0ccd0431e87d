#pragma once
// The engine's plain value types: float points, boxes, colours and the affine matrix.
// Camera space looks down -z (a larger z is nearer the camera); screen space is pixels.

#include <algorithm>
#include <cmath>

namespace Lnt4Lib {

// The largest finite float; empty boxes run from +FloatMax to -FloatMax so that
// extending one by any point yields that point.
constexpr float FloatMax = 3.4028235e38f;
constexpr float Pi = 3.14159265f;
constexpr float TwoPi = 6.2831855f;
constexpr float DegToRad = 0.017453292f;
// Half an angle in radians per degree: tangents of half angles, spreads around a mean.
constexpr float HalfDegToRad = 0.008726646f;
// Stands in for a camera depth of exactly 0 when a point goes back to camera space.
constexpr float NearZeroDepth = 1e-6f;

struct Point2 {
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const Point2&) const = default;
};

constexpr Point2 operator+(Point2 a, Point2 b) {
    return {a.x + b.x, a.y + b.y};
}
constexpr Point2 operator-(Point2 a, Point2 b) {
    return {a.x - b.x, a.y - b.y};
}
constexpr Point2 operator*(Point2 a, float f) {
    return {a.x * f, a.y * f};
}
constexpr Point2 operator*(float f, Point2 a) {
    return {a.x * f, a.y * f};
}
constexpr float Dot(Point2 a, Point2 b) {
    return a.x * b.x + a.y * b.y;
}
// The z component of the 3D cross product; positive when b turns left of a.
constexpr float Cross(Point2 a, Point2 b) {
    return a.x * b.y - a.y * b.x;
}

inline float Length(Point2 v) {
    return std::sqrt(Dot(v, v));
}
inline bool IsFinite(Point2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

struct Point3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    bool operator==(const Point3&) const = default;
};

constexpr Point3 operator+(const Point3& a, const Point3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Point3 operator-(const Point3& a, const Point3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr Point3 operator-(const Point3& a) {
    return {-a.x, -a.y, -a.z};
}
constexpr Point3 operator*(const Point3& a, float f) {
    return {a.x * f, a.y * f, a.z * f};
}
constexpr Point3 operator*(float f, const Point3& a) {
    return {a.x * f, a.y * f, a.z * f};
}
constexpr float Dot(const Point3& a, const Point3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr Point3 Cross(const Point3& a, const Point3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(const Point3& p) {
    return std::sqrt(Dot(p, p));
}
inline bool IsFinite(const Point3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

struct Box2 {
    Point2 min{FloatMax, FloatMax};
    Point2 max{-FloatMax, -FloatMax};
    bool operator==(const Box2&) const = default;

    constexpr void Extend(Point2 p) {
        min = {std::min(min.x, p.x), std::min(min.y, p.y)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y)};
    }
    constexpr void Extend(const Box2& b) {
        min = {std::min(min.x, b.min.x), std::min(min.y, b.min.y)};
        max = {std::max(max.x, b.max.x), std::max(max.y, b.max.y)};
    }
    // Touching boxes overlap; a NaN coordinate makes the answer false.
    constexpr bool Overlaps(const Box2& b) const {
        return max.x >= b.min.x && b.max.x >= min.x && max.y >= b.min.y && b.max.y >= min.y;
    }
    // Both ends inclusive.
    constexpr bool Contains(Point2 p) const {
        return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y;
    }
    // Negation of the non-empty test (max >= min on both axes); NaN boxes are empty.
    constexpr bool IsEmpty() const { return !(max.x >= min.x && max.y >= min.y); }
    constexpr float Width() const { return max.x - min.x; }
    constexpr float Height() const { return max.y - min.y; }
    constexpr Point2 Center() const { return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}; }
};

struct Box3 {
    Point3 min{FloatMax, FloatMax, FloatMax};
    Point3 max{-FloatMax, -FloatMax, -FloatMax};
    bool operator==(const Box3&) const = default;

    constexpr void Extend(const Point3& p) {
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
    constexpr void Extend(const Box3& b) {
        min = {std::min(min.x, b.min.x), std::min(min.y, b.min.y), std::min(min.z, b.min.z)};
        max = {std::max(max.x, b.max.x), std::max(max.y, b.max.y), std::max(max.z, b.max.z)};
    }
    constexpr bool Overlaps(const Box3& b) const {
        return max.x >= b.min.x && b.max.x >= min.x && max.y >= b.min.y && b.max.y >= min.y &&
               max.z >= b.min.z && b.max.z >= min.z;
    }
    constexpr bool Contains(const Point3& p) const {
        return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y && min.z <= p.z &&
               p.z <= max.z;
    }
    constexpr bool IsEmpty() const { return !(max.x >= min.x && max.y >= min.y && max.z >= min.z); }
};

// Linear colour with alpha 0 (transparent) to 1 (opaque).
struct ColorFloat {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
    bool operator==(const ColorFloat&) const = default;
};

// A colour without alpha, as the host's colour parameters and the blend modes use it.
struct ColorRgb {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    bool operator==(const ColorRgb&) const = default;
};

// Rows are the images of the x, y and z axes and the translation, the same row layout as
// the host's transforms: p maps to p.x * X + p.y * Y + p.z * Z + T.
struct AffineMatrix {
    Point3 X{1.0f, 0.0f, 0.0f};
    Point3 Y{0.0f, 1.0f, 0.0f};
    Point3 Z{0.0f, 0.0f, 1.0f};
    Point3 T{0.0f, 0.0f, 0.0f};
    bool operator==(const AffineMatrix&) const = default;
};

inline constexpr AffineMatrix IdentityMatrix{};

constexpr Point3 TransformPoint(const AffineMatrix& m, const Point3& p) {
    return {p.x * m.X.x + p.y * m.Y.x + p.z * m.Z.x + m.T.x,
            p.x * m.X.y + p.y * m.Y.y + p.z * m.Z.y + m.T.y,
            p.x * m.X.z + p.y * m.Y.z + p.z * m.Z.z + m.T.z};
}

// Directions ignore the translation.
constexpr Point3 TransformDirection(const AffineMatrix& m, const Point3& d) {
    return {d.x * m.X.x + d.y * m.Y.x + d.z * m.Z.x, d.x * m.X.y + d.y * m.Y.y + d.z * m.Z.y,
            d.x * m.X.z + d.y * m.Y.z + d.z * m.Z.z};
}

// (X x Y) . Z, the determinant of the upper 3x3 part.
constexpr float TripleProduct(const AffineMatrix& m) {
    return Dot(Cross(m.X, m.Y), m.Z);
}

}  // namespace Lnt4Lib
