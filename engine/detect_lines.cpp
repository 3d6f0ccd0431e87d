#include "engine/detect_lines.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/chunked_task.h"
#include "engine/debug_trace.h"
#include "engine/edge_classification.h"
#include "engine/face_tree_query.h"
#include "engine/intersection_lines.h"
#include "engine/line_effect_thread_manager_delegate.h"
#include "engine/object_rect_tree.h"
#include "engine/render_object_info_ex.h"

namespace Lnt4Lib {

namespace {

std::int64_t VisibilityWork(const FaceTreeQuery& query) {
    return query.RectTests() + query.ListedCandidates() + query.CandidateWalks();
}

struct DetectionJob {
    bool isPair = false;
    // Object index; of a batch of pairs, the position of its owner in the sweep order.
    std::int32_t index = 0;
    std::int64_t cost = 0;
    std::int32_t part = 0;  // of a job split into partCount parts
    std::int32_t partCount = 1;
    std::int32_t split = -1;  // of a split job: index into splitObjects or splitPairs
    // Of a batch of pairs (a pair job that is not split): its slot in batchRecords and the
    // range of partners in the sweep order; the owner's pair with itself comes with the
    // first batch.
    std::int32_t batch = -1;
    std::int32_t begin = 0;
    std::int32_t end = 0;
};

// Slices of the leaf-pair search of a split pair job; enough for every part to find one.
constexpr std::int32_t PairLeafSlices = 64;
// Object pairs tested between abort polls while the pass sets up: thousands of coincident
// objects make millions of pairs before any worker starts.
constexpr std::int64_t SetupPollInterval = 1 << 14;
// Partners per batch job. Pairs are found again by the batch that runs them and only those
// with lines keep a record, so stacked copies cost memory by object, not by pair.
constexpr std::int32_t PairBatchSize = 1024;
// A batch closes once its pairs' estimated cost reaches this too: an object that meets many
// costly partners (one line set's object among stacked copies that other effects draw) would
// otherwise keep one worker busy with all of them while the others wait.
constexpr std::int64_t PairBatchCost = 4096;
// Partners of a batch between progress reports and abort polls.
constexpr std::int32_t BatchCheckInterval = 64;
// Objects of more faces are not looked at for flatness: their pairs cost their faces anyway,
// and the look would cost the setup, which runs on one thread.
constexpr std::size_t PlaneCellFaceLimit = 4096;

// The shared state of a pair job cut into parts: the leaf pairs, which all parts collect
// together before each walks its share, and the pieces of parts 1 on. Only split pairs have
// one: millions of small pairs of stacked copies should not each carry one.
struct SplitPair {
    explicit SplitPair(std::int32_t partCount) : parts(static_cast<std::size_t>(partCount)) {
        partsLeft.store(partCount);
    }
    IntersectionRecord record;
    PairLeaves leaves;
    ChunkedTask collect;
    std::vector<IntersectionRecord> parts;
    std::atomic<std::int32_t> partsLeft{0};
};

// The shared state of an object job cut into parts.
struct SplitObject {
    explicit SplitObject(std::int32_t partCount) : parts(static_cast<std::size_t>(partCount - 1)) {
        partsLeft.store(partCount);
    }
    std::vector<ObjectPartEdges> parts;  // of parts 1 on; part 0 writes in place
    std::atomic<std::int32_t> partsLeft{0};
};

double Volume(const Box3& box) {
    if (box.IsEmpty()) return 0.0;
    return (static_cast<double>(box.max.x) - box.min.x) *
           (static_cast<double>(box.max.y) - box.min.y) *
           (static_cast<double>(box.max.z) - box.min.z);
}

Box3 Overlap(const Box3& a, const Box3& b) {
    Box3 box;
    box.min = {std::max(a.min.x, b.min.x), std::max(a.min.y, b.min.y), std::max(a.min.z, b.min.z)};
    box.max = {std::min(a.max.x, b.max.x), std::min(a.max.y, b.max.y), std::min(a.max.z, b.max.z)};
    return box;
}

// Gives every object's derived data the settings for the run, and takes them back on every
// exit, so no later job reads the caller's settings record.
class SettingsScope {
public:
    SettingsScope(const Scene& scene, const LineDetectionSettings& settings, bool treesInParts)
        : scene(scene) {
        for (const auto& object : scene.objects) {
            if (object->info) object->info->Update(&scene, &settings, treesInParts);
        }
    }
    ~SettingsScope() {
        for (const auto& object : scene.objects) {
            if (object->info) object->info->ClearSettings();
        }
    }
    SettingsScope(const SettingsScope&) = delete;
    SettingsScope& operator=(const SettingsScope&) = delete;

private:
    const Scene& scene;
};

class EdgeDetectThreadProcess final : public ThreadProcess {
public:
    // isAborted is asked on the constructing thread while the jobs are set up; once it
    // answers true the setup stops and SetupAborted tells so.
    EdgeDetectThreadProcess(LineDetectionResult& result, const LineDetectionSettings& settings,
                            const Scene& scene, std::int32_t threadCount, bool quiet,
                            bool splitLargeJobs, std::function<bool()> isAborted)
        : result(result),
          settings(settings),
          scene(scene),
          quiet(quiet),
          splitLargeJobs(splitLargeJobs),
          isAborted(std::move(isAborted)) {
        queries.resize(static_cast<std::size_t>(threadCount));
        for (auto& query : queries)
            query = std::make_unique<FaceTreeQuery>(&scene);
        scratch.resize(static_cast<std::size_t>(threadCount));
        pairScratch.resize(static_cast<std::size_t>(threadCount));
        runScratch.resize(static_cast<std::size_t>(threadCount));
        if (!BuildPairs()) return;
        BuildJobs();
        if (setupAborted) return;
        for (std::int32_t o = 0; o < scene.objectCount; ++o) {
            const std::int32_t groupId =
                settings.objectSettings[static_cast<std::size_t>(o)].groupId;
            if (groupId >= 0) groupMembers.emplace(groupId, o);
        }
    }

    bool Run(ThreadProcessInfo& info) override {
        const std::int32_t s = info.startIndex;
        if (s == 0 && !quiet) ReportStatus(info);
        const auto prepareCount = static_cast<std::int32_t>(prepareObjects.size());
        const auto worker = static_cast<std::size_t>(info.threadIndex);
        if (s < prepareCount) {
            const std::int32_t o = prepareObjects[static_cast<std::size_t>(s)];
            if (!quiet) info.SetThreadText("Prepare " + std::to_string(o + 1));
            const auto objectInfo = scene.objects[static_cast<std::size_t>(o)]->GetInfo();
            objectInfo->FaceTree();
            objectInfo->faceNormals.Get();
            return true;
        }
        const std::int32_t j = s - prepareCount;
        if (j >= static_cast<std::int32_t>(jobs.size())) {
            if (queries[worker]) {
                visibilityWork += VisibilityWork(*queries[worker]);
                visibilityFaceTests += queries[worker]->FaceTests();
            }
            queries[worker].reset();
            scratch[worker].reset();
            pairScratch[worker].reset();
            return false;
        }
        const DetectionJob& job = jobs[static_cast<std::size_t>(j)];
        bool counted = true;
        std::int64_t pairsDone = 1;
        if (job.isPair && !pairScratch[worker]) {
            pairScratch[worker] = std::make_unique<IntersectionWork>();
        }
        if (job.isPair && job.split < 0) {
            pairsDone =
                RunPairBatch(job, *queries[worker], *pairScratch[worker], runScratch[worker], info);
        } else if (job.isPair) {
            // Every part helps to collect the leaf pairs it shares with the others.
            SplitPair& split = *splitPairs[static_cast<std::size_t>(job.split)];
            if (!quiet) {
                info.SetThreadText("I " + std::to_string(split.record.firstObject + 1) + ":" +
                                   std::to_string(split.record.secondObject + 1));
            }
            split.collect.Run();
            DetectIntersections(split.record, split.parts[static_cast<std::size_t>(job.part)],
                                settings, scene, *queries[worker], info, job.part, job.partCount,
                                &split.leaves, pairScratch[worker].get());
            counted = split.partsLeft.fetch_sub(1) == 1;
        } else {
            if (!quiet) info.SetThreadText("Object " + std::to_string(job.index + 1));
            if (!scratch[worker]) scratch[worker] = std::make_unique<ObjectEdgeWork>();
            if (job.split < 0) {
                DetectObjectEdges(result, settings, groupMembers, scene, *queries[worker],
                                  *scratch[worker], job.index, info);
            } else {
                SplitObject& split = *splitObjects[static_cast<std::size_t>(job.split)];
                // While the first part builds the shared edge list, the others help with the
                // face tree that every part's queries need.
                const auto objectInfo =
                    scene.objects[static_cast<std::size_t>(job.index)]->GetInfo();
                if (job.part > 0) objectInfo->HelpBuildFaceTree();
                ObjectPartEdges* out =
                    job.part == 0 ? nullptr : &split.parts[static_cast<std::size_t>(job.part - 1)];
                DetectObjectEdgePart(result, out, settings, groupMembers, scene, *queries[worker],
                                     *scratch[worker], job.index, info,
                                     objectInfo->edgeClusters.Get(), job.part, job.partCount);
                counted = split.partsLeft.fetch_sub(1) == 1;
            }
        }
        if (!quiet) {
            if (counted) {
                if (job.isPair) {
                    donePairs.fetch_add(pairsDone);
                } else {
                    doneObjectJobs.fetch_add(1);
                }
            }
            doneCost.fetch_add(job.cost);
            ReportStatus(info);
        }
        return true;
    }

    bool SetupAborted() const { return setupAborted; }
    std::int64_t PairSearchTests() const { return partnerRectTests + setupSteps; }
    // After the process has finished.
    std::int64_t VisibilityWorkDone() const {
        std::int64_t work = visibilityWork;
        for (const auto& query : queries) {
            if (query) work += VisibilityWork(*query);
        }
        return work;
    }
    std::int64_t VisibilityFaceTestsDone() const {
        std::int64_t tests = visibilityFaceTests;
        for (const auto& query : queries) {
            if (query) tests += query->FaceTests();
        }
        return tests;
    }

    // Appends the pieces of split jobs to their records, in part order, which gives the
    // pieces of the unsplit job, and hands the result the pair records that found lines, in
    // the order of their objects. Only after the process has finished.
    void MergeParts() {
        for (const DetectionJob& job : jobs) {
            if (job.isPair || job.split < 0 || job.part != 0) continue;
            SplitObject& split = *splitObjects[static_cast<std::size_t>(job.split)];
            for (const ObjectPartEdges& part : split.parts)
                AppendObjectPartEdges(result, job.index, part);
            split.parts.clear();
        }
        std::vector<IntersectionRecord> found;
        for (const auto& split : splitPairs) {
            IntersectionRecord& record = split->record;
            for (const IntersectionRecord& part : split->parts) {
                for (const IntersectionEdge& e : part.visibleEdges)
                    record.visibleEdges.Append(e);
                for (const IntersectionEdge& e : part.hiddenEdges)
                    record.hiddenEdges.Append(e);
            }
            split->parts.clear();
            if (HasEdges(record)) found.push_back(std::move(record));
        }
        for (auto& records : batchRecords) {
            for (auto& record : records)
                found.push_back(std::move(record));
            records.clear();
        }
        std::sort(found.begin(), found.end(),
                  [](const IntersectionRecord& a, const IntersectionRecord& b) {
                      return std::pair(a.firstObject, a.secondObject) <
                             std::pair(b.firstObject, b.secondObject);
                  });
        result.intersections = std::move(found);
    }

private:
    static bool HasEdges(const IntersectionRecord& record) {
        return !record.visibleEdges.Empty() || !record.hiddenEdges.Empty();
    }

    // Sorts the objects that may pair by their screen rectangles, and finds every pair by
    // its earlier object in that order alone. Flat objects of one plane cell with the same
    // rectangle sort together into a run, and the runs' rectangles go into a tree: an object
    // looks only at the runs whose rectangles reach its own, however the objects lie on the
    // screen, and steps over the subtrees of its own cell whole, so flat copies of one
    // plane, stacked or shifted, cost by object, not by pair.
    void SortForSweep() {
        const auto count = static_cast<std::size_t>(scene.objectCount);
        hasIntersection.assign(count, false);
        rects.assign(count, nullptr);
        cameraBoxes.assign(count, nullptr);
        planeCells.assign(count, NoPlaneCell);
        for (std::int32_t o = 0; o < scene.objectCount; ++o) {
            const auto i = static_cast<std::size_t>(o);
            hasIntersection[i] = ObjectHasIntersection(settings, scene, o);
            rects[i] = &scene.objects[i]->GetInfo()->screenRect;
            // A rectangle that does not overlap itself (empty or NaN) overlaps nothing.
            if (!rects[i]->Overlaps(*rects[i])) continue;
            order.push_back(o);
            RenderObjectInfoEx& info = *scene.objects[i]->info;
            cameraBoxes[i] = &info.cameraBox.Get();
            planeCells[i] =
                PlaneCell(scene.objects[i]->faces, info.cameraVertices.Get(), PlaneCellFaceLimit);
        }
        auto key = [&](std::int32_t o) {
            const Box2& r = *rects[static_cast<std::size_t>(o)];
            return std::tuple(r.min.x, planeCells[static_cast<std::size_t>(o)], r.min.y, r.max.x,
                              r.max.y, o);
        };
        std::sort(order.begin(), order.end(),
                  [&](std::int32_t a, std::int32_t b) { return key(a) < key(b); });
        runEnds.assign(order.size(), 0);
        for (std::size_t q = order.size(); q-- > 0;) {
            const std::int64_t cell = CellAt(q);
            const bool continued = cell != NoPlaneCell && q + 1 < order.size() &&
                                   CellAt(q + 1) == cell &&
                                   *rects[static_cast<std::size_t>(order[q])] ==
                                       *rects[static_cast<std::size_t>(order[q + 1])];
            runEnds[q] = continued ? runEnds[q + 1] : static_cast<std::int32_t>(q + 1);
        }
        runStarts.assign(order.size(), 0);
        std::vector<ObjectRectTree::Item> runs;
        for (std::size_t q = 0; q < order.size(); ++q) {
            const Box2& rect = *rects[static_cast<std::size_t>(order[q])];
            const bool continues = q > 0 && runEnds[q - 1] > static_cast<std::int32_t>(q);
            runStarts[q] = continues ? runStarts[q - 1] : static_cast<std::int32_t>(q);
            if (continues) {
                runs.back().rect.Extend(rect);
            } else {
                const std::int64_t cell = CellAt(q);
                runs.push_back({static_cast<std::int32_t>(q), rect,
                                cell == NoPlaneCell ? ObjectRectTree::NoKind : cell});
            }
        }
        runTree.Build(std::move(runs));
    }

    std::int64_t CellAt(std::size_t position) const {
        return planeCells[static_cast<std::size_t>(order[position])];
    }

    // Calls visit(q), in increasing order, for the sweep positions q from first to end - 1
    // that may pair with the object at position p: those of the runs whose rectangles
    // overlap its own, but for runs of a plane cell it shares. runScratch is scratch.
    // Answers how many run rectangles were tested.
    template <typename Visit>
    std::int64_t ForEachPartner(std::int32_t p, std::int32_t first, std::int32_t end,
                                std::vector<std::int32_t>& runScratch, Visit&& visit) const {
        if (first >= end) return 0;
        const std::int32_t j = order[static_cast<std::size_t>(p)];
        const std::int64_t cell = planeCells[static_cast<std::size_t>(j)];
        runScratch.clear();
        // The runs of its own cell are left out whole: flat copies of one plane, stacked or
        // a fraction of a pixel apart, would otherwise each meet all the others.
        const std::int64_t tested = runTree.Visit(
            *rects[static_cast<std::size_t>(j)],
            [&](std::int32_t run) { runScratch.push_back(run); },
            runStarts[static_cast<std::size_t>(first)], end,
            cell == NoPlaneCell ? ObjectRectTree::NoKind : cell);
        std::sort(runScratch.begin(), runScratch.end());
        for (const std::int32_t run : runScratch) {
            const std::int32_t last = std::min(runEnds[static_cast<std::size_t>(run)], end);
            for (std::int32_t q = std::max(run, first); q < last; ++q)
                visit(q);
        }
        return tested;
    }

    // True when objects j and k (j may be k) have intersection on for either, are not both
    // flat in one plane cell, and their screen rectangles and camera boxes overlap.
    bool IsPair(std::int32_t j, std::int32_t k) const {
        const auto ji = static_cast<std::size_t>(j);
        const auto ki = static_cast<std::size_t>(k);
        if (!hasIntersection[ji] && !hasIntersection[ki]) return false;
        if (planeCells[ji] != NoPlaneCell && planeCells[ji] == planeCells[ki]) return false;
        if (!rects[ji]->Overlaps(*rects[ki])) return false;
        return cameraBoxes[ji]->Overlaps(*cameraBoxes[ki]);
    }

    // An estimate of the work of a pair, from the faces of both objects and how much of
    // their camera boxes overlap.
    std::int64_t PairCost(std::int32_t j, std::int32_t k) const {
        const RenderObject& a = *scene.objects[static_cast<std::size_t>(j)];
        const RenderObject& b = *scene.objects[static_cast<std::size_t>(k)];
        double c = 0.0;
        if (j == k) {
            const auto f = static_cast<double>(a.faces.size());
            c = (f - 1.0) * f * 0.5;
        } else {
            const Box3& boxA = *cameraBoxes[static_cast<std::size_t>(j)];
            const Box3& boxB = *cameraBoxes[static_cast<std::size_t>(k)];
            const double volumeA = Volume(boxA);
            const double volumeB = Volume(boxB);
            if (volumeA > 0.0 && volumeB > 0.0) {
                const double volumeO = Volume(Overlap(boxA, boxB));
                c = volumeO * volumeO / (volumeB * volumeA) * static_cast<double>(a.faces.size()) *
                    static_cast<double>(b.faces.size());
            }
        }
        const double root = std::floor(std::sqrt(std::max(c, 0.0)));
        return std::isfinite(root) ? static_cast<std::int64_t>(root) >> 1 : 0;
    }

    // A large pair (one big object against itself) would keep one worker busy long after
    // the others; it runs as a job of its own whose parts run on all of them.
    std::int32_t PairParts(std::int64_t cost) const {
        return splitLargeJobs ? PairJobPartCount(cost) : 1;
    }

    // Runs the pairs of a batch that are not split, keeping the records that found lines.
    // Answers the number of pairs it ran.
    std::int64_t RunPairBatch(const DetectionJob& job, FaceTreeQuery& query, IntersectionWork& work,
                              std::vector<std::int32_t>& runScratch,
                              const ThreadProcessInfo& info) {
        const std::int32_t j = order[static_cast<std::size_t>(job.index)];
        auto& kept = batchRecords[static_cast<std::size_t>(job.batch)];
        std::int64_t ran = 0;
        auto run = [&](std::int32_t k) {
            if (!IsPair(j, k) || PairParts(PairCost(j, k)) > 1) return;
            IntersectionRecord record;
            record.firstObject = std::min(j, k);
            record.secondObject = std::max(j, k);
            if (!quiet && ran == 0) {
                info.SetThreadText("I " + std::to_string(record.firstObject + 1) + ":" +
                                   std::to_string(record.secondObject + 1));
            }
            ++ran;
            DetectIntersections(record, record, settings, scene, query, info, 0, 1, nullptr, &work);
            if (HasEdges(record)) kept.push_back(std::move(record));
        };
        if (job.begin == job.index + 1) run(j);
        std::int32_t visited = 0;
        bool aborted = false;
        ForEachPartner(job.index, job.begin, job.end, runScratch, [&](std::int32_t q) {
            if (aborted) return;
            if (visited++ % BatchCheckInterval == 0) {
                info.SetThreadProgress(q - job.begin, job.end - job.begin);
                aborted = info.IsAborted();
                if (aborted) return;
            }
            run(order[static_cast<std::size_t>(q)]);
        });
        return ran;
    }

    // Counts the pairs and finds the objects in any, and makes a job of each large pair and
    // a batch job of every PairBatchSize partners of an object. No pair is kept: the jobs
    // find theirs again. False when an abort stopped it.
    bool BuildPairs() {
        SortForSweep();
        std::vector<bool> paired(static_cast<std::size_t>(scene.objectCount));
        const auto sorted = static_cast<std::int32_t>(order.size());
        for (std::int32_t p = 0; p < sorted; ++p) {
            const std::int32_t j = order[static_cast<std::size_t>(p)];
            std::int32_t begin = p + 1;
            std::int64_t cost = 0;
            std::int64_t pairs = 0;
            // A batch job of the pairs found since `begin`, its partners up to batchEnd.
            auto closeBatch = [&](std::int32_t batchEnd) {
                if (pairs > 0) {
                    const auto batch = static_cast<std::int32_t>(batchRecords.size());
                    batchRecords.emplace_back();
                    DetectionJob job{true, p, cost};
                    job.batch = batch;
                    job.begin = begin;
                    job.end = batchEnd;
                    pairJobs.push_back(job);
                }
                begin = batchEnd;
                cost = 0;
                pairs = 0;
            };
            auto consider = [&](std::int32_t k) {
                if (!PollSetup() || !IsPair(j, k)) return;
                ++pairCount;
                paired[static_cast<std::size_t>(j)] = true;
                paired[static_cast<std::size_t>(k)] = true;
                const std::int64_t c = PairCost(j, k);
                const std::int32_t parts = PairParts(c);
                if (parts == 1) {
                    cost += c;
                    ++pairs;
                    return;
                }
                AddSplitPair(std::min(j, k), std::max(j, k), c, parts);
            };
            consider(j);
            std::int32_t visited = 0;
            partnerRectTests += ForEachPartner(p, p + 1, sorted, setupRuns, [&](std::int32_t q) {
                if (visited++ == PairBatchSize) {
                    closeBatch(q);
                    visited = 1;
                }
                consider(order[static_cast<std::size_t>(q)]);
                if (cost >= PairBatchCost) {
                    closeBatch(q + 1);
                    visited = 0;
                }
            });
            if (setupAborted) return false;
            closeBatch(sorted);
        }
        for (std::int32_t o = 0; o < scene.objectCount; ++o) {
            if (paired[static_cast<std::size_t>(o)]) prepareObjects.push_back(o);
        }
        return true;
    }

    void AddSplitPair(std::int32_t j, std::int32_t k, std::int64_t cost, std::int32_t parts) {
        // Part 0 writes to its own slot too, so the record stays untouched until the parts
        // are merged in order.
        const auto splitIndex = static_cast<std::int32_t>(splitPairs.size());
        auto split = std::make_unique<SplitPair>(parts);
        split->record.firstObject = j;
        split->record.secondObject = k;
        split->leaves.slices.resize(PairLeafSlices);
        SplitPair* splitPair = split.get();
        split->collect.Reset(PairLeafSlices, [this, splitPair](std::int32_t slice) {
            CollectPairLeafSlice(splitPair->record, scene, slice, PairLeafSlices,
                                 splitPair->leaves.slices[static_cast<std::size_t>(slice)]);
        });
        splitPairs.push_back(std::move(split));
        for (std::int32_t part = 0; part < parts; ++part)
            pairJobs.push_back({true, j, cost / parts, part, parts, splitIndex});
    }

    // Counts a step of the setup and, every SetupPollInterval steps, asks about an abort.
    // False once aborted.
    bool PollSetup() {
        if (setupAborted) return false;
        if (++setupSteps % SetupPollInterval == 0 && isAborted && isAborted()) {
            setupAborted = true;
        }
        return !setupAborted;
    }

    void BuildJobs() {
        jobs.reserve(static_cast<std::size_t>(scene.objectCount) + pairJobs.size());
        for (std::int32_t o = 0; o < scene.objectCount; ++o) {
            if (!ObjectNeedsDetection(settings, scene, o)) continue;
            const auto faceCount =
                static_cast<std::int64_t>(scene.objects[static_cast<std::size_t>(o)]->faces.size());
            ++objectJobCount;
            const std::int32_t parts = splitLargeJobs ? ObjectJobPartCount(faceCount) : 1;
            if (parts == 1) {
                jobs.push_back({false, o, faceCount});
                continue;
            }
            // One large object would keep one worker busy long after the others.
            const auto splitIndex = static_cast<std::int32_t>(splitObjects.size());
            splitObjects.push_back(std::make_unique<SplitObject>(parts));
            for (std::int32_t part = 0; part < parts; ++part)
                jobs.push_back({false, o, faceCount / parts, part, parts, splitIndex});
        }
        jobs.insert(jobs.end(), pairJobs.begin(), pairJobs.end());
        pairJobs = {};
        for (const DetectionJob& job : jobs)
            totalCost += job.cost;
        // Stable, so equal costs keep their order from run to run.
        std::stable_sort(
            jobs.begin(), jobs.end(),
            [](const DetectionJob& a, const DetectionJob& b) { return a.cost > b.cost; });
        // The first part of a split object builds the edge list its other parts share; until
        // that is done they could only wait, so on a first pass they come after the pair
        // jobs, which need no edge list. Each part writes its own slot, so the order changes
        // no result.
        std::stable_partition(jobs.begin(), jobs.end(), [this](const DetectionJob& job) {
            return job.isPair || job.split < 0 || job.part == 0 ||
                   scene.objects[static_cast<std::size_t>(job.index)]->info->edgeClusters.IsReady();
        });
    }

    // Serialised, so the last text and progress the host sees are the final counts: two
    // workers finishing together could otherwise post their counts out of order.
    void ReportStatus(const ThreadProcessInfo& info) {
        const std::lock_guard lock(reportMutex);
        info.SetProgress(doneCost.load(), totalCost);
        info.SetText("[Object] " + std::to_string(doneObjectJobs.load()) + " / " +
                     std::to_string(objectJobCount) + "  [Intersection] " +
                     std::to_string(donePairs.load()) + " / " + std::to_string(pairCount));
    }

    LineDetectionResult& result;
    const LineDetectionSettings& settings;
    const Scene& scene;
    GroupMembers groupMembers;
    const bool quiet;
    const bool splitLargeJobs;
    const std::function<bool()> isAborted;
    std::int64_t setupSteps = 0;
    bool setupAborted = false;
    // One per worker, each touched only by its own worker once the process runs.
    std::vector<std::unique_ptr<FaceTreeQuery>> queries;
    std::vector<std::unique_ptr<ObjectEdgeWork>> scratch;
    std::vector<std::unique_ptr<IntersectionWork>> pairScratch;
    std::vector<std::int32_t> prepareObjects;
    // The sweep: the objects that may pair, by their screen rectangles.
    std::vector<std::int32_t> order;
    std::vector<bool> hasIntersection;
    std::vector<const Box2*> rects;
    std::vector<const Box3*> cameraBoxes;  // of the objects that may pair; else null
    std::vector<std::int64_t> planeCells;  // of the objects that may pair; else NoPlaneCell
    // By sweep position: the end of the run of one plane cell and rectangle it is in (the
    // next position for an object with no cell), and the run's start.
    std::vector<std::int32_t> runEnds;
    std::vector<std::int32_t> runStarts;
    ObjectRectTree runTree;  // the runs' rectangles, each by its start
    std::vector<std::int32_t> setupRuns;
    std::vector<std::vector<std::int32_t>> runScratch;  // one per worker
    std::int64_t partnerRectTests = 0;
    std::atomic<std::int64_t> visibilityWork{0};  // of the queries workers have released
    std::atomic<std::int64_t> visibilityFaceTests{0};
    std::vector<DetectionJob> pairJobs;  // until BuildJobs puts them after the object jobs
    std::vector<DetectionJob> jobs;
    // One per batch job, each written only by its job: the records that found lines.
    std::vector<std::vector<IntersectionRecord>> batchRecords;
    std::vector<std::unique_ptr<SplitPair>> splitPairs;  // in pair order
    std::vector<std::unique_ptr<SplitObject>> splitObjects;
    std::int64_t totalCost = 0;
    std::atomic<std::int64_t> doneCost{0};
    std::int32_t objectJobCount = 0;
    std::atomic<std::int32_t> doneObjectJobs{0};
    std::int64_t pairCount = 0;
    std::atomic<std::int64_t> donePairs{0};
    std::mutex reportMutex;
};

}  // namespace

bool DetectLines(LineDetectionResult& result, const LineDetectionSettings& settings,
                 const Scene& scene, ThreadManager& threadManager,
                 const std::weak_ptr<LineEffectDelegate>& delegate, std::string* error,
                 const DetectionOptions& options) {
    try {
        if (settings.objectSettings.size() != static_cast<std::size_t>(scene.objectCount)) {
            if (error) *error = "invalid LineDetectionSettings.";
            return false;
        }
        result.lineSets.resize(settings.lineSetEdgeFlags.size());
        for (LineSetEdges& lineSet : result.lineSets) {
            lineSet.visible.resize(static_cast<std::size_t>(scene.objectCount));
            lineSet.hidden.resize(static_cast<std::size_t>(scene.objectCount));
        }
        {
            const SettingsScope scope(scene, settings, options.splitLargeJobs);
            auto threadDelegate = std::make_shared<LineEffectThreadManagerDelegate>(
                delegate, threadManager.GetThreadCount());
            const std::function<bool()> isAborted = [&delegate] { return IsHostAborted(delegate); };
            auto process = std::make_shared<EdgeDetectThreadProcess>(
                result, settings, scene, threadManager.GetThreadCount(), threadDelegate->IsQuiet(),
                options.splitLargeJobs, isAborted);
            if (options.pairSearchTests != nullptr)
                *options.pairSearchTests = process->PairSearchTests();
            if (process->SetupAborted()) return false;
            RunPolled(threadManager, process, threadDelegate);
            process->MergeParts();
            if (options.visibilityWork != nullptr)
                *options.visibilityWork = process->VisibilityWorkDone();
            if (options.visibilityFaceTests != nullptr)
                *options.visibilityFaceTests = process->VisibilityFaceTestsDone();
        }
        return !IsHostAborted(delegate);
    } catch (const std::bad_alloc& e) {
        DebugTrace("%s", e.what());
        if (error) *error = FailureText(std::current_exception());
        return false;
    } catch (...) {
        if (error) *error = FailureText(std::current_exception());
        return false;
    }
}

}  // namespace Lnt4Lib
