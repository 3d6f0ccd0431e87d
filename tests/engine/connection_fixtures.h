#pragma once
// Hand-made detection results for the connection tests, and a description of connection
// results that compares equal across separately built detection results.

#include <cmath>
#include <cstdint>
#include <random>
#include <tuple>
#include <vector>

#include "engine/connection_result.h"
#include "engine/connection_settings.h"
#include "engine/detection_result.h"
#include "engine/edge_kind.h"
#include "engine/geometry.h"

namespace Lnt4Lib::ConnectionTest {

constexpr int Outline = static_cast<int>(EdgeKind::Outline);

template <typename Edge = DetectedEdge>
Edge MakeEdge(std::int32_t kind, Point2 a, Point2 b, std::int32_t object = 0,
              float depth = -10.0f) {
    Edge edge{};
    edge.kind = static_cast<EdgeKind>(kind);
    edge.start = a;
    edge.end = b;
    edge.startDepth = depth;
    edge.endDepth = depth;
    edge.objectIndex = object;
    const Point2 d = b - a;
    edge.length = std::sqrt(Dot(d, d));
    edge.direction = edge.length > 0.0f ? d * (1.0f / edge.length) : Point2{1.0f, 0.0f};
    return edge;
}

// A polyline as one edge per segment, appended to the list.
template <typename List>
void AddPolyline(List& list, std::int32_t kind, const std::vector<Point2>& points,
                 std::int32_t object = 0) {
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        list.Append(MakeEdge<typename std::decay_t<decltype(list[0])>>(kind, points[i],
                                                                       points[i + 1], object));
}

inline const std::vector<Point2> Square100 = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};

// One stroke as the points it passes, in drawing order, with its record's numbers.
struct StrokeShape {
    float length = 0.0f;
    bool closed = false;
    Point2 startDirection;
    Point2 endDirection;
    std::vector<Point2> points;         // the entering point of every edge, then the last point
    std::vector<std::int32_t> objects;  // object of every edge
    bool operator==(const StrokeShape&) const = default;
};

inline Point2 EndPoint(const EdgeLink& link) {
    return link.end != 0 ? link.edge->end : link.edge->start;
}

inline StrokeShape Describe(const StrokeRecord& s) {
    StrokeShape shape{s.length, s.closed, s.startDirection, s.endDirection, {}, {}};
    EdgeLink link = s.first;
    for (std::size_t guard = 0; link.edge && guard < 1000000; ++guard) {
        shape.points.push_back(EndPoint(link));
        shape.objects.push_back(link.edge->objectIndex);
        if (link.edge == s.last.edge) break;
        link = link.edge->next;
        if (link.edge == s.first.edge) break;
    }
    shape.points.push_back(EndPoint(s.last));
    return shape;
}

template <typename List>
std::vector<StrokeShape> Describe(const List& list) {
    std::vector<StrokeShape> shapes;
    for (const StrokeRecord& s : list)
        shapes.push_back(Describe(s));
    return shapes;
}

// Every list of every line set, visible then hidden, brush 0 to 9.
inline std::vector<std::vector<StrokeShape>> Describe(const LineConnectionResult& result) {
    std::vector<std::vector<StrokeShape>> lists;
    for (const LineSetStrokes& lineSet : result.lineSets) {
        for (const auto& list : lineSet.visible)
            lists.push_back(Describe(list));
        for (const auto& list : lineSet.hidden)
            lists.push_back(Describe(list));
    }
    return lists;
}

// A detection result of two line sets over a grid of objects: per object a square outline,
// a zigzag of normal-angle pieces, a dashed object line whose gaps far connect bridges, and
// a hidden smoothing-group line; neighbouring objects intersect along a line of pieces
// measured on alternating sides. About 19 pieces per object.
inline LineDetectionResult MakeObjectGrid(std::int32_t objectCount, std::uint32_t seed = 1) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
    LineDetectionResult detection;
    detection.lineSets.resize(2);
    for (LineSetEdges& lineSet : detection.lineSets) {
        lineSet.visible.resize(static_cast<std::size_t>(objectCount));
        lineSet.hidden.resize(static_cast<std::size_t>(objectCount));
    }
    const std::int32_t columns = 64;
    for (std::int32_t o = 0; o < objectCount; ++o) {
        const float ox = static_cast<float>(o % columns) * 40.0f;
        const float oy = static_cast<float>(o / columns) * 40.0f;
        LineSetEdges& lineSet = detection.lineSets[static_cast<std::size_t>(o % 2)];
        ObjectEdges& visible = lineSet.visible[static_cast<std::size_t>(o)];
        ObjectEdges& hidden = lineSet.hidden[static_cast<std::size_t>(o)];
        const float s = 20.0f + jitter(random);
        AddPolyline(visible.edges[0], 0,
                    {{ox, oy}, {ox + s, oy}, {ox + s, oy + s}, {ox, oy + s}, {ox, oy}}, o);
        std::vector<Point2> zigzag;
        for (int k = 0; k < 7; ++k)
            zigzag.push_back({ox + 2.0f + 3.0f * static_cast<float>(k),
                              oy + 5.0f + ((k % 2) != 0 ? 3.0f : 0.0f) + jitter(random)});
        AddPolyline(visible.edges[5], 5, zigzag, o);
        for (int k = 0; k < 4; ++k) {
            const float x = ox + 1.0f + 4.5f * static_cast<float>(k);
            AddPolyline(visible.edges[1], 1, {{x, oy + 12.0f}, {x + 3.5f, oy + 12.0f}}, o);
        }
        AddPolyline(hidden.edges[3], 3,
                    {{ox + 2.0f, oy + 15.0f}, {ox + 10.0f, oy + 16.0f}, {ox + 18.0f, oy + 15.0f}},
                    o);
    }
    for (std::int32_t o = 0; o + 1 < objectCount; o += 2) {
        IntersectionRecord& record = detection.intersections.emplace_back();
        record.firstObject = o;
        record.secondObject = o + 1;
        const float ox = static_cast<float>(o % columns) * 40.0f;
        const float oy = static_cast<float>(o / columns) * 40.0f;
        for (int k = 0; k < 3; ++k) {
            const float x = ox + 21.0f + 6.0f * static_cast<float>(k);
            const float gap = k == 1 ? 0.00004f : 0.0f;
            for (auto* list : {&record.visibleEdges, &record.hiddenEdges}) {
                IntersectionEdge& edge = list->Append(MakeEdge<IntersectionEdge>(
                    2, {x + gap, oy + 30.0f}, {x + 6.0f, oy + 30.0f + 0.5f * static_cast<float>(k)},
                    (k % 2) != 0 ? o + 1 : o));
                edge.side = k % 2;
                edge.lineSet = (o / 2) % 2;
                edge.otherObject = (k % 2) != 0 ? o : o + 1;
                edge.faceIndex = k;
                edge.otherFace = 100 + k;
            }
        }
    }
    return detection;
}

inline LineConnectionSettings GridSettings() {
    LineConnectionSettings settings;
    settings.lineSets.resize(2);
    for (LineSetConnectSettings& s : settings.lineSets) {
        s.visibleBrushIndex = {0, 0, 1, 0, 0, 2, 0, 0, 0, 0};
        s.hiddenBrushIndex = {0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
        s.visibleBrushLinks.fill({60.0f, 2.0f});
        s.hiddenBrushLinks.fill({90.0f, 2.0f});
    }
    settings.lineSets[1].weldEdgesBetweenObjects = true;
    return settings;
}

}  // namespace Lnt4Lib::ConnectionTest
