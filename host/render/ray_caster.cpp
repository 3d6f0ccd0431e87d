#include "host/render/ray_caster.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

#include "host/base/parallel_for.h"

namespace host {

namespace {

constexpr int MaxDepth = 64;
// Relative rounding of a slab distance: two float operations, with a margin.
constexpr float SlabSlack = 4.0f * std::numeric_limits<float>::epsilon();

bool HitBox(const Point3& lo, const Point3& hi, const Point3& origin, const Point3& invDir,
            float tMin, float tMax) {
    for (int a = 0; a < 3; ++a) {
        float t0 = (lo[a] - origin[a]) * invDir[a];
        float t1 = (hi[a] - origin[a]) * invDir[a];
        if (t0 > t1) std::swap(t0, t1);
        // Widened by the rounding of the two steps above: a ray through a face's edge on
        // the border of its box (flat boxes of flat meshes) must not miss the box.
        t0 -= std::fabs(t0) * SlabSlack;
        t1 += std::fabs(t1) * SlabSlack;
        // NaN (0 * inf on a slab face) keeps the box: a false positive only costs time.
        if (!(t0 <= tMax) && !std::isnan(t0)) return false;
        if (!(t1 >= tMin) && !std::isnan(t1)) return false;
        if (t0 > tMin) tMin = t0;
        if (t1 < tMax) tMax = t1;
        if (tMin > tMax) return false;
    }
    return true;
}

// The ray in a frame of its own: its main axis kz, the two others, and the shear that
// turns the ray into the kz axis.
struct ShearedRay {
    int kx = 0;
    int ky = 1;
    int kz = 2;
    float sx = 0.0f;
    float sy = 0.0f;
    float sz = 1.0f;

    explicit ShearedRay(const Point3& dir) {
        kz = 0;
        if (std::fabs(dir.y) > std::fabs(dir[kz])) kz = 1;
        if (std::fabs(dir.z) > std::fabs(dir[kz])) kz = 2;
        kx = (kz + 1) % 3;
        ky = (kx + 1) % 3;
        if (dir[kz] < 0.0f) std::swap(kx, ky);  // keeps the corners' winding
        sx = dir[kx] / dir[kz];
        sy = dir[ky] / dir[kz];
        sz = 1.0f / dir[kz];
    }
};

// Twice the signed area of (a, b) seen along the ray, in double where float answers 0, so
// that a ray exactly on an edge is on one side of it for both faces sharing it.
float EdgeSide(float ax, float ay, float bx, float by) {
    const float side = bx * ay - by * ax;
    if (side != 0.0f) return side;
    return static_cast<float>(static_cast<double>(bx) * ay - static_cast<double>(by) * ax);
}

// Watertight ray-triangle test: each edge's side is computed from the corners alone, in
// the same way for both faces sharing it, so no ray slips between two neighbours. Answers
// the distance along dir and the weights of corners 1 and 2.
bool HitTriangle(const RayTriangle& tri, const Point3& origin, const ShearedRay& ray, float& t,
                 float& u, float& v) {
    const Point3 a = tri.p0 - origin;
    const Point3 b = tri.p1 - origin;
    const Point3 c = tri.p2 - origin;
    const float ax = a[ray.kx] - ray.sx * a[ray.kz];
    const float ay = a[ray.ky] - ray.sy * a[ray.kz];
    const float bx = b[ray.kx] - ray.sx * b[ray.kz];
    const float by = b[ray.ky] - ray.sy * b[ray.kz];
    const float cx = c[ray.kx] - ray.sx * c[ray.kz];
    const float cy = c[ray.ky] - ray.sy * c[ray.kz];
    const float wa = EdgeSide(bx, by, cx, cy);
    const float wb = EdgeSide(cx, cy, ax, ay);
    const float wc = EdgeSide(ax, ay, bx, by);
    if ((wa < 0.0f || wb < 0.0f || wc < 0.0f) && (wa > 0.0f || wb > 0.0f || wc > 0.0f))
        return false;
    const float det = wa + wb + wc;
    if (det == 0.0f) return false;
    const float depth =
        wa * (ray.sz * a[ray.kz]) + wb * (ray.sz * b[ray.kz]) + wc * (ray.sz * c[ray.kz]);
    const float inv = 1.0f / det;
    t = depth * inv;
    u = wb * inv;
    v = wc * inv;
    return true;
}

}  // namespace

// Builds the tree in two phases: the top levels breadth-first, each level's ranges measured
// in fixed chunks and split side by side, then every range of at most SubtreeSize triangles as
// a subtree of its own node list. A split depends only on its range, never on the threads,
// so the tree is the same for any number of them; the lists are then laid out depth-first.
class RayTreeBuilder {
public:
    using Node = RayCaster::Node;

    RayTreeBuilder(RayCaster& c, int workerCount)
        : triangles(c.triangles), order(c.order), stacked(c.stacked), workers(workerCount) {
        centroids.resize(triangles.size());
        stacked.assign(triangles.size(), 0);
        ParallelFor(workers, ChunkCount(static_cast<int>(triangles.size())), [&](int chunk) {
            const int end =
                std::min((chunk + 1) * MeasureChunk, static_cast<int>(triangles.size()));
            for (int i = chunk * MeasureChunk; i < end; ++i) {
                const RayTriangle& t = triangles[static_cast<std::size_t>(i)];
                order[static_cast<std::size_t>(i)] = i;
                centroids[static_cast<std::size_t>(i)] =
                    t.p0 + ((t.p1 - t.p0) + (t.p2 - t.p0)) * (1.0f / 3.0f);
            }
        });
    }

    void Build(UninitializedList<Node>& nodes) {
        const int count = static_cast<int>(triangles.size());
        TopNode root;
        root.end = count;
        top.push_back(root);
        if (count <= SubtreeSize) {
            top[0].kind = TopKind::Subtree;
            top[0].subtree = 0;
            subtreeRoots.push_back(0);
        } else {
            SplitTopLevels();
        }
        std::vector<std::vector<Node>> subtrees(subtreeRoots.size());
        ParallelFor(workers, static_cast<int>(subtrees.size()), [&](int s) {
            const TopNode& root = top[static_cast<std::size_t>(subtreeRoots[s])];
            subtrees[s].reserve(static_cast<std::size_t>(root.end - root.begin) / 2 + 1);
            BuildSubtree(root.begin, root.end, subtrees[s]);
        });
        LayOut(subtrees, nodes);
    }

private:
    static constexpr int LeafSize = 4;
    // Ranges up to this size are built as one subtree by one thread.
    static constexpr int SubtreeSize = 8192;
    // The top levels measure their ranges in chunks of this many triangles.
    static constexpr int MeasureChunk = 16384;
    static constexpr float Huge = std::numeric_limits<float>::max();

    // The box of a range's triangles and the box of their centroids. Minima and maxima are
    // exact, so chunks merge into the same box in any order.
    struct RangeBox {
        Point3 lo{Huge, Huge, Huge};
        Point3 hi{-Huge, -Huge, -Huge};
        Point3 centroidLo{Huge, Huge, Huge};
        Point3 centroidHi{-Huge, -Huge, -Huge};

        void Grow(const RangeBox& b) {
            Widen(lo, hi, b.lo);
            Widen(lo, hi, b.hi);
            Widen(centroidLo, centroidHi, b.centroidLo);
            Widen(centroidLo, centroidHi, b.centroidHi);
        }
    };
    enum class TopKind { Pending, Inner, Leaf, Subtree };
    struct TopNode {
        int begin = 0;  // range in order
        int end = 0;
        TopKind kind = TopKind::Pending;
        RangeBox box;
        int left = -1;  // inner: top node indices
        int right = -1;
        int subtree = -1;  // subtree: its node list
        int axis = 0;      // inner: the split's
    };

    static void Widen(Point3& lo, Point3& hi, const Point3& p) {
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], p[a]);
            hi[a] = std::max(hi[a], p[a]);
        }
    }
    static int ChunkCount(int size) { return (size + MeasureChunk - 1) / MeasureChunk; }
    static int InnerCount(int axis) { return -1 - axis; }

    RangeBox Measure(int begin, int end) const {
        RangeBox b;
        for (int i = begin; i < end; ++i) {
            const auto ti = static_cast<std::size_t>(order[static_cast<std::size_t>(i)]);
            const RayTriangle& t = triangles[ti];
            for (const Point3& p : {t.p0, t.p1, t.p2})
                Widen(b.lo, b.hi, p);
            Widen(b.centroidLo, b.centroidHi, centroids[ti]);
        }
        return b;
    }

    // The centroids' widest axis, and whether the range is split along it: not a range of
    // at most LeafSize triangles or one whose centroids coincide.
    static bool SplitAxis(int begin, int end, const RangeBox& box, int& axis) {
        axis = 0;
        const Point3 extent = box.centroidHi - box.centroidLo;
        if (extent.y > extent[axis]) axis = 1;
        if (extent.z > extent[axis]) axis = 2;
        return end - begin > LeafSize && extent[axis] > 0.0f;
    }

    // -1 for a leaf; otherwise partitions the range at its middle along the centroids' widest
    // axis and answers the middle, and the axis.
    int Split(int begin, int end, const RangeBox& box, int& axis) {
        if (!SplitAxis(begin, end, box, axis)) return -1;
        const int mid = (begin + end) / 2;
        // Ties broken by index, so the tree is the same on every run.
        std::nth_element(order.begin() + begin, order.begin() + mid, order.begin() + end,
                         [&](int a, int b) {
                             float ca = centroids[static_cast<std::size_t>(a)][axis];
                             float cb = centroids[static_cast<std::size_t>(b)][axis];
                             return ca < cb || (ca == cb && a < b);
                         });
        return mid;
    }

    // A leaf's range: more than LeafSize triangles only where their centroids coincide,
    // as in a stack of copies of one triangle, where every ray through one would test them
    // all. Keeps one of each set of triangles with the very same corners, the lowest index,
    // at the front of the range in index order, marks it stacked when it has copies and
    // answers the end of what is kept.
    int KeepDistinct(int begin, int end) {
        if (end - begin <= LeafSize) return end;
        using Corners = std::array<std::uint32_t, 9>;
        auto cornersOf = [&](int i) {
            const RayTriangle& t = triangles[static_cast<std::size_t>(i)];
            Corners c{};
            std::size_t k = 0;
            for (const Point3& p : {t.p0, t.p1, t.p2})
                for (int a = 0; a < 3; ++a)
                    c[k++] = std::bit_cast<std::uint32_t>(p[a]);
            return c;
        };
        const auto first = order.begin() + begin;
        const auto last = order.begin() + end;
        std::sort(first, last, [&](int a, int b) {
            const Corners ca = cornersOf(a);
            const Corners cb = cornersOf(b);
            return ca < cb || (ca == cb && a < b);
        });
        auto kept = first;
        for (auto it = first; it != last;) {
            const Corners c = cornersOf(*it);
            auto copies = it + 1;
            while (copies != last && cornersOf(*copies) == c)
                ++copies;
            if (copies - it > 1) stacked[static_cast<std::size_t>(*it)] = 1;
            *kept++ = *it;
            it = copies;
        }
        std::sort(first, kept);
        return begin + static_cast<int>(kept - first);
    }

    int BuildSubtree(int begin, int end, std::vector<Node>& nodes) {
        const int index = static_cast<int>(nodes.size());
        const RangeBox box = Measure(begin, end);
        nodes.push_back({box.lo, box.hi, begin, end - begin});
        int axis = 0;
        const int mid = Split(begin, end, box, axis);
        if (mid < 0) {
            nodes[static_cast<std::size_t>(index)].count = KeepDistinct(begin, end) - begin;
            return index;
        }
        BuildSubtree(begin, mid, nodes);
        const int right = BuildSubtree(mid, end, nodes);
        nodes[static_cast<std::size_t>(index)].first = right;
        nodes[static_cast<std::size_t>(index)].count = InnerCount(axis);
        return index;
    }

    // Sortable bits of a centroid coordinate: the keys' unsigned order is the floats' order,
    // and -0 and +0, which compare equal, have one key.
    static std::uint32_t SortKey(float c) {
        const auto bits = std::bit_cast<std::uint32_t>(c == 0.0f ? 0.0f : c);
        return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
    }

    // A chunk of a top range, measured, counted and partitioned on its own.
    struct Chunk {
        int node = 0;  // index in the level
        int begin = 0;
        int end = 0;
        RangeBox box;
        int less = 0;  // keys below the pivot
        int equal = 0;
    };
    // The split of one range of a level: the key of the triangle that lands at the middle,
    // found digit by digit, and how many triangles with that key go left.
    struct TopSplit {
        bool split = false;
        int firstChunk = 0;
        int endChunk = 0;
        std::uint32_t pivot = 0;
        int rank = 0;  // of the middle among the keys matching pivot so far
    };

    std::uint32_t KeyAt(int i, int axis) const {
        return SortKey(
            centroids[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])][axis]);
    }

    // Partitions every range of a level at its middle, with all workers on every range: a
    // radix select finds the middle's key from per-chunk digit counts, then each chunk writes
    // its lower and upper triangles to places counted before it. The halves hold the same
    // triangles as nth_element by (centroid, index) would give and keep their index order,
    // so ties fall to the lower index and the tree does not depend on the thread count.
    void PartitionLevel(const std::vector<int>& level, std::vector<Chunk>& chunks,
                        std::vector<TopSplit>& splits) {
        constexpr int DigitBits[3] = {11, 11, 10};
        constexpr int Digits = 1 << 11;
        std::vector<std::array<int, Digits>> counts(chunks.size());
        keys.resize(order.size());
        partitioned.resize(order.size());
        std::uint32_t matched = 0;  // the key bits selected so far
        int shift = 32;
        for (const int bits : DigitBits) {
            shift -= bits;
            const std::uint32_t digitMask = (std::uint32_t{1} << bits) - 1;
            ParallelFor(workers, static_cast<int>(chunks.size()), [&](int c) {
                std::array<int, Digits>& count = counts[static_cast<std::size_t>(c)];
                count.fill(0);
                const Chunk& chunk = chunks[static_cast<std::size_t>(c)];
                const TopSplit& split = splits[static_cast<std::size_t>(chunk.node)];
                if (!split.split) return;
                const int axis = top[static_cast<std::size_t>(level[chunk.node])].axis;
                for (int i = chunk.begin; i < chunk.end; ++i) {
                    std::uint32_t& key = keys[static_cast<std::size_t>(i)];
                    // The first pass gathers the keys, the others read them in order.
                    if (matched == 0) key = KeyAt(i, axis);
                    if ((key & matched) == split.pivot) ++count[key >> shift & digitMask];
                }
            });
            // A few thousand sums per range: not worth the threads. Each chunk's keys below
            // the chosen digit are below the pivot too.
            for (TopSplit& split : splits) {
                if (!split.split) continue;
                std::uint32_t d = 0;
                for (;; ++d) {
                    int inDigit = 0;
                    for (int c = split.firstChunk; c < split.endChunk; ++c)
                        inDigit += counts[static_cast<std::size_t>(c)][d];
                    if (split.rank < inDigit || d == digitMask) break;
                    split.rank -= inDigit;
                }
                split.pivot |= d << shift;
                for (int c = split.firstChunk; c < split.endChunk; ++c) {
                    Chunk& chunk = chunks[static_cast<std::size_t>(c)];
                    const std::array<int, Digits>& count = counts[static_cast<std::size_t>(c)];
                    chunk.less += std::accumulate(count.begin(), count.begin() + d, 0);
                    chunk.equal = count[d];
                }
            }
            matched |= digitMask << shift;
        }
        // Where each chunk's lower and upper triangles go, and how many of its pivot keys go
        // lower, from the chunks before it in the range.
        struct Place {
            int lower = 0;
            int upper = 0;
            int equalLeft = 0;
        };
        std::vector<Place> places(chunks.size());
        for (std::size_t n = 0; n < splits.size(); ++n) {
            const TopSplit& split = splits[n];
            if (!split.split) continue;
            const TopNode& node = top[static_cast<std::size_t>(level[n])];
            const int mid = (node.begin + node.end) / 2;
            int lower = node.begin;
            int upper = mid;
            int equalLeft = split.rank;
            for (int c = split.firstChunk; c < split.endChunk; ++c) {
                const Chunk& chunk = chunks[static_cast<std::size_t>(c)];
                const int goLeft = chunk.less + std::min(chunk.equal, equalLeft);
                places[static_cast<std::size_t>(c)] = {lower, upper, equalLeft};
                lower += goLeft;
                upper += chunk.end - chunk.begin - goLeft;
                equalLeft -= std::min(chunk.equal, equalLeft);
            }
        }
        ParallelFor(workers, static_cast<int>(chunks.size()), [&](int c) {
            const Chunk& chunk = chunks[static_cast<std::size_t>(c)];
            const TopSplit& split = splits[static_cast<std::size_t>(chunk.node)];
            if (!split.split) return;
            Place at = places[static_cast<std::size_t>(c)];
            for (int i = chunk.begin; i < chunk.end; ++i) {
                const std::uint32_t key = keys[static_cast<std::size_t>(i)];
                bool left = key < split.pivot;
                if (key == split.pivot && at.equalLeft > 0) {
                    left = true;
                    --at.equalLeft;
                }
                partitioned[static_cast<std::size_t>(left ? at.lower++ : at.upper++)] =
                    order[static_cast<std::size_t>(i)];
            }
        });
        ParallelFor(workers, static_cast<int>(chunks.size()), [&](int c) {
            const Chunk& chunk = chunks[static_cast<std::size_t>(c)];
            if (!splits[static_cast<std::size_t>(chunk.node)].split) return;
            std::copy(partitioned.begin() + chunk.begin, partitioned.begin() + chunk.end,
                      order.begin() + chunk.begin);
        });
    }

    // Splits the ranges larger than a subtree, one level at a time.
    void SplitTopLevels() {
        std::vector<int> level{0};
        while (!level.empty()) {
            std::vector<Chunk> chunks;
            std::vector<TopSplit> splits(level.size());
            for (std::size_t n = 0; n < level.size(); ++n) {
                const TopNode& node = top[static_cast<std::size_t>(level[n])];
                splits[n].firstChunk = static_cast<int>(chunks.size());
                for (int b = node.begin; b < node.end; b += MeasureChunk)
                    chunks.push_back(
                        {static_cast<int>(n), b, std::min(b + MeasureChunk, node.end), {}});
                splits[n].endChunk = static_cast<int>(chunks.size());
            }
            ParallelFor(workers, static_cast<int>(chunks.size()),
                        [&](int c) { chunks[c].box = Measure(chunks[c].begin, chunks[c].end); });
            for (std::size_t n = 0; n < level.size(); ++n) {
                TopNode& node = top[static_cast<std::size_t>(level[n])];
                for (int c = splits[n].firstChunk; c < splits[n].endChunk; ++c)
                    node.box.Grow(chunks[static_cast<std::size_t>(c)].box);
                splits[n].split = SplitAxis(node.begin, node.end, node.box, node.axis);
                splits[n].rank = (node.begin + node.end) / 2 - node.begin;
            }
            PartitionLevel(level, chunks, splits);
            std::vector<int> next;
            for (std::size_t n = 0; n < level.size(); ++n) {
                const auto t = static_cast<std::size_t>(level[n]);
                if (!splits[n].split) {
                    top[t].kind = TopKind::Leaf;
                    top[t].end = KeepDistinct(top[t].begin, top[t].end);
                    continue;
                }
                const int mid = (top[t].begin + top[t].end) / 2;
                top[t].kind = TopKind::Inner;
                top[t].left = AddTopChild(top[t].begin, mid, next);
                top[t].right = AddTopChild(mid, top[t].end, next);
            }
            level = std::move(next);
        }
    }

    int AddTopChild(int begin, int end, std::vector<int>& next) {
        const int index = static_cast<int>(top.size());
        TopNode child;
        child.begin = begin;
        child.end = end;
        if (end - begin <= SubtreeSize) {
            child.kind = TopKind::Subtree;
            child.subtree = static_cast<int>(subtreeRoots.size());
            subtreeRoots.push_back(index);
        } else {
            next.push_back(index);
        }
        top.push_back(child);
        return index;
    }

    // Depth-first, left child next to its parent: each subtree's list copied to its place
    // with its right-child indices moved along, then the top nodes put in theirs. The list
    // is sized unset, so its pages are first touched by the threads copying the subtrees
    // rather than by the few top nodes spread over all of them.
    void LayOut(const std::vector<std::vector<Node>>& subtrees, UninitializedList<Node>& nodes) {
        std::size_t total = top.size();
        for (const std::vector<Node>& s : subtrees)
            total += s.size();
        nodes.clear();
        nodes.reserve(total);
        std::vector<int> base(subtrees.size());
        std::vector<std::pair<std::size_t, Node>> topNodes;
        PlaceTop(0, subtrees, base, nodes, topNodes);
        ParallelFor(workers, static_cast<int>(subtrees.size()), [&](int s) {
            const int offset = base[static_cast<std::size_t>(s)];
            Node* out = nodes.data() + offset;
            for (const Node& n : subtrees[static_cast<std::size_t>(s)]) {
                *out = n;
                if (n.count < 0) out->first += offset;
                ++out;
            }
        });
        for (const auto& [index, node] : topNodes)
            nodes[index] = node;
    }

    void PlaceTop(int t, const std::vector<std::vector<Node>>& subtrees, std::vector<int>& base,
                  UninitializedList<Node>& nodes,
                  std::vector<std::pair<std::size_t, Node>>& topNodes) {
        const TopNode& node = top[static_cast<std::size_t>(t)];
        if (node.kind == TopKind::Subtree) {
            base[static_cast<std::size_t>(node.subtree)] = static_cast<int>(nodes.size());
            nodes.resize(nodes.size() + subtrees[static_cast<std::size_t>(node.subtree)].size());
            return;
        }
        const std::size_t placed = topNodes.size();
        topNodes.emplace_back(nodes.size(),
                              Node{node.box.lo, node.box.hi, node.begin, node.end - node.begin});
        nodes.resize(nodes.size() + 1);
        if (node.kind == TopKind::Leaf) return;
        PlaceTop(node.left, subtrees, base, nodes, topNodes);
        topNodes[placed].second.first = static_cast<int>(nodes.size());
        topNodes[placed].second.count = InnerCount(node.axis);
        PlaceTop(node.right, subtrees, base, nodes, topNodes);
    }

    const std::vector<RayTriangle>& triangles;
    std::vector<int>& order;
    std::vector<std::uint8_t>& stacked;
    std::vector<Point3> centroids;
    // By place in order: a level's centroid keys, and its halves before they go back.
    UninitializedList<std::uint32_t> keys;
    UninitializedList<int> partitioned;
    int workers = 1;
    std::vector<TopNode> top;
    std::vector<int> subtreeRoots;  // top node indices, by subtree
};

RayCaster::RayCaster(std::vector<RayTriangle> tris, std::vector<Point4> clipPlanes, int workerCount)
    : triangles(std::move(tris)), planes(std::move(clipPlanes)) {
    order.resize(triangles.size());
    if (triangles.empty()) return;
    RayTreeBuilder builder(*this, workerCount);
    builder.Build(nodes);
}

bool RayCaster::Accept(const Point3& p) const {
    for (const Point4& c : planes)
        if (c.x * p.x + c.y * p.y + c.z * p.z + c.w < 0.0f) return false;
    return true;
}

RayHit RayCaster::Intersect(const Point3& origin, const Point3& dir, float tMin, float tMax) const {
    RayHit best;
    if (nodes.empty()) return best;
    Point3 invDir(1.0f / dir.x, 1.0f / dir.y, 1.0f / dir.z);
    const ShearedRay ray(dir);
    int stack[MaxDepth * 2];
    int top = 0;
    stack[top++] = 0;
    float limit = tMax;
    while (top > 0) {
        const Node& node = nodes[stack[--top]];
        if (!HitBox(node.lo, node.hi, origin, invDir, tMin, limit)) continue;
        if (node.count > 0) {
            for (int i = node.first; i < node.first + node.count; ++i) {
                int ti = order[i];
                float t, u, v;
                if (!HitTriangle(triangles[ti], origin, ray, t, u, v)) continue;
                if (t <= tMin || t > limit) continue;
                if (t == limit && best.triangle >= 0 && ti > best.triangle) continue;
                if (!planes.empty() && !Accept(origin + dir * t)) continue;
                best = {t, u, v, ti};
                limit = t;
            }
        } else if (top + 2 <= MaxDepth * 2) {
            // The child nearer along the ray first: its hits shorten the limit that culls
            // the other. The nearest hit does not depend on the order.
            const int left = static_cast<int>(&node - nodes.data()) + 1;
            const bool rightFirst = dir[-1 - node.count] < 0.0f;
            stack[top++] = rightFirst ? left : node.first;
            stack[top++] = rightFirst ? node.first : left;
        }
    }
    return best;
}

bool RayCaster::Occluded(const Point3& origin, const Point3& dir, float tMin, float tMax,
                         int skipTriangle) const {
    if (nodes.empty()) return false;
    Point3 invDir(1.0f / dir.x, 1.0f / dir.y, 1.0f / dir.z);
    const ShearedRay ray(dir);
    int stack[MaxDepth * 2];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& node = nodes[stack[--top]];
        if (!HitBox(node.lo, node.hi, origin, invDir, tMin, tMax)) continue;
        if (node.count > 0) {
            for (int i = node.first; i < node.first + node.count; ++i) {
                int ti = order[i];
                if (ti == skipTriangle && stacked[static_cast<std::size_t>(ti)] == 0) continue;
                float t, u, v;
                if (HitTriangle(triangles[ti], origin, ray, t, u, v) && t > tMin && t < tMax)
                    return true;
            }
        } else if (top + 2 <= MaxDepth * 2) {
            stack[top++] = node.first;
            stack[top++] = static_cast<int>(&node - nodes.data()) + 1;
        }
    }
    return false;
}

}  // namespace host
