#include "host/scene/host_graphics_window.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Distance in pixels from (px, py) to the screen segment a-b.
float SegmentDistance(float px, float py, const Point3& a, const Point3& b) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float length2 = dx * dx + dy * dy;
    float u = 0.0f;
    if (length2 > 0.0f) u = std::clamp(((px - a.x) * dx + (py - a.y) * dy) / length2, 0.0f, 1.0f);
    return std::hypot(px - (a.x + u * dx), py - (a.y + u * dy));
}

}  // namespace

namespace host {

void HostGraphicsWindow::setColor(ColorType /*t*/, float r, float g, float b) {
    lineColor = Point3(r, g, b);
}

void HostGraphicsWindow::polyline(int ct, Point3* xyz, Point3* /*rgb*/, Point3* /*uvw*/, int closed,
                                  int* /*es*/) {
    if (!xyz || ct < 2) return;
    if (!(limits & GW_PICK)) {
        Polyline drawn{{}, closed != 0, lineColor, limits};
        drawn.points.reserve(static_cast<std::size_t>(ct));
        for (int i = 0; i < ct; ++i)
            drawn.points.push_back(xyz[i] * transform);
        polylines.push_back(std::move(drawn));
    }
    const int segments = closed ? ct : ct - 1;
    for (int i = 0; i < segments; ++i) {
        const Point3 from = xyz[i] * transform;
        const Point3 to = xyz[(i + 1) % ct] * transform;
        if (!(limits & GW_PICK)) {
            lines.push_back({from, to, lineColor, limits});
            continue;
        }
        if (region.type != POINT_RGN) continue;
        const float d = SegmentDistance(static_cast<float>(region.pt.x),
                                        static_cast<float>(region.pt.y), from * view, to * view);
        if (d <= static_cast<float>(region.epsilon)) hit = true;
    }
}

}  // namespace host
