/*
 * Chains the detected edge pieces of every line set into strokes in three pooled phases: each
 * object's pieces per half and brush slot, then each object pair's intersection pieces, then far
 * connect over the strokes gathered per line set, half and slot, which writes into the result.
 * Jobs in a phase write only their own vector or result list, and the single-threaded gathering
 * between phases appends those vectors in job order, so the stroke order does not depend on which
 * worker ran which job. A ConnectionRun carries input, pool, delegate and gathered lists through
 * the phases, and the host can abort between them.
 */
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
#include "engine/half.h"
#include "engine/line_effect_thread_manager_delegate.h"
#include "engine/stroke_chaining.h"

namespace Lnt4Lib {

namespace {

// Thrown when the line set counts differ or a brush index lies outside the slots; ConnectLines
// turns it into the error text.
constexpr const char* InvalidInputText = "invalid settings or detection results.";

// Strokes of one line set, half and brush between the phases, with a flag per stroke
// that marks strokes of intersection pieces.
struct GatheredList {
    ChunkArray<StrokeRecord> strokes;
    // Parallel to strokes, one entry per stroke: 1 for a stroke from the second phase, 0 for one
    // from the first; far connect reads both together.
    std::vector<std::uint8_t> fromIntersections;
};

struct GatheredLineSet {
    // Example: a half whose Index is 1 with brush slot 3 uses entry 1 * 10 + 3 = 13.
    std::array<GatheredList, HalfCount * BrushSlotCount> lists;  // half * 10 + brush

    GatheredList& List(Half half, std::int32_t brush) {
        return lists[static_cast<std::size_t>(Index(half) * BrushSlotCount + brush)];
    }
};

// The brush slot each edge kind of the half is drawn with; ValidBrushIndices has checked every
// entry.
const std::array<std::int32_t, EdgeKindCount>& BrushIndex(const LineSetConnectSettings& s,
                                                          Half half) {
    return half == Half::Visible ? s.visibleBrushIndex : s.hiddenBrushIndex;
}

const std::array<BrushLinkSettings, BrushSlotCount>& BrushLinks(const LineSetConnectSettings& s,
                                                                Half half) {
    return half == Half::Visible ? s.visibleBrushLinks : s.hiddenBrushLinks;
}

ChunkArray<StrokeRecord>& ResultList(LineSetStrokes& strokes, Half half, std::int32_t brush) {
    return half == Half::Visible ? strokes.visible[static_cast<std::size_t>(brush)]
                                 : strokes.hidden[static_cast<std::size_t>(brush)];
}

// Every index later subscripts per-slot arrays (edge counts, link settings, gathered and result
// lists), so a value outside 0 to BrushSlotCount - 1 would reach past them.
bool ValidBrushIndices(const LineSetConnectSettings& s) {
    const auto inRange = [](std::int32_t b) { return b >= 0 && b < BrushSlotCount; };
    return std::all_of(s.visibleBrushIndex.begin(), s.visibleBrushIndex.end(), inRange) &&
           std::all_of(s.hiddenBrushIndex.begin(), s.hiddenBrushIndex.end(), inRange);
}

// The pass runs its phases one after the other; its progress is one figure over all of
// them, each phase an equal share, so that it never starts again from zero.
constexpr std::int64_t PhaseCount = 3;

// One phase: a job list whose jobs each write only their own output. Counts processed
// items and finished jobs for the phase's progress.
template <typename Job, typename RunJob>
class PhaseProcess final : public ThreadProcess {
public:
    PhaseProcess(std::int64_t phase, const char* label, std::vector<Job> jobs, std::uint64_t total,
                 RunJob runJob)
        : phase(phase),
          label(label),
          jobs(std::move(jobs)),
          total(total),
          runJob(std::move(runJob)) {}

    // Called once per job index; false when the index lies past the jobs. Job 0 reports before it
    // runs so the phase's start shows, and with no jobs that report is already the final one at
    // 1000 permille.
    bool Run(ThreadProcessInfo& info) override {
        const std::int32_t j = info.startIndex;
        if (j == 0) ReportProgress(info, jobs.empty());
        if (j < 0 || static_cast<std::size_t>(j) >= jobs.size()) return false;
        const Job& job = jobs[static_cast<std::size_t>(j)];
        runJob(job, j, info);
        processed.fetch_add(job.count, std::memory_order_relaxed);
        // fetch_add answers the count before this job, so adding 1 and reaching the job total
        // marks the last job to finish, which need not be the last index.
        const bool last = static_cast<std::size_t>(
                              jobsDone.fetch_add(1, std::memory_order_relaxed) + 1) == jobs.size();
        ReportProgress(info, last);
        return true;
    }

private:
    // Serialised, so the last progress and text the host sees are the final counts: two
    // workers finishing together could otherwise post their counts out of order. Only the
    // last job waits for the lock; the others skip a report while one is being posted, as
    // thousands of small jobs (one per object) would otherwise queue on it.
    void ReportProgress(const ThreadProcessInfo& info, bool last) const {
        // Deferred, so a non-final report can give up at once when another thread holds the lock.
        std::unique_lock lock(reportMutex, std::defer_lock);
        if (last)
            lock.lock();
        else if (!lock.try_lock())
            return;
        const std::uint64_t done = processed.load(std::memory_order_relaxed);
        // A phase with nothing to do is done.
        const std::int64_t permille =
            total == 0 ? 1000
                       : static_cast<std::int64_t>(
                             static_cast<double>(done) * 1000.0 / static_cast<double>(total) + 0.5);
        info.SetProgress(phase * 1000 + permille, PhaseCount * 1000);
        // The text reads like "[Phase 2] 12 / 40": jobs finished over jobs in the phase.
        info.SetText(std::string(label) + std::to_string(jobsDone.load(std::memory_order_relaxed)) +
                     " / " + std::to_string(jobs.size()));
    }

    std::int64_t phase;  // 0 to PhaseCount - 1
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
              std::int64_t phase, const char* label, std::vector<Job> jobs, RunJob runJob) {
    // Progress is weighed by items (edges, or strokes in the third phase), not by jobs, so a large
    // object moves the figure more than a small one.
    std::uint64_t total = 0;
    for (const Job& job : jobs)
        total += job.count;
    auto process = std::make_shared<PhaseProcess<Job, RunJob>>(phase, label, std::move(jobs), total,
                                                               std::move(runJob));
    RunPolled(pool, process, delegate);
}

struct ObjectJob {
    std::int32_t lineSet = 0;
    std::int32_t object = 0;
    Half half = Half::Visible;
    std::int32_t brush = 0;
    std::uint64_t count = 0;  // edges
};

struct PairJob {
    std::int32_t pair = 0;
    Half half = Half::Visible;
    std::uint64_t count = 0;  // edges
};

struct FarConnectJob {
    std::int32_t lineSet = 0;
    Half half = Half::Visible;
    std::int32_t brush = 0;
    std::uint64_t count = 0;  // strokes of the gathered list
};

// What the three phases share: their input, the pool and the strokes gathered between them.
struct ConnectionRun {
    LineConnectionResult& result;
    const LineConnectionSettings& settings;
    LineDetectionResult& detection;
    const Scene& scene;
    ThreadManager& pool;
    std::shared_ptr<LineEffectThreadManagerDelegate> delegate;
    std::vector<GatheredLineSet> gathered;
};

// The caller keeps object below the size of the chosen half's list.
ObjectEdges& EdgesOf(LineSetEdges& lineSet, Half half, std::int32_t object) {
    return (half == Half::Visible ? lineSet.visible
                                  : lineSet.hidden)[static_cast<std::size_t>(object)];
}

// One job per line set, object, half and brush with pieces, in that order.
std::vector<ObjectJob> ObjectJobs(const ConnectionRun& run) {
    std::vector<ObjectJob> jobs;
    for (std::size_t ls = 0; ls < run.detection.lineSets.size(); ++ls) {
        const LineSetEdges& lineSet = run.detection.lineSets[ls];
        // The halves may list different numbers of objects; an index past one half's list is
        // skipped for that half only.
        const std::size_t objectCount = std::max(lineSet.visible.size(), lineSet.hidden.size());
        for (std::size_t o = 0; o < objectCount; ++o) {
            for (const Half half : Halves) {
                const auto& objects = half == Half::Visible ? lineSet.visible : lineSet.hidden;
                if (o >= objects.size()) continue;
                const auto& brushIndex = BrushIndex(run.settings.lineSets[ls], half);
                // Edges per slot, since several kinds can share one slot. Example: kinds 0 and 2
                // on slot 1 with 5 and 3 edges give one job of 8 edges for slot 1; slots without
                // edges get no job.
                std::array<std::uint64_t, BrushSlotCount> counts{};
                for (std::size_t kind = 0; kind < EdgeKindCount; ++kind)
                    counts[static_cast<std::size_t>(brushIndex[kind])] +=
                        objects[o].edges[kind].Size();
                for (std::int32_t b = 0; b < BrushSlotCount; ++b) {
                    const std::uint64_t count = counts[static_cast<std::size_t>(b)];
                    if (count == 0) continue;
                    jobs.push_back({static_cast<std::int32_t>(ls), static_cast<std::int32_t>(o),
                                    half, b, count});
                }
            }
        }
    }
    return jobs;
}

void ChainObject(ConnectionRun& run, const ObjectJob& job, std::vector<StrokeRecord>& strokes,
                 const ThreadProcessInfo& info) {
    const LineSetConnectSettings& s = run.settings.lineSets[static_cast<std::size_t>(job.lineSet)];
    info.SetThreadText(std::to_string(job.lineSet + 1) + " : Object " +
                       std::to_string(job.object + 1));
    // Selects the kinds drawn with this job's brush, so the object's edges of other kinds are left
    // to the jobs of their own slots.
    std::array<bool, EdgeKindCount> mask{};
    const auto& brushIndex = BrushIndex(s, job.half);
    for (std::size_t kind = 0; kind < EdgeKindCount; ++kind)
        mask[kind] = brushIndex[kind] == job.brush;
    ObjectEdges& edges = EdgesOf(run.detection.lineSets[static_cast<std::size_t>(job.lineSet)],
                                 job.half, job.object);
    // Chains with this slot's link settings into the job's own vector; no other job touches it.
    ChainObjectEdges(strokes, edges, BrushLinks(s, job.half)[static_cast<std::size_t>(job.brush)],
                     mask, info);
}

// First phase: the pieces of each object, half and brush chained apart. Each list gathers
// its objects' strokes in object order.
void ChainObjects(ConnectionRun& run) {
    std::vector<ObjectJob> jobs = ObjectJobs(run);
    // Indexed by job, so workers write without locks and the results can be gathered in a fixed
    // order.
    std::vector<std::vector<StrokeRecord>> strokes(jobs.size());  // one per job
    // A copy, because the jobs move into the phase and the gathering below needs them in the same
    // order.
    const std::vector<ObjectJob> order = jobs;
    RunPhase(run.pool, run.delegate, 0, "[Phase 1] ", std::move(jobs),
             [&](const ObjectJob& job, std::int32_t j, const ThreadProcessInfo& info) {
                 ChainObject(run, job, strokes[static_cast<std::size_t>(j)], info);
             });
    // Single-threaded and in job order, and ObjectJobs lists jobs by object, so each list gets its
    // objects' strokes in object order whatever the workers' timing; flag 0 marks them as object
    // strokes.
    for (std::size_t j = 0; j < order.size(); ++j) {
        GatheredList& list = run.gathered[static_cast<std::size_t>(order[j].lineSet)].List(
            order[j].half, order[j].brush);
        for (const StrokeRecord& stroke : strokes[j]) {
            list.strokes.Append(stroke);
            list.fromIntersections.push_back(0);
        }
    }
}

// Second phase: the intersection pieces of each object pair and half. The strokes go to
// the list of the line set their pieces name, in pair order.
void ChainIntersections(ConnectionRun& run) {
    // IntersectionKind used as an index into the per-kind brush arrays.
    constexpr auto Kind = static_cast<std::size_t>(IntersectionKind);
    // One split cosine per half and line set, from the link settings of the slot the intersection
    // kind uses, so the chaining can look one up by the line set each piece names.
    std::array<std::vector<float>, HalfCount> cosines;
    for (const Half half : Halves) {
        for (const LineSetConnectSettings& s : run.settings.lineSets)
            cosines[static_cast<std::size_t>(Index(half))].push_back(
                SplitCosine(BrushLinks(s, half)[static_cast<std::size_t>(BrushIndex(s, half)[Kind])]
                                .strokeSplitAngle));
    }
    // One job per pair and half with pieces; a pair with both halves gives two jobs, and a pair
    // with neither gives none.
    std::vector<PairJob> jobs;
    for (std::size_t p = 0; p < run.detection.intersections.size(); ++p) {
        const IntersectionRecord& record = run.detection.intersections[p];
        if (!record.visibleEdges.Empty())
            jobs.push_back(
                {static_cast<std::int32_t>(p), Half::Visible, record.visibleEdges.Size()});
        if (!record.hiddenEdges.Empty())
            jobs.push_back({static_cast<std::int32_t>(p), Half::Hidden, record.hiddenEdges.Size()});
    }
    std::vector<std::vector<StrokeRecord>> strokes(jobs.size());  // one per job
    const std::vector<PairJob> order = jobs;
    RunPhase(run.pool, run.delegate, 1, "[Phase 2] ", std::move(jobs),
             [&](const PairJob& job, std::int32_t j, const ThreadProcessInfo& info) {
                 IntersectionRecord& record =
                     run.detection.intersections[static_cast<std::size_t>(job.pair)];
                 const bool visible = job.half == Half::Visible;
                 info.SetThreadText("IS " + std::to_string(record.firstObject + 1) + ":" +
                                    std::to_string(record.secondObject + 1) +
                                    (visible ? " (v)" : " (h)"));
                 ChainIntersectionEdges(strokes[static_cast<std::size_t>(j)],
                                        visible ? record.visibleEdges : record.hiddenEdges,
                                        run.scene.view, record.firstObject, record.secondObject,
                                        cosines[static_cast<std::size_t>(Index(job.half))], info);
             });
    // Unlike the first phase, the target list comes from the stroke itself: the line set named by
    // its first edge and that line set's slot for the intersection kind; flag 1 marks it for far
    // connect.
    for (std::size_t j = 0; j < order.size(); ++j) {
        for (const StrokeRecord& stroke : strokes[j]) {
            // Checked by the chaining: every piece names an existing line set.
            const auto ls = static_cast<std::size_t>(
                static_cast<const IntersectionEdge&>(*stroke.first.edge).lineSet);
            const LineSetConnectSettings& s = run.settings.lineSets[ls];
            GatheredList& list =
                run.gathered[ls].List(order[j].half, BrushIndex(s, order[j].half)[Kind]);
            list.strokes.Append(stroke);
            list.fromIntersections.push_back(1);
        }
    }
}

// Third phase: far connect per line set, half and brush, into the result.
void FarConnect(ConnectionRun& run) {
    std::vector<FarConnectJob> jobs;
    // Only non-empty lists become jobs, each counted by its strokes for the progress.
    for (std::size_t ls = 0; ls < run.gathered.size(); ++ls)
        for (const Half half : Halves)
            for (std::int32_t b = 0; b < BrushSlotCount; ++b) {
                const GatheredList& list = run.gathered[ls].List(half, b);
                if (!list.strokes.Empty())
                    jobs.push_back({static_cast<std::int32_t>(ls), half, b, list.strokes.Size()});
            }
    RunPhase(run.pool, run.delegate, 2, "[Phase 3] ", std::move(jobs),
             [&](const FarConnectJob& job, std::int32_t j, const ThreadProcessInfo& info) {
                 const auto ls = static_cast<std::size_t>(job.lineSet);
                 const LineSetConnectSettings& s = run.settings.lineSets[ls];
                 const GatheredList& list = run.gathered[ls].List(job.half, job.brush);
                 info.SetThreadText("stroke : " + std::to_string(j + 1));
                 // Each job writes only its own result list and only reads its gathered list,
                 // which no job changes in this phase.
                 FarConnectStrokes(ResultList(run.result.lineSets[ls], job.half, job.brush),
                                   list.strokes, list.fromIntersections,
                                   BrushLinks(s, job.half)[static_cast<std::size_t>(job.brush)],
                                   s.weldEdgesBetweenObjects, info);
             });
}

void ConnectPhases(LineConnectionResult& result, const LineConnectionSettings& settings,
                   LineDetectionResult& detection, const Scene& scene, ThreadManager& pool,
                   const std::weak_ptr<LineEffectDelegate>& hostDelegate) {
    // Cleared before resizing, so every line set starts with empty lists and keeps no strokes of
    // an earlier call.
    result.lineSets.clear();
    result.lineSets.resize(settings.lineSets.size());
    ConnectionRun run{
        result,
        settings,
        detection,
        scene,
        pool,
        std::make_shared<LineEffectThreadManagerDelegate>(hostDelegate, pool.GetThreadCount()),
        std::vector<GatheredLineSet>(settings.lineSets.size())};
    ChainObjects(run);
    // Checked between phases, so an abort leaves the later phases unrun and the result only partly
    // filled.
    if (IsHostAborted(hostDelegate)) return;
    ChainIntersections(run);
    if (IsHostAborted(hostDelegate)) return;
    FarConnect(run);
}

}  // namespace

bool ConnectLines(LineConnectionResult& result, const LineConnectionSettings& settings,
                  LineDetectionResult& detection, const Scene& scene, ThreadManager& threadManager,
                  const std::weak_ptr<LineEffectDelegate>& delegate, std::string* error) {
    try {
        // Checked before any phase, since each line set of the detection is read with the settings
        // at the same index.
        if (detection.lineSets.size() != settings.lineSets.size() ||
            !std::all_of(settings.lineSets.begin(), settings.lineSets.end(), ValidBrushIndices))
            throw std::runtime_error(InvalidInputText);
        ConnectPhases(result, settings, detection, scene, threadManager, delegate);
        // An abort seen here or between phases gives false with no error text.
        return !IsHostAborted(delegate);
    } catch (...) {
        // Every exception, the input check included, becomes false with a text; no exception
        // leaves this function.
        if (error) *error = FailureText(std::current_exception());
        return false;
    }
}

}  // namespace Lnt4Lib
