#pragma once
// The bitmap record a bitmap parameter holds: an output's bitmap, which may be missing.

#include "host/render/bitmap.h"

class PBBitmap {
public:
    PBBitmap() = default;
    explicit PBBitmap(Bitmap* b) : bm(b) {}
    Bitmap* bm = nullptr;  // borrowed; the render loop owns element bitmaps
};
