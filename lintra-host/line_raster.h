#pragma once
// Plain 1-pixel lines into a bitmap, as a wireframe viewport draws them: each pixel the line
// passes through takes the colour as it is, so a line drawn twice looks the same as once.

#include "host/base/point2.h"
#include "host/render/bitmap.h"

namespace lintrahost {

// Draws the segment between two screen points (pixels, x right, y down, pixel (i, j) covering
// [i, i + 1) x [j, j + 1)) in the colour; the parts outside the bitmap are clipped away
// first, so a segment reaching far off screen costs only its visible pixels.
void DrawLine(Bitmap& bitmap, Point2 from, Point2 to, const BMM_Color_fl& color);

}  // namespace lintrahost
