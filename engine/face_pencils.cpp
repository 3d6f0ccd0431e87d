/*
 * Groups the occluder records of an intersection tree into pencils, which are sets of faces that
 * share one screen edge, and builds the search trees that FacePencils::Visit walks. One pass
 * counts how many usable records hold each edge, and a second pass sends each record to its most
 * shared edge. Each pencil that keeps at least MinFaces members gets a camera-space reference
 * point and, per face, a normal turned away from the eye, an offset and the third corner; its
 * faces are sorted by plane direction and bounded by BuildNode. BuildGroup then puts a box tree
 * over the pencils, and pencilOnly is filled from the leaves up.
 */
#include "engine/face_pencils.h"

#include <array>
#include <cstring>
#include <unordered_map>

namespace Lnt4Lib {
namespace {

std::uint64_t Bits(Point2 p) {
    std::uint64_t bits;
    static_assert(sizeof(bits) == sizeof(Point2));
    std::memcpy(&bits, &p, sizeof(bits));
    return bits;
}

// An edge on screen by the bits of its ends, either way round.
struct EdgeKey {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    bool operator==(const EdgeKey&) const = default;
};

struct EdgeKeyHash {
    std::size_t operator()(const EdgeKey& key) const {
        return static_cast<std::size_t>((key.low * 0x9e3779b97f4a7c15ull) ^ key.high);
    }
};

// Puts the smaller bit pattern first, so an edge gives one key whichever way a record runs it;
// bits 5 and 3 give {3, 5} either way.
EdgeKey KeyOf(Point2 a, Point2 b) {
    const std::uint64_t x = Bits(a);
    const std::uint64_t y = Bits(b);
    return x < y ? EdgeKey{x, y} : EdgeKey{y, x};
}

// NaN fails both comparisons, so a corner with a NaN coordinate makes its record unusable.
bool Usable(Point2 p) {
    return FacePencilBounds::InRange(p.x) && FacePencilBounds::InRange(p.y);
}

std::array<Point2, 3> Corners(const FaceScreenRecord& record) {
    return {record.p0, record.p1, record.p2};
}

enum class Plane { Never, Bounded, Unbounded };

// Whether the plane test against a segment from the origin can pass for a face: only with a
// finite normal and a finite plane value other than zero, computed as the test computes it;
// and whether the bounds hold for its normal.
Plane PlaneState(const Point3& n, const Point3& corner) {
    const float value = Dot(n, corner);
    if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z) ||
        !std::isfinite(value) || value == 0.0f) {
        return Plane::Never;
    }
    constexpr float Limit = 1e6f;
    return std::fabs(n.x) <= Limit && std::fabs(n.y) <= Limit && std::fabs(n.z) <= Limit
               ? Plane::Bounded
               : Plane::Unbounded;
}

// Leaves of the pencil tree hold this many faces or fewer.
constexpr std::int32_t PencilLeafFaces = 8;
// Leaves of the tree over the pencils hold this many pencils or fewer.
constexpr std::int32_t GroupLeafPencils = 4;

}  // namespace

FacePencils::FacePencils(const ISectTree& tree, const RenderFace* faces, const Point3* normals,
                         const Point3* cameraVertices, const Point2* screenVertices) {
    const std::size_t positions = tree.faceIndices.size();
    const std::size_t nodeCount = tree.nodes.size();
    pencilOf.assign(positions, -1);
    leafOf.assign(positions, -1);
    parent.assign(nodeCount, -1);
    pencilOnly.assign(nodeCount, false);
    // A leaf's first..last range indexes face positions and fills leafOf; an inner node's range
    // indexes child nodes and fills parent.
    for (std::size_t i = 0; i < nodeCount; ++i) {
        const ISectNode& node = tree.nodes[i];
        for (std::int32_t k = node.first; k < node.last; ++k) {
            (node.IsLeaf() ? leafOf : parent)[static_cast<std::size_t>(k)] =
                static_cast<std::int32_t>(i);
        }
    }
    // How many occluder records hold each edge.
    std::unordered_map<EdgeKey, std::int32_t, EdgeKeyHash> counts;
    // A face joins a pencil when the bounds hold for its corners and for its plane, or when
    // its plane test cannot pass at all.
    auto usableRecord = [&](std::size_t p) {
        const auto corners = Corners(tree.faceRecords[p]);
        if (!Usable(corners[0]) || !Usable(corners[1]) || !Usable(corners[2])) return false;
        const std::int32_t f = tree.faceIndices[p];
        return PlaneState(normals[f], cameraVertices[faces[f].v[0]]) != Plane::Unbounded;
    };
    // Both passes use this walk, so the edge counts and the assignment see exactly the same
    // records.
    auto eachOccluder = [&](auto&& take) {
        for (const ISectNode& node : tree.nodes) {
            if (!node.IsLeaf()) continue;
            for (std::int32_t p = node.occluderStart; p < node.last; ++p) {
                if (usableRecord(static_cast<std::size_t>(p))) take(p);
            }
        }
    };
    eachOccluder([&](std::int32_t p) {
        const auto corners = Corners(tree.faceRecords[static_cast<std::size_t>(p)]);
        for (int k = 0; k < 3; ++k) {
            const Point2 a = corners[static_cast<std::size_t>(k)];
            const Point2 b = corners[static_cast<std::size_t>((k + 1) % 3)];
            // An edge whose ends have equal bits is skipped, so a record collapsed to a point
            // counts toward no edge.
            if (Bits(a) != Bits(b)) ++counts[KeyOf(a, b)];
        }
    });
    // Each record joins the pencil of its most shared edge.
    std::unordered_map<EdgeKey, std::int32_t, EdgeKeyHash> pencilOfKey;
    std::vector<std::vector<std::int32_t>> members;
    eachOccluder([&](std::int32_t p) {
        const auto corners = Corners(tree.faceRecords[static_cast<std::size_t>(p)]);
        int best = -1;
        // Starting at MinFaces - 1 means only an edge held by at least MinFaces records can win.
        // The strict > keeps the earlier edge on a tie: counts 70, 70, 10 choose edge 0.
        std::int32_t bestCount = MinFaces - 1;
        for (int k = 0; k < 3; ++k) {
            const Point2 a = corners[static_cast<std::size_t>(k)];
            const Point2 b = corners[static_cast<std::size_t>((k + 1) % 3)];
            if (Bits(a) == Bits(b)) continue;
            const std::int32_t count = counts[KeyOf(a, b)];
            if (count > bestCount) {
                best = k;
                bestCount = count;
            }
        }
        // A record with no such edge joins no pencil, and its pencilOf entry stays -1.
        if (best < 0) return;
        const Point2 a = corners[static_cast<std::size_t>(best)];
        const Point2 b = corners[static_cast<std::size_t>((best + 1) % 3)];
        const auto [it, added] =
            pencilOfKey.try_emplace(KeyOf(a, b), static_cast<std::int32_t>(pencils.size()));
        if (added) {
            pencils.emplace_back();
            pencils.back().a = a;
            pencils.back().b = b;
            members.emplace_back();
        }
        members[static_cast<std::size_t>(it->second)].push_back(p);
    });
    std::vector<Pencil> kept;
    for (std::size_t k = 0; k < pencils.size(); ++k) {
        // A pencil can fall short because records sharing its edge may have chosen a more shared
        // edge. An edge counted 64 times, with 5 of those records sent elsewhere, has 59 members;
        // the pencil is dropped and those records stay out.
        if (static_cast<std::int32_t>(members[k].size()) < MinFaces) continue;
        Pencil& pencil = pencils[k];
        // The camera-space hinge, where the first face's corners show it; it only orders and
        // centres the bounds, which hold for any reference.
        const std::int32_t firstFace = tree.faceIndices[static_cast<std::size_t>(members[k][0])];
        const RenderFace& first = faces[firstFace];
        // Starts from the face's first two vertices, and the loop replaces each end with the
        // vertex whose screen position has the same bits as that hinge end.
        Point3 ends[2] = {cameraVertices[first.v[0]], cameraVertices[first.v[1]]};
        for (const std::uint32_t v : first.v) {
            if (Bits(screenVertices[v]) == Bits(pencil.a)) ends[0] = cameraVertices[v];
            if (Bits(screenVertices[v]) == Bits(pencil.b)) ends[1] = cameraVertices[v];
        }
        pencil.reference[0] = ends[0].x;
        pencil.reference[1] = ends[0].y;
        pencil.reference[2] = ends[0].z;
        // A frame across the hinge, to sort the planes by their direction around it.
        double d[3] = {static_cast<double>(ends[1].x) - ends[0].x,
                       static_cast<double>(ends[1].y) - ends[0].y,
                       static_cast<double>(ends[1].z) - ends[0].z};
        double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // A zero, NaN or infinite hinge length falls back to the z axis, so the division below
        // never uses a bad length.
        if (!(length > 0.0) || !std::isfinite(length)) {
            d[0] = 0.0;
            d[1] = 0.0;
            d[2] = 1.0;
            length = 1.0;
        }
        for (double& x : d)
            x /= length;
        // Uses the x axis unless d lies mostly along x, and the y axis if it does, so that d ×
        // helper is never near zero. u and w = d × u then span the plane across the hinge.
        const double helper[3] = {std::fabs(d[0]) < 0.5 ? 1.0 : 0.0,
                                  std::fabs(d[0]) < 0.5 ? 0.0 : 1.0, 0.0};
        auto cross = [](const double x[3], const double y[3], double out[3]) {
            out[0] = x[1] * y[2] - x[2] * y[1];
            out[1] = x[2] * y[0] - x[0] * y[2];
            out[2] = x[0] * y[1] - x[1] * y[0];
        };
        double u[3], w[3];
        cross(d, helper, u);
        cross(d, u, w);
        std::vector<std::pair<double, std::int32_t>> byDirection;
        for (const std::int32_t p : members[k]) {
            const FaceScreenRecord& record = tree.faceRecords[static_cast<std::size_t>(p)];
            const auto corners = Corners(record);
            Face face;
            face.position = p;
            // Finds the corner pair that runs along the hinge. Order 0 is a then b, order 1 is b
            // then a, and the corner that follows is the third corner stored in c.
            for (int c = 0; c < 3; ++c) {
                const Point2 x = corners[static_cast<std::size_t>(c)];
                const Point2 y = corners[static_cast<std::size_t>((c + 1) % 3)];
                const Point2 z = corners[static_cast<std::size_t>((c + 2) % 3)];
                if (Bits(x) == Bits(pencil.a) && Bits(y) == Bits(pencil.b)) {
                    face.order = 0;
                } else if (Bits(x) == Bits(pencil.b) && Bits(y) == Bits(pencil.a)) {
                    face.order = 1;
                } else {
                    continue;
                }
                face.c[0] = z.x;
                face.c[1] = z.y;
                break;
            }
            // The plane test against a segment from the origin passes only for a finite
            // normal and a finite plane value other than zero, exactly as it computes it.
            const std::int32_t f = tree.faceIndices[static_cast<std::size_t>(p)];
            const Point3& n = normals[f];
            const float value = Dot(n, cameraVertices[faces[f].v[0]]);
            face.plane = PlaneState(n, cameraVertices[faces[f].v[0]]) == Plane::Bounded;
            // atan2 returns at most π, so a face without a usable plane sorts after every face
            // that has one.
            double direction = 10.0;  // after every angle
            if (face.plane) {
                // Flipping the sign makes m · corner equal |value| > 0, so the eye at the origin
                // lies on the negative side of every stored plane.
                const double sign = value < 0.0f ? -1.0 : 1.0;
                face.m[0] = sign * n.x;
                face.m[1] = sign * n.y;
                face.m[2] = sign * n.z;
                // The offset beyond the reference, rounded down past the double rounding.
                double along = 0.0;
                double size = std::fabs(value);
                for (int i = 0; i < 3; ++i) {
                    along += face.m[i] * pencil.reference[i];
                    size += std::fabs(face.m[i] * pencil.reference[i]);
                }
                // g is the plane's offset measured from the reference point, m · x - m · reference
                // for x on the plane. It is lowered by 1e-15 times the summed magnitudes so that
                // double rounding cannot push it above its true value.
                face.g = (std::fabs(value) - along) - 1e-15 * size;
                direction = std::atan2(face.m[0] * w[0] + face.m[1] * w[1] + face.m[2] * w[2],
                                       face.m[0] * u[0] + face.m[1] * u[1] + face.m[2] * u[2]);
            }
            pencil.box.Extend(record.box);
            byDirection.emplace_back(direction, static_cast<std::int32_t>(pencil.faces.size()));
            pencil.faces.push_back(face);
        }
        // Pairs compare by direction first and then by original index, so equal directions keep
        // their insertion order.
        std::sort(byDirection.begin(), byDirection.end());
        std::vector<Face> sorted;
        sorted.reserve(pencil.faces.size());
        for (const auto& entry : byDirection)
            sorted.push_back(pencil.faces[static_cast<std::size_t>(entry.second)]);
        pencil.faces = std::move(sorted);
        // The faces are bounded only after sorting, so each node covers a run of neighbouring
        // directions and its normal box stays tight.
        BuildNode(pencil, 0, static_cast<std::int32_t>(pencil.faces.size()));
        // Uses kept.size() because pencilOf must name the pencil's index after the dropped pencils
        // are removed.
        for (const Face& face : pencil.faces)
            pencilOf[static_cast<std::size_t>(face.position)] =
                static_cast<std::int32_t>(kept.size());
        kept.push_back(std::move(pencil));
    }
    pencils = std::move(kept);
    // With no pencils no groups are built, and Visit then returns false at once.
    if (!pencils.empty()) {
        groupOrder.resize(pencils.size());
        for (std::size_t k = 0; k < pencils.size(); ++k)
            groupOrder[k] = static_cast<std::int32_t>(k);
        BuildGroup(0, static_cast<std::int32_t>(pencils.size()));
    }
    // Children follow their parents: backwards, every child is done before its parent.
    for (std::size_t i = nodeCount; i-- > 0;) {
        const ISectNode& node = tree.nodes[i];
        bool all = true;
        // A leaf with no occluder positions counts as pencil-only, because its empty range leaves
        // all true.
        if (node.IsLeaf()) {
            for (std::int32_t p = node.occluderStart; all && p < node.last; ++p)
                all = pencilOf[static_cast<std::size_t>(p)] >= 0;
        } else {
            for (std::int32_t c = node.first; all && c < node.last; ++c)
                all = pencilOnly[static_cast<std::size_t>(c)];
        }
        pencilOnly[i] = all;
    }
}

// The slot is reserved before recursing, so a parent's index comes before its children's and the
// root is 0. The node is built in a local and stored last because the recursion can reallocate
// pencil.nodes. More than PencilLeafFaces faces are halved: 20 faces split 10/10, then each half
// splits 5/5.
std::int32_t FacePencils::BuildNode(Pencil& pencil, std::int32_t begin, std::int32_t end) {
    const auto index = static_cast<std::int32_t>(pencil.nodes.size());
    pencil.nodes.emplace_back();
    Node node;
    node.begin = begin;
    node.end = end;
    if (end - begin > PencilLeafFaces) {
        const std::int32_t middle = begin + (end - begin) / 2;
        node.left = BuildNode(pencil, begin, middle);
        node.right = BuildNode(pencil, middle, end);
    }
    for (std::int32_t i = begin; i < end; ++i) {
        const Face& face = pencil.faces[static_cast<std::size_t>(i)];
        if (face.plane) {
            for (int k = 0; k < 3; ++k) {
                // Each node's bounds are taken directly from all of its faces, not merged from its
                // children's bounds.
                node.mLow[k] = node.anyPlane ? std::min(node.mLow[k], face.m[k]) : face.m[k];
                node.mHigh[k] = node.anyPlane ? std::max(node.mHigh[k], face.m[k]) : face.m[k];
            }
            node.gMin = node.anyPlane ? std::min(node.gMin, face.g) : face.g;
            node.anyPlane = true;
        }
        double* low = node.corners.low[face.order];
        double* high = node.corners.high[face.order];
        // The initial box has low 1 above high 0, so the first face of an order sets the box
        // instead of being merged into it.
        const bool empty = !(low[0] <= high[0]);
        for (int k = 0; k < 2; ++k) {
            low[k] = empty ? face.c[k] : std::min(low[k], face.c[k]);
            high[k] = empty ? face.c[k] : std::max(high[k], face.c[k]);
        }
    }
    pencil.nodes[static_cast<std::size_t>(index)] = node;
    return index;
}

// Uses the same reserve-then-store scheme as BuildNode, with groups[0] as the root.
std::int32_t FacePencils::BuildGroup(std::int32_t begin, std::int32_t end) {
    const auto index = static_cast<std::int32_t>(groups.size());
    groups.emplace_back();
    Group group;
    group.begin = begin;
    group.end = end;
    Box2 centres;
    for (std::int32_t i = begin; i < end; ++i) {
        const Box2& box =
            pencils[static_cast<std::size_t>(groupOrder[static_cast<std::size_t>(i)])].box;
        group.box.Extend(box);
        centres.Extend(box.Center());  // a NaN centre leaves the box as it was
    }
    if (end - begin > GroupLeafPencils) {
        // Halves by the centres along the longer side; a median split keeps the tree
        // balanced, so a visit's stack stays shallow.
        const bool alongX = centres.Width() >= centres.Height();
        auto centre = [&](std::int32_t k) {
            const Point2 c = pencils[static_cast<std::size_t>(k)].box.Center();
            const float v = alongX ? c.x : c.y;
            return std::isnan(v) ? 0.0f : v;  // a box open both ways has no centre
        };
        const std::int32_t middle = begin + (end - begin) / 2;
        // nth_element reorders only begin..end of groupOrder, leaving the pencil at middle with no
        // smaller centre to its right and no larger centre to its left.
        std::nth_element(groupOrder.begin() + begin, groupOrder.begin() + middle,
                         groupOrder.begin() + end,
                         [&](std::int32_t x, std::int32_t y) { return centre(x) < centre(y); });
        group.left = BuildGroup(begin, middle);
        group.right = BuildGroup(middle, end);
    }
    groups[static_cast<std::size_t>(index)] = group;
    return index;
}

}  // namespace Lnt4Lib
