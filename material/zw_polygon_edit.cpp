#include "material/zw_polygon_edit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/geometry.h"

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

using Lnt4Lib::Cross;
using Lnt4Lib::Length;

Lnt4Lib::Point2 Negated(Lnt4Lib::Point2 v) {
    return {-v.x, -v.y};
}

Lnt4Lib::Point2 FirstHandle(const PolygonNode& node) {
    return {node.handle0x, node.handle0y};
}

void SetFirstHandle(PolygonNode& node, Lnt4Lib::Point2 h) {
    node.handle0x = h.x;
    node.handle0y = h.y;
}

void SetSecondHandle(PolygonNode& node, Lnt4Lib::Point2 h) {
    node.handle1x = h.x;
    node.handle1y = h.y;
}

const PolygonNode& Previous(const PolygonNodes& nodes, std::size_t i) {
    return nodes[(i + nodes.size() - 1) % nodes.size()];
}

const PolygonNode& Next(const PolygonNodes& nodes, std::size_t i) {
    return nodes[(i + 1) % nodes.size()];
}

float Wrapped(float a) {
    return a < 0.0f ? a + 2.0f * Pi : a;
}

}  // namespace

Lnt4Lib::Point2 EffectiveIncomingHandle(const PolygonNode& node) {
    return node.type == 0 ? Lnt4Lib::Point2{} : FirstHandle(node);
}

Lnt4Lib::Point2 EffectiveOutgoingHandle(const PolygonNode& node) {
    if (node.type == 0) return {};
    return node.type == 1 ? Negated(FirstHandle(node))
                          : Lnt4Lib::Point2{node.handle1x, node.handle1y};
}

Lnt4Lib::Point2 NodeDirection(float angle) {
    return {std::sin(angle), -std::cos(angle)};
}

Lnt4Lib::Point2 NodePosition(const PolygonNode& node) {
    return NodeDirection(node.angle) * node.radius;
}

float HandleReach(Lnt4Lib::Point2 d, Lnt4Lib::Point2 p, Lnt4Lib::Point2 v) {
    const float denominator = d.y * v.x - d.x * v.y;
    return denominator == 0.0f ? 100000.0f : (d.x * p.y - d.y * p.x) / denominator;
}

void ClampHandlesToNeighbours(PolygonNodes& nodes) {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        PolygonNode& node = nodes[i];
        if (node.type <= 0) continue;
        const Lnt4Lib::Point2 p = NodePosition(node);
        const float f0 = HandleReach(NodeDirection(Previous(nodes, i).angle), p, FirstHandle(node));
        const float f1 =
            HandleReach(NodeDirection(Next(nodes, i).angle), p, EffectiveOutgoingHandle(node));
        if (node.type == 1) {
            float g = 1.0f;
            if (f0 > 0.0f) g = f0;
            if (f1 > 0.0f && f1 < g) g = f1;
            if (g < 1.0f) SetFirstHandle(node, FirstHandle(node) * g);
        } else {
            if (f0 > 0.0f && f0 < 1.0f) SetFirstHandle(node, FirstHandle(node) * f0);
            if (f1 > 0.0f && f1 < 1.0f) SetSecondHandle(node, EffectiveOutgoingHandle(node) * f1);
        }
    }
}

void SetNodesType(PolygonNodes& nodes, const NodeSelection& selection, int type) {
    if (type < 0 || type > 2 || nodes.empty() || selection.size() != nodes.size()) return;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (!selection[i]) continue;
        PolygonNode& node = nodes[i];
        node.type = type;
        if (type == 0) continue;
        const Lnt4Lib::Point2 p = NodePosition(node);
        const Lnt4Lib::Point2 a = NodePosition(Previous(nodes, i)) - p;
        const Lnt4Lib::Point2 b = NodePosition(Next(nodes, i)) - p;
        const float la = Length(a);
        const float lb = Length(b);
        Lnt4Lib::Point2 t{-(a.y * lb + b.y * la), a.x * lb + b.x * la};
        const float length = Length(t);
        if (length > 0.0f) {
            const float fmin = 0.05f / length;
            const float fmax = 0.4f / length;
            // Toward the previous node.
            if (Cross(p, p + t) > 0.0f) t = Negated(t);
            const float f1 = HandleReach(NodeDirection(Previous(nodes, i).angle), p, t);
            const float f2 = HandleReach(NodeDirection(Next(nodes, i).angle), p, Negated(t));
            float f = 4.0f * fmax;
            if (f1 >= 0.0f && f2 >= 0.0f)
                f = std::min(f1, f2);
            else if (f1 >= 0.0f)
                f = f1;
            else if (f2 >= 0.0f)
                f = f2;
            if (f > fmin) f = fmin + (f - fmin) * 0.5f;
            t = t * std::min(f, fmax);
        }
        SetFirstHandle(node, t);
        SetSecondHandle(node, Negated(t));
    }
}

void InsertNodes(PolygonNodes& nodes, NodeSelection& selection,
                 std::span<const std::pair<float, float>> values, int type) {
    selection.assign(nodes.size() + values.size(), false);
    for (const auto& [angle, radius] : values) {
        const std::size_t n = nodes.size();
        for (std::size_t j = 0; j < n; ++j) {
            const float a = Previous(nodes, j).angle;
            const float span = Wrapped(nodes[j].angle - a);
            if (Wrapped(angle - a) > span) continue;
            PolygonNode added;
            added.angle = angle;
            added.radius = radius;
            nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(j), added);
            selection.insert(selection.begin() + static_cast<std::ptrdiff_t>(j), true);
            selection.pop_back();
            break;
        }
    }
    selection.resize(nodes.size(), false);
    ClampHandlesToNeighbours(nodes);
    SetNodesType(nodes, selection, type);
}

bool DeleteNodes(PolygonNodes& nodes, NodeSelection& selection, std::span<const int> indices) {
    if (nodes.size() < indices.size() + 3) return false;
    // Indices must rise strictly and lie in the list.
    int last = -1;
    for (int index : indices) {
        if (index <= last || static_cast<std::size_t>(index) >= nodes.size()) return false;
        last = index;
    }
    int deleted = 0;
    for (int index : indices)
        nodes.erase(nodes.begin() + (index - deleted++));
    std::vector<std::pair<float, float>> fillers;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const float a = nodes[i].angle;
        const float gap = Wrapped(Next(nodes, i).angle - a);
        if (gap <= Pi) continue;
        float middle = a + gap * 0.5f;
        if (middle > Pi) middle -= 2.0f * Pi;
        fillers.emplace_back(middle, 0.0001f);
    }
    if (!fillers.empty()) InsertNodes(nodes, selection, fillers, 0);
    selection.assign(nodes.size(), false);
    return true;
}
