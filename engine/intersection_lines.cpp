#include "engine/intersection_lines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/edge_visibility.h"
#include "engine/face_tree_query.h"
#include "engine/isect_tree.h"
#include "engine/render_object.h"
#include "engine/render_object_info_ex.h"
#include "engine/scene.h"
#include "engine/thread_manager.h"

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
    const std::vector<Point3>* cameraVertices = nullptr;
    const std::vector<Point3>* faceNormals = nullptr;
    const std::vector<std::uint8_t>* faceFlags = nullptr;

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
// most leaves are gathered once instead of once per pair.
class LeafFaceCache {
public:
    const std::vector<PairFace>& Get(const PairSide& side, std::int32_t leafIndex) {
        Slot& slot = slots[static_cast<std::size_t>(leafIndex) % slots.size()];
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
            face.normal = Normalized(Cross(c[1] - c[0], c[2] - c[0]));
        }
        return slot.faces;
    }

private:
    struct Slot {
        std::int32_t leaf = -1;
        std::vector<PairFace> faces;
    };
    std::array<Slot, 64> slots;
};

// The faces of a leaf whose box overlaps `other` (all of them with null).
void LeafFaces(const std::vector<PairFace>& all, const Box2* other,
               std::vector<const PairFace*>& faces) {
    faces.clear();
    for (const PairFace& face : all) {
        if (other == nullptr || face.screenBox.Overlaps(*other)) faces.push_back(&face);
    }
}

}  // namespace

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
        VisitSelfPairs(tree, out, begin, end);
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
                         const PairLeaves* sharedLeafPairs) {
    if (processInfo.IsAborted()) return;
    processInfo.SetThreadProgress(0, 1);
    const SceneView& view = scene.view;
    const bool orthographic = view.projection == ProjectionOrthographic;
    const bool self = pair.firstObject == pair.secondObject;
    const PairSide first = MakeSide(scene, pair.firstObject);
    const PairSide second = self ? first : MakeSide(scene, pair.secondObject);
    query.SetQueryRect(Intersect(first.info->screenRect, second.info->screenRect));
    Box2 candidateRect;
    const Box2 area = DetectionArea(view, settings);

    PairLeaves ownLeafPairs;
    if (sharedLeafPairs == nullptr) ownLeafPairs = CollectPairLeaves(pair, scene);
    const PairLeaves& leafPairs = sharedLeafPairs != nullptr ? *sharedLeafPairs : ownLeafPairs;

    // The line set of a face in one half, when intersection is on there; else -1.
    auto countingLineSet = [&](const PairSide& side, std::int32_t f, bool hidden) {
        const std::int32_t lineSet = LineSetOfFace(settings, side.objectIndex,
                                                   side.object->faces[static_cast<std::size_t>(f)]);
        if (lineSet < 0 || static_cast<std::size_t>(lineSet) >= settings.lineSetEdgeFlags.size()) {
            return -1;
        }
        const LineSetEdgeFlags& flags =
            settings.lineSetEdgeFlags[static_cast<std::size_t>(lineSet)];
        return (hidden ? flags.hidden : flags.visible).kindEnabled[IntersectionKind] ? lineSet : -1;
    };
    auto lower = [](std::int32_t a, std::int32_t b) {
        if (a < 0) return b;
        if (b < 0) return a;
        return std::min(a, b);
    };

    std::vector<const PairFace*> facesA;
    std::vector<const PairFace*> facesB;
    // One cache per side, so that gathering one side's leaf never evicts the other's.
    auto cacheA = std::make_unique<LeafFaceCache>();
    auto cacheB = std::make_unique<LeafFaceCache>();
    std::vector<std::uint8_t> sampleFlags;
    const std::size_t pairCount = leafPairs.Size();
    const auto parts = static_cast<std::size_t>(std::max(partCount, 1));
    const auto partIndex =
        static_cast<std::size_t>(std::clamp(part, 0, std::max(partCount, 1) - 1));
    const std::size_t begin = pairCount * partIndex / parts;
    const std::size_t end = pairCount * (partIndex + 1) / parts;
    std::size_t slice = 0;
    std::size_t sliceStart = 0;  // index of the slice's first pair in the whole list
    for (std::size_t pairIndex = begin; pairIndex < end; ++pairIndex) {
        if ((pairIndex - begin) % PairCheckInterval == 0) {
            processInfo.SetThreadProgress(static_cast<std::int64_t>(pairIndex - begin),
                                          static_cast<std::int64_t>(end - begin));
            if (processInfo.IsAborted()) return;
        }
        while (pairIndex - sliceStart >= leafPairs.slices[slice].Size()) {
            sliceStart += leafPairs.slices[slice].Size();
            ++slice;
        }
        const LeafPair& leafPair = leafPairs.slices[slice][pairIndex - sliceStart];
        const ISectNode& leafF = first.tree->nodes[static_cast<std::size_t>(leafPair.a)];
        const ISectNode& leafG = second.tree->nodes[static_cast<std::size_t>(leafPair.b)];
        const bool sameLeaf = self && leafPair.a == leafPair.b;
        LeafFaces(cacheA->Get(first, leafPair.a), sameLeaf ? nullptr : &leafG.box, facesA);
        LeafFaces(cacheB->Get(second, leafPair.b), sameLeaf ? nullptr : &leafF.box, facesB);
        const Box2 leafOverlap = Intersect(leafF.box, leafG.box);

        for (std::size_t ia = 0; ia < facesA.size(); ++ia) {
            const PairFace& faceA = *facesA[ia];
            const std::int32_t a = faceA.face;
            const std::array<Point3, 3>& pa = faceA.corners;
            for (std::size_t ib = sameLeaf ? ia + 1 : 0; ib < facesB.size(); ++ib) {
                const PairFace& faceB = *facesB[ib];
                const std::int32_t b = faceB.face;
                const std::array<Point3, 3>& pb = faceB.corners;
                if (!faceA.box.Overlaps(faceB.box)) continue;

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
                if (self && shared >= 2) continue;

                // The winding normals: the crossing test needs them to follow the corners.
                const Point3& na = faceA.normal;
                const Point3& nb = faceB.normal;
                std::array<float, 3> da{};
                std::array<float, 3> db{};
                for (std::size_t s = 0; s < 3; ++s)
                    da[s] = Dot(nb, pa[s] - pb[0]);
                if (!Straddles(da)) continue;
                for (std::size_t s = 0; s < 3; ++s)
                    db[s] = Dot(na, pb[s] - pa[0]);
                if (!Straddles(db)) continue;

                // Line sets after the plane tests: each test only drops the pair, so their
                // order does not change what is found, and these are the dearer ones.
                const std::int32_t visibleA = countingLineSet(first, a, false);
                const std::int32_t visibleB = countingLineSet(second, b, false);
                const std::int32_t hiddenA = countingLineSet(first, a, true);
                const std::int32_t hiddenB = countingLineSet(second, b, true);
                std::int32_t g = lower(visibleA, visibleB);
                std::int32_t h = lower(hiddenA, hiddenB);
                if (g < 0 && h < 0) continue;

                std::array<Point3, 6> points{};
                int pointCount = 0;
                for (std::size_t s = 0; s < 3; ++s) {
                    const std::size_t t = (s + 1) % 3;
                    pointCount += EdgePlaneCrossing(nb, pb[0], pb[1], pb[2], pa[s], pa[t], da[s],
                                                    da[t], onA[s], onA[t],
                                                    points[static_cast<std::size_t>(pointCount)]);
                }
                for (std::size_t s = 0; s < 3; ++s) {
                    const std::size_t t = (s + 1) % 3;
                    pointCount += EdgePlaneCrossing(na, pa[0], pa[1], pa[2], pb[s], pb[t], db[s],
                                                    db[t], onB[s], onB[t],
                                                    points[static_cast<std::size_t>(pointCount)]);
                }
                if (pointCount < 2) continue;
                if (std::fabs(Dot(na, nb)) >= ParallelDot) continue;
                if (self) {
                    if (g >= 0 &&
                        !settings.lineSetEdgeFlags[static_cast<std::size_t>(g)].visible.selfIsect) {
                        g = -1;
                    }
                    if (h >= 0 &&
                        !settings.lineSetEdgeFlags[static_cast<std::size_t>(h)].hidden.selfIsect) {
                        h = -1;
                    }
                    if (g < 0 && h < 0) continue;
                }

                // The two extreme points along the line of the two planes.
                Point3 start = points[0];
                Point3 end = points[1];
                if (pointCount > 2) {
                    const Point3 lineDirection = Cross(na, nb);
                    float low = Dot(lineDirection, points[0]);
                    float high = low;
                    end = points[0];
                    for (int i = 1; i < pointCount; ++i) {
                        const Point3& p = points[static_cast<std::size_t>(i)];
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

                ClipSegment segment{start, end, ProjectPoint(view, start), ProjectPoint(view, end)};
                if (!ClipToDepthRange(view, segment)) continue;
                if (segment.a == segment.b) continue;
                if (!ClipSegmentToRect(segment, area, view.projection)) continue;
                const Point2 d = segment.p1 - segment.p0;
                const float lengthSquared = Dot(d, d);
                if (!(lengthSquared > 0.0f)) continue;
                if (lengthSquared < ShortSegmentSquared) {
                    bool nearCorner = false;
                    for (const auto* corners : {&pa, &pb}) {
                        for (const Point3& c : *corners) {
                            const float footprint = FootprintSquared(ShortSegmentPixels, c.z, view);
                            const Point3 ua = c - segment.a;
                            const Point3 ub = c - segment.b;
                            if (Dot(ua, ua) <= footprint && Dot(ub, ub) <= footprint) {
                                nearCorner = true;
                            }
                        }
                    }
                    if (nearCorner) continue;
                }

                // The face the line is measured on, and the orientation it gives.
                const Point3& normalA = (*first.faceNormals)[static_cast<std::size_t>(a)];
                const Point3& normalB = (*second.faceNormals)[static_cast<std::size_t>(b)];
                bool onSecond;
                if (orthographic) {
                    onSecond = std::fabs(normalB.z) <= std::fabs(normalA.z);
                } else {
                    const Point3 m = Cross(segment.b, segment.a);
                    onSecond = std::fabs(Dot(m, normalA)) <= std::fabs(Dot(m, normalB));
                }
                const Point3& measureNormal = onSecond ? normalB : normalA;
                const std::uint8_t measureFlags =
                    onSecond ? (*second.faceFlags)[static_cast<std::size_t>(b)]
                             : (*first.faceFlags)[static_cast<std::size_t>(a)];
                const bool measureBack = (measureFlags & FaceFlag::Back) != 0;
                const bool firstIsFarther = segment.a.z <= segment.b.z;
                const Point3& e = firstIsFarther ? segment.a : segment.b;
                const Point2 eScreen = firstIsFarther ? segment.p0 : segment.p1;
                const Point2 o = ProjectPoint(view, e + measureNormal * 0.001f);
                const bool turn = d.x * (o.y - eScreen.y) - d.y * (o.x - eScreen.x) > 0.0f;
                if ((turn != measureBack) == !(view.scale.x * view.scale.y > 0.0f)) {
                    std::swap(segment.a, segment.b);
                    std::swap(segment.p0, segment.p1);
                }

                Box2 segmentBox;
                segmentBox.Extend(segment.p0);
                segmentBox.Extend(segment.p1);
                if (!BoxInside(segmentBox, candidateRect) &&
                    !BoxInside(leafOverlap, candidateRect)) {
                    query.CollectCandidates(leafOverlap);
                    candidateRect = leafOverlap;
                }

                const std::array<FaceRef, 2> exclusions{FaceRef{first.objectIndex, a},
                                                        FaceRef{second.objectIndex, b}};
                SampleEdgeVisibility(scene, settings, query, segment, exclusions, h,
                                     OutlineProbes{}, sampleFlags, &processInfo);
                const std::int32_t measureFace = onSecond ? b : a;
                ForEachRun(segment, view.projection, sampleFlags,
                           [&](std::uint8_t flag, const DetectedEdge& piece) {
                               if ((flag & SampleFlag::Skipped) != 0) return;
                               const bool hidden = (flag & SampleFlag::Hidden) != 0;
                               const std::int32_t lineSet = hidden ? h : g;
                               if (lineSet < 0) return;
                               const std::int32_t lineSetA = hidden ? hiddenA : visibleA;
                               const std::int32_t lineSetB = hidden ? hiddenB : visibleB;
                               IntersectionEdge& out = hidden ? record.hiddenEdges.Append()
                                                              : record.visibleEdges.Append();
                               static_cast<DetectedEdge&>(out) = piece;
                               out.kind = IntersectionKind;
                               out.side = onSecond ? 1 : 0;
                               out.lineSet = lineSet;
                               out.otherObject = -1;
                               out.otherFace = 0;
                               if (self) {
                                   out.objectIndex = first.objectIndex;
                                   out.faceIndex = measureFace;
                                   if (lineSetA != lineSetB)
                                       out.faceIndex = lineSetA == lineSet ? a : b;
                               } else if (lineSetA == lineSet && lineSetB == lineSet) {
                                   out.objectIndex = first.objectIndex;
                                   out.faceIndex = a;
                                   out.otherObject = second.objectIndex;
                                   out.otherFace = b;
                               } else if (lineSetA == lineSet) {
                                   out.objectIndex = first.objectIndex;
                                   out.faceIndex = a;
                               } else {
                                   out.objectIndex = second.objectIndex;
                                   out.faceIndex = b;
                               }
                           });
            }
        }
    }
}

}  // namespace Lnt4Lib
