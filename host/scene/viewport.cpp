#include "host/scene/viewport.h"

#include <algorithm>
#include <cmath>
#include <utility>

void MakeHitRegion(HitRegion& hr, int type, int crossing, int epsilon, IPoint2* p) {
    hr.type = type;
    hr.crossing = crossing;
    hr.epsilon = epsilon;
    hr.pt = p ? *p : IPoint2();
}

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

void GraphicsWindow::setColor(ColorType /*t*/, const Point3& color) {
    lineColor = color;
}

void GraphicsWindow::polyline(int ct, Point3* xyz, Point3* /*rgb*/, Point3* /*uvw*/, int closed,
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

Point3 ViewExp::SnapPoint(IPoint2 in, IPoint2& out, Matrix3* /*plane2d*/, DWORD /*flags*/) {
    out = in;
    return Point3(static_cast<float>(in.x), static_cast<float>(in.y), 0.0f) * Inverse(gw.View());
}
