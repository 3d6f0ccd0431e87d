#include "host/scene/normal_display.h"

#include <algorithm>

#include "host/base/matrix3.h"
#include "host/scene/viewport.h"

namespace host {

Point3 NormalDisplayColor() {
    return Point3(0.0f, 0.0f, 1.0f);
}

std::vector<NormalSegment> MakeNormalSegments(const std::vector<std::pair<int, int>>& corners,
                                              std::span<const Point3> positions,
                                              std::span<const Point3> normals, float length) {
    std::vector<std::pair<int, int>> pairs;
    pairs.reserve(corners.size());
    for (const auto& [vertex, normal] : corners)
        if (vertex >= 0 && vertex < static_cast<int>(positions.size()) && normal >= 0 &&
            normal < static_cast<int>(normals.size()))
            pairs.emplace_back(vertex, normal);
    // Sorted, so shared corners draw once and the order does not hang on the face order.
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    std::vector<NormalSegment> segments;
    segments.reserve(pairs.size());
    for (const auto& [vertex, normal] : pairs) {
        const Point3& p = positions[static_cast<std::size_t>(vertex)];
        segments.push_back({p, p + normals[static_cast<std::size_t>(normal)] * length});
    }
    return segments;
}

void DrawNormalSegments(GraphicsWindow* gw, const std::vector<NormalSegment>& segments) {
    if (!gw) return;
    gw->setColor(LINE_COLOR, NormalDisplayColor());
    for (const NormalSegment& s : segments) {
        Point3 ends[2] = {s.from, s.to};
        gw->polyline(2, ends, nullptr, nullptr, 0, nullptr);
    }
}

Box3 NormalSegmentsBox(const std::vector<NormalSegment>& segments, const Matrix3* tm) {
    Box3 box;
    for (const NormalSegment& s : segments) {
        box += tm ? s.from * *tm : s.from;
        box += tm ? s.to * *tm : s.to;
    }
    return box;
}

}  // namespace host
