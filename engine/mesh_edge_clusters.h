#pragma once
// The edge list of one render object: every mesh edge once, with the one or two faces
// that share it, grouped by where the edges lie on the screen so that the detection pass
// can test each group against the scene with one candidate collection.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/chunk_array.h"
#include "engine/geometry.h"
#include "engine/unfilled_array.h"

namespace Lnt4Lib {

class Scene;
class RenderObjectInfoEx;
struct ThreadProcessInfo;

// Values of MeshEdge::face1 that name no face.
constexpr std::int32_t MeshEdgeOpen = -1;    // the edge belongs to one face only
constexpr std::int32_t MeshEdgeCulled = -2;  // the other face is culled

struct MeshEdge {
    std::int32_t vertexA = 0;  // vertexA -> vertexB runs in face0's winding order
    std::int32_t vertexB = 0;
    std::int32_t face0 = 0;             // a face of the edge that is not culled
    std::int32_t face1 = MeshEdgeOpen;  // the other face, MeshEdgeOpen or MeshEdgeCulled
    bool operator==(const MeshEdge&) const = default;
};

struct EdgeCluster {
    std::vector<MeshEdge> edges;
    Box2 box;  // pixels; union of the screen boxes of its edges
};

// An object's whole edge list in clusters. It depends only on the mesh and the camera, so
// the derived data keeps it for large objects, whose split jobs share it.
struct MeshEdgeClusterList {
    std::vector<EdgeCluster> clusters;
    std::int32_t edgeCount = 0;  // edges placed in clusters
};

// The per-worker buffers of CalcMeshEdgeClusters, reused from object to object so that a
// worker allocates only when an object is larger than any before it.
class CalcMeshEdgeClustersWork {
public:
    CalcMeshEdgeClustersWork() = default;
    CalcMeshEdgeClustersWork(const CalcMeshEdgeClustersWork&) = delete;
    CalcMeshEdgeClustersWork& operator=(const CalcMeshEdgeClustersWork&) = delete;

private:
    friend class MeshEdgeClusterBuilder;

    struct HalfEdge {
        std::int32_t other;  // vertex the half-edge runs to
        std::int32_t face;
    };

    std::vector<std::uint32_t> bucketStart;  // per vertex: first slot in halfEdges
    std::vector<std::uint32_t> bucketCount;  // per vertex: half-edges stored
    // Unfilled: a large object's first edge list would otherwise clear them on one thread.
    UnfilledArray<HalfEdge> halfEdges;  // room for three per face
    ChunkArray<MeshEdge> edges;
    UnfilledArray<std::uint8_t> edgeKeys;  // cluster key per edge; 0 for no cluster
};

// The edge list and clusters of one large object, built together by every thread that calls
// Help. The work is cut into chunks of faces and of vertices and merged in index order, so
// the list is the one CalcMeshEdgeClusters gives, edge for edge, however many threads help;
// its fresh buffers are first touched by the helpers, not by one thread. The object's
// derived data must outlive the build.
class MeshEdgeClusterBuild {
public:
    // Chunks of `chunk` faces and of `chunk` vertices.
    MeshEdgeClusterBuild(RenderObjectInfoEx& info, const Scene* scene, std::int32_t chunk);
    ~MeshEdgeClusterBuild();
    MeshEdgeClusterBuild(const MeshEdgeClusterBuild&) = delete;
    MeshEdgeClusterBuild& operator=(const MeshEdgeClusterBuild&) = delete;

    // Runs parts nobody has started; returns once the list is complete. Throws what
    // CalcMeshEdgeClusters throws, to every helper.
    void Help();
    // Helps, then hands the list out and frees the build's buffers; call once.
    MeshEdgeClusterList Take();

private:
    class Stages;
    std::unique_ptr<Stages> stages;
};

// Builds the edge list of the object and its screen clusters into `clusters` (emptied
// first) and returns the number of edges placed in clusters. An abort of the worker's
// process, or an object without faces or vertices, gives no clusters and 0. Edges whose
// two ends lie in front of the near plane are in no cluster. Without a work record the
// call uses a temporary one. Throws std::invalid_argument without a scene and
// std::length_error for a mesh whose counts do not fit the edge records.
std::int32_t CalcMeshEdgeClusters(RenderObjectInfoEx& info, std::vector<EdgeCluster>& clusters,
                                  const Scene* scene, const ThreadProcessInfo& processInfo,
                                  const std::shared_ptr<CalcMeshEdgeClustersWork>& work);

}  // namespace Lnt4Lib
