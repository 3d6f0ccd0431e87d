#include "engine/mesh_edge_clusters.h"

#include <array>
#include <cstddef>
#include <limits>
#include <stdexcept>

#include "engine/render_object.h"
#include "engine/render_object_info_ex.h"
#include "engine/scene.h"
#include "engine/scene_view.h"
#include "engine/thread_manager.h"

namespace Lnt4Lib {
namespace {

constexpr int GridCells = 4;  // per axis
constexpr int KeyCount = 256;

// The grid cell of a coordinate: truncated toward zero and clamped to 0..3; NaN gives 0.
inline int CellIndex(float coordinate, float origin, float scale) {
    const float t = (coordinate - origin) * scale;
    if (!(t >= 1.0f)) return 0;
    if (t >= float(GridCells - 1)) return GridCells - 1;
    return static_cast<int>(t);
}

}  // namespace

// Runs the two stages over one work record; a class only so that it may reach the
// record's buffers.
class MeshEdgeClusterBuilder {
public:
    explicit MeshEdgeClusterBuilder(CalcMeshEdgeClustersWork& work) : work(work) {}

    // Clears the edge store before (an earlier call may have ended in an exception) and
    // after, keeping its chunks.
    std::int32_t Run(RenderObjectInfoEx& info, const std::vector<std::uint8_t>& flags,
                     const SceneView& view, std::vector<EdgeCluster>& clusters) {
        work.edges.Clear();
        BuildEdgeList(*info.object, flags);
        const std::int32_t placed = BuildClusters(info, view, clusters);
        work.edges.Clear();
        return placed;
    }

private:
    void BuildEdgeList(const RenderObject& object, const std::vector<std::uint8_t>& flags);
    std::int32_t BuildClusters(RenderObjectInfoEx& info, const SceneView& view,
                               std::vector<EdgeCluster>& clusters);
    void Append(std::int32_t a, std::int32_t b, std::int32_t face0, std::int32_t face1) {
        MeshEdge& edge = work.edges.Append();
        edge = {a, b, face0, face1};
    }

    CalcMeshEdgeClustersWork& work;
};

void MeshEdgeClusterBuilder::BuildEdgeList(const RenderObject& object,
                                           const std::vector<std::uint8_t>& flags) {
    using HalfEdge = CalcMeshEdgeClustersWork::HalfEdge;
    const auto& faces = object.faces;
    const std::size_t vertexCount = object.vertices.size();
    const auto faceCount = static_cast<std::int32_t>(faces.size());

    // Bucket of vertex c: the half-edges c -> d still waiting for their opposite d -> c.
    // A vertex starts at most one half-edge per face corner it has, so the corner count
    // is the bucket's room.
    std::vector<std::uint32_t>& start = work.bucketStart;
    std::vector<std::uint32_t>& count = work.bucketCount;
    count.assign(vertexCount, 0);
    start.resize(vertexCount);
    for (const RenderFace& face : faces) {
        ++count[face.v[0]];
        ++count[face.v[1]];
        ++count[face.v[2]];
    }
    std::uint32_t running = 0;
    for (std::size_t v = 0; v < vertexCount; ++v) {
        start[v] = running;
        running += count[v];
        count[v] = 0;
    }
    work.halfEdges.Resize(running);
    HalfEdge* const store = work.halfEdges.data();

    for (std::int32_t g = 0; g < faceCount; ++g) {
        const RenderFace& face = faces[static_cast<std::size_t>(g)];
        const bool gCulled = IsCulledFace(flags[static_cast<std::size_t>(g)]);
        for (int j = 0; j < 3; ++j) {
            const auto c = static_cast<std::int32_t>(face.v[static_cast<std::size_t>(j)]);
            const auto d = static_cast<std::int32_t>(face.v[static_cast<std::size_t>((j + 1) % 3)]);
            HalfEdge* const bucket = store + start[static_cast<std::size_t>(d)];
            std::uint32_t& fill = count[static_cast<std::size_t>(d)];
            std::uint32_t i = 0;
            while (i < fill && bucket[i].other != c)
                ++i;
            if (i == fill) {
                work.halfEdges.Construct(
                    start[static_cast<std::size_t>(c)] + count[static_cast<std::size_t>(c)]++,
                    {d, g});
                continue;
            }
            const std::int32_t f = bucket[i].face;
            // The bucket's last entry takes the freed place; that decides the order of the
            // open edges listed below.
            bucket[i] = bucket[--fill];
            if (!IsCulledFace(flags[static_cast<std::size_t>(f)])) {
                Append(d, c, f, gCulled ? MeshEdgeCulled : g);
            } else if (!gCulled) {
                Append(c, d, g, MeshEdgeCulled);
            }
        }
    }

    for (std::size_t a = 0; a < vertexCount; ++a) {
        const HalfEdge* const bucket = store + start[a];
        for (std::uint32_t i = 0; i < count[a]; ++i) {
            if (!IsCulledFace(flags[static_cast<std::size_t>(bucket[i].face)])) {
                Append(static_cast<std::int32_t>(a), bucket[i].other, bucket[i].face, MeshEdgeOpen);
            }
        }
    }
}

std::int32_t MeshEdgeClusterBuilder::BuildClusters(RenderObjectInfoEx& info, const SceneView& view,
                                                   std::vector<EdgeCluster>& clusters) {
    const std::vector<Point3>& camera = info.cameraVertices.Get();
    const std::vector<Point2>& screen = info.screenVertices.Get();
    const Box2 bounds = info.faceBounds.Get().bounds;

    // A 4 x 4 grid over the object's screen bounds; a flat bounds puts everything into
    // cell 0 of that axis.
    const float cellWidth = (bounds.max.x - bounds.min.x) * 0.25f;
    const float cellHeight = (bounds.max.y - bounds.min.y) * 0.25f;
    const float scaleX = cellWidth != 0.0f ? 1.0f / cellWidth : 0.0f;
    const float scaleY = cellHeight != 0.0f ? 1.0f / cellHeight : 0.0f;

    const std::size_t edgeCount = work.edges.Size();
    work.edgeKeys.Resize(edgeCount);
    std::uint8_t* const keys = work.edgeKeys.data();
    std::array<std::int32_t, KeyCount> keyCount{};
    std::array<Box2, KeyCount> keyBox;
    std::int32_t placed = 0;

    for (std::size_t i = 0; i < edgeCount; ++i) {
        const MeshEdge& edge = work.edges[i];
        const Point3& a = camera[static_cast<std::size_t>(edge.vertexA)];
        const Point3& b = camera[static_cast<std::size_t>(edge.vertexB)];
        const bool aClipped = IsNearClipped(view, a);
        const bool bClipped = IsNearClipped(view, b);
        if (aClipped && bClipped) {
            keys[i] = 0;  // no key has bit pattern 0, so 0 marks "no cluster"
            continue;
        }
        const Point2 sa = aClipped ? ProjectNearCrossing(view, a, b)
                                   : screen[static_cast<std::size_t>(edge.vertexA)];
        const Point2 sb = bClipped ? ProjectNearCrossing(view, a, b)
                                   : screen[static_cast<std::size_t>(edge.vertexB)];
        Box2 box;
        box.Extend(sa);
        box.Extend(sb);
        const int cx0 = CellIndex(box.min.x, bounds.min.x, scaleX);
        const int cx1 = CellIndex(box.max.x, bounds.min.x, scaleX);
        const int cy0 = CellIndex(box.min.y, bounds.min.y, scaleY);
        const int cy1 = CellIndex(box.max.y, bounds.min.y, scaleY);
        // Low four bits: the columns of the box's two x ends; high four: its rows.
        const int key = (1 << cx0) | (1 << cx1) | (16 << cy0) | (16 << cy1);
        keys[i] = static_cast<std::uint8_t>(key);
        ++keyCount[static_cast<std::size_t>(key)];
        keyBox[static_cast<std::size_t>(key)].Extend(box);
        ++placed;
    }

    clusters.clear();
    clusters.reserve(KeyCount);
    std::array<std::int32_t, KeyCount> clusterOfKey{};
    for (int key = 1; key < KeyCount; ++key) {
        const std::int32_t n = keyCount[static_cast<std::size_t>(key)];
        if (n == 0) continue;
        clusterOfKey[static_cast<std::size_t>(key)] = static_cast<std::int32_t>(clusters.size());
        EdgeCluster& cluster = clusters.emplace_back();
        cluster.edges.reserve(static_cast<std::size_t>(n));
        cluster.box = keyBox[static_cast<std::size_t>(key)];
    }
    for (std::size_t i = 0; i < edgeCount; ++i) {
        if (keys[i] == 0) continue;
        clusters[static_cast<std::size_t>(clusterOfKey[keys[i]])].edges.push_back(work.edges[i]);
    }
    return placed;
}

std::int32_t CalcMeshEdgeClusters(RenderObjectInfoEx& info, std::vector<EdgeCluster>& clusters,
                                  const Scene* scene, const ThreadProcessInfo& processInfo,
                                  const std::shared_ptr<CalcMeshEdgeClustersWork>& work) {
    if (scene == nullptr) throw std::invalid_argument("CalcMeshEdgeClusters: no scene");
    const RenderObject& object = *info.object;
    if (processInfo.IsAborted() || object.faces.empty() || object.vertices.empty()) {
        clusters.clear();
        return 0;
    }
    // Edge records hold int32 indices, and every face can add three edges.
    constexpr std::size_t MaxIndex = std::numeric_limits<std::int32_t>::max();
    if (object.faces.size() > MaxIndex / 3 || object.vertices.size() > MaxIndex) {
        throw std::length_error("CalcMeshEdgeClusters: mesh too large");
    }
    const std::vector<std::uint8_t>& flags = info.faceFlags.Get();

    CalcMeshEdgeClustersWork temporary;  // holds nothing until used
    CalcMeshEdgeClustersWork& record = work ? *work : temporary;
    return MeshEdgeClusterBuilder(record).Run(info, flags, scene->view, clusters);
}

}  // namespace Lnt4Lib
