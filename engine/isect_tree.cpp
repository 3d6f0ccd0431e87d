#include "engine/isect_tree.h"
#include "engine/chunked_task.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <utility>

#include "engine/render_object.h"
#include "engine/render_object_info_ex.h"
#include "engine/scene.h"

namespace Lnt4Lib {
namespace {

// Splits stop at this depth and leaf making takes over, so no leaf lies deeper than
// MaxTreeDepth - 1 and the walks' stacks never overflow.
constexpr int MaxSplitDepth = MaxTreeDepth - 2;
constexpr int BinCount = 9;
constexpr int WideBin = 8;  // faces too big in both directions
// Ranges of at least this many positions are split by the helpers of a build in parts, in
// chunks of SplitChunkPositions.
constexpr std::int32_t ParallelSplitPositions = 65536;
constexpr std::int32_t SplitChunkPositions = 16384;

// The build's scratch, reused at every level. The position arrays are shared by the
// builders of disjoint subtrees, which touch disjoint ranges of them.
struct DivideWork {
    std::array<std::int32_t, BinCount> binCounts{};
    std::array<Box2, BinCount> binBoxes{};
    std::array<std::int32_t, BinCount> binTargets{};
    std::array<CenterSum, BinCount> binSums{};
    unsigned char* binOfItem = nullptr;  // by position
    Box2* boxes = nullptr;               // by position: the face box of faceIndices[p]
    std::int32_t* scratch = nullptr;     // by position
    Box2* boxScratch = nullptr;          // by position
};

double Area(const Box2& box) {
    return double(box.Width()) * double(box.Height());
}

// One chunk's share of a split's bins.
struct BinTally {
    std::array<std::int32_t, BinCount> counts{};
    std::array<Box2, BinCount> boxes{};
};

class TreeBuilder {
public:
    // With steps, large ranges are split in chunks that steps runs (see SharedSteps).
    TreeBuilder(std::vector<std::int32_t>& faceIndices, const TreeBuildScratch& scratch,
                SharedSteps* steps = nullptr)
        : faceIndices(faceIndices), steps(steps) {
        work.binOfItem = scratch.binOfItem;
        work.boxes = scratch.boxes;
        work.scratch = scratch.indices;
        work.boxScratch = scratch.boxes2;
    }

    // The centre sum of positions first to last - 1, added in position order.
    CenterSum SumCenters(std::int32_t first, std::int32_t last) const {
        CenterSum sum;
        for (std::int32_t p = first; p < last; ++p) {
            const Point2 c = work.boxes[p].Center();
            sum.x += c.x;
            sum.y += c.y;
        }
        return sum;
    }

    // Divides record `root` and everything below it. Children are appended before any of
    // them is divided, and divided depth first in bin order. With `deferred`, ranges of at
    // most `cut` positions below the root are not divided but listed, in the order the
    // serial build reaches them. `sum` is the root range's centre sum.
    void Build(ChunkArray<TreeTmpInfo>& records, std::size_t root, const Box2& box, int depth,
               CenterSum sum, std::int64_t cut = 0,
               std::vector<DeferredSubtree>* deferred = nullptr) {
        std::vector<Pending> pending{{root, box, depth, sum}};
        std::vector<Pending> children;
        while (!pending.empty()) {
            const Pending job = pending.back();
            pending.pop_back();
            const TreeTmpInfo& record = records[job.record];
            if (deferred != nullptr && job.record != root && record.last - record.first <= cut) {
                deferred->push_back({job.record, job.box, job.depth, records.Size(), job.sum});
                continue;
            }
            children.clear();
            Divide(records, job, children);
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                pending.push_back(*it);
        }
    }

private:
    struct Pending {
        std::size_t record;
        Box2 box;
        int depth;
        CenterSum sum;
    };

    void Divide(ChunkArray<TreeTmpInfo>& records, const Pending& job,
                std::vector<Pending>& children) {
        TreeTmpInfo& record = records[job.record];
        const std::int32_t first = record.first;
        const std::int32_t last = record.last;
        const std::int32_t n = last - first;
        if (n <= 2 || job.depth >= MaxSplitDepth || !Split(first, last, job.box, job.sum)) {
            MakeLeaves(records, job.record);
            return;
        }
        // Chunked records stay in place while children are appended.
        record.inner = true;
        record.first = static_cast<std::int32_t>(records.Size());
        std::int32_t start = first;
        for (int k = 0; k < BinCount; ++k) {
            const auto i = static_cast<std::size_t>(k);
            const std::int32_t count = work.binCounts[i];
            if (count == 0) continue;
            children.push_back({records.Size(), work.binBoxes[i], job.depth + 1, work.binSums[i]});
            records.Append({start, start + count, false});
            start += count;
        }
        record.last = static_cast<std::int32_t>(records.Size());
    }

    // Bins the positions and, when the split pays, partitions them by target bin, boxes
    // along, and sums each child's centres in its new order. Answers whether it split; the
    // bins then give the children.
    bool Split(std::int32_t first, std::int32_t last, const Box2& parentBox, CenterSum sum) {
        work.binCounts.fill(0);
        work.binBoxes.fill(Box2{});
        for (int k = 0; k < BinCount; ++k)
            work.binTargets[static_cast<std::size_t>(k)] = k;

        const double n = last - first;
        const Point2 mean{static_cast<float>(sum.x / n), static_cast<float>(sum.y / n)};
        const float halfWidth = parentBox.Width() * 0.5f;
        const float halfHeight = parentBox.Height() * 0.5f;
        auto binOf = [&](const Box2& box) {
            const Point2 c = box.Center();
            const int h = !(box.Width() < halfWidth) ? 2 : (c.x < mean.x ? 0 : 1);
            const int v = !(box.Height() < halfHeight) ? 2 : (c.y < mean.y ? 0 : 1);
            return h + 3 * v;
        };
        const bool parallel = steps != nullptr && last - first >= ParallelSplitPositions;
        if (parallel) {
            BinInChunks(first, last, binOf);
        } else {
            BinRange(first, last, binOf, work.binCounts, work.binBoxes);
        }

        // A bin that does not pay for itself joins the wide bin. An empty bin adds no term:
        // its empty box would make inf * 0 = NaN and block every split.
        const double parentArea = Area(parentBox);
        auto term = [&](int k) {
            const auto i = static_cast<std::size_t>(k);
            return (Area(work.binBoxes[i]) - parentArea) * work.binCounts[i] + 8.0 * parentArea;
        };
        double cost = 0.0;
        const auto wide = static_cast<std::size_t>(WideBin);
        for (int k = 0; k < WideBin; ++k) {
            const auto i = static_cast<std::size_t>(k);
            if (work.binCounts[i] == 0) continue;
            const double t = term(k);
            if (t >= 0.0) {
                work.binTargets[i] = WideBin;
                work.binCounts[wide] += work.binCounts[i];
                work.binBoxes[wide].Extend(work.binBoxes[i]);
                work.binCounts[i] = 0;
                work.binBoxes[i] = Box2{};
            } else {
                cost += t;
            }
        }
        if (work.binCounts[wide] > 0) cost += term(WideBin);
        // NaN (from infinite boxes) counts as not paying.
        if (!(cost < 0.0)) return false;
        if (parallel) {
            PartitionInChunks(first, last);
            return true;
        }

        // Stable counting sort by target bin.
        std::array<std::int32_t, BinCount> offset{};
        std::int32_t running = first;
        for (std::size_t k = 0; k < offset.size(); ++k) {
            offset[k] = running;
            running += work.binCounts[k];
        }
        work.binSums.fill(CenterSum{});
        for (std::int32_t p = first; p < last; ++p) {
            const auto bin = static_cast<std::size_t>(work.binOfItem[p]);
            const auto target = static_cast<std::size_t>(work.binTargets[bin]);
            const std::int32_t to = offset[target]++;
            const Box2 box = work.boxes[p];
            ::new (static_cast<void*>(work.scratch + to))
                std::int32_t(faceIndices[static_cast<std::size_t>(p)]);
            ::new (static_cast<void*>(work.boxScratch + to)) Box2(box);
            const Point2 c = box.Center();
            work.binSums[target].x += c.x;
            work.binSums[target].y += c.y;
        }
        std::copy(work.scratch + first, work.scratch + last, faceIndices.begin() + first);
        std::copy(work.boxScratch + first, work.boxScratch + last, work.boxes + first);
        return true;
    }

    // Small ranges become a leaf; larger ones an inner node over leaves of about 64
    // positions. The two triangles of one cut face stay in one leaf.
    void MakeLeaves(ChunkArray<TreeTmpInfo>& records, std::size_t index) {
        const std::int32_t first = records[index].first;
        const std::int32_t last = records[index].last;
        const std::int64_t n = last - first;
        if (n < MaxLeafPositions) {
            records[index].inner = false;
            return;
        }
        const std::int64_t k = (n + MaxLeafPositions - 1) / MaxLeafPositions;
        const auto childStart = static_cast<std::int32_t>(records.Size());
        std::int32_t start = first;
        for (std::int64_t j = 0; j < k; ++j) {
            auto end = static_cast<std::int32_t>(first + ((j + 1) * n) / k);
            if (j + 1 < k && faceIndices[static_cast<std::size_t>(end - 1)] ==
                                 faceIndices[static_cast<std::size_t>(end)]) {
                ++end;
            }
            records.Append({start, end, false});
            start = end;
        }
        TreeTmpInfo& record = records[index];
        record.inner = true;
        record.first = childStart;
        record.last = static_cast<std::int32_t>(records.Size());
    }

    std::int32_t ChunkCount(std::int32_t first, std::int32_t last) const {
        return (last - first + SplitChunkPositions - 1) / SplitChunkPositions;
    }

    // Bins the positions begin..end, counting and bounding them into counts and boxes.
    template <typename BinOf>
    void BinRange(std::int32_t begin, std::int32_t end, BinOf& binOf,
                  std::array<std::int32_t, BinCount>& counts, std::array<Box2, BinCount>& boxes) {
        for (std::int32_t p = begin; p < end; ++p) {
            const Box2 box = work.boxes[p];
            const int bin = binOf(box);
            work.binOfItem[p] = static_cast<unsigned char>(bin);
            ++counts[static_cast<std::size_t>(bin)];
            boxes[static_cast<std::size_t>(bin)].Extend(box);
        }
    }
    // The binning of Split over chunks of positions. Counts add up exactly, and a box union
    // keeps the first of equal extremes in position order when merged in chunk order, so the
    // bins are bit for bit the serial ones.
    template <typename BinOf>
    void BinInChunks(std::int32_t first, std::int32_t last, BinOf&& binOf) {
        const std::int32_t chunks = ChunkCount(first, last);
        tallies.assign(static_cast<std::size_t>(chunks), BinTally{});
        steps->Run(chunks, [&](std::int32_t chunk) {
            BinTally& tally = tallies[static_cast<std::size_t>(chunk)];
            const std::int32_t begin = first + chunk * SplitChunkPositions;
            const std::int32_t end = std::min(last, begin + SplitChunkPositions);
            BinRange(begin, end, binOf, tally.counts, tally.boxes);
        });
        for (const BinTally& tally : tallies) {
            for (std::size_t k = 0; k < BinCount; ++k) {
                work.binCounts[k] += tally.counts[k];
                work.binBoxes[k].Extend(tally.boxes[k]);
            }
        }
    }

    // The stable counting sort of Split over the chunks of BinInChunks: each chunk writes its
    // positions of every target after those of the chunks before it. Each child's centre sum
    // is then added in its new order, which is the order the serial sort adds it in.
    void PartitionInChunks(std::int32_t first, std::int32_t last) {
        const std::int32_t chunks = ChunkCount(first, last);
        std::array<std::int32_t, BinCount> offset{};
        std::int32_t running = first;
        for (std::size_t t = 0; t < BinCount; ++t) {
            offset[t] = running;
            running += work.binCounts[t];
        }
        chunkStarts.resize(static_cast<std::size_t>(chunks));
        std::array<std::int32_t, BinCount> next = offset;
        for (std::size_t c = 0; c < chunkStarts.size(); ++c) {
            std::array<std::int32_t, BinCount> count{};
            for (std::size_t b = 0; b < BinCount; ++b)
                count[static_cast<std::size_t>(work.binTargets[b])] += tallies[c].counts[b];
            for (std::size_t t = 0; t < BinCount; ++t) {
                chunkStarts[c][t] = next[t];
                next[t] += count[t];
            }
        }
        steps->Run(chunks, [&](std::int32_t chunk) {
            std::array<std::int32_t, BinCount> to = chunkStarts[static_cast<std::size_t>(chunk)];
            const std::int32_t begin = first + chunk * SplitChunkPositions;
            const std::int32_t end = std::min(last, begin + SplitChunkPositions);
            for (std::int32_t p = begin; p < end; ++p) {
                const auto bin = static_cast<std::size_t>(work.binOfItem[p]);
                const auto target = static_cast<std::size_t>(work.binTargets[bin]);
                const std::int32_t at = to[target]++;
                ::new (static_cast<void*>(work.scratch + at))
                    std::int32_t(faceIndices[static_cast<std::size_t>(p)]);
                ::new (static_cast<void*>(work.boxScratch + at)) Box2(work.boxes[p]);
            }
        });
        steps->Run(chunks, [&](std::int32_t chunk) {
            const std::int32_t begin = first + chunk * SplitChunkPositions;
            const std::int32_t end = std::min(last, begin + SplitChunkPositions);
            std::copy(work.scratch + begin, work.scratch + end, faceIndices.begin() + begin);
            std::copy(work.boxScratch + begin, work.boxScratch + end, work.boxes + begin);
        });
        steps->Run(BinCount, [&](std::int32_t target) {
            const auto t = static_cast<std::size_t>(target);
            CenterSum sum;
            for (std::int32_t p = offset[t]; p < offset[t] + work.binCounts[t]; ++p) {
                const Point2 c = work.boxes[p].Center();
                sum.x += c.x;
                sum.y += c.y;
            }
            work.binSums[t] = sum;
        });
    }

    std::vector<std::int32_t>& faceIndices;
    SharedSteps* steps;
    DivideWork work;
    std::vector<BinTally> tallies;  // per chunk of the split in progress
    std::vector<std::array<std::int32_t, BinCount>> chunkStarts;  // per chunk: first per target
};

// What finishing a leaf reads of the object.
struct LeafInput {
    const SceneView& view;
    const UnfilledList<RenderFace>& faces;
    const UnfilledList<std::uint8_t>& flags;
    const UnfilledList<Point3>& cameraVertices;
    const UnfilledList<Point2>& screenVertices;
    const UnfilledList<Box2>& faceBoxes;
    bool flip;
};

// Sorts a leaf's positions into the groups A, B, C, D, writes their records at their
// positions and builds the leaf's volume. Second triangles of faces with masking disabled
// are dropped; their positions keep empty records.
void FinishLeaf(const LeafInput& in, ISectTree& tree, ISectNode& node,
                std::array<std::vector<std::int32_t>, 4>& groups) {
    for (auto& group : groups)
        group.clear();
    for (std::int32_t p = node.first; p < node.last; ++p) {
        const std::int32_t f = tree.faceIndices[static_cast<std::size_t>(p)];
        const std::uint8_t byte = in.flags[static_cast<std::size_t>(f)];
        const bool second =
            p > node.first && tree.faceIndices[static_cast<std::size_t>(p - 1)] == f;
        if (second) {
            if ((byte & FaceFlag::MaskingDisabled) == 0) groups[3].push_back(f);
        } else if (byte & FaceFlag::IsectDisabled) {
            groups[2].push_back(f);
        } else if (byte & FaceFlag::MaskingDisabled) {
            groups[0].push_back(f);
        } else {
            groups[1].push_back(f);
        }
    }
    std::int32_t p = node.first;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (g == 1) node.occluderStart = p;
        if (g == 2) node.isectEnd = p;
        for (const std::int32_t f : groups[g]) {
            const auto fi = static_cast<std::size_t>(f);
            const std::uint8_t byte = in.flags[fi];
            FaceScreenRecord records[2];
            MakeFaceScreenRecords(in.view, in.cameraVertices.data(), in.screenVertices.data(),
                                  in.faces[fi], NearClipCount(byte), (byte & FaceFlag::Back) != 0,
                                  in.flip, &in.faceBoxes[fi], records[0], records[1]);
            const auto position = static_cast<std::size_t>(p++);
            tree.faceIndices[position] = f;
            if (g == 3) {
                tree.faceRecords.Construct(position, records[1]);
                continue;
            }
            tree.faceRecords.Construct(position, records[0]);
            node.zMin = std::min(node.zMin, records[0].zMin);
            node.zMax = std::max(node.zMax, records[0].zMax);
            node.box.Extend(records[0].box);
            node.flags |= byte;
        }
    }
    const std::int32_t kept = p;
    for (; p < node.last; ++p)
        tree.faceRecords.Construct(static_cast<std::size_t>(p), FaceScreenRecord{});
    node.last = kept;
}

}  // namespace

bool FaceRecordFlip(const SceneView& view, const RenderObject& object) {
    return IsMirrored(object) != (view.scale.x * view.scale.y > 0.0f);
}

int MakeFaceScreenRecords(const SceneView& view, const Point3* cameraVertices,
                          const Point2* screenVertices, const RenderFace& face, int nearCount,
                          bool back, bool flip, const Box2* faceBox, FaceScreenRecord& first,
                          FaceScreenRecord& second) {
    if (nearCount < 0 || nearCount > 2) return 0;
    const bool reverse = back != flip;
    Point3 p[3];
    Point2 s[3];
    for (int i = 0; i < 3; ++i) {
        p[i] = cameraVertices[face.v[static_cast<std::size_t>(i)]];
        s[i] = screenVertices[face.v[static_cast<std::size_t>(i)]];
    }
    auto fill = [&](FaceScreenRecord& record, Point2 c0, Point2 c1, Point2 c2, float z0, float z1,
                    float z2) {
        record.p0 = c0;
        record.p1 = c1;
        record.p2 = c2;
        record.zMin = std::min({z0, z1, z2});
        record.zMax = std::max({z0, z1, z2});
        if (faceBox != nullptr) {
            record.box = *faceBox;
        } else {
            record.box = Box2{};
            record.box.Extend(c0);
            record.box.Extend(c1);
            record.box.Extend(c2);
        }
    };
    // The vertex after `i` in the face's turning order, or before it when reversed.
    auto following = [](int i, int step) { return (i + step) % 3; };
    const float nearZ = view.nearZ;
    if (nearCount == 0) {
        if (reverse) {
            fill(first, s[0], s[1], s[2], p[0].z, p[1].z, p[2].z);
        } else {
            fill(first, s[0], s[2], s[1], p[0].z, p[2].z, p[1].z);
        }
        return 1;
    }
    if (nearCount == 1) {
        int c = 0;
        while (c < 2 && !IsNearClipped(view, p[c]))
            ++c;
        int k1 = following(c, 1);
        int k2 = following(c, 2);
        if (reverse) std::swap(k1, k2);
        const Point2 a = ProjectNearCrossing(view, p[c], p[k1]);
        const Point2 b = ProjectNearCrossing(view, p[c], p[k2]);
        fill(first, b, s[k2], s[k1], nearZ, p[k2].z, p[k1].z);
        fill(second, b, s[k1], a, nearZ, p[k1].z, nearZ);
        return 2;
    }
    int i = 0;
    while (i < 2 && IsNearClipped(view, p[i]))
        ++i;
    int j1 = following(i, 1);
    int j2 = following(i, 2);
    if (reverse) std::swap(j1, j2);
    const Point2 a = ProjectNearCrossing(view, p[i], p[j1]);
    const Point2 b = ProjectNearCrossing(view, p[i], p[j2]);
    fill(first, s[i], b, a, p[i].z, nearZ, nearZ);
    return 1;
}

// Leaves finished per chunk of the last stage.
constexpr std::size_t LeavesPerChunk = 256;

ISectTreeBuild::ISectTreeBuild(const Scene* scene, const RenderObject* object,
                               std::int64_t subtreePositions, ISectTree recycled)
    : scene(scene), object(object), subtreePositions(subtreePositions) {
    // Reusing the last tree's storage spares the fresh pages of a new one.
    tree.nodes = std::move(recycled.nodes);
    tree.faceIndices = std::move(recycled.faceIndices);
    tree.faceRecords = std::move(recycled.faceRecords);
    tree.nodes.clear();
    tree.faceIndices.clear();
    tree.faceRecords.clear();
    // The faces are gathered in chunks by every helper, in face order, once the face items
    // are there; the top of the hierarchy is one part.
    preparing.Reset(
        1, [this](std::int32_t) { gathering = Gathers(); },
        [this] {
            const std::size_t faceCount = gathering ? this->object->faces.size() : 0;
            const auto chunks =
                static_cast<std::int32_t>((faceCount + GatherFaces - 1) / GatherFaces);
            gatherOffsets.assign(static_cast<std::size_t>(chunks), 0);
            counting.Reset(
                chunks, [this](std::int32_t c) { CountPositions(c); },
                [this] {
                    if (gathering) SizePositions();
                });
            writing.Reset(chunks, [this](std::int32_t c) { WritePositions(c); });
        });
    top.Reset(
        1,
        [this](std::int32_t) {
            struct CloseOnExit {
                SharedSteps& steps;
                ~CloseOnExit() { steps.Close(); }
            } close{topSteps};
            BuildTop();
        },
        [this] { StartSubtrees(); });
}

ISectTreeBuild::~ISectTreeBuild() = default;

void ISectTreeBuild::Help() {
    HelpGather();
    top.RunUnclaimed();
    topSteps.Help();
    top.Run();
    subtrees.Run();
    leaves.Run();
}

void ISectTreeBuild::HelpGather() {
    // The gathering reads the face items; their chunks come before it.
    if (object != nullptr && object->info) object->info->HelpComputeFaceData();
    preparing.Run();
    counting.Run();
    writing.Run();
}

void ISectTreeBuild::HelpStart() {
    HelpGather();
    top.RunUnclaimed();
}

ISectTree ISectTreeBuild::Take() {
    Help();
    return std::move(tree);
}

// Whether the object has faces for a tree; sets faceBoxes and bounds when it does.
bool ISectTreeBuild::Gathers() {
    if (scene == nullptr || object == nullptr || !object->info) return false;
    RenderObjectInfoEx& info = *object->info;
    if (info.screenRect.IsEmpty()) return false;
    const FaceBoundingPack& pack = info.faceBounds.Get();
    if (pack.bounds.IsEmpty()) return false;
    faceBoxes = &pack.faceBoxes;
    bounds = pack.bounds;
    return true;
}

// Calls take(f, count) for each face of the chunk that has positions in the tree: two for a
// face cut by the near plane into two triangles, else one.
template <typename Visit>
void ISectTreeBuild::GatherChunk(std::int32_t chunk, Visit&& take) const {
    const UnfilledList<std::uint8_t>& flags = object->info->faceFlags.Get();
    constexpr std::uint8_t Excluded = FaceFlag::IsectDisabled | FaceFlag::MaskingDisabled;
    const std::size_t faceCount = std::min({object->faces.size(), flags.size(), faceBoxes->size()});
    const std::size_t begin = static_cast<std::size_t>(chunk) * GatherFaces;
    const std::size_t end = std::min(faceCount, begin + GatherFaces);
    for (std::size_t f = begin; f < end; ++f) {
        if ((flags[f] & Excluded) == Excluded || (*faceBoxes)[f].IsEmpty()) continue;
        take(f, NearClipCount(flags[f]) == 1 ? 2 : 1);
    }
}

void ISectTreeBuild::CountPositions(std::int32_t chunk) {
    std::int32_t count = 0;
    GatherChunk(chunk, [&count](std::size_t, int n) { count += n; });
    gatherOffsets[static_cast<std::size_t>(chunk)] = count;
}

// Turns the chunks' counts into their first positions and sizes the arrays.
void ISectTreeBuild::SizePositions() {
    std::size_t positions = 0;
    for (std::int32_t& offset : gatherOffsets) {
        const std::int32_t n = offset;
        offset = static_cast<std::int32_t>(positions);
        positions += static_cast<std::size_t>(n);
    }
    tree.faceIndices.resize(positions);
    // The records are written last, by the leaf step: until then their storage holds the
    // split's arrays, so the build touches no other fresh pages.
    static_assert(sizeof(FaceScreenRecord) >= 2 * sizeof(Box2) + sizeof(std::int32_t) + 1);
    static_assert(alignof(FaceScreenRecord) % alignof(Box2) == 0);
    tree.faceRecords.Resize(positions);
    unsigned char* bytes = tree.faceRecords.Bytes();
    scratch.boxes = reinterpret_cast<Box2*>(bytes);
    scratch.boxes2 = reinterpret_cast<Box2*>(bytes + positions * sizeof(Box2));
    scratch.indices = reinterpret_cast<std::int32_t*>(bytes + 2 * positions * sizeof(Box2));
    scratch.binOfItem = bytes + 2 * positions * sizeof(Box2) + positions * sizeof(std::int32_t);
}

void ISectTreeBuild::WritePositions(std::int32_t chunk) {
    auto p = static_cast<std::size_t>(gatherOffsets[static_cast<std::size_t>(chunk)]);
    GatherChunk(chunk, [&](std::size_t f, int n) {
        for (int i = 0; i < n; ++i, ++p) {
            tree.faceIndices[p] = static_cast<std::int32_t>(f);
            ::new (static_cast<void*>(scratch.boxes + p)) Box2((*faceBoxes)[f]);
        }
    });
}

void ISectTreeBuild::BuildTop() {
    tree.nodes.emplace_back();  // the empty root
    if (!gathering) return;
    const auto positions = static_cast<std::int32_t>(tree.faceIndices.size());
    topRecords.Append({0, positions, false});
    // A build in parts shares the top's large splits too; a serial one has nobody to share
    // them with.
    TreeBuilder builder(tree.faceIndices, scratch, subtreePositions > 0 ? &topSteps : nullptr);
    builder.Build(topRecords, 0, bounds, 0, builder.SumCenters(0, positions), subtreePositions,
                  subtreePositions > 0 ? &deferred : nullptr);
    built = true;
}

void ISectTreeBuild::StartSubtrees() {
    subtreeRecords.resize(deferred.size());
    subtrees.Reset(
        static_cast<std::int32_t>(deferred.size()),
        [this](std::int32_t k) {
            const DeferredSubtree& d = deferred[static_cast<std::size_t>(k)];
            ChunkArray<TreeTmpInfo>& local = subtreeRecords[static_cast<std::size_t>(k)];
            local.Append(topRecords[d.record]);
            TreeBuilder builder(tree.faceIndices, scratch);
            builder.Build(local, 0, d.box, d.depth, d.sum);
        },
        [this] { Assemble(); });
}

// Puts the top records and the subtrees' records in the order the serial build appends
// them: subtree k's descendants form one block where the serial build reached it.
void ISectTreeBuild::Assemble() {
    if (!built) {
        leaves.Reset(0, [](std::int32_t) {});
        return;
    }
    const std::size_t topCount = topRecords.Size();
    std::vector<std::size_t> blockBase(deferred.size());
    std::vector<std::int32_t> subtreeOfRecord(topCount, -1);
    std::size_t total = topCount;
    for (std::size_t k = 0; k < deferred.size(); ++k) {
        blockBase[k] = deferred[k].insertAt + (total - topCount);
        total += subtreeRecords[k].Size() - 1;
        subtreeOfRecord[deferred[k].record] = static_cast<std::int32_t>(k);
    }
    // Final index of every top record: blocks inserted at or before it come first.
    std::vector<std::int32_t> finalIndex(topCount);
    std::size_t shift = 0;
    for (std::size_t i = 0, k = 0; i < topCount; ++i) {
        while (k < deferred.size() && deferred[k].insertAt <= i)
            shift += subtreeRecords[k++].Size() - 1;
        finalIndex[i] = static_cast<std::int32_t>(i + shift);
    }

    tree.nodes.assign(total, ISectNode{});
    auto place = [&](std::size_t index, const TreeTmpInfo& record, std::int32_t first,
                     std::int32_t last) {
        ISectNode& node = tree.nodes[index];
        node.first = first;
        node.last = last;
        node.occluderStart = record.inner ? -1 : 0;
    };
    // A block's record l (from 1) lands at base + l - 1.
    auto placeLocal = [&](std::size_t index, const TreeTmpInfo& record, std::size_t base) {
        if (!record.inner) {
            place(index, record, record.first, record.last);
        } else {
            place(index, record, static_cast<std::int32_t>(base + record.first - 1),
                  static_cast<std::int32_t>(base + record.last - 1));
        }
    };
    for (std::size_t i = 0; i < topCount; ++i) {
        const auto index = static_cast<std::size_t>(finalIndex[i]);
        const std::int32_t k = subtreeOfRecord[i];
        if (k >= 0) {
            const auto ks = static_cast<std::size_t>(k);
            placeLocal(index, subtreeRecords[ks][0], blockBase[ks]);
            continue;
        }
        const TreeTmpInfo& record = topRecords[i];
        if (!record.inner) {
            place(index, record, record.first, record.last);
        } else {
            place(index, record, finalIndex[static_cast<std::size_t>(record.first)],
                  finalIndex[static_cast<std::size_t>(record.last - 1)] + 1);
        }
    }
    for (std::size_t k = 0; k < deferred.size(); ++k) {
        const ChunkArray<TreeTmpInfo>& local = subtreeRecords[k];
        for (std::size_t l = 1; l < local.Size(); ++l)
            placeLocal(blockBase[k] + l - 1, local[l], blockBase[k]);
    }
    subtreeRecords.clear();
    topRecords.Clear();

    for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
        if (tree.nodes[i].IsLeaf()) leafNodes.push_back(static_cast<std::int32_t>(i));
    }
    const auto chunks =
        static_cast<std::int32_t>((leafNodes.size() + LeavesPerChunk - 1) / LeavesPerChunk);
    leaves.Reset(
        chunks,
        [this](std::int32_t chunk) {
            RenderObjectInfoEx& info = *object->info;
            const LeafInput in{scene->view,
                               object->faces,
                               info.faceFlags.Get(),
                               info.cameraVertices.Get(),
                               info.screenVertices.Get(),
                               *faceBoxes,
                               FaceRecordFlip(scene->view, *object)};
            std::array<std::vector<std::int32_t>, 4> groups;
            const std::size_t begin = static_cast<std::size_t>(chunk) * LeavesPerChunk;
            const std::size_t end = std::min(leafNodes.size(), begin + LeavesPerChunk);
            for (std::size_t i = begin; i < end; ++i)
                FinishLeaf(in, tree, tree.nodes[static_cast<std::size_t>(leafNodes[i])], groups);
        },
        [this] { FinishInnerNodes(); });
}

void ISectTreeBuild::FinishInnerNodes() {
    // Children follow their parents, so a backward sweep finishes every child first.
    for (std::size_t i = tree.nodes.size(); i-- > 0;) {
        ISectNode& node = tree.nodes[i];
        if (node.IsLeaf()) continue;
        for (std::int32_t c = node.first; c < node.last; ++c) {
            const ISectNode& child = tree.nodes[static_cast<std::size_t>(c)];
            node.zMin = std::min(node.zMin, child.zMin);
            node.zMax = std::max(node.zMax, child.zMax);
            node.box.Extend(child.box);
            node.flags |= child.flags;
        }
    }
    // The scratch is not needed any more; the tree is.
    scratch = {};
    leafNodes = {};
    deferred = {};
}

ISectTree CalcISectTree(const Scene* scene, const RenderObject* object,
                        std::int32_t /*objectIndex*/) {
    return ISectTreeBuild(scene, object, 0).Take();
}

namespace {

void PairLeafWithTree(const ISectTree& tree, const ISectNode& leaf, std::int32_t leafIndex,
                      std::int32_t minIndex, ChunkArray<LeafPair>& pairs,
                      const CallableRef<bool(std::int32_t, std::int32_t)>* nothingBetween) {
    const ISectNode* nodes = tree.nodes.data();
    WalkTree(nodes, nodes[0], [&](const ISectNode& node) {
        if (!VolumesOverlap(node, leaf)) return WalkStep::Skip;
        const auto j = static_cast<std::int32_t>(&node - nodes);
        if (nothingBetween != nullptr && (*nothingBetween)(leafIndex, j)) return WalkStep::Skip;
        if (!node.IsLeaf()) return WalkStep::Descend;
        if (j > minIndex) pairs.Append({leafIndex, j});
        return WalkStep::Skip;
    });
}

void VisitSelfPairsOf(const ISectTree& tree, ChunkArray<LeafPair>& pairs, std::size_t nodeBegin,
                      std::size_t nodeEnd,
                      const CallableRef<bool(std::int32_t, std::int32_t)>* nothingBetween) {
    for (std::size_t i = nodeBegin; i < std::min(nodeEnd, tree.nodes.size()); ++i) {
        const ISectNode& leaf = tree.nodes[i];
        if (!leaf.IsLeaf()) continue;
        const auto index = static_cast<std::int32_t>(i);
        if (nothingBetween == nullptr || !(*nothingBetween)(index, index))
            pairs.Append({index, index});
        PairLeafWithTree(tree, leaf, index, index, pairs, nothingBetween);
    }
}

}  // namespace

void VisitSelfPairs(const ISectTree& tree, ChunkArray<LeafPair>& pairs) {
    VisitSelfPairs(tree, pairs, 0, tree.nodes.size());
}

void VisitCrossPairs(const ISectTree& tree1, const ISectTree& tree2, ChunkArray<LeafPair>& pairs) {
    VisitCrossPairs(tree1, tree2, pairs, 0, tree1.nodes.size());
}

void VisitSelfPairs(const ISectTree& tree, ChunkArray<LeafPair>& pairs, std::size_t nodeBegin,
                    std::size_t nodeEnd) {
    VisitSelfPairsOf(tree, pairs, nodeBegin, nodeEnd, nullptr);
}

void VisitSelfPairs(const ISectTree& tree, ChunkArray<LeafPair>& pairs, std::size_t nodeBegin,
                    std::size_t nodeEnd,
                    CallableRef<bool(std::int32_t, std::int32_t)> nothingBetween) {
    VisitSelfPairsOf(tree, pairs, nodeBegin, nodeEnd, &nothingBetween);
}

void VisitCrossPairs(const ISectTree& tree1, const ISectTree& tree2, ChunkArray<LeafPair>& pairs,
                     std::size_t nodeBegin, std::size_t nodeEnd) {
    if (tree2.nodes.empty()) return;
    for (std::size_t i = nodeBegin; i < std::min(nodeEnd, tree1.nodes.size()); ++i) {
        const ISectNode& leaf = tree1.nodes[i];
        if (!leaf.IsLeaf()) continue;
        PairLeafWithTree(tree2, leaf, static_cast<std::int32_t>(i), -1, pairs, nullptr);
    }
}

}  // namespace Lnt4Lib
