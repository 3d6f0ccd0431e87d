#include "engine/draw_lines.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <exception>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/brush_stamp.h"
#include "engine/brush_tip_cache.h"
#include "engine/debug_trace.h"
#include "engine/fragment_layer.h"
#include "engine/fragment_resolve.h"
#include "engine/half.h"
#include "engine/line_effect_thread_manager_delegate.h"
#include "engine/random16.h"
#include "engine/stroke_geometry.h"

namespace Lnt4Lib {
namespace {

constexpr std::int32_t TipResolution = 64;
constexpr std::int32_t TipSeedCount = 10;
// Stroke copies between two progress reports and abort polls.
constexpr std::int64_t ProgressStrokes = 16;

// Keys of the per-stroke random values; each value gets its own so they are independent.
constexpr std::int32_t KeyDashSeed = 20202;
constexpr std::int32_t KeyTipIndex = 9936;
constexpr std::int32_t KeyTipAngle = 3790;
constexpr std::int32_t KeyTipStretch = 34382;
constexpr std::int32_t KeyWidth = 14814;
constexpr std::int32_t KeyOffsetX = 222;
constexpr std::int32_t KeyOffsetY = 814;
constexpr std::int32_t KeyNormalOffset = 320;
constexpr std::int32_t KeyNoisePhase = 19136;
constexpr std::int32_t KeyStartExtension = 22814;
constexpr std::int32_t KeyEndExtension = 15886;
constexpr std::int32_t KeyColorRange[3] = {1224, 715, 930};
constexpr std::int32_t KeyExtraPass = 22028;

// What one brush pass's workers share: the layers, the brush and the strokes.
struct DrawLineJob {
    std::vector<StampLayer>* stamps = nullptr;  // by worker
    SampleLayer* samples = nullptr;
    CoverageMask* mask = nullptr;
    const LineDrawSettings* settings = nullptr;
    const ReductionSettings* sizeReduction = nullptr;
    const ReductionSettings* alphaReduction = nullptr;
    const BrushSettings* brush = nullptr;
    const Scene* scene = nullptr;
    const DrawLineContext* drawContext = nullptr;
    const ChunkArray<StrokeRecord>* strokes = nullptr;
    LineEffectDrawDelegate* drawDelegate = nullptr;
    std::vector<std::int32_t> passSeeds;  // the noise seed of each stroke copy
    std::int64_t strokesBefore = 0;       // strokes of the draw's earlier brush passes
    std::int64_t strokeTotal = 0;         // of the whole draw, for its progress
};

// What stays the same for every stroke of one worker's walk.
struct StrokeWalk {
    DrawLineThreadContext& context;
    const DrawLineJob& job;
    StrokeGeometry& geometry;
    float directionCos = 1.0f;
    float directionSin = 0.0f;
    std::int32_t ratio = 1;                          // supersamples per output pixel along an axis
    LineEffectDrawDelegate* drawDelegate = nullptr;  // the first worker's walk only
};

bool IsOutlineKind(std::int32_t kind) {
    return kind == static_cast<std::int32_t>(EdgeKind::Outline) ||
           kind == static_cast<std::int32_t>(EdgeKind::Object);
}

std::int32_t PriorityOf(const DetectedEdge& edge, bool outline) {
    if (edge.kind == static_cast<std::int32_t>(EdgeKind::Intersection) && outline)
        return OutlinePriority;
    return EdgePriority(edge.kind);
}

// The random values of one stroke copy, drawn from the noise placed at its ends.
struct RolledStroke {
    float startExtension = 0.0f;
    float endExtension = 0.0f;
};

// Places the noise at the stroke and draws the copy's random values into the worker's
// stroke state; false when an extra copy (pass > strokeCopy) is left out.
bool RollStroke(StrokeWalk& walk, const StrokeRecord& stroke, const StrokeStart& start,
                std::int32_t pass, RolledStroke& rolled) {
    DrawLineThreadContext& context = walk.context;
    const BrushSettings& brush = *walk.job.brush;
    LatticeNoise& noise = context.noise;
    const Point2 startPoint = EnteredPoint(start.link);
    if (stroke.closed) {
        noise.SetPoint(startPoint, walk.job.settings->randomGridSize);
    } else {
        const EdgeLink& other = start.t == 0 ? stroke.last : stroke.first;
        const Point2 otherPoint = other.edge != nullptr ? EnteredPoint(other) : startPoint;
        noise.SetEnds(startPoint, otherPoint, walk.job.settings->randomGridSize);
    }
    if (pass > brush.strokeCopy && !(noise.Value(KeyExtraPass) >= 0.0f)) return false;

    StrokeDrawState& state = walk.geometry.state;
    if (brush.strokeStyle != 0) {
        state.dashRandom.SetSeed(static_cast<std::uint32_t>(noise.Value01(KeyDashSeed) * 65536.0f));
        walk.geometry.NextDash();
    }
    StrokeStampValues& values = context.stroke;
    values.tipIndex = 0;
    const std::int32_t tipCount = walk.job.drawContext->tipCache.tipCount;
    if ((brush.brushType == 1 || brush.brushType == 2) && tipCount > 0) {
        // Value01 may round up to exactly 1, one past the last tip.
        values.tipIndex = std::min(
            static_cast<std::int32_t>(noise.Value01(KeyTipIndex) * static_cast<float>(tipCount)),
            tipCount - 1);
    }
    values.tipAngle = brush.angle + noise.Range(brush.angleRnd * 0.5f, KeyTipAngle);
    values.tipStretch =
        (1.0f - noise.RangePositive(brush.stretchRnd, KeyTipStretch)) * brush.stretch;
    values.width = (noise.Range(brush.strokeSizeRnd, KeyWidth) + 1.0f) * brush.size;
    state.strokeOffset = {brush.strokeOffsetX + noise.Range(brush.strokeOffsetXRnd, KeyOffsetX),
                          brush.strokeOffsetY + noise.Range(brush.strokeOffsetYRnd, KeyOffsetY)};
    state.normalOffset =
        brush.strokeNormalOffset + noise.Range(brush.strokeNormalOffsetRnd, KeyNormalOffset);
    state.noisePhase =
        brush.noisePhase * DegToRad + noise.Range(brush.noisePhaseRandom * Pi, KeyNoisePhase);
    rolled.startExtension =
        (noise.Range(brush.strokeExtendRnd, KeyStartExtension) + 1.0f) * brush.strokeExtend;
    rolled.endExtension =
        (noise.Range(brush.strokeExtendRnd, KeyEndExtension) + 1.0f) * brush.strokeExtend;
    values.colorRange[0] = noise.Range(brush.colorRangeR, KeyColorRange[0]);
    values.colorRange[1] = noise.Range(brush.colorRangeG, KeyColorRange[1]);
    values.colorRange[2] = noise.Range(brush.colorRangeB, KeyColorRange[2]);
    return true;
}

// Lays one rolled stroke copy along its edges and moves its stamps into the sample layer.
void DrawStroke(StrokeWalk& walk, const StrokeRecord& stroke, const StrokeStart& start,
                const RolledStroke& rolled) {
    DrawLineThreadContext& context = walk.context;
    const BrushSettings& brush = *walk.job.brush;
    StrokeGeometry& geometry = walk.geometry;
    StrokeDrawState& state = geometry.state;
    StrokeStampValues& values = context.stroke;
    LineEffectDrawDelegate* drawDelegate = walk.drawDelegate;

    bool outline = false;
    float signedLength = 0.0f;
    for (EdgeLink link = start.link; link.edge != nullptr;) {
        if (IsOutlineKind(link.edge->kind)) outline = true;
        signedLength += link.end == 1 ? link.edge->length : -link.edge->length;
        link = NextInWalk(link, start.t);
        if (link.edge == start.link.edge) break;
    }
    const bool reversed = signedLength < 0.0f;
    const bool normalsNeeded =
        state.normalOffset != 0.0f || brush.noiseAmount != 0.0f || brush.noiseMap != nullptr;

    geometry.StartStroke(stroke.length + rolled.startExtension + rolled.endExtension);
    StartStrokeStamping(context);
    values.colorRangeOn = values.colorRange[0] != 0.0f || values.colorRange[1] != 0.0f ||
                          values.colorRange[2] != 0.0f;
    values.tipCos = std::cos(values.tipAngle * DegToRad);
    values.tipSin = std::sin(values.tipAngle * DegToRad);

    if (drawDelegate != nullptr) {
        ColorRgb color{brush.color.r, brush.color.g, brush.color.b};
        ApplyColorRange(values, brush.colorRangeHsv, color);
        drawDelegate->BeginStroke(values.width, color.r, color.g, color.b, brush.strokeStyle,
                                  brush.strokeLength, brush.strokeSpace);
    }
    if (normalsNeeded) {
        state.nextNormal = StartNormal(start.link, start.t, reversed);
    } else {
        state.previousNormal = {};
        state.nextNormal = {};
    }
    if (rolled.startExtension > 0.0f) {
        state.previousNormal = state.nextNormal;
        geometry.DrawStrokeExtension(start.link, PriorityOf(*start.link.edge, outline),
                                     rolled.startExtension, false, drawDelegate);
    }
    const EdgeLink last = geometry.DrawStrokeEdges(start.link, start.t, normalsNeeded, reversed,
                                                   outline, drawDelegate);
    if (rolled.endExtension > 0.0f && last.edge != nullptr) {
        geometry.DrawStrokeExtension(last, PriorityOf(*last.edge, outline), rolled.endExtension,
                                     true, drawDelegate);
    }
    if (drawDelegate != nullptr) drawDelegate->EndStroke();
}

// The draw's progress counts each list once however many copies its brush draws.
void ReportStrokeProgress(const ThreadProcessInfo& info, const DrawLineJob& job,
                          std::int64_t item) {
    const std::int64_t passes = static_cast<std::int64_t>(job.passSeeds.size());
    info.SetProgress(job.strokesBefore + item / std::max<std::int64_t>(passes, 1), job.strokeTotal);
}

// Every worker walks every stroke copy (item = pass x stroke count + stroke) in item
// order and stamps only its own sample rows, those with row mod worker count = its index,
// which are also its rows of the sample layer; each copy then goes straight into the
// samples. Every sample so sees the copies in item order whatever the worker count, and
// workers never wait for each other inside the pass. Walking is cheap next to stamping,
// and interleaved rows spread any stroke's stamping over the workers.
class StrokeBandProcess final : public ThreadProcess {
public:
    StrokeBandProcess(const DrawLineJob& job, std::int64_t items, std::int32_t threadCount)
        : job(job), items(items), threadCount(threadCount) {}

    bool Run(ThreadProcessInfo& info) override {
        if (info.threadIndex >= threadCount) return false;
        info.SetThreadText("thread : " + std::to_string(info.threadIndex + 1));
        StampLayer& stamps = (*job.stamps)[static_cast<std::size_t>(info.threadIndex)];
        DrawLineThreadContext context(*job.scene, *job.settings, job.sizeReduction,
                                      job.alphaReduction, *job.brush, *job.drawContext, stamps,
                                      info.threadIndex, threadCount);
        const BrushSettings& brush = *job.brush;
        BrushStamper stamper(context);
        StrokeGeometry geometry(context.scene.view, brush, job.drawContext->excludedEdgeKinds,
                                context.noise, &context.texmap, stamper);
        const float directionRad = brush.strokeDirectionAngle * DegToRad;
        StrokeWalk walk{context,
                        job,
                        geometry,
                        std::cos(directionRad),
                        std::sin(directionRad),
                        std::max(job.samples->width / std::max(job.mask->width, 1), 1),
                        info.threadIndex == 0 ? job.drawDelegate : nullptr};
        const auto strokeCount = static_cast<std::int64_t>(job.strokes->Size());
        for (std::int64_t item = 0; item < items; ++item) {
            if (item % ProgressStrokes == 0) {
                if (info.IsAborted()) aborted.store(true, std::memory_order_relaxed);
                if (aborted.load(std::memory_order_relaxed)) return false;
                if (info.threadIndex == 0) ReportStrokeProgress(info, job, item);
            }
            const auto pass = static_cast<std::int32_t>(item / strokeCount);
            const StrokeRecord& stroke =
                (*job.strokes)[static_cast<std::size_t>(item % strokeCount)];
            if (stroke.length < brush.strokeMinLength) continue;
            if (stroke.first.edge == nullptr) continue;
            context.noise.SetSeed(job.passSeeds[static_cast<std::size_t>(pass)]);
            const StrokeStart start =
                ChooseStrokeStart(stroke, walk.directionCos, walk.directionSin,
                                  context.scene.view.scale, brush.strokeLoopDirectionOff);
            RolledStroke rolled;
            if (!RollStroke(walk, stroke, start, pass, rolled)) continue;
            DrawStroke(walk, stroke, start, rolled);
            FlushStroke(stamps, *job.samples, *job.mask, walk.ratio);
            drew.store(true, std::memory_order_relaxed);
        }
        return false;
    }

    bool Drew() const { return drew.load(std::memory_order_relaxed); }
    bool Aborted() const { return aborted.load(std::memory_order_relaxed); }

private:
    const DrawLineJob& job;
    const std::int64_t items;
    const std::int32_t threadCount;
    std::atomic<bool> drew{false};
    std::atomic<bool> aborted{false};
};

// Runs fn(t, T) once on every worker and waits; a failure inside is rethrown here.
template <typename F>
void RunOnWorkers(ThreadManager& pool, F&& fn) {
    pool.Run(
        [&fn](int, int t, int T) {
            fn(t, T);
            return false;
        },
        true);
}

// Runs fn(worker, workerCount, info) once on every worker through the polling loop, so the
// host sees progress and an abort reaches fn's row loop; false when it was aborted.
template <typename F>
bool RunPolledOnWorkers(ThreadManager& pool,
                        const std::shared_ptr<LineEffectThreadManagerDelegate>& progress,
                        const std::weak_ptr<LineEffectDelegate>& delegate, F&& fn) {
    std::atomic<bool> aborted{false};
    auto process = std::make_shared<FuncThreadProcess>([&](ThreadProcessInfo& info) {
        fn(info.threadIndex, info.threadCount, info);
        if (info.IsAborted()) aborted.store(true, std::memory_order_relaxed);
        return false;
    });
    RunPolled(pool, process, progress);
    return !aborted.load(std::memory_order_relaxed) && !IsHostAborted(delegate);
}

// What every step of one DrawLines call shares.
struct DrawPass {
    const LineDrawSettings& settings;
    const LineConnectionResult& connection;
    const Scene& scene;
    ThreadManager& pool;
    const std::weak_ptr<LineEffectDelegate>& delegate;
    LineEffectDrawDelegate* drawDelegate;
    LineEffectRasterInterface& raster;  // the main raster
    LineEffectWorkBuffer::Impl& buffers;
    std::shared_ptr<LineEffectThreadManagerDelegate> progress;
    DrawLineContext drawContext;
    std::int32_t threadCount = 1;
    std::vector<std::int32_t> tipSeeds = std::vector<std::int32_t>(TipSeedCount);
    std::int64_t strokeTotal = 0;  // stroke lists' sizes over every brush pass
    std::int64_t strokesDone = 0;
};

// One visibility half of one output.
struct HalfJob {
    const RenderElementOutput& output;
    LineEffectRasterInterface& target;
    Half half;
    std::vector<const BrushSettings*> brushes;  // by brush index
    std::int32_t brushIndex = 0;                // brush passes that drew so far
};

enum class PassEnd { Aborted, Blank, Drew };

bool IsExcluded(const RenderElementOutput& output, std::int32_t lineSetId) {
    return std::find(output.excludedLineSetIds.begin(), output.excludedLineSetIds.end(),
                     lineSetId) != output.excludedLineSetIds.end();
}

bool IsSkipped(const RenderElementOutput& output, Half half) {
    return half == Half::Hidden ? output.skipHidden : output.skipVisible;
}

const std::array<ChunkArray<StrokeRecord>, BrushSlotCount>& StrokeLists(
    const LineSetStrokes& strokes, Half half) {
    return half == Half::Hidden ? strokes.hidden : strokes.visible;
}

const ReductionSettings* SizeReduction(const LineSetSettings& lineSet, Half half) {
    return (half == Half::Hidden ? lineSet.hiddenSizeReduction : lineSet.visibleSizeReduction)
        .get();
}

const ReductionSettings* AlphaReduction(const LineSetSettings& lineSet, Half half) {
    return (half == Half::Hidden ? lineSet.hiddenAlphaReduction : lineSet.visibleAlphaReduction)
        .get();
}

std::int64_t CountStrokes(const LineDrawSettings& settings, const LineConnectionResult& connection,
                          std::span<const RenderElementOutput* const> outputs) {
    std::int64_t total = 0;
    for (const RenderElementOutput* output : outputs)
        for (Half half : HalvesInDrawOrder) {
            if (IsSkipped(*output, half)) continue;
            for (std::size_t n = 0; n < settings.lineSets.size(); ++n) {
                if (IsExcluded(*output, settings.lineSets[n].id)) continue;
                for (const auto& list : StrokeLists(connection.lineSets[n], half))
                    total += static_cast<std::int64_t>(list.Size());
            }
        }
    return total;
}

// Each tip is its own image, so the workers share them out; the cache is the same for every
// worker count.
void PrepareTips(DrawPass& pass, const BrushSettings& brush, std::int32_t brushIndex,
                 std::int32_t seed) {
    Random16 random(static_cast<std::uint32_t>(brushIndex * 4095 + seed + 127) & 0xFFFFu);
    for (std::int32_t& tipSeed : pass.tipSeeds)
        tipSeed = static_cast<std::int32_t>(random.Next());
    PrepareBrushTipCache(pass.drawContext.tipCache, brush, TipResolution, TipSeedCount);
    RunOnWorkers(pass.pool, [&](int worker, int workerCount) {
        for (std::int32_t tip = worker; tip < TipSeedCount; tip += workerCount)
            RenderBrushTip(pass.drawContext.tipCache, tip,
                           pass.tipSeeds[static_cast<std::size_t>(tip)]);
    });
}

// Stamps one brush's strokes into the sample layer and filters them down into the pixel
// layer as the half's next brush index; the sample layer is empty again afterwards.
PassEnd DrawBrushPass(DrawPass& pass, HalfJob& half, const LineSetSettings& lineSet,
                      const BrushSettings& brush, const ChunkArray<StrokeRecord>& strokes,
                      std::int32_t seed) {
    LineEffectWorkBuffer::Impl& buffers = pass.buffers;
    const std::int32_t brushIndex = half.brushIndex;
    if (brush.brushType == 1 || brush.brushType == 2) PrepareTips(pass, brush, brushIndex, seed);
    RunOnWorkers(pass.pool, [&](int worker, int workerCount) {
        buffers.mask.ClearShare(worker, workerCount);
    });
    DrawLineJob job;
    job.stamps = &buffers.stamps;
    job.samples = &buffers.samples;
    job.mask = &buffers.mask;
    job.settings = &pass.settings;
    job.sizeReduction = SizeReduction(lineSet, half.half);
    job.alphaReduction = AlphaReduction(lineSet, half.half);
    job.brush = &brush;
    job.scene = &pass.scene;
    job.drawContext = &pass.drawContext;
    job.strokes = &strokes;
    job.drawDelegate = pass.drawDelegate;
    job.strokesBefore = pass.strokesDone;
    job.strokeTotal = pass.strokeTotal;
    std::uint32_t r = static_cast<std::uint32_t>(brushIndex * 1023 + seed) & 0xFFFFu;
    for (std::int32_t copy = 0; copy < brush.strokeCopy + brush.strokeCopyRnd; ++copy) {
        r = (2061u * r + 7u) & 0xFFFFu;
        job.passSeeds.push_back(static_cast<std::int32_t>(r));
    }
    const std::int64_t items =
        static_cast<std::int64_t>(job.passSeeds.size()) * static_cast<std::int64_t>(strokes.Size());
    auto process = std::make_shared<StrokeBandProcess>(job, items, pass.threadCount);
    RunPolled(pass.pool, process, pass.progress);
    if (process->Aborted() || IsHostAborted(pass.delegate)) return PassEnd::Aborted;
    const bool drew = process->Drew();
    pass.strokesDone += static_cast<std::int64_t>(strokes.Size());
    if (!drew) return PassEnd::Blank;

    const std::int32_t reach = pass.drawContext.filter.Reach();
    if (!RunPolledOnWorkers(pass.pool, pass.progress, pass.delegate,
                            [&](int worker, int workerCount, const ThreadProcessInfo& info) {
                                DilateCoverageColumns(buffers.mask, reach, worker, workerCount,
                                                      &info);
                            }))
        return PassEnd::Aborted;
    half.brushes[static_cast<std::size_t>(brushIndex)] = &brush;
    const bool resolved = RunPolledOnWorkers(
        pass.pool, pass.progress, pass.delegate,
        [&](int worker, int workerCount, const ThreadProcessInfo& info) {
            ResolvePass(buffers.pixels, buffers.samples, buffers.mask, pass.drawContext.filter,
                        brushIndex, worker, workerCount, &info);
        });
    ++half.brushIndex;
    if (!resolved) return PassEnd::Aborted;
    RunOnWorkers(pass.pool, [&](int worker, int workerCount) {
        buffers.samples.ClearShare(worker, workerCount);
    });
    return PassEnd::Drew;
}

// One line set's brush passes of the half; false when the host aborted.
bool DrawLineSetHalf(DrawPass& pass, HalfJob& half, std::int32_t index, bool& drew) {
    const LineSetSettings& lineSet = pass.settings.lineSets[static_cast<std::size_t>(index)];
    if (IsExcluded(half.output, lineSet.id)) return true;
    const auto& lists =
        StrokeLists(pass.connection.lineSets[static_cast<std::size_t>(index)], half.half);
    const auto& brushes =
        half.half == Half::Hidden ? lineSet.hiddenBrushes : lineSet.visibleBrushes;
    const std::int32_t seed = lineSet.randomSeedOffset + pass.settings.randomSeed;
    bool begun = false;
    for (std::size_t slot = 0; slot < lists.size(); ++slot) {
        if (lists[slot].Empty()) continue;
        if (!begun && pass.drawDelegate != nullptr &&
            !pass.drawDelegate->BeginLineSet(lineSet, index, half.half == Half::Hidden))
            return true;  // the delegate skips the line set's half
        begun = true;
        const PassEnd end = DrawBrushPass(pass, half, lineSet, brushes[slot], lists[slot], seed);
        if (end == PassEnd::Aborted) return false;
        if (end == PassEnd::Drew) drew = true;
    }
    if (begun && pass.drawDelegate != nullptr) pass.drawDelegate->EndLineSet();
    return true;
}

// Every line set's half into the pixel layer, then the layer composited into the target;
// false when the host aborted.
bool DrawHalf(DrawPass& pass, const RenderElementOutput& output, LineEffectRasterInterface& target,
              Half halfToDraw) {
    if (IsSkipped(output, halfToDraw)) return true;
    const auto lineSetCount = static_cast<std::int32_t>(pass.settings.lineSets.size());
    HalfJob half{output, target, halfToDraw,
                 std::vector<const BrushSettings*>(
                     static_cast<std::size_t>(lineSetCount) * BrushSlotCount, nullptr)};
    const bool reverse = pass.drawDelegate != nullptr && pass.drawDelegate->IsReverseOrder();
    bool drew = false;
    for (std::int32_t n = 0; n < lineSetCount; ++n) {
        const std::int32_t index = reverse ? lineSetCount - 1 - n : n;
        if (!DrawLineSetHalf(pass, half, index, drew)) return false;
    }
    if (!drew) return true;
    if (IsHostAborted(pass.delegate)) return false;
    PixelLayer& pixels = pass.buffers.pixels;
    if (!RunPolledOnWorkers(pass.pool, pass.progress, pass.delegate,
                            [&](int worker, int workerCount, const ThreadProcessInfo& info) {
                                CompositeHalf(target, pass.raster, pixels, half.brushes, worker,
                                              workerCount, &info);
                            }))
        return false;
    RunOnWorkers(pass.pool,
                 [&](int worker, int workerCount) { pixels.ClearShare(worker, workerCount); });
    return !IsHostAborted(pass.delegate);
}

// Sizes the kept layers for this draw and empties them on the workers; a clear costs what
// the previous draw left behind, which is nothing after one that finished.
void PrepareLayers(LineEffectWorkBuffer::Impl& buffers, ThreadManager& pool, std::int32_t width,
                   std::int32_t height, std::int32_t overSampling, std::int32_t threadCount) {
    // Supersampled sizes in 64 bits: one that no layer can hold is out of memory.
    const std::int64_t sampleWidth = std::int64_t{width} * overSampling;
    const std::int64_t sampleHeight = std::int64_t{height} * overSampling;
    if (sampleWidth > INT32_MAX || sampleHeight > INT32_MAX) throw std::bad_alloc();
    buffers.stamps.resize(static_cast<std::size_t>(threadCount));
    for (std::int32_t t = 0; t < threadCount; ++t)
        buffers.stamps[static_cast<std::size_t>(t)].Resize(static_cast<std::int32_t>(sampleWidth),
                                                           static_cast<std::int32_t>(sampleHeight),
                                                           1, {.step = threadCount, .first = t});
    buffers.samples.Resize(static_cast<std::int32_t>(sampleWidth),
                           static_cast<std::int32_t>(sampleHeight), threadCount);
    buffers.pixels.Resize(width, height, threadCount, {.ownerBand = ResolveBandRows});
    buffers.mask.Resize(width, height);
    RunOnWorkers(pool, [&](int worker, int workerCount) {
        for (std::size_t w = static_cast<std::size_t>(worker); w < buffers.stamps.size();
             w += static_cast<std::size_t>(workerCount))
            buffers.stamps[w].Clear();
        buffers.samples.ClearShare(worker, workerCount);
        buffers.pixels.ClearShare(worker, workerCount);
    });
}

}  // namespace

bool DrawLines(LineEffectRasterInterface* raster, const LineDrawSettings& settings,
               const LineConnectionResult& connection, const Scene& scene,
               ThreadManager& threadManager, const std::weak_ptr<LineEffectDelegate>& delegate,
               std::string* error, LineEffectDrawDelegate* drawDelegate,
               std::shared_ptr<LineEffectWorkBuffer>& workBuffer) {
    try {
        const std::int32_t threadCount = std::max<std::int32_t>(threadManager.GetThreadCount(), 1);
        const int width = raster ? raster->GetWidth() : 0;
        const int height = raster ? raster->GetHeight() : 0;
        if (width <= 0 || height <= 0) throw std::runtime_error("invalid raster size.");
        if (settings.overSampling < 1) throw std::runtime_error("invalid settings.");
        if (settings.lineSets.size() != connection.lineSets.size())
            throw std::runtime_error("invalid settings or connection results.");
        for (const RenderElementOutput& output : settings.renderElementOutputSettings) {
            if (!output.raster || output.raster->GetWidth() != width ||
                output.raster->GetHeight() != height)
                throw std::runtime_error("invalid renderElementOutputSettings.");
        }
        // The render elements, then the main raster unless only elements are drawn.
        static const RenderElementOutput mainOutput;
        std::vector<const RenderElementOutput*> outputs;
        for (const RenderElementOutput& output : settings.renderElementOutputSettings)
            outputs.push_back(&output);
        if (!settings.renderElementOnly) outputs.push_back(&mainOutput);
        if (outputs.empty()) return true;

        if (!workBuffer) workBuffer = std::make_shared<LineEffectWorkBuffer>();
        if (!workBuffer->impl) workBuffer->impl = std::make_shared<LineEffectWorkBuffer::Impl>();
        LineEffectWorkBuffer::Impl& buffers = *workBuffer->impl;
        PrepareLayers(buffers, threadManager, width, height, settings.overSampling, threadCount);

        DrawPass pass{settings,
                      connection,
                      scene,
                      threadManager,
                      delegate,
                      drawDelegate,
                      *raster,
                      buffers,
                      std::make_shared<LineEffectThreadManagerDelegate>(delegate, threadCount),
                      MakeDrawLineContext(settings),
                      threadCount};
        pass.strokeTotal = CountStrokes(settings, connection, outputs);
        for (const RenderElementOutput* output : outputs) {
            if (IsHostAborted(delegate)) return false;
            LineEffectRasterInterface& target = output == &mainOutput ? *raster : *output->raster;
            pass.drawContext.excludedEdgeKinds = output->excludedEdgeKinds;
            for (Half half : HalvesInDrawOrder)
                if (!DrawHalf(pass, *output, target, half)) return false;
        }
        return true;
    } catch (const std::bad_alloc& e) {
        DebugTrace("%s", e.what());
        if (error) *error = "bad alloc";
        return false;
    } catch (...) {
        if (error) *error = FailureText(std::current_exception());
        return false;
    }
}

}  // namespace Lnt4Lib
