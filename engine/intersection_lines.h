#pragma once
// Intersection lines: where the surfaces of two objects, or two parts of one object, cut
// through each other. A pair job walks the two face trees together, intersects the
// overlapping triangles in camera space and samples the segments like mesh edges.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/detection_result.h"
#include "engine/detection_settings.h"
#include "engine/geometry.h"
#include "engine/isect_tree.h"
#include "engine/render_object.h"
#include "engine/unfilled_array.h"

namespace Lnt4Lib {

class Scene;
class FaceTreeQuery;
struct ThreadProcessInfo;

// Where the edge p-q crosses triangle T's plane inside T (T enlarged by 0.001 about its
// centroid). normal must follow the corners' winding; dp and dq are the ends' signed
// distances to the plane. An end flagged as lying on the plane is the answer itself.
// Returns 1 with the point in out, else 0.
int EdgePlaneCrossing(const Point3& normal, const Point3& t0, const Point3& t1, const Point3& t2,
                      const Point3& p, const Point3& q, float dp, float dq, bool pOnPlane,
                      bool qOnPlane, Point3& out);

// The unit normal following a triangle's winding, (0, 0, 0) for a degenerate one; what the
// face test measures parallel faces by.
Point3 WindingNormal(const Point3& a, const Point3& b, const Point3& c);

// No cell: the object's faces turn, or it has too many to look at.
inline constexpr std::int64_t NoPlaneCell = -1;

// The small cell of normal directions (up to sign) that all of an object's faces lie in, or
// NoPlaneCell. Any two faces whose normals share a cell are parallel to the face test, so
// two objects of one cell, or one such object with itself, cut no intersection line: stacks
// of flat copies are rejected by cell without pairing them. Objects of more than faceLimit
// faces are not looked at: their pairs cost their faces anyway.
std::int64_t PlaneCell(const UnfilledList<RenderFace>& faces,
                       const UnfilledList<Point3>& cameraVertices, std::size_t faceLimit);

// The leaf pairs a pair job walks, in order, held in slices: slice i of n holds the pairs
// of the first tree's leaves among its i-th n-th of nodes, so several workers can collect
// the slices at once.
struct PairLeaves {
    std::vector<ChunkArray<LeafPair>> slices;
    std::size_t Size() const;
};

// Collects slice `slice` of `sliceCount` of the pair's leaf pairs into out (appended).
void CollectPairLeafSlice(const IntersectionRecord& pair, const Scene& scene, std::int32_t slice,
                          std::int32_t sliceCount, ChunkArray<LeafPair>& out);
// All of them in one slice.
PairLeaves CollectPairLeaves(const IntersectionRecord& pair, const Scene& scene);

// One worker's scratch for pair jobs, kept from pair to pair: a batch runs many small pairs,
// and caches taken fresh for each made the workers queue on the shared block pool.
class IntersectionWork {
public:
    IntersectionWork();
    ~IntersectionWork();
    IntersectionWork(const IntersectionWork&) = delete;
    IntersectionWork& operator=(const IntersectionWork&) = delete;

    struct Scratch;
    std::unique_ptr<Scratch> scratch;
};

// The pair job for the pair named by `pair` (its first and second object): appends the
// visible and hidden pieces to `out`, which may be the pair's record itself. Both objects'
// face trees must have been built, or the standard future error is thrown. Stops early on
// an abort.
//
// A large pair can be split into partCount parts, each taking an equal share of the face
// trees' leaf pairs in order: appending the parts' pieces in part order gives exactly the
// pieces of the whole job. leafPairs, when given, must hold the pair's leaf pairs (any
// slicing); without it the job collects them itself.
void DetectIntersections(const IntersectionRecord& pair, IntersectionRecord& out,
                         const LineDetectionSettings& settings, const Scene& scene,
                         FaceTreeQuery& query, const ThreadProcessInfo& processInfo,
                         std::int32_t part = 0, std::int32_t partCount = 1,
                         const PairLeaves* leafPairs = nullptr, IntersectionWork* work = nullptr);

// How many parts a pair job of that estimated cost is split into; depends on nothing else,
// so the split is the same for every worker count.
std::int32_t PairJobPartCount(std::int64_t cost);

}  // namespace Lnt4Lib
