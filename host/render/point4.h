#pragma once
// Four floats; a clip plane (a, b, c, d) keeps the points where a x + b y + c z + d >= 0.

class Point4 {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Point4() = default;
    constexpr Point4(float px, float py, float pz, float pw) : x(px), y(py), z(pz), w(pw) {}
    constexpr bool operator==(const Point4&) const = default;
};
