#include "engine/intersection_lines.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "engine/edge_visibility.h"
#include "engine/face_tree_query.h"
#include "engine/isect_tree.h"
#include "engine/large_page_pool.h"
#include "engine/render_object.h"
#include "engine/render_object_info_ex.h"
#include "engine/scene.h"
#include "engine/thread_manager.h"
#include "engine/unfilled_array.h"

namespace Lnt4Lib {

namespace {

// Leaf pairs between abort checks.
constexpr std::size_t PairCheckInterval = 256;
// Normals closer than this are treated as parallel: the faces are (nearly) coplanar.
constexpr float ParallelDot = 0.99999f;
// Segments shorter than this (squared pixels) near a triangle corner are rounding debris.
constexpr float ShortSegmentSquared = 0.0025000002f;
constexpr float ShortSegmentPixels = 0.05f;
// Pair jobs above this estimated cost are split, into at most MaxPairParts parts. The parts
// collect their shared leaf pairs together, so a part costs little beyond its share; more
// parts than workers even out the end of the pass.
constexpr std::int64_t PairPartCost = 4096;
constexpr std::int64_t MaxPairParts = 16;

Point3 Normalized(const Point3& v) {
    const float length = std::sqrt(Dot(v, v));
    return length > 0.0f ? v * (1.0f / length) : Point3{};
}

bool BoxInside(const Box2& inner, const Box2& outer) {
    return !outer.IsEmpty() && outer.min.x <= inner.min.x && outer.min.y <= inner.min.y &&
           inner.max.x <= outer.max.x && inner.max.y <= outer.max.y;
}

Box2 Intersect(const Box2& a, const Box2& b) {
    Box2 box;
    box.min = {std::max(a.min.x, b.min.x), std::max(a.min.y, b.min.y)};
    box.max = {std::min(a.max.x, b.max.x), std::min(a.max.y, b.max.y)};
    return box;
}

// Whether the corners have distances of both strict signs to the plane.
bool Straddles(const std::array<float, 3>& d) {
    const bool positive = d[0] > 0.0f || d[1] > 0.0f || d[2] > 0.0f;
    const bool negative = d[0] < 0.0f || d[1] < 0.0f || d[2] < 0.0f;
    return positive && negative;
}

// What the pair job reads of one object.
struct PairSide {
    std::int32_t objectIndex = 0;
    const RenderObject* object = nullptr;
    std::shared_ptr<RenderObjectInfoEx> info;
    const ISectTree* tree = nullptr;
    const UnfilledList<Point3>* cameraVertices = nullptr;
    const UnfilledList<Point3>* faceNormals = nullptr;
    const UnfilledList<std::uint8_t>* faceFlags = nullptr;

    std::array<Point3, 3> Corners(std::int32_t f) const {
        const RenderFace& face = object->faces[static_cast<std::size_t>(f)];
        return {(*cameraVertices)[face.v[0]], (*cameraVertices)[face.v[1]],
                (*cameraVertices)[face.v[2]]};
    }
};

PairSide MakeSide(const Scene& scene, std::int32_t objectIndex) {
    PairSide side;
    side.objectIndex = objectIndex;
    side.object = scene.objects[static_cast<std::size_t>(objectIndex)].get();
    side.info = side.object->GetInfo();
    side.tree = &side.info->FaceTree();
    side.cameraVertices = &side.info->cameraVertices.Get();
    side.faceNormals = &side.info->faceNormals.Get();
    side.faceFlags = &side.info->faceFlags.Get();
    return side;
}

Box3 CornerBox(const std::array<Point3, 3>& corners) {
    Box3 box;
    for (const Point3& p : corners)
        box.Extend(p);
    return box;
}

}  // namespace

// Named, not anonymous: a worker's IntersectionWork keeps a LeafPairWork.
namespace leaf_pairs {

// What the triangle tests read of one face, gathered once per leaf rather than once per
// face pair.
struct PairFace {
    std::int32_t face = 0;
    Box2 screenBox;                   // the face's box in the tree
    std::array<Point3, 3> corners{};  // camera space
    Box3 box;                         // of the corners
    Point3 normal;                    // unit, following the corners' winding
};

// The faces with intersection lines of recently used leaves of one object. Leaf pairs come
// sorted by their first leaf, and neighbouring leaves meet many of the same leaves, so
// most leaves are gathered once instead of once per pair. A small tree gets a small cache.
class LeafFaceCache {
public:
    // Empties the cache for the leaves of another tree; the slots keep their storage.
    void Reset(const ISectTree& tree) {
        const std::size_t size =
            std::min<std::size_t>(MaxCacheSlots, std::bit_ceil(tree.nodes.size()));
        if (slots.size() < size) slots.resize(size);
        mask = size - 1;
        for (std::size_t i = 0; i < size; ++i)
            slots[i].leaf = -1;
    }

    const PooledList<PairFace>& Get(const PairSide& side, std::int32_t leafIndex) {
        Slot& slot = slots[static_cast<std::size_t>(leafIndex) & mask];
        if (slot.leaf == leafIndex) return slot.faces;
        slot.leaf = leafIndex;
        slot.faces.clear();
        const ISectTree& tree = *side.tree;
        const ISectNode& leaf = tree.nodes[static_cast<std::size_t>(leafIndex)];
        for (std::int32_t p = leaf.first; p < leaf.isectEnd; ++p) {
            const auto position = static_cast<std::size_t>(p);
            PairFace& face = slot.faces.emplace_back();
            face.face = tree.faceIndices[position];
            face.screenBox = tree.faceRecords[position].box;
            face.corners = side.Corners(face.face);
            face.box = CornerBox(face.corners);
            const std::array<Point3, 3>& c = face.corners;
            face.normal = WindingNormal(c[0], c[1], c[2]);
        }
        return slot.faces;
    }

private:
    // Direct-mapped by leaf index; a power of two.
    static constexpr std::size_t MaxCacheSlots = 64;
    struct Slot {
        std::int32_t leaf = -1;
        PooledList<PairFace> faces;
    };
    PooledList<Slot> slots;
    std::size_t mask = 0;  // slots in use - 1
};

// The camera-space boxes of one side's candidate faces, by coordinate, so the pairing loop
// tests many of them without a branch each. The columns only grow, so refilling them for the
// next leaf pair writes no more than it must.
struct BoxColumns {
    std::size_t count = 0;
    PooledList<float> minX, minY, minZ, maxX, maxY, maxZ;

    void Assign(const PooledList<const PairFace*>& faces) {
        count = faces.size();
        if (minX.size() < count) {
            for (auto* column : {&minX, &minY, &minZ, &maxX, &maxY, &maxZ})
                column->resize(count);
        }
        for (std::size_t i = 0; i < count; ++i) {
            const Box3& box = faces[i]->box;
            minX[i] = box.min.x;
            minY[i] = box.min.y;
            minZ[i] = box.min.z;
            maxX[i] = box.max.x;
            maxY[i] = box.max.y;
            maxZ[i] = box.max.z;
        }
    }

    // Writes to hits the indices from `begin` on whose boxes overlap `box`, as Box3::Overlaps
    // does, in order, and answers how many there are.
    std::size_t Overlapping(const Box3& box, std::size_t begin,
                            PooledList<std::uint32_t>& hits) const {
        if (hits.size() < count) hits.resize(count);
        std::size_t found = 0;
        for (std::size_t i = begin; i < count; ++i) {
            // Integer ands, so no test branches.
            const auto overlap = static_cast<std::size_t>(box.max.x >= minX[i]) &
                                 static_cast<std::size_t>(maxX[i] >= box.min.x) &
                                 static_cast<std::size_t>(box.max.y >= minY[i]) &
                                 static_cast<std::size_t>(maxY[i] >= box.min.y) &
                                 static_cast<std::size_t>(box.max.z >= minZ[i]) &
                                 static_cast<std::size_t>(maxZ[i] >= box.min.z);
            hits[found] = static_cast<std::uint32_t>(i);
            found += overlap;
        }
        return found;
    }
};

// A pair job's scratch, reused from one leaf pair to the next, and from one pair to the next
// by a worker that keeps it.
struct LeafPairWork {
    // One cache per side, so that gathering one side's leaf never evicts the other's.
    LeafFaceCache cacheA;
    LeafFaceCache cacheB;
    PooledList<const PairFace*> facesA;
    PooledList<const PairFace*> facesB;
    BoxColumns boxesB;
    PooledList<std::uint32_t> hits;
};

}  // namespace leaf_pairs

namespace {

using leaf_pairs::BoxColumns;
using leaf_pairs::LeafFaceCache;
using leaf_pairs::LeafPairWork;
using leaf_pairs::PairFace;

// The faces of a leaf whose screen box overlaps `other` (all of them with null).
void LeafFaces(const PooledList<PairFace>& all, const Box2* other,
               PooledList<const PairFace*>& faces) {
    faces.clear();
    for (const PairFace& face : all) {
        if (other == nullptr || face.screenBox.Overlaps(*other)) faces.push_back(&face);
    }
}

// Drops the faces whose camera-space box meets none of `others`' boxes: they meet no face
// there, so no pair is lost.
void KeepNear(PooledList<const PairFace*>& faces, const PooledList<const PairFace*>& others) {
    Box3 reach;
    for (const PairFace* face : others)
        reach.Extend(face->box);
    std::erase_if(faces, [&](const PairFace* face) { return !face->box.Overlaps(reach); });
}

// What a pair job reads and writes, shared by its steps.
struct IntersectionPairJob {
    const LineDetectionSettings& settings;
    const Scene& scene;
    FaceTreeQuery& query;
    const ThreadProcessInfo& processInfo;
    IntersectionRecord& record;
    PairSide first;
    PairSide second;
    bool self = false;
    Box2 area;           // screen, where lines are detected
    Box2 candidateRect;  // screen, where the query last collected its candidates
    std::vector<std::uint8_t> sampleFlags;
};

// Readies the scratch for the pair's two trees.
void StartLeafPairWork(LeafPairWork& work, const IntersectionPairJob& job) {
    work.cacheA.Reset(*job.first.tree);
    work.cacheB.Reset(*job.second.tree);
}

// The line sets of a face pair: each face's in both halves (-1 where intersection lines are
// off there), and the pair's, the lower of the two faces' (-1 for none).
struct PairLineSets {
    std::int32_t visibleA = -1;
    std::int32_t visibleB = -1;
    std::int32_t hiddenA = -1;
    std::int32_t hiddenB = -1;
    std::int32_t visible = -1;
    std::int32_t hidden = -1;
};

// The line set of a face in one half, when intersection is on there; else -1.
std::int32_t CountingLineSet(const LineDetectionSettings& settings, const PairSide& side,
                             std::int32_t f, bool hidden) {
    const std::int32_t lineSet =
        LineSetOfFace(settings, side.objectIndex, side.object->faces[static_cast<std::size_t>(f)]);
    if (lineSet < 0 || static_cast<std::size_t>(lineSet) >= settings.lineSetEdgeFlags.size()) {
        return -1;
    }
    const LineSetEdgeFlags& flags = settings.lineSetEdgeFlags[static_cast<std::size_t>(lineSet)];
    return (hidden ? flags.hidden : flags.visible).kindEnabled[IntersectionKind] ? lineSet : -1;
}

PairLineSets FindPairLineSets(const IntersectionPairJob& job, std::int32_t a, std::int32_t b) {
    auto lower = [](std::int32_t x, std::int32_t y) {
        if (x < 0) return y;
        if (y < 0) return x;
        return std::min(x, y);
    };
    PairLineSets sets;
    sets.visibleA = CountingLineSet(job.settings, job.first, a, false);
    sets.visibleB = CountingLineSet(job.settings, job.second, b, false);
    sets.hiddenA = CountingLineSet(job.settings, job.first, a, true);
    sets.hiddenB = CountingLineSet(job.settings, job.second, b, true);
    sets.visible = lower(sets.visibleA, sets.visibleB);
    sets.hidden = lower(sets.hiddenA, sets.hiddenB);
    return sets;
}

// A self pair keeps a half only where its line set asks for self-intersections.
void ApplySelfIntersection(const LineDetectionSettings& settings, PairLineSets& sets) {
    const auto& flags = settings.lineSetEdgeFlags;
    if (sets.visible >= 0 && !flags[static_cast<std::size_t>(sets.visible)].visible.selfIsect) {
        sets.visible = -1;
    }
    if (sets.hidden >= 0 && !flags[static_cast<std::size_t>(sets.hidden)].hidden.selfIsect) {
        sets.hidden = -1;
    }
}

// The points where the edges of each face cross the other face: at most six.
struct Crossings {
    std::array<Point3, 6> points{};
    int count = 0;
};

Crossings FindCrossings(const PairFace& faceA, const PairFace& faceB,
                        const std::array<float, 3>& da, const std::array<float, 3>& db,
                        const std::array<bool, 3>& onA, const std::array<bool, 3>& onB) {
    const std::array<Point3, 3>& pa = faceA.corners;
    const std::array<Point3, 3>& pb = faceB.corners;
    Crossings crossings;
    for (std::size_t s = 0; s < 3; ++s) {
        const std::size_t t = (s + 1) % 3;
        crossings.count +=
            EdgePlaneCrossing(faceB.normal, pb[0], pb[1], pb[2], pa[s], pa[t], da[s], da[t], onA[s],
                              onA[t], crossings.points[static_cast<std::size_t>(crossings.count)]);
    }
    for (std::size_t s = 0; s < 3; ++s) {
        const std::size_t t = (s + 1) % 3;
        crossings.count +=
            EdgePlaneCrossing(faceA.normal, pa[0], pa[1], pa[2], pb[s], pb[t], db[s], db[t], onB[s],
                              onB[t], crossings.points[static_cast<std::size_t>(crossings.count)]);
    }
    return crossings;
}

// The two extreme crossings along the line of the two planes.
std::pair<Point3, Point3> ExtremeCrossings(const Crossings& crossings, const Point3& na,
                                           const Point3& nb) {
    Point3 start = crossings.points[0];
    Point3 end = crossings.points[1];
    if (crossings.count > 2) {
        const Point3 lineDirection = Cross(na, nb);
        float low = Dot(lineDirection, crossings.points[0]);
        float high = low;
        end = crossings.points[0];
        for (int i = 1; i < crossings.count; ++i) {
            const Point3& p = crossings.points[static_cast<std::size_t>(i)];
            const float x = Dot(lineDirection, p);
            if (x < low) {
                low = x;
                start = p;
            }
            if (x > high) {
                high = x;
                end = p;
            }
        }
    }
    return {start, end};
}

// Projects and clips the segment start-end; false when nothing worth a line is left: it lies
// outside the depth range or the detection area, or it is rounding debris at a corner.
bool ClipCrossingSegment(const IntersectionPairJob& job, const PairFace& faceA,
                         const PairFace& faceB, const Point3& start, const Point3& end,
                         ClipSegment& segment) {
    const SceneView& view = job.scene.view;
    segment = {start, end, ProjectPoint(view, start), ProjectPoint(view, end)};
    if (!ClipToDepthRange(view, segment)) return false;
    if (segment.a == segment.b) return false;
    if (!ClipSegmentToRect(segment, job.area, view.projection)) return false;
    const Point2 d = segment.p1 - segment.p0;
    const float lengthSquared = Dot(d, d);
    if (!(lengthSquared > 0.0f)) return false;
    if (lengthSquared >= ShortSegmentSquared) return true;
    for (const auto* corners : {&faceA.corners, &faceB.corners}) {
        for (const Point3& c : *corners) {
            const float footprint = FootprintSquared(ShortSegmentPixels, c.z, view);
            const Point3 ua = c - segment.a;
            const Point3 ub = c - segment.b;
            if (Dot(ua, ua) <= footprint && Dot(ub, ub) <= footprint) return false;
        }
    }
    return true;
}

// Picks the face the line is measured on, answering whether it is the second, and turns the
// segment the way that face's orientation gives.
bool OrientIntersectionSegment(const IntersectionPairJob& job, std::int32_t a, std::int32_t b,
                               ClipSegment& segment) {
    const SceneView& view = job.scene.view;
    const Point3& normalA = (*job.first.faceNormals)[static_cast<std::size_t>(a)];
    const Point3& normalB = (*job.second.faceNormals)[static_cast<std::size_t>(b)];
    bool onSecond;
    if (view.projection == ProjectionOrthographic) {
        onSecond = std::fabs(normalB.z) <= std::fabs(normalA.z);
    } else {
        const Point3 m = Cross(segment.b, segment.a);
        onSecond = std::fabs(Dot(m, normalA)) <= std::fabs(Dot(m, normalB));
    }
    const Point3& measureNormal = onSecond ? normalB : normalA;
    const std::uint8_t measureFlags = onSecond
                                          ? (*job.second.faceFlags)[static_cast<std::size_t>(b)]
                                          : (*job.first.faceFlags)[static_cast<std::size_t>(a)];
    const bool measureBack = (measureFlags & FaceFlag::Back) != 0;
    const bool firstIsFarther = segment.a.z <= segment.b.z;
    const Point3& e = firstIsFarther ? segment.a : segment.b;
    const Point2 eScreen = firstIsFarther ? segment.p0 : segment.p1;
    const Point2 o = ProjectPoint(view, e + measureNormal * 0.001f);
    const Point2 d = segment.p1 - segment.p0;
    const bool turn = d.x * (o.y - eScreen.y) - d.y * (o.x - eScreen.x) > 0.0f;
    if ((turn != measureBack) == !(view.scale.x * view.scale.y > 0.0f)) {
        std::swap(segment.a, segment.b);
        std::swap(segment.p0, segment.p1);
    }
    return onSecond;
}

// Samples the segment's visibility and appends its visible and hidden runs to the record,
// each credited to the face (or faces) whose line set it belongs to.
void EmitSegment(IntersectionPairJob& job, std::int32_t a, std::int32_t b, const PairLineSets& sets,
                 bool onSecond, const ClipSegment& segment, const Box2& leafOverlap) {
    Box2 segmentBox;
    segmentBox.Extend(segment.p0);
    segmentBox.Extend(segment.p1);
    if (!BoxInside(segmentBox, job.candidateRect) && !BoxInside(leafOverlap, job.candidateRect)) {
        job.query.CollectCandidates(leafOverlap);
        job.candidateRect = leafOverlap;
    }
    const std::int32_t firstObject = job.first.objectIndex;
    const std::int32_t secondObject = job.second.objectIndex;
    const std::array<FaceRef, 2> exclusions{FaceRef{firstObject, a}, FaceRef{secondObject, b}};
    SampleEdgeVisibility(job.scene, job.settings, job.query, segment, exclusions, sets.hidden,
                         OutlineProbes{}, job.sampleFlags, &job.processInfo);
    const std::int32_t measureFace = onSecond ? b : a;
    ForEachRun(segment, job.scene.view.projection, job.sampleFlags,
               [&](std::uint8_t flag, const DetectedEdge& piece) {
                   if ((flag & SampleFlag::Skipped) != 0) return;
                   const bool hidden = (flag & SampleFlag::Hidden) != 0;
                   const std::int32_t lineSet = hidden ? sets.hidden : sets.visible;
                   if (lineSet < 0) return;
                   const std::int32_t lineSetA = hidden ? sets.hiddenA : sets.visibleA;
                   const std::int32_t lineSetB = hidden ? sets.hiddenB : sets.visibleB;
                   IntersectionEdge& out =
                       hidden ? job.record.hiddenEdges.Append() : job.record.visibleEdges.Append();
                   static_cast<DetectedEdge&>(out) = piece;
                   out.kind = EdgeKind::Intersection;
                   out.side = onSecond ? 1 : 0;
                   out.lineSet = lineSet;
                   out.otherObject = -1;
                   out.otherFace = 0;
                   if (job.self) {
                       out.objectIndex = firstObject;
                       out.faceIndex = measureFace;
                       if (lineSetA != lineSetB) out.faceIndex = lineSetA == lineSet ? a : b;
                   } else if (lineSetA == lineSet && lineSetB == lineSet) {
                       out.objectIndex = firstObject;
                       out.faceIndex = a;
                       out.otherObject = secondObject;
                       out.otherFace = b;
                   } else if (lineSetA == lineSet) {
                       out.objectIndex = firstObject;
                       out.faceIndex = a;
                   } else {
                       out.objectIndex = secondObject;
                       out.faceIndex = b;
                   }
               });
}

// Intersects two faces whose camera-space boxes overlap and emits the line they cut, if
// any. Every test only drops the pair, so their order does not change what is found: the
// cheap ones that drop most pairs come first.
void IntersectFacePair(IntersectionPairJob& job, const PairFace& faceA, const PairFace& faceB,
                       const Box2& leafOverlap) {
    const std::array<Point3, 3>& pa = faceA.corners;
    const std::array<Point3, 3>& pb = faceB.corners;
    // The winding normals: the crossing test needs them to follow the corners.
    const Point3& na = faceA.normal;
    const Point3& nb = faceB.normal;
    std::array<float, 3> da{};
    std::array<float, 3> db{};
    for (std::size_t s = 0; s < 3; ++s)
        da[s] = Dot(nb, pa[s] - pb[0]);
    if (!Straddles(da)) return;
    for (std::size_t s = 0; s < 3; ++s)
        db[s] = Dot(na, pb[s] - pa[0]);
    if (!Straddles(db)) return;

    // Corners that coincide exactly lie on the other face's plane.
    std::array<bool, 3> onA{};
    std::array<bool, 3> onB{};
    int shared = 0;
    for (std::size_t s = 0; s < 3; ++s) {
        for (std::size_t t = 0; t < 3; ++t) {
            if (pa[s] == pb[t]) {
                onA[s] = true;
                onB[t] = true;
                ++shared;
            }
        }
    }
    // Neighbours across an edge always meet along it.
    if (job.self && shared >= 2) return;
    // A shared corner lies on both planes, whatever the rounding of its distance says: only
    // the other corners may cut through. Otherwise coincident copies of a mesh would draw
    // lines along the edges they share.
    if (shared > 0) {
        for (std::size_t s = 0; s < 3; ++s) {
            if (onA[s]) da[s] = 0.0f;
            if (onB[s]) db[s] = 0.0f;
        }
        if (!Straddles(da) || !Straddles(db)) return;
    }

    PairLineSets sets = FindPairLineSets(job, faceA.face, faceB.face);
    if (sets.visible < 0 && sets.hidden < 0) return;
    const Crossings crossings = FindCrossings(faceA, faceB, da, db, onA, onB);
    if (crossings.count < 2) return;
    if (std::fabs(Dot(na, nb)) >= ParallelDot) return;
    if (job.self) {
        ApplySelfIntersection(job.settings, sets);
        if (sets.visible < 0 && sets.hidden < 0) return;
    }
    const auto [start, end] = ExtremeCrossings(crossings, na, nb);
    // Faces that only touch at a corner cross in that one point; the depth clip would keep
    // it whole and then drop it, so drop it before projecting.
    if (start == end) return;
    ClipSegment segment;
    if (!ClipCrossingSegment(job, faceA, faceB, start, end, segment)) return;
    const bool onSecond = OrientIntersectionSegment(job, faceA.face, faceB.face, segment);
    EmitSegment(job, faceA.face, faceB.face, sets, onSecond, segment, leafOverlap);
}

// Pairs the faces of two overlapping leaves (or of one leaf with itself) in the order of a
// loop over the first leaf's faces and then the second's.
void IntersectLeafPair(IntersectionPairJob& job, LeafPairWork& work, const LeafPair& leafPair) {
    const ISectNode& leafF = job.first.tree->nodes[static_cast<std::size_t>(leafPair.a)];
    const ISectNode& leafG = job.second.tree->nodes[static_cast<std::size_t>(leafPair.b)];
    const bool sameLeaf = job.self && leafPair.a == leafPair.b;
    LeafFaces(work.cacheA.Get(job.first, leafPair.a), sameLeaf ? nullptr : &leafG.box, work.facesA);
    LeafFaces(work.cacheB.Get(job.second, leafPair.b), sameLeaf ? nullptr : &leafF.box,
              work.facesB);
    if (!sameLeaf) {
        KeepNear(work.facesB, work.facesA);
        KeepNear(work.facesA, work.facesB);
    }
    if (work.facesA.empty() || work.facesB.empty()) return;
    const Box2 leafOverlap = Intersect(leafF.box, leafG.box);
    work.boxesB.Assign(work.facesB);
    for (std::size_t ia = 0; ia < work.facesA.size(); ++ia) {
        const PairFace& faceA = *work.facesA[ia];
        const std::size_t found =
            work.boxesB.Overlapping(faceA.box, sameLeaf ? ia + 1 : 0, work.hits);
        for (std::size_t k = 0; k < found; ++k)
            IntersectFacePair(job, faceA, *work.facesB[work.hits[k]], leafOverlap);
    }
}

// Normal cells are this fine in each coordinate: two unit normals in one cell are less
// than sqrt(3) / 1024 apart, so their dot product stays above 0.9999985, clear of
// ParallelDot by far more than any rounding of the normals or of the product.
constexpr float PlaneCellsPerUnit = 1024.0f;
// How far from unit a normal's squared length may be for the bound above to hold.
constexpr float UnitTolerance = 4e-6f;

}  // namespace

struct IntersectionWork::Scratch {
    leaf_pairs::LeafPairWork leafPairs;
};

IntersectionWork::IntersectionWork() : scratch(std::make_unique<Scratch>()) {}
IntersectionWork::~IntersectionWork() = default;

Point3 WindingNormal(const Point3& a, const Point3& b, const Point3& c) {
    return Normalized(Cross(b - a, c - a));
}

std::int64_t PlaneCell(const UnfilledList<RenderFace>& faces,
                       const UnfilledList<Point3>& cameraVertices, std::size_t faceLimit) {
    if (faces.size() > faceLimit) return NoPlaneCell;
    std::int64_t cell = NoPlaneCell;
    for (const RenderFace& face : faces) {
        if (face.v[0] >= cameraVertices.size() || face.v[1] >= cameraVertices.size() ||
            face.v[2] >= cameraVertices.size()) {
            return NoPlaneCell;
        }
        Point3 n = WindingNormal(cameraVertices[face.v[0]], cameraVertices[face.v[1]],
                                 cameraVertices[face.v[2]]);
        const float lengthSquared = Dot(n, n);
        // A zero (or NaN) normal leaves the face test nothing to straddle: such a face never
        // cuts a line, whatever its direction.
        if (!(lengthSquared > 0.0f)) continue;
        if (!(std::fabs(lengthSquared - 1.0f) <= UnitTolerance)) return NoPlaneCell;
        // Up to sign: the face test compares directions regardless of winding.
        const float ax = std::fabs(n.x);
        const float ay = std::fabs(n.y);
        const float az = std::fabs(n.z);
        const float major = ax >= ay && ax >= az ? n.x : (ay >= az ? n.y : n.z);
        if (major < 0.0f) n = n * -1.0f;
        auto index = [](float v) {
            return static_cast<std::int64_t>(std::floor(v * PlaneCellsPerUnit)) + 2048;
        };
        const std::int64_t key = (index(n.x) << 24) | (index(n.y) << 12) | index(n.z);
        if (cell != NoPlaneCell && key != cell) return NoPlaneCell;
        cell = key;
    }
    return cell;
}

int EdgePlaneCrossing(const Point3& normal, const Point3& t0, const Point3& t1, const Point3& t2,
                      const Point3& p, const Point3& q, float dp, float dq, bool pOnPlane,
                      bool qOnPlane, Point3& out) {
    if (pOnPlane) {
        out = p;
        return 1;
    }
    if (qOnPlane) {
        out = q;
        return 1;
    }
    if (!((dp > 0.0f && dq < 0.0f) || (dp < 0.0f && dq > 0.0f))) return 0;
    const Point3 c = p + (q - p) * (dp / (dp - dq));
    const Point3 centroid = (t0 + t1 + t2) * 0.33333334f;
    const std::array<Point3, 3> grown{centroid + (t0 - centroid) * 1.001f,
                                      centroid + (t1 - centroid) * 1.001f,
                                      centroid + (t2 - centroid) * 1.001f};
    for (int i = 0; i < 3; ++i) {
        const Point3& e0 = grown[static_cast<std::size_t>(i)];
        const Point3& e1 = grown[static_cast<std::size_t>((i + 1) % 3)];
        if (!(Dot(normal, Cross(e1 - e0, c - e0)) >= 0.0f)) return 0;
    }
    out = c;
    return 1;
}

std::int32_t PairJobPartCount(std::int64_t cost) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(cost / PairPartCost, 1, MaxPairParts));
}

std::size_t PairLeaves::Size() const {
    std::size_t size = 0;
    for (const ChunkArray<LeafPair>& slice : slices)
        size += slice.Size();
    return size;
}

namespace {

// Which corners every face of a node's intersection ranges has (camera-space points, bit
// for bit, not NaN): faces of one node share them all. When two nodes' faces have two
// corners in common, every face pair between them shares an edge and is never intersected,
// so the pair of nodes meets nothing. Stacked copies of a face (three common corners) and
// fans of faces around one edge would otherwise pair every face with every other. Found on
// first use and kept, node by node.
class CommonCornerNodes {
public:
    CommonCornerNodes(const ISectTree& tree, const RenderObject& object,
                      const UnfilledList<Point3>& cameraVertices)
        : tree(tree), object(object), cameraVertices(cameraVertices), common(tree.nodes.size()) {}

    bool NothingBetween(std::int32_t a, std::int32_t b) {
        const Corners& p = Common(a);
        if (p.count < 2) return false;
        if (a == b) return true;
        return Meet(p, Common(b)).count >= 2;
    }

private:
    struct Corners {
        std::array<Point3, 3> points{};
        int count = -1;  // -1: not known yet
    };

    static bool Same(const Point3& u, const Point3& v) {
        return std::memcmp(&u, &v, sizeof(Point3)) == 0;
    }

    // The corners of `a` that `b` has too, each once.
    static Corners Meet(const Corners& a, const Corners& b) {
        Corners out;
        out.count = 0;
        for (int i = 0; i < a.count; ++i) {
            const Point3& p = a.points[static_cast<std::size_t>(i)];
            bool inB = false;
            for (int j = 0; j < b.count && !inB; ++j)
                inB = Same(p, b.points[static_cast<std::size_t>(j)]);
            if (inB) out.points[static_cast<std::size_t>(out.count++)] = p;
        }
        return out;
    }

    // The face's distinct corners; a NaN corner equals nothing and is left out.
    Corners FaceCorners(std::int32_t position) const {
        const RenderFace& face = object.faces[static_cast<std::size_t>(
            tree.faceIndices[static_cast<std::size_t>(position)])];
        Corners out;
        out.count = 0;
        for (std::uint32_t v : face.v) {
            const Point3& p = cameraVertices[v];
            if (!(p == p)) continue;
            bool seen = false;
            for (int j = 0; j < out.count && !seen; ++j)
                seen = Same(p, out.points[static_cast<std::size_t>(j)]);
            if (!seen) out.points[static_cast<std::size_t>(out.count++)] = p;
        }
        return out;
    }

    const Corners& Common(std::int32_t node) {
        Corners& known = common[static_cast<std::size_t>(node)];
        if (known.count >= 0) return known;
        const ISectNode& n = tree.nodes[static_cast<std::size_t>(node)];
        Corners found;
        found.count = 0;
        if (n.IsLeaf()) {
            if (n.first < n.isectEnd) {
                found = FaceCorners(n.first);
                for (std::int32_t p = n.first + 1; p < n.isectEnd && found.count >= 2; ++p)
                    found = Meet(found, FaceCorners(p));
            }
        } else {
            for (std::int32_t c = n.first; c < n.last; ++c) {
                const Corners& child = Common(c);
                found = c == n.first ? child : Meet(found, child);
                if (found.count < 2) break;
            }
        }
        // Fewer than two common corners decide nothing: keep none.
        if (found.count < 2) found.count = 0;
        known = found;
        return known;
    }

    const ISectTree& tree;
    const RenderObject& object;
    const UnfilledList<Point3>& cameraVertices;
    std::vector<Corners> common;  // per node
};

}  // namespace

void CollectPairLeafSlice(const IntersectionRecord& pair, const Scene& scene, std::int32_t slice,
                          std::int32_t sliceCount, ChunkArray<LeafPair>& out) {
    const auto first = scene.objects[static_cast<std::size_t>(pair.firstObject)]->GetInfo();
    const ISectTree& tree = first->FaceTree();
    const std::size_t count = std::max(sliceCount, 1);
    const std::size_t index =
        std::clamp<std::size_t>(static_cast<std::size_t>(std::max(slice, 0)), 0, count - 1);
    const std::size_t begin = tree.nodes.size() * index / count;
    const std::size_t end = tree.nodes.size() * (index + 1) / count;
    if (pair.firstObject == pair.secondObject) {
        CommonCornerNodes commonCorners(tree,
                                        *scene.objects[static_cast<std::size_t>(pair.firstObject)],
                                        first->cameraVertices.Get());
        VisitSelfPairs(tree, out, begin, end, [&](std::int32_t a, std::int32_t b) {
            return commonCorners.NothingBetween(a, b);
        });
    } else {
        const auto second = scene.objects[static_cast<std::size_t>(pair.secondObject)]->GetInfo();
        VisitCrossPairs(tree, second->FaceTree(), out, begin, end);
    }
}

PairLeaves CollectPairLeaves(const IntersectionRecord& pair, const Scene& scene) {
    PairLeaves leaves;
    leaves.slices.resize(1);
    CollectPairLeafSlice(pair, scene, 0, 1, leaves.slices[0]);
    return leaves;
}

void DetectIntersections(const IntersectionRecord& pair, IntersectionRecord& record,
                         const LineDetectionSettings& settings, const Scene& scene,
                         FaceTreeQuery& query, const ThreadProcessInfo& processInfo,
                         std::int32_t part, std::int32_t partCount,
                         const PairLeaves* sharedLeafPairs, IntersectionWork* keptWork) {
    // The progress shown starts at 0 with every job, and a batch job runs thousands of small
    // pairs: a report here would have all workers queue on the host's lock for each one.
    if (processInfo.IsAborted()) return;
    const bool self = pair.firstObject == pair.secondObject;
    const PairSide first = MakeSide(scene, pair.firstObject);
    const PairSide second = self ? first : MakeSide(scene, pair.secondObject);
    IntersectionPairJob job{settings,    scene,  query,
                            processInfo, record, first,
                            second,      self,   DetectionArea(scene.view, settings),
                            Box2{},      {}};
    query.SetQueryRect(Intersect(job.first.info->screenRect, job.second.info->screenRect));

    PairLeaves ownLeafPairs;
    if (sharedLeafPairs == nullptr) ownLeafPairs = CollectPairLeaves(pair, scene);
    const PairLeaves& leafPairs = sharedLeafPairs != nullptr ? *sharedLeafPairs : ownLeafPairs;

    LeafPairWork ownWork;
    LeafPairWork& work = keptWork != nullptr ? keptWork->scratch->leafPairs : ownWork;
    StartLeafPairWork(work, job);
    const std::size_t pairCount = leafPairs.Size();
    const auto parts = static_cast<std::size_t>(std::max(partCount, 1));
    const auto partIndex =
        static_cast<std::size_t>(std::clamp(part, 0, std::max(partCount, 1) - 1));
    const std::size_t begin = pairCount * partIndex / parts;
    const std::size_t end = pairCount * (partIndex + 1) / parts;
    std::size_t slice = 0;
    std::size_t sliceStart = 0;  // index of the slice's first pair in the whole list
    for (std::size_t pairIndex = begin; pairIndex < end; ++pairIndex) {
        if (pairIndex > begin && (pairIndex - begin) % PairCheckInterval == 0) {
            processInfo.SetThreadProgress(static_cast<std::int64_t>(pairIndex - begin),
                                          static_cast<std::int64_t>(end - begin));
            if (processInfo.IsAborted()) return;
        }
        while (pairIndex - sliceStart >= leafPairs.slices[slice].Size()) {
            sliceStart += leafPairs.slices[slice].Size();
            ++slice;
        }
        IntersectLeafPair(job, work, leafPairs.slices[slice][pairIndex - sliceStart]);
    }
}

}  // namespace Lnt4Lib
