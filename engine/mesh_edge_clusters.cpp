#include "engine/mesh_edge_clusters.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <utility>

#include "engine/chunked_task.h"
#include "engine/render_object.h"
#include "engine/render_object_info_ex.h"
#include "engine/scene.h"
#include "engine/scene_view.h"
#include "engine/thread_manager.h"
#include "engine/unfilled_array.h"

namespace Lnt4Lib {
namespace {

constexpr int GridCells = 4;  // per axis
constexpr int KeyCount = 256;

// The grid cell of a coordinate: truncated toward zero and clamped to 0..3; NaN gives 0.
inline int GridCellOf(float coordinate, float origin, float scale) {
    const float t = (coordinate - origin) * scale;
    if (!(t >= 1.0f)) return 0;
    if (t >= float(GridCells - 1)) return GridCells - 1;
    return static_cast<int>(t);
}

}  // namespace

// A 4 x 4 grid over the object's screen bounds; a flat bounds puts everything into cell 0
// of that axis.
class ClusterGrid {
public:
    ClusterGrid(RenderObjectInfoEx& info, const SceneView& view)
        : view(view),
          camera(info.cameraVertices.Get().data()),
          screen(info.screenVertices.Get().data()),
          bounds(info.faceBounds.Get().bounds) {
        const float cellWidth = (bounds.max.x - bounds.min.x) * 0.25f;
        const float cellHeight = (bounds.max.y - bounds.min.y) * 0.25f;
        scaleX = cellWidth != 0.0f ? 1.0f / cellWidth : 0.0f;
        scaleY = cellHeight != 0.0f ? 1.0f / cellHeight : 0.0f;
    }

    // The cluster key of the edge and its screen box; key 0 (no key has that bit pattern)
    // for an edge whose two ends lie in front of the near plane.
    int Key(const MeshEdge& edge, Box2& box) const {
        const Point3& a = camera[static_cast<std::size_t>(edge.vertexA)];
        const Point3& b = camera[static_cast<std::size_t>(edge.vertexB)];
        const bool aClipped = IsNearClipped(view, a);
        const bool bClipped = IsNearClipped(view, b);
        if (aClipped && bClipped) return 0;
        const Point2 sa = aClipped ? ProjectNearCrossing(view, a, b)
                                   : screen[static_cast<std::size_t>(edge.vertexA)];
        const Point2 sb = bClipped ? ProjectNearCrossing(view, a, b)
                                   : screen[static_cast<std::size_t>(edge.vertexB)];
        box.Extend(sa);
        box.Extend(sb);
        const int cx0 = GridCellOf(box.min.x, bounds.min.x, scaleX);
        const int cx1 = GridCellOf(box.max.x, bounds.min.x, scaleX);
        const int cy0 = GridCellOf(box.min.y, bounds.min.y, scaleY);
        const int cy1 = GridCellOf(box.max.y, bounds.min.y, scaleY);
        // Low four bits: the columns of the box's two x ends; high four: its rows.
        return (1 << cx0) | (1 << cx1) | (16 << cy0) | (16 << cy1);
    }

private:
    const SceneView& view;
    const Point3* camera;
    const Point2* screen;
    Box2 bounds;
    float scaleX = 0.0f;
    float scaleY = 0.0f;
};

// Edges and the union of their boxes per cluster key, of one run of edges.
struct KeyTally {
    std::array<std::int32_t, KeyCount> count{};
    std::array<Box2, KeyCount> box;

    // Answers the edge's key.
    int Add(const ClusterGrid& grid, const MeshEdge& edge) {
        Box2 edgeBox;
        const int key = grid.Key(edge, edgeBox);
        if (key == 0) return 0;
        ++count[static_cast<std::size_t>(key)];
        box[static_cast<std::size_t>(key)].Extend(edgeBox);
        return key;
    }
};

namespace {

// One cluster per key with edges, in key order, its edges reserved and its box the union
// of the runs' boxes; `clusterOfKey` gets each key's cluster. Box unions take minima and
// maxima only, so they do not depend on how the edges were cut into runs. Answers the
// number of edges with a key.
std::int32_t MakeClusters(std::span<const KeyTally> runs,
                          std::array<std::int32_t, KeyCount>& clusterOfKey,
                          std::vector<EdgeCluster>& clusters) {
    clusters.clear();
    clusters.reserve(KeyCount);
    std::int32_t placed = 0;
    for (int key = 1; key < KeyCount; ++key) {
        const auto k = static_cast<std::size_t>(key);
        std::int32_t n = 0;
        Box2 box;
        for (const KeyTally& run : runs) {
            n += run.count[k];
            box.Extend(run.box[k]);
        }
        if (n == 0) continue;
        placed += n;
        clusterOfKey[k] = static_cast<std::int32_t>(clusters.size());
        EdgeCluster& cluster = clusters.emplace_back();
        cluster.edges.reserve(static_cast<std::size_t>(n));
        cluster.box = box;
    }
    return placed;
}

}  // namespace

// Runs the two stages over one work record; a class only so that it may reach the
// record's buffers.
class MeshEdgeClusterBuilder {
public:
    explicit MeshEdgeClusterBuilder(CalcMeshEdgeClustersWork& work) : work(work) {}

    // Clears the edge store before (an earlier call may have ended in an exception) and
    // after, keeping its chunks.
    std::int32_t Run(RenderObjectInfoEx& info, const UnfilledList<std::uint8_t>& flags,
                     const SceneView& view, std::vector<EdgeCluster>& clusters) {
        work.edges.Clear();
        BuildEdgeList(*info.object, flags);
        const std::int32_t placed = BuildClusters(info, view, clusters);
        work.edges.Clear();
        return placed;
    }

private:
    void BuildEdgeList(const RenderObject& object, const UnfilledList<std::uint8_t>& flags);
    std::int32_t BuildClusters(RenderObjectInfoEx& info, const SceneView& view,
                               std::vector<EdgeCluster>& clusters);
    void Append(std::int32_t a, std::int32_t b, std::int32_t face0, std::int32_t face1) {
        MeshEdge& edge = work.edges.Append();
        edge = {a, b, face0, face1};
    }

    CalcMeshEdgeClustersWork& work;
};

void MeshEdgeClusterBuilder::BuildEdgeList(const RenderObject& object,
                                           const UnfilledList<std::uint8_t>& flags) {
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
    const ClusterGrid grid(info, view);
    const std::size_t edgeCount = work.edges.Size();
    work.edgeKeys.Resize(edgeCount);
    std::uint8_t* const keys = work.edgeKeys.data();
    KeyTally tally;
    for (std::size_t i = 0; i < edgeCount; ++i)
        keys[i] = static_cast<std::uint8_t>(tally.Add(grid, work.edges[i]));

    std::array<std::int32_t, KeyCount> clusterOfKey{};
    const std::int32_t placed = MakeClusters({&tally, 1}, clusterOfKey, clusters);
    for (std::size_t i = 0; i < edgeCount; ++i) {
        if (keys[i] == 0) continue;
        clusters[static_cast<std::size_t>(clusterOfKey[keys[i]])].edges.push_back(work.edges[i]);
    }
    return placed;
}

namespace {

// Sorts a short list in place; the lists of one vertex rarely hold more than a dozen.
template <typename T, typename Less>
void SortShort(T* first, T* last, Less less) {
    if (last - first < 2) return;  // an empty list may have no storage at all
    if (last - first > 32) {
        std::sort(first, last, less);
        return;
    }
    for (T* i = first + 1; i < last; ++i) {
        const T value = *i;
        T* j = i;
        for (; j > first && less(value, *(j - 1)); --j)
            *j = *(j - 1);
        *j = value;
    }
}

// The two ends of half-edge h: corner h % 3 of face h / 3 and the corner after it.
struct HalfEdgeEnds {
    std::int32_t from;
    std::int32_t to;
};

inline HalfEdgeEnds EndsOf(const RenderFace* faces, std::uint32_t h) {
    const RenderFace& face = faces[h / 3];
    const std::uint32_t j = h % 3;
    return {static_cast<std::int32_t>(face.v[j]), static_cast<std::int32_t>(face.v[(j + 1) % 3])};
}

}  // namespace

// The serial build takes the half-edges in face order and pairs each with a waiting opposite
// one in the bucket of its end vertex. Here the same decisions are made per vertex:
//   pairing:   whether a half-edge finds a waiting opposite depends only on the earlier
//              half-edges between the same two vertices, so the vertex with the smaller index
//              replays them in face order, and names the face of each plain pair;
//   buckets:   a vertex with open half-edges or a crowded pair replays its own bucket
//              (insertions of unpaired half-edges leaving it, removals by paired ones
//              arriving), which gives the face each pair takes and the open half-edges
//              left, in the serial bucket order;
//   tallying:  per chunk of faces (paired edges, in face order) and of vertices (open edges),
//              edges and boxes per cluster key;
//   writing:   each chunk writes its edges at its place in every cluster.
class MeshEdgeClusterBuild::Stages {
public:
    Stages(RenderObjectInfoEx& info, const Scene* scene, std::int32_t chunk)
        : info(info),
          scene(scene),
          chunk(static_cast<std::size_t>(std::max(chunk, 1))),
          faceCount(info.object->faces.size()),
          vertexCount(info.object->vertices.size()),
          faceChunks(ChunkCount(faceCount)),
          vertexChunks(ChunkCount(vertexCount)) {
        sizing.Reset(1, [this](std::int32_t) { Size(); });
        clearing.Reset(vertexChunks, [this](std::int32_t c) {
            const auto [begin, end] = VertexRange(c);
            std::fill(degree.data() + begin, degree.data() + end, 0u);
            std::fill(replay.data() + begin, replay.data() + end, std::uint8_t{0});
        });
        counting.Reset(faceChunks, [this](std::int32_t c) { CountCorners(c); });
        summing.Reset(
            vertexChunks,
            [this](std::int32_t c) {
                const auto [begin, end] = VertexRange(c);
                std::uint32_t sum = 0;
                for (std::size_t v = begin; v < end; ++v)
                    sum += degree[v];
                chunkStarts[static_cast<std::size_t>(c)] = sum;
            },
            [this] {
                std::uint32_t running = 0;
                for (std::uint32_t& chunkStart : chunkStarts)
                    running += std::exchange(chunkStart, running);
                start[vertexCount] = running;
            });
        starting.Reset(vertexChunks, [this](std::int32_t c) { StartCorners(c); });
        scattering.Reset(faceChunks, [this](std::int32_t c) { ScatterCorners(c); });
        pairing.Reset(vertexChunks, [this](std::int32_t c) { PairVertices(c); });
        bucketing.Reset(vertexChunks, [this](std::int32_t c) { ReplayBuckets(c); });
        tallying.Reset(
            faceChunks, [this](std::int32_t c) { TallyPairedEdges(c); },
            [this] { StartClusters(); });
    }

    void Help() {
        info.HelpComputeFaceData();
        for (ChunkedTask* stage : {&sizing, &clearing, &counting, &summing, &starting, &scattering,
                                   &pairing, &bucketing, &tallying, &sizingClusters, &writing}) {
            stage->Run();
        }
    }

    MeshEdgeClusterList Take() {
        Help();
        // The list stays; the scratch goes.
        degree = {};
        start = {};
        corners = {};
        paired = {};
        partner = {};
        open = {};
        openCount = {};
        replay = {};
        tallies = {};
        chunkStarts = {};
        clusterSizes = {};
        return std::move(list);
    }

private:
    struct HalfEdge {
        std::int32_t other;  // vertex the half-edge runs to
        std::int32_t face;
    };

    std::int32_t ChunkCount(std::size_t n) const {
        return static_cast<std::int32_t>((n + chunk - 1) / chunk);
    }
    std::pair<std::size_t, std::size_t> Range(std::int32_t c, std::size_t n) const {
        const std::size_t begin = static_cast<std::size_t>(c) * chunk;
        return {begin, std::min(n, begin + chunk)};
    }
    std::pair<std::size_t, std::size_t> VertexRange(std::int32_t c) const {
        return Range(c, vertexCount);
    }
    std::pair<std::size_t, std::size_t> FaceRange(std::int32_t c) const {
        return Range(c, faceCount);
    }

    // Allocates only: the chunks first touch the pages.
    void Size() {
        if (scene == nullptr) throw std::invalid_argument("CalcMeshEdgeClusters: no scene");
        constexpr std::size_t MaxIndex = std::numeric_limits<std::int32_t>::max();
        if (faceCount > MaxIndex / 3 || vertexCount > MaxIndex) {
            throw std::length_error("CalcMeshEdgeClusters: mesh too large");
        }
        if (faceCount == 0 || vertexCount == 0) {
            faceChunks = vertexChunks = 0;
            ResetCountedStages();
            return;
        }
        faces = info.object->faces.data();
        flags = info.faceFlags.Get().data();
        grid.emplace(info, scene->view);
        degree.Resize(vertexCount);
        start.Resize(vertexCount + 1);
        corners.Resize(3 * faceCount);
        paired.Resize(3 * faceCount);
        partner.Resize(3 * faceCount);
        open.Resize(3 * faceCount);
        openCount.Resize(vertexCount);
        replay.Resize(vertexCount);
        tallies.resize(static_cast<std::size_t>(faceChunks + vertexChunks));
        chunkStarts.resize(static_cast<std::size_t>(vertexChunks));
    }

    // Without faces or vertices every later stage is empty.
    void ResetCountedStages() {
        auto none = [](std::int32_t) {};
        clearing.Reset(0, none);
        counting.Reset(0, none);
        summing.Reset(0, none);
        starting.Reset(0, none);
        scattering.Reset(0, none);
        pairing.Reset(0, none);
        bucketing.Reset(0, none);
        tallying.Reset(0, none);
        sizingClusters.Reset(0, none);
        writing.Reset(0, none);
    }

    void CountCorners(std::int32_t c) {
        const auto [begin, end] = FaceRange(c);
        for (std::size_t f = begin; f < end; ++f) {
            for (const std::uint32_t v : faces[f].v)
                std::atomic_ref(degree[v]).fetch_add(1, std::memory_order_relaxed);
        }
    }

    void StartCorners(std::int32_t c) {
        const auto [begin, end] = VertexRange(c);
        std::uint32_t running = chunkStarts[static_cast<std::size_t>(c)];
        for (std::size_t v = begin; v < end; ++v) {
            start[v] = running;
            running += degree[v];
        }
    }

    // Each vertex's corners land in its range in any order.
    void ScatterCorners(std::int32_t c) {
        const auto [begin, end] = FaceRange(c);
        for (std::size_t f = begin; f < end; ++f) {
            for (std::uint32_t j = 0; j < 3; ++j) {
                const std::uint32_t v = faces[f].v[j];
                const std::uint32_t slot =
                    std::atomic_ref(degree[v]).fetch_sub(1, std::memory_order_relaxed) - 1;
                corners[start[v] + slot] = static_cast<std::uint32_t>(3 * f + j);
            }
        }
    }

    struct PairEvent {
        std::uint32_t other;  // the vertex at the other end
        std::uint32_t h;      // half-edge: 3 * face + corner it leaves
        bool arriving;        // runs other -> v
    };

    // Decides, for every half-edge whose smaller end vertex is in the chunk, whether it
    // finds a waiting opposite half-edge, by replaying the pair's half-edges in face order.
    // While at most one half-edge waits at a time the pairs are plain and their faces are
    // known here; otherwise, and where half-edges stay open, the end vertices must replay
    // their buckets, whose order decides.
    void PairVertices(std::int32_t c) {
        const auto [begin, end] = VertexRange(c);
        std::vector<PairEvent> events;
        auto mark = [this](std::uint32_t v) {
            std::atomic_ref(replay[v]).store(1, std::memory_order_relaxed);
        };
        for (std::size_t v = begin; v < end; ++v) {
            // The corners are in any order: the events are sorted.
            const std::uint32_t* const first = corners.data() + start[v];
            const std::uint32_t* const last = corners.data() + start[v + 1];
            events.clear();
            for (const std::uint32_t* k = first; k < last; ++k) {
                const std::uint32_t g = *k / 3;
                const std::uint32_t j = *k % 3;
                const std::uint32_t next = faces[g].v[(j + 1) % 3];
                const std::uint32_t previous = faces[g].v[(j + 2) % 3];
                // A half-edge from v to itself counts once, as leaving.
                if (next >= v) events.push_back({next, *k, false});
                if (previous > v) events.push_back({previous, 3 * g + (j + 2) % 3, true});
            }
            SortShort(events.data(), events.data() + events.size(),
                      [](const PairEvent& a, const PairEvent& b) {
                          return a.other < b.other || (a.other == b.other && a.h < b.h);
                      });
            const auto vertex = static_cast<std::uint32_t>(v);
            for (std::size_t i = 0; i < events.size();) {
                const std::uint32_t other = events[i].other;
                // Waiting half-edges v -> other [0] and other -> v [1], and the face of the
                // one waiting while it is alone.
                std::array<std::uint32_t, 2> waiting{};
                std::array<std::int32_t, 2> waitingFace{};
                bool crowded = false;
                for (; i < events.size() && events[i].other == other; ++i) {
                    const PairEvent& e = events[i];
                    const std::size_t same = e.arriving ? 1 : 0;
                    // From v to itself a half-edge waits for another of its own direction.
                    const std::size_t opposite = other == vertex ? 0 : 1 - same;
                    const bool found = waiting[opposite] > 0;
                    if (found) {
                        if (!crowded) partner[e.h] = waitingFace[opposite];
                        --waiting[opposite];
                    } else {
                        waitingFace[same] = static_cast<std::int32_t>(e.h / 3);
                        crowded = crowded || ++waiting[same] > 1;
                    }
                    paired[e.h] = found ? 1 : 0;
                }
                if (crowded) {
                    mark(vertex);
                    mark(other);
                }
                if (waiting[0] > 0) mark(vertex);  // open half-edges leave v
                if (waiting[1] > 0) mark(other);
            }
        }
    }

    // Replays the bucket of every vertex in the chunk: unpaired half-edges leaving it wait
    // at the end; a paired one arriving takes the first waiting half-edge from its start,
    // and the last waiting one fills the gap.
    void ReplayBuckets(std::int32_t c) {
        const auto [begin, end] = VertexRange(c);
        KeyTally& tally = tallies[static_cast<std::size_t>(faceChunks + c)];
        std::vector<std::uint32_t> events;  // half-edges, in face order
        std::vector<HalfEdge> bucket;
        for (std::size_t v = begin; v < end; ++v) {
            if (replay[v] == 0) {
                openCount[v] = 0;
                continue;
            }
            events.clear();
            for (std::uint32_t s = start[v]; s < start[v + 1]; ++s) {
                const std::uint32_t k = corners[s];
                if (paired[k] == 0) events.push_back(k);  // leaves v and waits
                const std::uint32_t in = 3 * (k / 3) + (k + 2) % 3;
                if (paired[in] != 0) events.push_back(in);  // arrives at v, paired
            }
            SortShort(events.data(), events.data() + events.size(), std::less<>{});
            bucket.clear();
            for (const std::uint32_t h : events) {
                const HalfEdgeEnds ends = EndsOf(faces, h);
                const auto g = static_cast<std::int32_t>(h / 3);
                // A half-edge from v to itself is both; its pairing says which it is.
                if (paired[h] == 0) {
                    bucket.push_back({ends.to, g});
                    continue;
                }
                std::size_t i = 0;
                while (i < bucket.size() && bucket[i].other != ends.from)
                    ++i;
                // The pairing guarantees a waiting half-edge; without one the edge is left out.
                if (i == bucket.size()) {
                    partner[h] = MeshEdgeOpen;
                    continue;
                }
                partner[h] = bucket[i].face;
                bucket[i] = bucket.back();
                bucket.pop_back();
            }
            const std::uint32_t base = start[v];
            for (std::size_t i = 0; i < bucket.size(); ++i) {
                open[base + i] = bucket[i];
                if (!IsCulledFace(flags[static_cast<std::size_t>(bucket[i].face)])) {
                    tally.Add(*grid, OpenEdge(v, bucket[i]));
                }
            }
            openCount[v] = static_cast<std::uint32_t>(bucket.size());
        }
    }

    static MeshEdge OpenEdge(std::size_t v, const HalfEdge& waiting) {
        return {static_cast<std::int32_t>(v), waiting.other, waiting.face, MeshEdgeOpen};
    }

    // The edge the serial build appends when half-edge h finds its opposite; false when
    // both faces are culled.
    bool PairedEdge(std::uint32_t h, MeshEdge& edge) const {
        const std::int32_t f = partner[h];
        if (f < 0) return false;
        const HalfEdgeEnds ends = EndsOf(faces, h);
        const auto g = static_cast<std::int32_t>(h / 3);
        const bool gCulled = IsCulledFace(flags[h / 3]);
        if (!IsCulledFace(flags[static_cast<std::size_t>(f)])) {
            edge = {ends.to, ends.from, f, gCulled ? MeshEdgeCulled : g};
            return true;
        }
        if (gCulled) return false;
        edge = {ends.from, ends.to, g, MeshEdgeCulled};
        return true;
    }

    // Also leaves in `paired` the key of the edge each half-edge gives, 0 for none.
    void TallyPairedEdges(std::int32_t c) {
        const auto [begin, end] = FaceRange(c);
        KeyTally& tally = tallies[static_cast<std::size_t>(c)];
        MeshEdge edge;
        for (std::size_t h = 3 * begin; h < 3 * end; ++h) {
            int key = 0;
            if (paired[h] != 0 && PairedEdge(static_cast<std::uint32_t>(h), edge)) {
                key = tally.Add(*grid, edge);
            }
            paired[h] = static_cast<std::uint8_t>(key);
        }
    }

    // Makes the clusters and turns each chunk's counts into its first place per cluster.
    void StartClusters() {
        list.edgeCount = MakeClusters(tallies, clusterOfKey, list.clusters);
        std::array<std::int32_t, KeyCount> running{};
        for (KeyTally& tally : tallies) {
            for (std::size_t k = 0; k < KeyCount; ++k) {
                const std::int32_t n = tally.count[k];
                tally.count[k] = running[k];
                running[k] += n;
            }
        }
        clusterSizes.assign(list.clusters.size(), 0);
        for (std::size_t k = 1; k < KeyCount; ++k) {
            if (running[k] > 0)
                clusterSizes[static_cast<std::size_t>(clusterOfKey[k])] = running[k];
        }
        // Sized by the helpers: the cluster storage is the build's largest fresh memory.
        sizingClusters.Reset(
            static_cast<std::int32_t>(list.clusters.size()), [this](std::int32_t i) {
                const auto n = static_cast<std::size_t>(i);
                list.clusters[n].edges.resize(static_cast<std::size_t>(clusterSizes[n]));
            });
        writing.Reset(faceChunks + vertexChunks, [this](std::int32_t c) { WriteEdges(c); });
    }

    void WriteEdges(std::int32_t c) {
        std::array<std::int32_t, KeyCount>& place = tallies[static_cast<std::size_t>(c)].count;
        auto write = [&](const MeshEdge& edge, int key) {
            if (key == 0) return;
            const auto k = static_cast<std::size_t>(key);
            const auto cluster = static_cast<std::size_t>(clusterOfKey[k]);
            list.clusters[cluster].edges[static_cast<std::size_t>(place[k]++)] = edge;
        };
        if (c < faceChunks) {
            const auto [begin, end] = FaceRange(c);
            MeshEdge edge;
            for (std::size_t h = 3 * begin; h < 3 * end; ++h) {
                if (paired[h] != 0 && PairedEdge(static_cast<std::uint32_t>(h), edge)) {
                    write(edge, paired[h]);
                }
            }
            return;
        }
        const auto [begin, end] = VertexRange(c - faceChunks);
        for (std::size_t v = begin; v < end; ++v) {
            for (std::uint32_t i = 0; i < openCount[v]; ++i) {
                const HalfEdge& waiting = open[start[v] + i];
                if (!IsCulledFace(flags[static_cast<std::size_t>(waiting.face)])) {
                    const MeshEdge edge = OpenEdge(v, waiting);
                    Box2 box;
                    write(edge, grid->Key(edge, box));
                }
            }
        }
    }

    RenderObjectInfoEx& info;
    const Scene* const scene;
    const std::size_t chunk;
    const std::size_t faceCount;
    const std::size_t vertexCount;
    std::int32_t faceChunks;
    std::int32_t vertexChunks;
    // Set by the sizing stage.
    const RenderFace* faces = nullptr;
    const std::uint8_t* flags = nullptr;
    std::optional<ClusterGrid> grid;
    UnfilledArray<std::uint32_t> degree;   // per vertex: corners, then a countdown
    UnfilledArray<std::uint32_t> start;    // per vertex and one more: its first corner slot
    UnfilledArray<std::uint32_t> corners;  // corner ids 3 * face + j, by vertex, any order
    // Per half-edge: found a waiting opposite; after tallying, the key of its edge.
    UnfilledArray<std::uint8_t> paired;
    UnfilledArray<std::int32_t> partner;     // per paired half-edge: the face it pairs with
    UnfilledArray<HalfEdge> open;            // per vertex from its first corner slot
    UnfilledArray<std::uint32_t> openCount;  // per vertex
    UnfilledArray<std::uint8_t> replay;      // per vertex: its bucket must be replayed
    // Per vertex chunk: its corner count, then its first corner slot.
    std::vector<std::uint32_t> chunkStarts;
    std::vector<KeyTally> tallies;  // face chunks, then vertex chunks; then first places
    std::array<std::int32_t, KeyCount> clusterOfKey{};
    std::vector<std::int32_t> clusterSizes;
    MeshEdgeClusterList list;
    ChunkedTask sizing;
    ChunkedTask clearing;
    ChunkedTask counting;
    ChunkedTask summing;
    ChunkedTask starting;
    ChunkedTask scattering;
    ChunkedTask pairing;
    ChunkedTask bucketing;
    ChunkedTask tallying;
    ChunkedTask sizingClusters;  // reset by tallying's finish
    ChunkedTask writing;         // likewise
};

MeshEdgeClusterBuild::MeshEdgeClusterBuild(RenderObjectInfoEx& info, const Scene* scene,
                                           std::int32_t chunk)
    : stages(std::make_unique<Stages>(info, scene, chunk)) {}

MeshEdgeClusterBuild::~MeshEdgeClusterBuild() = default;

void MeshEdgeClusterBuild::Help() {
    stages->Help();
}

MeshEdgeClusterList MeshEdgeClusterBuild::Take() {
    return stages->Take();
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
    const UnfilledList<std::uint8_t>& flags = info.faceFlags.Get();

    CalcMeshEdgeClustersWork temporary;  // holds nothing until used
    CalcMeshEdgeClustersWork& record = work ? *work : temporary;
    return MeshEdgeClusterBuilder(record).Run(info, flags, scene->view, clusters);
}

}  // namespace Lnt4Lib
