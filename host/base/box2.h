#pragma once
// A screen rectangle in pixels: the Win32 rectangle with the host's few helpers. Unlike a
// window's RECT, both edges are inside: an empty rectangle has right < left.

#include <algorithm>

#include "host/win/rect.h"

class Rect : public RECT {
public:
    Rect() { SetEmpty(); }
    Rect(const RECT& r) : RECT(r) {}

    void SetEmpty() { left = top = 0, right = bottom = -1; }
    bool IsEmpty() const { return right < left || bottom < top; }
    int w() const { return right - left + 1; }
    int h() const { return bottom - top + 1; }
    // Grows to hold the pixel p.
    Rect& operator+=(const POINT& p) {
        if (IsEmpty()) {
            left = right = p.x;
            top = bottom = p.y;
        } else {
            left = std::min(left, p.x), right = std::max(right, p.x);
            top = std::min(top, p.y), bottom = std::max(bottom, p.y);
        }
        return *this;
    }
};
