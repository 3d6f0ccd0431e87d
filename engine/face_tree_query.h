#pragma once
// Screen-space face search over all render objects of a scene. The caller narrows the scene
// to a query rectangle (SetQueryRect) and then to a candidate rectangle (CollectCandidates:
// the objects and face-tree nodes that overlap it), then asks any number of questions about
// points inside it. One thread uses a query object at a time; several query objects over one
// scene may run at once, since they only read the scene and its lazily built derived data.
// A query object must not outlive its scene.

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/detection_settings.h"
#include "engine/face_pencils.h"
#include "engine/geometry.h"
#include "engine/isect_tree.h"
#include "engine/node_face_kinds.h"
#include "engine/object_rect_tree.h"
#include "engine/render_object.h"
#include "engine/render_object_info_ex.h"
#include "engine/texmap_context_3d.h"

namespace Lnt4Lib {

class Scene;

// A face of a render object. Lists of these are exclusion lists: a listed face is never
// reported and never hides anything; the masking rules also read them as the faces of the
// tested line.
struct FaceRef {
    std::int32_t objectIndex = 0;
    std::int32_t faceIndex = 0;
    bool operator==(const FaceRef&) const = default;
};

struct FaceHit {
    const FaceScreenRecord* record = nullptr;  // inside the object's face tree
    std::int32_t objectIndex = 0;
    std::int32_t faceIndex = 0;
    std::uint8_t faceFlags = 0;
};

// One face as the view ray sees it.
struct FaceRayRecord {
    FaceScreenRecord first;           // box of its own corners; empty when the face is not visible
    FaceScreenRecord second;          // only with split
    std::array<Point3, 3> corners{};  // camera space, in the order of the face's v
    Point3 normal;                    // camera space
    std::int32_t split = 0;           // 1 when the near plane cuts the face into two triangles
};

struct Candidate {
    const ISectNode* node = nullptr;
    std::int32_t objectIndex = 0;  // the first of the copies it stands for
    // A subtree of few distinct faces that reaches outside the collecting rectangles: walks
    // below it keep to the nodes that overlap them, as if it had been collected node by node.
    bool wide = false;
    // The copy set of objectIndex in the query rectangle (FaceTreeQuery::Copies): the node
    // stands for the same node of every object in it.
    std::int32_t copySet = 0;
};

// What the query keeps of one scene object; face data is fetched on first use.
struct ObjectQueryRecord {
    std::int32_t objectIndex = 0;
    const RenderObject* object = nullptr;
    const Point3* cameraVertices = nullptr;
    const Point3* faceNormals = nullptr;
    const Point2* screenVertices = nullptr;
    const std::uint8_t* faceFlags = nullptr;
    const RenderFace* faces = nullptr;
    bool prepared = false;  // the pointers above are set (faces may be null for no faces)
    Box2 bounds;            // union of the face boxes once prepared
    // Once prepared: the first prepared object whose query data is bit-identical to this
    // one's (itself when none), so copies can be answered together.
    std::int32_t shape = -1;
    const ISectTree* tree = nullptr;
    // Per tree node, once prepared: the object's faceKinds, which every query shares.
    const NodeFaceKinds* kinds = nullptr;
};

// Bit i stands for object i; bits past the end are clear.
using ObjectMask = std::vector<bool>;

inline bool MaskHas(const ObjectMask& mask, std::int32_t objectIndex) {
    return objectIndex >= 0 && static_cast<std::size_t>(objectIndex) < mask.size() &&
           mask[static_cast<std::size_t>(objectIndex)];
}

inline bool IsExcluded(std::span<const FaceRef> exclusions, std::int32_t objectIndex,
                       std::int32_t faceIndex) {
    for (const FaceRef& ref : exclusions) {
        if (ref.faceIndex == faceIndex && ref.objectIndex == objectIndex) return true;
    }
    return false;
}

// Whether face f of one of the copies is not excluded.
inline bool AnyCopyKeeps(std::span<const std::int32_t> copies, std::span<const FaceRef> exclusions,
                         std::int32_t faceIndex) {
    for (const std::int32_t o : copies) {
        if (!IsExcluded(exclusions, o, faceIndex)) return true;
    }
    return false;
}

// A point is inside a plane when a x + b y + c z >= -d; NaN counts as outside.
inline bool IsPointClipped(const Point3& p, std::span<const ClipPlane> planes) {
    for (const ClipPlane& plane : planes) {
        if (!(plane.a * p.x + plane.b * p.y + plane.c * p.z >= -plane.d)) return true;
    }
    return false;
}

// Whether origin + t dir lies outside some plane; false for no planes.
inline bool IsClippedAt(const Point3& dir, const Point3& origin, float t,
                        std::span<const ClipPlane> planes) {
    if (planes.empty()) return false;
    return IsPointClipped(origin + t * dir, planes);
}

// Whether the point where a face's plane (value c) crosses the segment p0-p1 (end values a
// and b) lies outside some plane; false for no planes.
inline bool IsSegmentPointClipped(const Point3& p0, const Point3& p1, float c, float a, float b,
                                  std::span<const ClipPlane> planes) {
    if (planes.empty()) return false;
    const float tau = std::fabs((a - c) / (a - b));
    return IsPointClipped((1.0f - tau) * p0 + tau * p1, planes);
}

// The line set of a face: its slot's entry of materialLineSets when that table has entries,
// else the object's lineSetIndex; -1 for an object the settings do not cover.
std::int32_t LineSetOfFace(const LineDetectionSettings& settings, std::int32_t objectIndex,
                           const RenderFace& face);

class FaceTreeQuery {
public:
    explicit FaceTreeQuery(const Scene* scene);
    FaceTreeQuery(const FaceTreeQuery&) = delete;
    FaceTreeQuery& operator=(const FaceTreeQuery&) = delete;

    // Marks the candidate objects stale.
    void SetQueryRect(const Box2& rect);
    // The nodes that overlap rect (normally inside the query rectangle): leaves, and inner
    // nodes that lie wholly inside it. May build face trees.
    void CollectCandidates(const Box2& rect);
    // CollectCandidates over the segment's box widened by margin on every side.
    void CollectCandidatesNearSegment(float x0, float y0, float x1, float y1, float margin);

    // Bit-identical objects (copies) in the query rectangle give one candidate per node,
    // under the first of them; Copies lists the objects it stands for, in index order.
    const std::vector<Candidate>& Candidates() {
        ListCandidates();
        return candidates;
    }
    std::span<const std::int32_t> Copies(const Candidate& candidate) const {
        const auto set = static_cast<std::size_t>(candidate.copySet);
        return {copySets.members.data() + copySets.memberStart[set],
                copySets.members.data() + copySets.memberStart[set + 1]};
    }
    const Box2& QueryRect() const { return queryRect; }
    const Box2& CandidateRect() const { return candidateRect; }
    // How many object rectangles the collections of candidate objects have tested so far:
    // the measure of their cost that tests read.
    std::int64_t RectTests() const { return rectTests; }
    // How many candidate nodes have been listed, and how many candidates the occluder and
    // masker tests have walked, so far: the measures of the per-edge and per-sample cost.
    std::int64_t ListedCandidates() const { return listedCandidates; }
    std::int64_t CandidateWalks() const { return candidateWalks; }
    // How many leaf positions the occluder and masker tests have looked at so far.
    std::int64_t FaceTests() const { return faceTests; }
    // Whether faces sharing an edge with many others are searched through their pencils
    // (on by default); the answers are the same either way.
    void UseFacePencils(bool use) { pencilsEnabled = use; }

    // The searches read the faces that hide lines (leaf positions occluderStart to last).

    // Replaces hits with the faces of the candidates whose record box overlaps rect, of
    // objects that objectFilter(object) accepts, that faceFilter(object, face, back) accepts
    // and that are not excluded. Both triangles of a face cut by the near plane can appear.
    template <typename ObjectFilter, typename FaceFilter>
    void GatherHits(const Box2& rect, ObjectFilter&& objectFilter, FaceFilter&& faceFilter,
                    std::span<const FaceRef> exclusions, std::vector<FaceHit>& hits);

    // The nearest of the hits whose record holds s, at a positive distance along the ray.
    // False when none, or when a candidate face that faceFilter accepts and that is not
    // excluded lies strictly nearer. On success the context gets the hit's object and face
    // and the surface point origin + distance dir at s.
    template <typename FaceFilter>
    bool FindNearestHit(TexmapContext3D& context, Point2 s, const Point3& dir, const Point3& origin,
                        std::span<const FaceHit> hits, FaceFilter&& faceFilter,
                        std::span<const FaceRef> exclusions);

    // The smallest distance t (of any sign) along the ray to a face under s of an object in
    // the mask, not excluded, whose crossing lies inside the clip planes; FloatMax for none.

    float NearestDepth(Point2 s, const Point3& dir, const Point3& origin, const ObjectMask& mask,
                       std::span<const FaceRef> exclusions, std::span<const ClipPlane> planes);

    // Whether a face under s hides the camera-space segment p0-p1 (its plane separates the
    // ends strictly, with p1 more than margin behind it). Candidates are tried from the
    // hint's first (null: no hint); a hint that is not a candidate index is ignored, and the
    // occluding candidate's index is stored.
    bool IsOccluded(Point2 s, const Point3& p0, const Point3& p1,
                    std::span<const FaceRef> exclusions, std::span<const ClipPlane> planes,
                    std::int32_t* hint, const LineDetectionSettings& settings, float margin = 0.0f);
    // IsOccluded over the candidates of objects not in the mask.
    bool IsOccludedByOthers(Point2 s, const Point3& p0, const Point3& p1, const ObjectMask& mask,
                            std::span<const FaceRef> exclusions, std::span<const ClipPlane> planes,
                            const LineDetectionSettings& settings);
    // Whether a face that masks hidden lines covers the segment for line set lineSet.
    bool IsMaskedAsHidden(Point2 s, const Point3& p0, const Point3& p1,
                          const LineDetectionSettings& settings, std::int32_t lineSet,
                          std::span<const FaceRef> exclusions, std::span<const ClipPlane> planes);
    // Lists the candidates of the masks once, for the NearestDepth and HasFaceUnderPoint
    // questions that pass these very mask objects, until the candidates are collected again:
    // one edge probes with the same small mask (its own object or group) at every sample,
    // among candidates of possibly many objects. The masks must not change meanwhile; null
    // lists nothing. maskObjects, when not empty, holds every object set in either mask, so
    // large copy sets need not be searched for them.
    void FixProbeMasks(const ObjectMask* depthMask, const ObjectMask* underMask,
                       std::span<const std::int32_t> maskObjects = {});
    // Whether a face of an object in the mask lies under s (not excluded; with clip planes,
    // its ray crossing inside them). No depth is compared.
    bool HasFaceUnderPoint(Point2 s, const Point3& dir, const Point3& origin,
                           const ObjectMask& mask, std::span<const FaceRef> exclusions,
                           std::span<const ClipPlane> planes);

    // Whether NearestDepth would find a face: some face of an object in the mask under s,
    // not excluded, that the ray meets at a finite distance inside the clip planes. Stops at
    // the first, where the nearest needs them all.
    bool HasDepthHit(Point2 s, const Point3& dir, const Point3& origin, const ObjectMask& mask,
                     std::span<const FaceRef> exclusions, std::span<const ClipPlane> planes);
    // False when every candidate stands for objects of the mask only, so IsOccludedByOthers
    // with that mask answers false for any segment until the candidates are collected again.
    bool OthersMayHide(const ObjectMask& mask);

    // The screen triangles, corners and normal of one face; an index out of range gives a
    // record with empty boxes.
    FaceRayRecord MakeFaceRecord(std::int32_t objectIndex, std::int32_t faceIndex);
    // The point where the view ray through s meets the face's plane, and the ray direction.
    // False when s lies outside the face's triangles or the ray runs parallel to the face.
    bool IntersectFace(const FaceRayRecord& record, Point2 s, Point3& point,
                       Point3& direction) const;

private:
    // Whether the ray meets face f's plane at a finite distance t.
    static bool RayDistance(const ObjectQueryRecord& r, std::int32_t f, const Point3& dir,
                            const Point3& origin, float& t) {
        const Point3& n = r.faceNormals[f];
        const float nd = Dot(n, dir);
        if (nd == 0.0f) return false;
        const Point3& v = r.cameraVertices[r.faces[f].v[0]];
        t = Dot(n, v - origin) / nd;
        return std::isfinite(t);
    }

    // Walks a candidate's nodes under s that may hold a face nearer than best; accept(f, t)
    // decides whether face f at distance t becomes the new best.
    template <typename Accept>
    void RayWalk(const ObjectQueryRecord& r, const Candidate& candidate, Point2 s,
                 const Point3& dir, const Point3& origin, float& best, Accept&& accept) const;

    void PrepareObject(ObjectQueryRecord& r);
    // UseCopySetsOfQueryRect unless they are those of the query rectangle already.
    void UseCopySetsOfQueryRectOnce();
    // Lists the candidates of the last collection when they have not been listed yet.
    void ListCandidates();
    // Appends the candidate nodes of object o (of copy set set) for the candidate rectangle.
    void ListObjectCandidates(std::int32_t o, std::int32_t set, std::vector<Candidate>& out);
    // Whether the questions of this collection may search the depth tree instead of the list:
    // many candidate objects, no copies among them, all of them in the tree.
    bool UseDepthTree();
    // The depth tree over every prepared object with faces; false when some object's root
    // box is not finite and was left out.
    bool BuildDepthTree();
    // The occluder (or masker, with lineSet >= 0) test over the candidate objects found
    // through the depth tree, skipping the objects of skipMask.
    bool DepthTreeHides(Point2 s, const Point3& p0, const Point3& p1,
                        std::span<const FaceRef> exclusions, std::span<const ClipPlane> planes,
                        const LineDetectionSettings& settings, const ObjectMask* skipMask,
                        float margin, bool masker, std::int32_t lineSet);
    // Sets r.shape: the first prepared object with the same query data.
    void FindShape(ObjectQueryRecord& r);
    // Sorts the candidate objects whose trees reach the query rectangle into copy sets.
    void BuildCopySets();
    // Makes copySets those of the query rectangle: kept ones when still current, else new.
    void UseCopySetsOfQueryRect();
    // The candidates as one per object and node, in the order the copy sets stand for:
    // object by object in index order. Only the questions whose answer names the first of
    // equal faces need them.
    const std::vector<Candidate>& EachCopy();
    const std::vector<std::int32_t>& EachCopyRayOrder();
    // Whether a walk below the candidate enters the node: under a wide candidate only the
    // nodes the collection would have reached.
    bool InCandidateArea(const Candidate& candidate, const ISectNode& node) const {
        return !candidate.wide ||
               (node.box.Overlaps(candidateRect) && node.box.Overlaps(queryRect));
    }
    // The node's distinct faces where they help: null when they are not known, or for a leaf
    // without copies, whose own loop is as quick.
    static const NodeFaceKinds* KindsOf(const ObjectQueryRecord& r, const ISectNode& node) {
        const NodeFaceKinds& kinds = r.kinds[&node - r.tree->nodes.data()];
        if (kinds.count < 0 || (node.IsLeaf() && kinds.count == node.last - node.occluderStart)) {
            return nullptr;
        }
        return &kinds;
    }
    // True when the node's distinct faces are known and hit(position) is false for every one,
    // so no face below the node can answer.
    template <typename Hit>
    static bool NoKindHits(const ObjectQueryRecord& r, const ISectNode& node, Hit&& hit) {
        const NodeFaceKinds* kinds = KindsOf(r, node);
        if (kinds == nullptr) return false;
        for (std::int32_t k = 0; k < kinds->count; ++k) {
            if (hit(kinds->positions[static_cast<std::size_t>(k)])) return false;
        }
        return true;
    }
    // Candidate indices, nearest node first: a ray walk that meets near faces first prunes
    // the farther candidates. Nearest-distance answers do not depend on the order.
    const std::vector<std::int32_t>& RayOrder();
    // The tests walk the candidate's node, with its faces counted as object o's (one of its
    // copies; -1 for none of them, which no exclusion or setting names).
    // With pencils, the walk passes over their faces: the question asks them once.
    bool OccluderTest(const Candidate& candidate, std::int32_t o, Point2 s, const Point3& p0,
                      const Point3& p1, std::span<const FaceRef> exclusions,
                      std::span<const ClipPlane> planes, const LineDetectionSettings& settings,
                      float margin = 0.0f, const FacePencils* pencils = nullptr);
    // The occluder test of one leaf position of object r, counted as object o's.
    bool PositionHides(const ObjectQueryRecord& r, std::int32_t o, std::int32_t p, Point2 s,
                       const Point3& p0, const Point3& p1, std::span<const FaceRef> exclusions,
                       std::span<const ClipPlane> planes, const LineDetectionSettings& settings,
                       float margin) const;
    // The probe test of one leaf position: under s, kept by one of copies, its ray crossing
    // counting.
    bool PositionUnder(const ObjectQueryRecord& r, std::int32_t p,
                       std::span<const std::int32_t> copies, Point2 s, const Point3& dir,
                       const Point3& origin, std::span<const FaceRef> exclusions,
                       std::span<const ClipPlane> planes, bool needDistance) const;
    bool MaskerTest(const Candidate& candidate, std::int32_t o, Point2 s, const Point3& p0,
                    const Point3& p1, const LineDetectionSettings& settings, std::int32_t lineSet,
                    std::span<const FaceRef> exclusions, std::span<const ClipPlane> planes);
    struct MaskedList;
    // FaceUnder over the masked list when it was fixed for mask, else over every candidate.
    bool AnyFaceUnder(const MaskedList& list, Point2 s, const Point3& dir, const Point3& origin,
                      const ObjectMask& mask, std::span<const FaceRef> exclusions,
                      std::span<const ClipPlane> planes, bool needDistance);
    // Whether a face below the candidate lies under s, kept by one of copies and, with
    // needDistance or clip planes, met by the ray at a finite distance inside the planes.
    bool FaceUnder(const Candidate& candidate, std::span<const std::int32_t> copies, Point2 s,
                   const Point3& dir, const Point3& origin, std::span<const FaceRef> exclusions,
                   std::span<const ClipPlane> planes, bool needDistance,
                   const FacePencils* pencils = nullptr);

    // Pencils: a fan of faces around one edge puts all of them over every point near the
    // edge, in every tree node. The candidate walks pass over pencil faces, and each
    // question searches the pencils once, keeping the faces whose leaf the walk of one of
    // the listed candidates reaches. Only for a list of single objects (no copies, not the
    // depth tree), and for occluder questions on segments from the camera origin.
    struct PencilState {
        std::int64_t walked = 0;  // positions its walks have tested before it was built
        bool built = false;
        std::unique_ptr<FacePencils> pencils;  // null for none
        // Per tree node: the listed candidate at that node, valid where the stamp is current.
        std::vector<std::int32_t> candidateAt;
        std::vector<std::uint32_t> candidateStamp;
    };
    bool PencilsApply() const { return pencilsEnabled && !direct && !copySets.anyCopies; }
    // The object's pencils once built; null when none.
    const FacePencils* BuiltPencils(std::int32_t objectIndex) const {
        const auto o = static_cast<std::size_t>(objectIndex);
        return o < pencilStates.size() ? pencilStates[o].pencils.get() : nullptr;
    }
    // Counts walked positions of an object without pencils, and builds them once its walks
    // have tested many times its positions.
    void CountWalked(std::int32_t objectIndex, std::int64_t walked);
    // Marks the listed candidates of objects with pencils at their nodes.
    void MarkPencilCandidates();
    // Whether the candidate's walk meets only pencil faces, which the question asks apart.
    bool PencilOnly(const Candidate& candidate) const {
        const FacePencils* pencils = BuiltPencils(candidate.objectIndex);
        return pencils != nullptr &&
               pencils->PencilOnly(static_cast<std::int32_t>(
                   candidate.node -
                   objects[static_cast<std::size_t>(candidate.objectIndex)].tree->nodes.data()));
    }
    // The indices of the entries that are not PencilOnly, in order.
    void ListWalkable(std::span<const Candidate> entries, std::vector<std::int32_t>& out) const;
    const std::vector<std::int32_t>& WalkableCandidates();
    // The listed candidate whose walk reaches position p's leaf with every node on the way
    // passing enters(candidate, node); -1 for none.
    template <typename Enters>
    std::int32_t CandidateReaching(std::int32_t objectIndex, const FacePencils& pencils,
                                   std::int32_t p, Enters&& enters) const;
    bool PencilsHide(Point2 s, const Point3& p0, const Point3& p1,
                     std::span<const FaceRef> exclusions, std::span<const ClipPlane> planes,
                     const LineDetectionSettings& settings, const ObjectMask* skipMask,
                     float margin, std::int32_t* hint);
    bool PencilsUnder(Point2 s, const Point3& dir, const Point3& origin, const ObjectMask& mask,
                      std::span<const FaceRef> exclusions, std::span<const ClipPlane> planes,
                      bool needDistance);
    // The copies of the candidate that the mask holds, found into maskScratch.
    std::span<const std::int32_t> CopiesInMask(const Candidate& candidate, const ObjectMask& mask);
    // Whether one of the tested line's faces names a target in the per-slot lists.
    bool ListsTarget(const std::vector<std::vector<NodeMaskEntry>>& table, std::uint16_t materialId,
                     std::span<const FaceRef> exclusions) const;

    // Candidate objects of the query rectangle in index order: through the object tree in
    // large scenes, else by testing every object.
    void CollectCandidateObjects();
    void BuildObjectTree();

    // Where the objects' screen rectangles lie, so that a query rectangle tests only the
    // objects near it. Objects whose rectangles are not finite, or whose face bounds reach
    // beyond them, are tested everywhere.
    struct ObjectPlaces {
        bool built = false;
        bool used = false;  // false: too few objects
        ObjectRectTree tree;
        std::vector<std::int32_t> everywhere;
        std::vector<std::int32_t> gathered;  // scratch of one query
        // everywhere sorted, without repeats, padded to its size with int max.
        std::vector<std::int32_t> everywhereSorted;
    };

    // Prepared objects by the box and depth range of their trees' roots. A query rectangle
    // that many distinct objects overlap (near copies side by side) would list all of them
    // for every edge, and test all of them at every sample; the tree finds the few whose
    // root holds the sample and reaches its depths.
    struct DepthPlaces {
        ObjectRectTree tree;
        std::int64_t builtAt = -1;         // preparedCount when built
        std::vector<std::uint8_t> inTree;  // per object
        std::int64_t objectCount = 0;      // in the tree
        bool wholeSceneTried = false;
        // Every object with a screen rectangle is prepared and in the tree, and none is a
        // copy of another: no rectangle needs its objects sorted for the depth tree.
        bool wholeScene = false;
    };

    const Scene* scene;
    std::vector<ObjectQueryRecord> objects;
    std::vector<PencilState> pencilStates;  // per object
    bool pencilsEnabled = true;
    std::uint32_t listStamp = 1;              // per listing of the candidates
    std::uint32_t markedStamp = 0;            // the listing the marks belong to
    std::int64_t pencilBuilds = 0;            // objects whose pencils were built
    std::int64_t markedBuilds = -1;           // pencilBuilds when marked
    std::vector<std::int32_t> pencilObjects;  // listed objects with pencils, once each
    std::vector<std::int32_t> walkable;       // of the candidates, see ListWalkable
    std::uint32_t walkableStamp = 0;
    std::int64_t walkableBuilds = -1;
    ObjectPlaces places;
    DepthPlaces depthPlaces;
    std::int64_t rectTests = 0;
    std::int64_t listedCandidates = 0;
    std::int64_t candidateWalks = 0;
    std::int64_t faceTests = 0;
    bool candidatesListed = true;                // candidates hold the last collection's nodes
    bool direct = false;                         // the occlusion questions search the depth tree
    std::vector<std::int32_t> candidateObjects;  // objects whose box overlaps the query rect
    std::vector<Candidate> candidates;
    // Rough key (sizes, boxes) to the first prepared objects of each shape with that key.
    std::unordered_map<std::uint64_t, std::vector<std::int32_t>> shapes;

    // The candidate objects of one query rectangle whose trees reach it, by shape, in order
    // of their first object.
    struct CopySets {
        Box2 rect;
        std::int64_t preparedAt = -1;                 // preparedCount when they were made
        std::vector<std::int32_t> memberStart{0, 0};  // per set + 1: offsets into members
        std::vector<std::int32_t> members;            // set after set, each in index order
        std::vector<std::pair<std::int32_t, std::int32_t>> shapeSets;  // shape, set; by shape
        bool anyCopies = false;            // some set holds more than one object
        std::int64_t depthCheckedAt = -2;  // depthPlaces.builtAt when depthHeld was found
        bool depthHeld = false;            // the depth tree holds every member
        std::size_t SetCount() const { return memberStart.size() - 1; }
        // The set of object o with that shape; -1 when o is not in one.
        std::int32_t SetOf(std::int32_t o, std::int32_t shape) const;
    } copySets;
    // Sets of recent rectangles: an object job asks for each of its clusters in turn, and
    // the jobs of stacked copies ask for the same clusters.
    static constexpr std::size_t KeptCopySets = 8;
    std::array<CopySets, KeptCopySets> keptCopySets;
    std::size_t nextKept = 0;
    std::vector<std::int32_t> setOfShape;  // per shape object, valid at shapeStamp
    std::vector<std::uint32_t> shapeStamp;
    std::uint32_t stamp = 0;
    std::vector<std::int32_t> setScratch;
    std::vector<Candidate> eachCopy;  // valid while eachCopyKnown
    bool eachCopyKnown = false;
    std::vector<std::int32_t> eachCopyRayOrder;
    bool eachCopyRayOrderKnown = false;
    std::vector<std::int32_t> maskScratch;
    Box2 queryRect;
    Box2 candidateRect;  // of the last CollectCandidates
    bool objectsCollected = false;
    std::int64_t preparedCount = 0;  // objects prepared so far
    bool anyMasksHidden = false;     // some candidate node has faces that mask hidden lines
    bool anyMasksHiddenKnown = false;
    std::vector<std::int32_t> rayOrder;  // valid while rayOrderKnown
    bool rayOrderKnown = false;

    // The candidates of a fixed probe mask, in ray order and in index order, with the
    // copies of each that the mask holds.
    struct MaskedList {
        const ObjectMask* mask = nullptr;  // null: nothing listed
        std::vector<Candidate> entries;
        std::vector<std::int32_t> copyStart;  // per listed index + 1: offsets into copies
        std::vector<std::int32_t> copies;
        // The entries whose walks have faces outside pencils, for the pencil builds counted.
        mutable std::vector<std::int32_t> walkable;
        mutable std::int64_t walkableBuilds = -1;
        std::span<const std::int32_t> CopiesAt(std::size_t k) const {
            return {copies.data() + copyStart[k], copies.data() + copyStart[k + 1]};
        }
    };
    MaskedList maskedByRay;
    MaskedList maskedByIndex;

    // Copies of a face spread over many objects give many candidates of one geometry. Those
    // share a group, and a point that the group's geometry cannot hide skips all of them at
    // once, so a stack of n copies costs one test per point, not n.
    void GroupCandidates();
    // Starts a new question: group answers from earlier ones are stale.
    void StartQuestion();
    // False when no candidate of the group can hide the segment at s; evaluated once per
    // occlusion question.
    bool GroupMayHide(std::int32_t candidate, Point2 s, const Point3& p0, const Point3& p1);
    // The occluder test of candidates first to last - 1 in order (or backwards from last - 1
    // down to first), skipping runs of candidates whose group cannot hide; the index of the
    // first occluder found, or -1.
    std::int32_t FirstOccluder(std::int32_t first, std::int32_t last, bool backwards, Point2 s,
                               const Point3& p0, const Point3& p1,
                               std::span<const FaceRef> exclusions,
                               std::span<const ClipPlane> planes,
                               const LineDetectionSettings& settings, const ObjectMask* skipMask,
                               float margin = 0.0f);
    struct CandidateGroups {
        std::vector<std::int32_t> groupOf;    // per candidate; empty when nothing is grouped
        std::vector<std::int32_t> runBegin;   // per candidate: first of its run of one group
        std::vector<std::int32_t> runEnd;     // per candidate: one past the last of its run
        std::vector<std::int32_t> leader;     // per group: its first candidate
        std::vector<std::uint32_t> askedIn;   // per group: the question its answer belongs to
        std::vector<std::uint8_t> mayHide;    // per group: the answer of an occlusion question
        std::vector<float> distance;          // per group: the answer of a depth question
        std::vector<std::int32_t> rayRunEnd;  // per ray order position: one past its run
        std::uint32_t question = 0;
        std::vector<std::pair<std::uint64_t, std::int32_t>> keys;  // scratch: key, candidate
    } groups;
};

// Node pruning along a ray allows for rounding of the distances, so a face whose crossing
// lies a rounding error beyond its node's depth range is still found.
constexpr float RayPruneSlack = 1e-5f;

template <typename Accept>
void FaceTreeQuery::RayWalk(const ObjectQueryRecord& r, const Candidate& candidate, Point2 s,
                            const Point3& dir, const Point3& origin, float& best,
                            Accept&& accept) const {
    const ISectTree& tree = *r.tree;
    // Below a node of few distinct faces no distance is smaller than the least of theirs:
    // once the best reaches it, the rest of that subtree is left out.
    auto walk = [&](const ISectNode& start, auto&& self) -> void {
        float floor = -std::numeric_limits<float>::infinity();
        WalkTree(tree.nodes.data(), start, [&](const ISectNode& node) {
            if (best <= floor) return WalkStep::Stop;
            if (!node.box.Contains(s) || !InCandidateArea(candidate, node)) return WalkStep::Skip;
            if (best != FloatMax) {
                // Every face below lies beyond the best point.
                const float zBest = origin.z + best * dir.z;
                if (zBest - node.zMax > RayPruneSlack * (std::fabs(zBest) + std::fabs(node.zMax))) {
                    return WalkStep::Skip;
                }
            }
            if (const NodeFaceKinds* kinds = KindsOf(r, node)) {
                // Only a face strictly nearer than the best can change the answer.
                float lowest = FloatMax;
                bool any = false;
                for (std::int32_t k = 0; k < kinds->count; ++k) {
                    const std::int32_t p = kinds->positions[static_cast<std::size_t>(k)];
                    float t;
                    if (ContainsPoint(tree.faceRecords[static_cast<std::size_t>(p)], s) &&
                        RayDistance(r, tree.faceIndices[static_cast<std::size_t>(p)], dir, origin,
                                    t) &&
                        t < best) {
                        any = true;
                        lowest = std::min(lowest, t);
                    }
                }
                if (!any) return WalkStep::Skip;
                if (&node == &start) {
                    floor = lowest;
                } else if (!node.IsLeaf()) {
                    self(node, self);
                    return WalkStep::Skip;
                }
            }
            if (!node.IsLeaf()) return WalkStep::Descend;
            for (std::int32_t p = node.occluderStart; p < node.last && best > floor; ++p) {
                if (!ContainsPoint(tree.faceRecords[static_cast<std::size_t>(p)], s)) continue;
                const std::int32_t f = tree.faceIndices[static_cast<std::size_t>(p)];
                float t;
                if (RayDistance(r, f, dir, origin, t) && accept(f, t)) best = t;
            }
            return WalkStep::Skip;
        });
    };
    walk(*candidate.node, walk);
}

template <typename ObjectFilter, typename FaceFilter>
void FaceTreeQuery::GatherHits(const Box2& rect, ObjectFilter&& objectFilter,
                               FaceFilter&& faceFilter, std::span<const FaceRef> exclusions,
                               std::vector<FaceHit>& hits) {
    hits.clear();
    // An object's candidates come one after another, and its answer is the same for each.
    std::int32_t asked = -1;
    bool accepted = false;
    for (const Candidate& candidate : EachCopy()) {
        const std::int32_t o = candidate.objectIndex;
        if (o != asked) {
            asked = o;
            accepted = objectFilter(o);
        }
        if (!accepted) continue;
        ObjectQueryRecord& r = objects[static_cast<std::size_t>(o)];
        PrepareObject(r);
        const ISectTree& tree = *r.tree;
        WalkTree(tree.nodes.data(), *candidate.node, [&](const ISectNode& node) {
            if (!node.box.Overlaps(rect) || !InCandidateArea(candidate, node)) {
                return WalkStep::Skip;
            }
            if (!node.IsLeaf()) return WalkStep::Descend;
            for (std::int32_t p = node.occluderStart; p < node.last; ++p) {
                const FaceScreenRecord& record = tree.faceRecords[static_cast<std::size_t>(p)];
                if (!record.box.Overlaps(rect)) continue;
                const std::int32_t f = tree.faceIndices[static_cast<std::size_t>(p)];
                const std::uint8_t flags = r.faceFlags[f];
                if (!faceFilter(o, f, (flags & FaceFlag::Back) != 0)) continue;
                if (IsExcluded(exclusions, o, f)) continue;
                hits.push_back({&record, o, f, flags});
            }
            return WalkStep::Skip;
        });
    }
}

template <typename FaceFilter>
bool FaceTreeQuery::FindNearestHit(TexmapContext3D& context, Point2 s, const Point3& dir,
                                   const Point3& origin, std::span<const FaceHit> hits,
                                   FaceFilter&& faceFilter, std::span<const FaceRef> exclusions) {
    float best = FloatMax;
    for (const FaceHit& hit : hits) {
        if (hit.record == nullptr || !ContainsPoint(*hit.record, s)) continue;
        ObjectQueryRecord& r = objects[static_cast<std::size_t>(hit.objectIndex)];
        PrepareObject(r);
        float t;
        if (RayDistance(r, hit.faceIndex, dir, origin, t) && t > 0.0f && t < best) {
            best = t;
            context.objectIndex = hit.objectIndex;
            context.faceIndex = hit.faceIndex;
        }
    }
    if (best == FloatMax) return false;
    const float hitDistance = best;
    const std::vector<Candidate>& each = EachCopy();
    for (const std::int32_t index : EachCopyRayOrder()) {
        const Candidate& candidate = each[static_cast<std::size_t>(index)];
        const std::int32_t o = candidate.objectIndex;
        ObjectQueryRecord& r = objects[static_cast<std::size_t>(o)];
        PrepareObject(r);
        RayWalk(r, candidate, s, dir, origin, best, [&](std::int32_t f, float t) {
            if (!(t > 0.0f && t < best)) return false;
            if (!faceFilter(o, f, (r.faceFlags[f] & FaceFlag::Back) != 0)) return false;
            if (IsExcluded(exclusions, o, f)) return false;
            context.objectIndex = o;
            context.faceIndex = f;
            return true;
        });
    }
    // A face strictly nearer than the nearest hit hides it.
    if (best < hitDistance) return false;
    context.SetSurfacePoint(origin + best * dir, s);
    return true;
}

}  // namespace Lnt4Lib
