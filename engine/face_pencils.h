#pragma once
// Faces of one face tree that share an edge on screen: a fan of blades around one hinge, the
// leaves of a book. Every such face holds the hinge's ends, so the tree's boxes all meet at
// the hinge and cannot tell the blades apart: a point near the hinge lies in the box of every
// node. A pencil keeps its faces sorted by the direction of their planes, in a tree whose
// nodes bound both the planes and the third screen corners, so that the faces that may hide a
// point, or lie under it, are found without testing the others.
//
// The bounds are conservative against the float tests that decide (ContainsPoint and the
// plane test against a segment from the eye at the camera origin): a face those tests could
// accept is never left out, so answers are the same as when every face is tested.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/geometry.h"
#include "engine/isect_tree.h"
#include "engine/render_object.h"

namespace Lnt4Lib {

class FacePencils {
public:
    // Fewer faces on one edge are tested as the tree walk meets them.
    static constexpr std::int32_t MinFaces = 64;

    // Sorts the occluder positions of the tree (occluderStart to last of each leaf) into
    // pencils; positions of no pencil of MinFaces or more stay out.
    FacePencils(const ISectTree& tree, const RenderFace* faces, const Point3* normals,
                const Point3* cameraVertices, const Point2* screenVertices);

    bool Empty() const { return pencils.empty(); }
    bool InPencil(std::int32_t position) const {
        return pencilOf[static_cast<std::size_t>(position)] >= 0;
    }
    // Whether every occluder position below the node is in a pencil.
    bool PencilOnly(std::int32_t node) const { return pencilOnly[static_cast<std::size_t>(node)]; }
    std::int32_t Parent(std::int32_t node) const { return parent[static_cast<std::size_t>(node)]; }
    std::int32_t LeafOf(std::int32_t position) const {
        return leafOf[static_cast<std::size_t>(position)];
    }

    // What one visit looked at: nodes of the tree over the pencils, and pencils entered.
    struct VisitCost {
        std::int64_t groups = 0;
        std::int64_t pencils = 0;
    };

    // Calls take(position) for the pencil positions whose screen triangle may hold s and,
    // with eyeSegment, whose plane may separate the camera origin from point (never a face
    // whose plane test cannot pass at all). Stops when take answers true, and answers
    // whether it did.
    template <typename Take>
    bool Visit(Point2 s, const Point3& point, bool eyeSegment, Take&& take,
               VisitCost* cost = nullptr) const;

private:
    // Per corner order (hinge forwards, backwards): the box of the third screen corners;
    // empty (low above high) for none.
    struct CornerBoxes {
        double low[2][2] = {{1.0, 1.0}, {1.0, 1.0}};
        double high[2][2] = {{0.0, 0.0}, {0.0, 0.0}};
    };
    struct Node {
        std::int32_t begin = 0;  // into order
        std::int32_t end = 0;
        std::int32_t left = -1;  // -1: a leaf
        std::int32_t right = -1;
        // Of the faces whose plane test can pass: their plane normals turned away from the
        // eye, and the least of their offsets beyond the reference point (rounded down).
        bool anyPlane = false;
        double mLow[3] = {0.0, 0.0, 0.0};
        double mHigh[3] = {0.0, 0.0, 0.0};
        double gMin = 0.0;
        CornerBoxes corners;
    };
    struct Face {
        std::int32_t position = 0;
        std::int32_t order = 0;  // 0: the record runs a, b, c; 1: b, a, c
        bool plane = false;      // its plane test can pass
        double m[3] = {0.0, 0.0, 0.0};
        double g = 0.0;
        double c[2] = {0.0, 0.0};
    };
    struct Pencil {
        Point2 a;  // the hinge on screen, as the records hold it
        Point2 b;
        Box2 box;                               // of its records' boxes
        double reference[3] = {0.0, 0.0, 0.0};  // camera space, near the hinge
        std::vector<Face> faces;                // by plane direction
        std::vector<Node> nodes;                // node 0 is the root
    };

    // Pencils whose records' boxes miss a point hold no face that can answer for it (a
    // record's box is the first thing the point test asks), so a tree over those boxes keeps
    // a question from looking at every pencil of an object with many.
    struct Group {
        Box2 box;
        std::int32_t begin = 0;  // into groupOrder
        std::int32_t end = 0;
        std::int32_t left = -1;  // -1: a leaf
        std::int32_t right = -1;
    };

    std::int32_t BuildNode(Pencil& pencil, std::int32_t begin, std::int32_t end);
    std::int32_t BuildGroup(std::int32_t begin, std::int32_t end);
    template <typename Take>
    bool VisitPencil(const Pencil& pencil, Point2 s, const Point3& point, bool eyeSegment,
                     Take&& take) const;

    std::vector<Pencil> pencils;
    std::vector<Group> groups;             // groups[0] is the root
    std::vector<std::int32_t> groupOrder;  // pencil indices
    std::vector<std::int32_t> pencilOf;    // per position; -1 for none
    std::vector<std::int32_t> leafOf;      // per position
    std::vector<std::int32_t> parent;      // per node; -1 for the root
    std::vector<bool> pencilOnly;          // per node
};

namespace FacePencilBounds {

// Inputs beyond this magnitude could overflow the float tests; such queries test every face.
constexpr double MaxCoordinate = 1e12;
// Above the float tests' worst relative rounding (a few units of 2^-24) with room to spare.
constexpr double Relative = 1e-6;
// Above what underflow can take from a float product.
constexpr double Absolute = 1e-30;

inline bool InRange(double v) {
    return v >= -MaxCoordinate && v <= MaxCoordinate;
}

// The largest value over the box of Cross(c - s, q - s) (cFirst) or Cross(q - s, c - s),
// plus the rounding the float test may add; below zero, no c in the box passes.
inline double CrossBound(const double low[2], const double high[2], Point2 s, Point2 q,
                         bool cFirst) {
    const double sx = s.x;
    const double sy = s.y;
    const double qx = static_cast<double>(q.x) - sx;
    const double qy = static_cast<double>(q.y) - sy;
    double cx, cy, value;
    if (cFirst) {
        // (c.x - s.x) qy - (c.y - s.y) qx
        cx = qy >= 0.0 ? high[0] : low[0];
        cy = qx >= 0.0 ? low[1] : high[1];
        value = (cx - sx) * qy - (cy - sy) * qx;
    } else {
        // qx (c.y - s.y) - qy (c.x - s.x)
        cy = qx >= 0.0 ? high[1] : low[1];
        cx = qy >= 0.0 ? low[0] : high[0];
        value = qx * (cy - sy) - qy * (cx - sx);
    }
    const double reach = std::max(std::max(std::fabs(low[0] - sx), std::fabs(high[0] - sx)),
                                  std::max(std::fabs(low[1] - sy), std::fabs(high[1] - sy)));
    const double q8 = std::max(std::fabs(qx), std::fabs(qy));
    return value + Relative * reach * q8 + Absolute;
}

}  // namespace FacePencilBounds

template <typename Take>
bool FacePencils::Visit(Point2 s, const Point3& point, bool eyeSegment, Take&& take,
                        VisitCost* cost) const {
    if (groups.empty()) return false;
    std::int32_t stack[64];
    int depth = 0;
    stack[depth++] = 0;
    while (depth > 0) {
        const Group& group = groups[static_cast<std::size_t>(stack[--depth])];
        if (cost != nullptr) ++cost->groups;
        if (!group.box.Contains(s)) continue;
        if (group.left >= 0) {
            stack[depth++] = group.right;
            stack[depth++] = group.left;
            continue;
        }
        for (std::int32_t i = group.begin; i < group.end; ++i) {
            const Pencil& pencil =
                pencils[static_cast<std::size_t>(groupOrder[static_cast<std::size_t>(i)])];
            if (!pencil.box.Contains(s)) continue;
            if (cost != nullptr) ++cost->pencils;
            if (VisitPencil(pencil, s, point, eyeSegment, take)) return true;
        }
    }
    return false;
}

template <typename Take>
bool FacePencils::VisitPencil(const Pencil& pencil, Point2 s, const Point3& point, bool eyeSegment,
                              Take&& take) const {
    using namespace FacePencilBounds;
    // Outside the range the bounds hold for, every face is a candidate.
    const bool bounded =
        InRange(s.x) && InRange(s.y) && InRange(point.x) && InRange(point.y) && InRange(point.z);
    // The hinge's own edge: its cross has one value for every face of an order.
    bool orderMay[2] = {true, true};
    if (bounded) {
        const double ax = static_cast<double>(pencil.a.x) - s.x;
        const double ay = static_cast<double>(pencil.a.y) - s.y;
        const double bx = static_cast<double>(pencil.b.x) - s.x;
        const double by = static_cast<double>(pencil.b.y) - s.y;
        const double ab = ax * by - ay * bx;
        const double slack = Relative * std::max(std::fabs(ax), std::fabs(ay)) *
                                 std::max(std::fabs(bx), std::fabs(by)) +
                             Absolute;
        orderMay[0] = ab + slack >= 0.0;   // Cross(a - s, b - s) >= 0
        orderMay[1] = -ab + slack >= 0.0;  // Cross(b - s, a - s) >= 0
        if (!orderMay[0] && !orderMay[1]) return false;
    }
    const double p[3] = {point.x, point.y, point.z};
    const double q[3] = {p[0] - pencil.reference[0], p[1] - pencil.reference[1],
                         p[2] - pencil.reference[2]};
    auto planeMay = [&](const double low[3], const double high[3], double gMin) {
        double reach = 0.0;
        double slack = 0.0;
        for (int k = 0; k < 3; ++k) {
            reach += std::max(low[k] * q[k], high[k] * q[k]);
            slack += std::max(std::fabs(low[k]), std::fabs(high[k])) *
                     (std::fabs(p[k]) + std::fabs(pencil.reference[k]));
        }
        // Not below or at zero: NaN keeps the faces.
        return !(reach - gMin + Relative * slack + Absolute <= 0.0);
    };
    auto screenMay = [&](const double low[2], const double high[2], int order) {
        if (!orderMay[order] || !(low[0] <= high[0])) return false;
        // Forwards (a, b, c): Cross(b - s, c - s) and Cross(c - s, a - s); backwards
        // (b, a, c): Cross(a - s, c - s) and Cross(c - s, b - s).
        const Point2 before = order == 0 ? pencil.b : pencil.a;
        const Point2 after = order == 0 ? pencil.a : pencil.b;
        return !(CrossBound(low, high, s, before, false) < 0.0) &&
               !(CrossBound(low, high, s, after, true) < 0.0);
    };
    auto may = [&](const double mLow[3], const double mHigh[3], double gMin, bool anyPlane,
                   const CornerBoxes& corners) {
        if (eyeSegment && (!anyPlane || (bounded && !planeMay(mLow, mHigh, gMin)))) return false;
        if (!bounded) return true;
        return screenMay(corners.low[0], corners.high[0], 0) ||
               screenMay(corners.low[1], corners.high[1], 1);
    };
    std::int32_t stack[64];
    int depth = 0;
    stack[depth++] = 0;
    while (depth > 0) {
        const Node& node = pencil.nodes[static_cast<std::size_t>(stack[--depth])];
        if (!may(node.mLow, node.mHigh, node.gMin, node.anyPlane, node.corners)) continue;
        if (node.left >= 0) {
            stack[depth++] = node.right;
            stack[depth++] = node.left;
            continue;
        }
        for (std::int32_t i = node.begin; i < node.end; ++i) {
            const Face& face = pencil.faces[static_cast<std::size_t>(i)];
            CornerBoxes corners;
            for (int k = 0; k < 2; ++k) {
                corners.low[face.order][k] = face.c[k];
                corners.high[face.order][k] = face.c[k];
            }
            if (may(face.m, face.m, face.g, face.plane, corners) && take(face.position)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace Lnt4Lib
