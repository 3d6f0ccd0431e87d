#include "engine/connect_lines.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <exception>
#include <mutex>
#include <span>
#include <stdexcept>
#include <vector>

#include "engine/far_connect.h"
#include "engine/line_effect_thread_manager_delegate.h"
#include "engine/stroke_chaining.h"

namespace Lnt4Lib {

namespace {

constexpr int HalfCount = 2;  // visible, hidden
constexpr const char* InvalidInputText = "invalid settings or detection results.";

// Strokes of one line set, half and brush between the phases, with a flag per stroke
// that marks strokes of intersection pieces.
struct GatheredList {
    ChunkArray<StrokeRecord> strokes;
    std::vector<std::uint8_t> fromIntersections;
};

struct GatheredLineSet {
    std::array<GatheredList, HalfCount * BrushSlotCount> lists;  // half * 10 + brush
};

const std::array<std::int32_t, EdgeKindCount>& BrushIndex(const LineSetConnectSettings& s,
                                                          int half) {
    return half == 0 ? s.visibleBrushIndex : s.hiddenBrushIndex;
}

const std::array<BrushLinkSettings, BrushSlotCount>& BrushLinks(const LineSetConnectSettings& s,
                                                                int half) {
    return half == 0 ? s.visibleBrushLinks : s.hiddenBrushLinks;
}

ChunkArray<StrokeRecord>& ResultList(LineSetStrokes& strokes, int half, int brush) {
    return half == 0 ? strokes.visible[static_cast<std::size_t>(brush)]
                     : strokes.hidden[static_cast<std::size_t>(brush)];
}

bool ValidBrushIndices(const LineSetConnectSettings& s) {
    const auto inRange = [](std::int32_t b) { return b >= 0 && b < BrushSlotCount; };
    return std::all_of(s.visibleBrushIndex.begin(), s.visibleBrushIndex.end(), inRange) &&
           std::all_of(s.hiddenBrushIndex.begin(), s.hiddenBrushIndex.end(), inRange);
}

// One phase: a job list whose jobs each write only their own output. Counts processed
// items and finished jobs for the phase's progress.
template <typename Job, typename RunJob>
class PhaseProcess final : public ThreadProcess {
public:
    PhaseProcess(const char* label, std::vector<Job> jobs, std::uint64_t total, RunJob runJob)
        : label(label), jobs(std::move(jobs)), total(total), runJob(std::move(runJob)) {}

    bool Run(ThreadProcessInfo& info) override {
        const std::int32_t j = info.startIndex;
        if (j == 0) ReportProgress(info);
        if (j < 0 || static_cast<std::size_t>(j) >= jobs.size()) return false;
        const Job& job = jobs[static_cast<std::size_t>(j)];
        runJob(job, j, info);
        processed.fetch_add(job.count, std::memory_order_relaxed);
        jobsDone.fetch_add(1, std::memory_order_relaxed);
        ReportProgress(info);
        return true;
    }

private:
    // Serialised, so the last progress and text the host sees are the final counts: two
    // workers finishing together could otherwise post their counts out of order.
    void ReportProgress(const ThreadProcessInfo& info) const {
        const std::lock_guard lock(reportMutex);
        const std::uint64_t done = processed.load(std::memory_order_relaxed);
        const std::int64_t permille =
            total == 0 ? 0
                       : static_cast<std::int64_t>(
                             static_cast<double>(done) * 1000.0 / static_cast<double>(total) + 0.5);
        info.SetProgress(permille, 1000);
        info.SetText(std::string(label) + std::to_string(jobsDone.load(std::memory_order_relaxed)) +
                     " / " + std::to_string(jobs.size()));
    }

    const char* label;
    std::vector<Job> jobs;
    std::uint64_t total = 0;
    RunJob runJob;
    std::atomic<std::uint64_t> processed{0};
    std::atomic<std::int32_t> jobsDone{0};
    mutable std::mutex reportMutex;
};

template <typename Job, typename RunJob>
void RunPhase(ThreadManager& pool, const std::shared_ptr<LineEffectThreadManagerDelegate>& delegate,
              const char* label, std::vector<Job> jobs, RunJob runJob) {
    std::uint64_t total = 0;
    for (const Job& job : jobs)
        total += job.count;
    auto process = std::make_shared<PhaseProcess<Job, RunJob>>(label, std::move(jobs), total,
                                                               std::move(runJob));
    RunPolled(pool, process, delegate);
}

struct ObjectJob {
    std::int32_t lineSet = 0;
    std::int32_t object = 0;
    std::int32_t hidden = 0;
    std::int32_t brush = 0;
    std::uint64_t count = 0;  // edges
};

struct PairJob {
    std::int32_t pair = 0;
    std::int32_t hidden = 0;
    std::uint64_t count = 0;  // edges
};

struct FarConnectJob {
    std::int32_t lineSet = 0;
    std::int32_t hidden = 0;
    std::int32_t brush = 0;
    std::uint64_t count = 0;  // strokes of the gathered list
};

void ConnectPhases(LineConnectionResult& result, const LineConnectionSettings& settings,
                   LineDetectionResult& detection, const Scene& scene, ThreadManager& pool,
                   const std::weak_ptr<LineEffectDelegate>& hostDelegate) {
    const std::size_t lineSetCount = settings.lineSets.size();
    result.lineSets.clear();
    result.lineSets.resize(lineSetCount);
    std::vector<GatheredLineSet> gathered(lineSetCount);
    auto delegate =
        std::make_shared<LineEffectThreadManagerDelegate>(hostDelegate, pool.GetThreadCount());

    // Phase 1: per object, half and brush. The per-object lists sit in one flat table,
    // ((line set * 2 + half) * objects + object) * 10 + brush.
    std::size_t objectCount = 0;
    for (const LineSetEdges& lineSet : detection.lineSets)
        objectCount = std::max({objectCount, lineSet.visible.size(), lineSet.hidden.size()});
    {
        std::vector<std::vector<StrokeRecord>> perObject(lineSetCount * HalfCount * objectCount *
                                                         BrushSlotCount);
        const auto slot = [&](std::size_t lineSet, int half, std::size_t object, int brush) {
            return ((lineSet * HalfCount + static_cast<std::size_t>(half)) * objectCount + object) *
                       BrushSlotCount +
                   static_cast<std::size_t>(brush);
        };
        std::vector<ObjectJob> jobs;
        for (std::size_t ls = 0; ls < lineSetCount; ++ls) {
            const LineSetEdges& lineSet = detection.lineSets[ls];
            for (std::size_t o = 0; o < objectCount; ++o) {
                for (int half = 0; half < HalfCount; ++half) {
                    const auto& objects = half == 0 ? lineSet.visible : lineSet.hidden;
                    if (o >= objects.size()) continue;
                    const auto& brushIndex = BrushIndex(settings.lineSets[ls], half);
                    std::array<std::uint64_t, BrushSlotCount> counts{};
                    for (int kind = 0; kind < EdgeKindCount; ++kind)
                        counts[static_cast<std::size_t>(
                            brushIndex[static_cast<std::size_t>(kind)])] +=
                            objects[o].edges[static_cast<std::size_t>(kind)].Size();
                    for (int b = 0; b < BrushSlotCount; ++b) {
                        if (counts[static_cast<std::size_t>(b)] == 0) continue;
                        jobs.push_back({static_cast<std::int32_t>(ls), static_cast<std::int32_t>(o),
                                        half, b, counts[static_cast<std::size_t>(b)]});
                    }
                }
            }
        }
        RunPhase(pool, delegate, "[Phase 1] ", std::move(jobs),
                 [&](const ObjectJob& job, std::int32_t, const ThreadProcessInfo& info) {
                     const LineSetConnectSettings& s =
                         settings.lineSets[static_cast<std::size_t>(job.lineSet)];
                     info.SetThreadText(std::to_string(job.lineSet + 1) + " : Object " +
                                        std::to_string(job.object + 1));
                     std::array<bool, EdgeKindCount> mask{};
                     const auto& brushIndex = BrushIndex(s, job.hidden);
                     for (int kind = 0; kind < EdgeKindCount; ++kind)
                         mask[static_cast<std::size_t>(kind)] =
                             brushIndex[static_cast<std::size_t>(kind)] == job.brush;
                     LineSetEdges& lineSet =
                         detection.lineSets[static_cast<std::size_t>(job.lineSet)];
                     ObjectEdges& edges =
                         (job.hidden == 0 ? lineSet.visible
                                          : lineSet.hidden)[static_cast<std::size_t>(job.object)];
                     ChainObjectEdges(
                         perObject[slot(static_cast<std::size_t>(job.lineSet), job.hidden,
                                        static_cast<std::size_t>(job.object), job.brush)],
                         edges, BrushLinks(s, job.hidden)[static_cast<std::size_t>(job.brush)],
                         mask, info);
                 });
        if (IsHostAborted(hostDelegate)) return;
        for (std::size_t ls = 0; ls < lineSetCount; ++ls)
            for (int b = 0; b < BrushSlotCount; ++b)
                for (int half = 0; half < HalfCount; ++half) {
                    GatheredList& list =
                        gathered[ls].lists[static_cast<std::size_t>(half * BrushSlotCount + b)];
                    for (std::size_t o = 0; o < objectCount; ++o)
                        for (const StrokeRecord& stroke : perObject[slot(ls, half, o, b)]) {
                            list.strokes.Append(stroke);
                            list.fromIntersections.push_back(0);
                        }
                }
    }

    // Phase 2: per object pair and half.
    {
        std::vector<float> visibleCosines(lineSetCount);
        std::vector<float> hiddenCosines(lineSetCount);
        for (std::size_t ls = 0; ls < lineSetCount; ++ls) {
            const LineSetConnectSettings& s = settings.lineSets[ls];
            const auto kind = static_cast<std::size_t>(EdgeKind::Intersection);
            visibleCosines[ls] =
                SplitCosine(s.visibleBrushLinks[static_cast<std::size_t>(s.visibleBrushIndex[kind])]
                                .strokeSplitAngle);
            hiddenCosines[ls] =
                SplitCosine(s.hiddenBrushLinks[static_cast<std::size_t>(s.hiddenBrushIndex[kind])]
                                .strokeSplitAngle);
        }
        const std::size_t pairCount = detection.intersections.size();
        std::vector<std::vector<StrokeRecord>> pairLists(pairCount * HalfCount);
        std::vector<PairJob> jobs;
        for (std::size_t p = 0; p < pairCount; ++p) {
            const IntersectionRecord& record = detection.intersections[p];
            if (!record.visibleEdges.Empty())
                jobs.push_back({static_cast<std::int32_t>(p), 0, record.visibleEdges.Size()});
            if (!record.hiddenEdges.Empty())
                jobs.push_back({static_cast<std::int32_t>(p), 1, record.hiddenEdges.Size()});
        }
        RunPhase(pool, delegate, "[Phase 2] ", std::move(jobs),
                 [&](const PairJob& job, std::int32_t, const ThreadProcessInfo& info) {
                     IntersectionRecord& record =
                         detection.intersections[static_cast<std::size_t>(job.pair)];
                     info.SetThreadText("IS " + std::to_string(record.firstObject + 1) + ":" +
                                        std::to_string(record.secondObject + 1) +
                                        (job.hidden == 0 ? " (v)" : " (h)"));
                     ChainIntersectionEdges(
                         pairLists[static_cast<std::size_t>(job.pair) * HalfCount +
                                   static_cast<std::size_t>(job.hidden)],
                         job.hidden == 0 ? record.visibleEdges : record.hiddenEdges, scene.view,
                         record.firstObject, record.secondObject,
                         job.hidden == 0 ? visibleCosines : hiddenCosines, info);
                 });
        if (IsHostAborted(hostDelegate)) return;
        const auto kind = static_cast<std::size_t>(EdgeKind::Intersection);
        for (std::size_t p = 0; p < pairCount; ++p)
            for (int half = 0; half < HalfCount; ++half)
                for (const StrokeRecord& stroke :
                     pairLists[p * HalfCount + static_cast<std::size_t>(half)]) {
                    // Checked by the chaining: every piece names an existing line set.
                    const auto ls = static_cast<std::size_t>(
                        static_cast<const IntersectionEdge&>(*stroke.first.edge).lineSet);
                    const LineSetConnectSettings& s = settings.lineSets[ls];
                    const std::size_t index =
                        half == 0
                            ? static_cast<std::size_t>(s.visibleBrushIndex[kind])
                            : BrushSlotCount + static_cast<std::size_t>(s.hiddenBrushIndex[kind]);
                    GatheredList& list = gathered[ls].lists[index];
                    list.strokes.Append(stroke);
                    list.fromIntersections.push_back(1);
                }
    }

    // Phase 3: far connect per line set, half and brush.
    std::vector<FarConnectJob> jobs;
    for (std::size_t ls = 0; ls < lineSetCount; ++ls)
        for (int half = 0; half < HalfCount; ++half)
            for (int b = 0; b < BrushSlotCount; ++b) {
                const GatheredList& list =
                    gathered[ls].lists[static_cast<std::size_t>(half * BrushSlotCount + b)];
                if (!list.strokes.Empty())
                    jobs.push_back({static_cast<std::int32_t>(ls), half, b, list.strokes.Size()});
            }
    RunPhase(pool, delegate, "[Phase 3] ", std::move(jobs),
             [&](const FarConnectJob& job, std::int32_t j, const ThreadProcessInfo& info) {
                 const LineSetConnectSettings& s =
                     settings.lineSets[static_cast<std::size_t>(job.lineSet)];
                 const GatheredList& list =
                     gathered[static_cast<std::size_t>(job.lineSet)]
                         .lists[static_cast<std::size_t>(job.hidden * BrushSlotCount + job.brush)];
                 info.SetThreadText("stroke : " + std::to_string(j + 1));
                 FarConnectStrokes(
                     ResultList(result.lineSets[static_cast<std::size_t>(job.lineSet)], job.hidden,
                                job.brush),
                     list.strokes, list.fromIntersections,
                     BrushLinks(s, job.hidden)[static_cast<std::size_t>(job.brush)],
                     s.weldEdgesBetweenObjects, info);
             });
}

}  // namespace

bool ConnectLines(LineConnectionResult& result, const LineConnectionSettings& settings,
                  LineDetectionResult& detection, const Scene& scene, ThreadManager& threadManager,
                  const std::weak_ptr<LineEffectDelegate>& delegate, std::string* error) {
    try {
        if (detection.lineSets.size() != settings.lineSets.size() ||
            !std::all_of(settings.lineSets.begin(), settings.lineSets.end(), ValidBrushIndices))
            throw std::runtime_error(InvalidInputText);
        ConnectPhases(result, settings, detection, scene, threadManager, delegate);
        return !IsHostAborted(delegate);
    } catch (...) {
        if (error) *error = FailureText(std::current_exception());
        return false;
    }
}

}  // namespace Lnt4Lib
