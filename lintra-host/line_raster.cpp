#include "lintra-host/line_raster.h"

#include <algorithm>
#include <cmath>

namespace lintrahost {

namespace {

// Clips the segment a + u (b - a), u in [0, 1], to the box [0, w] x [0, h] (Liang-Barsky);
// false when nothing of it is inside. In doubles, so that an end projected far off screen
// still leaves the visible part its own pixels.
bool ClipToBox(Point2& a, Point2& b, double w, double h) {
    const double ax = a.x;
    const double ay = a.y;
    const double dx = static_cast<double>(b.x) - ax;
    const double dy = static_cast<double>(b.y) - ay;
    double low = 0.0;
    double high = 1.0;
    // Each side as p u <= q.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax, w - ax, ay, h - ay};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double u = q[i] / p[i];
        if (p[i] < 0.0) {
            low = std::max(low, u);
        } else {
            high = std::min(high, u);
        }
        if (low > high) return false;
    }
    a = {static_cast<float>(ax + low * dx), static_cast<float>(ay + low * dy)};
    b = {static_cast<float>(ax + high * dx), static_cast<float>(ay + high * dy)};
    return true;
}

}  // namespace

void DrawLine(Bitmap& bitmap, Point2 from, Point2 to, const BMM_Color_fl& color) {
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    if (width <= 0 || height <= 0) return;
    // NaN or infinite ends (a point projected from the camera's own plane) draw nothing.
    if (!std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(to.x) ||
        !std::isfinite(to.y))
        return;
    if (!ClipToBox(from, to, width, height)) return;
    // One pixel per step along the longer axis; clipped, the count is at most the
    // bitmap's larger side.
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const int steps = static_cast<int>(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
    for (int i = 0; i <= steps; ++i) {
        const float u = steps > 0 ? static_cast<float>(i) / static_cast<float>(steps) : 0.0f;
        const int x = std::clamp(static_cast<int>(std::floor(from.x + u * dx)), 0, width - 1);
        const int y = std::clamp(static_cast<int>(std::floor(from.y + u * dy)), 0, height - 1);
        bitmap.PutPixels(x, y, 1, &color);
    }
}

}  // namespace lintrahost
