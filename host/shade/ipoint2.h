#pragma once
// A 2D point of integers (pixel positions on the screen).

class IPoint2 {
public:
    int x = 0;
    int y = 0;

    constexpr IPoint2() = default;
    constexpr IPoint2(int px, int py) : x(px), y(py) {}

    constexpr IPoint2 operator+(const IPoint2& o) const { return {x + o.x, y + o.y}; }
    constexpr IPoint2 operator-(const IPoint2& o) const { return {x - o.x, y - o.y}; }
    constexpr bool operator==(const IPoint2&) const = default;
};
