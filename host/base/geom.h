#pragma once
// The host's small value types for points and colours. Colour parameters travel as
// Point3 (x, y, z = red, green, blue), so Color and Point3 convert into each other.

class Point3 {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Point3() = default;
    constexpr Point3(float px, float py, float pz) : x(px), y(py), z(pz) {}

    constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    constexpr Point3 operator-() const { return {-x, -y, -z}; }
    constexpr Point3 operator+(const Point3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Point3 operator-(const Point3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Point3 operator*(float f) const { return {x * f, y * f, z * f}; }
    constexpr Point3 operator/(float f) const { return {x / f, y / f, z / f}; }
    // Component-wise product, as colour parameters use it.
    constexpr Point3 operator*(const Point3& o) const { return {x * o.x, y * o.y, z * o.z}; }
    constexpr Point3& operator+=(const Point3& o) { return *this = *this + o; }
    constexpr Point3& operator-=(const Point3& o) { return *this = *this - o; }
    constexpr Point3& operator*=(float f) { return *this = *this * f; }
    constexpr Point3& operator/=(float f) { return *this = *this / f; }
    constexpr bool operator==(const Point3&) const = default;
};

constexpr Point3 operator*(float f, const Point3& p) {
    return p * f;
}
// Dot product.
constexpr float DotProd(const Point3& a, const Point3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

class Color {
public:
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;

    constexpr Color() = default;
    constexpr Color(float cr, float cg, float cb) : r(cr), g(cg), b(cb) {}
    constexpr Color(const Point3& p) : r(p.x), g(p.y), b(p.z) {}
    constexpr operator Point3() const { return {r, g, b}; }

    constexpr float& operator[](int i) { return i == 0 ? r : (i == 1 ? g : b); }
    constexpr float operator[](int i) const { return i == 0 ? r : (i == 1 ? g : b); }

    constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b}; }
    constexpr Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b}; }
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b}; }
    constexpr Color operator*(float f) const { return {r * f, g * f, b * f}; }
    constexpr Color operator/(float f) const { return {r / f, g / f, b / f}; }
    constexpr Color& operator+=(const Color& o) { return *this = *this + o; }
    constexpr Color& operator-=(const Color& o) { return *this = *this - o; }
    constexpr Color& operator*=(const Color& o) { return *this = *this * o; }
    constexpr Color& operator*=(float f) { return *this = *this * f; }
    constexpr bool operator==(const Color&) const = default;
};

constexpr Color operator*(float f, const Color& c) {
    return c * f;
}

class AColor {
public:
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr AColor() = default;
    constexpr AColor(float cr, float cg, float cb, float ca = 1.0f) : r(cr), g(cg), b(cb), a(ca) {}
    constexpr AColor(const Color& c, float ca = 1.0f) : r(c.r), g(c.g), b(c.b), a(ca) {}
    constexpr explicit operator Color() const { return {r, g, b}; }

    constexpr AColor operator+(const AColor& o) const {
        return {r + o.r, g + o.g, b + o.b, a + o.a};
    }
    constexpr AColor operator-(const AColor& o) const {
        return {r - o.r, g - o.g, b - o.b, a - o.a};
    }
    constexpr AColor operator*(float f) const { return {r * f, g * f, b * f, a * f}; }
    constexpr AColor& operator+=(const AColor& o) { return *this = *this + o; }
    constexpr AColor& operator*=(float f) { return *this = *this * f; }
    constexpr bool operator==(const AColor&) const = default;
};
