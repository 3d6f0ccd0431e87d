#pragma once
// A 2D point of floats (screen offsets, texture coordinates).

class Point2 {
public:
    float x = 0.0f;
    float y = 0.0f;

    constexpr Point2() = default;
    constexpr Point2(float px, float py) : x(px), y(py) {}

    constexpr Point2 operator+(const Point2& o) const { return {x + o.x, y + o.y}; }
    constexpr Point2 operator-(const Point2& o) const { return {x - o.x, y - o.y}; }
    constexpr Point2 operator*(float f) const { return {x * f, y * f}; }
    constexpr Point2 operator/(float f) const { return {x / f, y / f}; }
    constexpr Point2& operator+=(const Point2& o) { return *this = *this + o; }
    constexpr Point2& operator-=(const Point2& o) { return *this = *this - o; }
    constexpr bool operator==(const Point2&) const = default;
};
