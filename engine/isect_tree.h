#pragma once
// The face tree of one render object: a bounding-volume hierarchy over the screen boxes of
// its faces, with the camera-space depth range of every node. Visibility queries read the
// faces that hide lines; the intersection search reads the faces whose intersection lines
// are enabled; each leaf orders its faces so that both read one contiguous range.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "engine/callable_ref.h"
#include "engine/chunk_array.h"
#include "engine/chunked_task.h"
#include "engine/geometry.h"
#include "engine/shared_steps.h"
#include "engine/unfilled_array.h"

namespace Lnt4Lib {

class Scene;
class RenderObject;
struct RenderFace;
struct SceneView;

// No node lies deeper than this below the root, so tree walks use a fixed-size stack.
constexpr int MaxTreeDepth = 64;
// A leaf holds at most this many positions, one more where the two triangles of a face cut
// by the near plane would otherwise be separated.
constexpr int MaxLeafPositions = 64;

// One screen triangle of a face. The corners always turn the same way, so the point test
// needs no winding flag.
struct FaceScreenRecord {
    float zMin = FloatMax;  // camera space, of the three corners
    float zMax = -FloatMax;
    Box2 box;  // the face box in a tree; the corners' box otherwise
    Point2 p0;
    Point2 p1;
    Point2 p2;
    bool operator==(const FaceScreenRecord&) const = default;
};

struct ISectNode {
    float zMin = FloatMax;  // camera space, of the faces below
    float zMax = -FloatMax;
    Box2 box;
    // Inner node: children are nodes first to last - 1. Leaf: positions first to last - 1.
    std::int32_t first = 0;
    std::int32_t last = 0;
    // -1 marks an inner node. Leaf: the first position of the faces that hide lines.
    std::int32_t occluderStart = -1;
    // Leaf: one past the last position whose face has intersection lines.
    std::int32_t isectEnd = 0;
    std::uint8_t flags = 0;  // OR of the face flag bytes below

    bool IsLeaf() const { return occluderStart >= 0; }
};

// Leaf positions run in four groups:
//   A  first .. occluderStart   masking disabled, intersections enabled
//   B  occluderStart .. isectEnd  neither disabled
//   C  isectEnd ..               intersections disabled, hides lines
//   D  .. last                  second triangles of faces cut by the near plane
// Occlusion reads occluderStart .. last (B, C, D); intersections read first .. isectEnd (A, B).
class ISectTree {
public:
    std::vector<ISectNode> nodes;           // node 0 is the root; children follow their parents
    std::vector<std::int32_t> faceIndices;  // a face cut by the near plane may be listed twice
    UnfilledArray<FaceScreenRecord> faceRecords;  // parallel to faceIndices
};

// Node indices of two leaves whose volumes overlap.
struct LeafPair {
    std::int32_t a = 0;
    std::int32_t b = 0;
    bool operator==(const LeafPair&) const = default;
};

// Builds the tree over the object's faces from its derived data. Faces that are degenerate,
// culled, or have both intersections and masking disabled stay out of it; an object that
// cannot appear on screen gets only the empty root.
ISectTree CalcISectTree(const Scene* scene, const RenderObject* object, std::int32_t objectIndex);

// A build record; a record is written after its own children have been appended.
struct TreeTmpInfo {
    std::int32_t first;
    std::int32_t last;
    bool inner;
};

// The centre sum of a range of face boxes, added in position order: a range's split reads
// its mean, and the split of its parent sums it on the way.
struct CenterSum {
    double x = 0.0;
    double y = 0.0;
};

// The build's arrays by position, shared by the builders of disjoint ranges.
struct TreeBuildScratch {
    unsigned char* binOfItem;
    Box2* boxes;  // the face box of each position, permuted with faceIndices
    std::int32_t* indices;
    Box2* boxes2;
};

// A range the top of a parallel build leaves for later: the record, and where the serial
// build would have appended its descendants.
struct DeferredSubtree {
    std::size_t record;
    Box2 box;
    int depth;
    std::size_t insertAt;  // records.Size() when the serial build would have reached it
    CenterSum sum;
};

// A face tree build that several threads can do together: each thread that calls Help runs
// parts of it that nobody has started and returns once the tree is complete. Below the
// top, ranges of at most subtreePositions positions are divided as separate parts (0: the
// build is one part). The tree is the same, node for node, whatever the cut and however
// many threads help. The object's derived data must outlive the build.
class ISectTreeBuild {
public:
    // `recycled` lends its storage to the new tree.
    ISectTreeBuild(const Scene* scene, const RenderObject* object, std::int64_t subtreePositions,
                   ISectTree recycled = {});
    ~ISectTreeBuild();
    ISectTreeBuild(const ISectTreeBuild&) = delete;
    ISectTreeBuild& operator=(const ISectTreeBuild&) = delete;

    void Help();
    // Starts the top of the hierarchy when nobody has, and returns without waiting for it,
    // so that a thread arriving while another builds it can do other work first.
    void HelpStart();
    // Helps, then hands the tree out; call once.
    ISectTree Take();

private:
    // Faces gathered per chunk of the face list.
    static constexpr std::size_t GatherFaces = 16384;

    bool Gathers();
    template <typename Visit>
    void GatherChunk(std::int32_t chunk, Visit&& take) const;
    void CountPositions(std::int32_t chunk);
    void SizePositions();
    void WritePositions(std::int32_t chunk);
    void HelpGather();
    void BuildTop();
    void StartSubtrees();
    void Assemble();
    void FinishInnerNodes();

    const Scene* scene;
    const RenderObject* object;
    const std::int64_t subtreePositions;
    ISectTree tree;
    bool built = false;  // the object has faces in a tree
    const UnfilledList<Box2>* faceBoxes = nullptr;
    Box2 bounds;                              // of the face boxes
    bool gathering = false;                   // the object has faces for a tree
    std::vector<std::int32_t> gatherOffsets;  // per chunk: its count, then its first position
    TreeBuildScratch scratch{};  // in the storage of tree.faceRecords until the leaves are made
    ChunkArray<TreeTmpInfo> topRecords;
    std::vector<DeferredSubtree> deferred;
    std::vector<ChunkArray<TreeTmpInfo>> subtreeRecords;  // one per deferred range
    std::vector<std::int32_t> leafNodes;
    ChunkedTask preparing;  // one chunk: whether the object has faces for a tree
    ChunkedTask counting;   // chunks of faces: their positions in the tree
    ChunkedTask writing;    // the same chunks: their indices and boxes at those positions
    ChunkedTask top;        // one chunk: the top of the hierarchy
    SharedSteps topSteps;   // the top's large splits, shared with the threads waiting for it
    ChunkedTask subtrees;   // one chunk per deferred range
    ChunkedTask leaves;     // chunks of leaves; its finish completes the inner nodes
};

// Appends (i, i) for every leaf i and (i, j), i < j, for every two leaves whose volumes
// overlap; leaves in node order.
void VisitSelfPairs(const ISectTree& tree, ChunkArray<LeafPair>& pairs);
// Appends (i, j) for every leaf i of tree1 and leaf j of tree2 whose volumes overlap.
void VisitCrossPairs(const ISectTree& tree1, const ISectTree& tree2, ChunkArray<LeafPair>& pairs);
// The same for the leaves i among nodes nodeBegin to nodeEnd - 1 only: the slices of a cut
// of the node range, appended in order, give the pairs of the whole search.
void VisitSelfPairs(const ISectTree& tree, ChunkArray<LeafPair>& pairs, std::size_t nodeBegin,
                    std::size_t nodeEnd);
void VisitCrossPairs(const ISectTree& tree1, const ISectTree& tree2, ChunkArray<LeafPair>& pairs,
                     std::size_t nodeBegin, std::size_t nodeEnd);
// The self search without the pairs (leaf, node) for which nothingBetween(leaf, node) answers
// true, a node meaning every leaf below it: the caller knows that no face below the node
// cuts a face of the leaf, and the walk does not enter it.
void VisitSelfPairs(const ISectTree& tree, ChunkArray<LeafPair>& pairs, std::size_t nodeBegin,
                    std::size_t nodeEnd,
                    CallableRef<bool(std::int32_t, std::int32_t)> nothingBetween);

// What a tree walk does after visiting a node.
enum class WalkStep { Skip, Descend, Stop };

// Visits `start` and the nodes below it depth first, children in order. visit(node) answers
// Descend to enter an inner node, Skip to pass over it (or after handling a leaf), Stop to
// end the walk. Answers true when the walk was stopped. The stack holds child ranges, so a
// wide node costs one entry.
template <typename Visit>
bool WalkTree(const ISectNode* nodes, const ISectNode& start, Visit&& visit) {
    struct Range {
        std::int32_t next;
        std::int32_t end;
    };
    WalkStep step = visit(start);
    if (step != WalkStep::Descend || start.IsLeaf()) return step == WalkStep::Stop;
    Range stack[MaxTreeDepth];
    int depth = 0;
    stack[depth++] = {start.first, start.last};
    while (depth > 0) {
        Range& range = stack[depth - 1];
        if (range.next >= range.end) {
            --depth;
            continue;
        }
        const ISectNode& node = nodes[range.next++];
        step = visit(node);
        if (step == WalkStep::Stop) return true;
        if (step == WalkStep::Descend && !node.IsLeaf()) {
            assert(depth < MaxTreeDepth);  // the build keeps trees shallower
            if (depth < MaxTreeDepth) stack[depth++] = {node.first, node.last};
        }
    }
    return false;
}

// Depth ranges and boxes overlap, all bounds inclusive.
inline bool VolumesOverlap(const ISectNode& a, const ISectNode& b) {
    return a.zMax >= b.zMin && b.zMax >= a.zMin && a.box.Overlaps(b.box);
}

// Whether s lies in the record: inside its box, and on the inner side of (or on) all three
// edges.
inline bool ContainsPoint(const FaceScreenRecord& record, Point2 s) {
    if (!record.box.Contains(s)) return false;
    const Point2 a = record.p0 - s;
    const Point2 b = record.p1 - s;
    const Point2 c = record.p2 - s;
    return Cross(a, b) >= 0.0f && Cross(b, c) >= 0.0f && Cross(c, a) >= 0.0f;
}

// The corner order of a face's records: whether the object is mirrored differs from whether
// the camera keeps the screen's handedness.
bool FaceRecordFlip(const SceneView& view, const RenderObject& object);

// The screen triangles of one face: none when all three corners lie in front of the near
// plane, two when exactly one does, else one. `nearCount` is the face's near-clip count;
// `faceBox` becomes each record's box, or with null each record gets its corners' box.
// Returns the number of records written.
int MakeFaceScreenRecords(const SceneView& view, const Point3* cameraVertices,
                          const Point2* screenVertices, const RenderFace& face, int nearCount,
                          bool back, bool flip, const Box2* faceBox, FaceScreenRecord& first,
                          FaceScreenRecord& second);

}  // namespace Lnt4Lib
