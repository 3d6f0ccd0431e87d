#include "engine/draw_lines.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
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
#include "engine/large_page_block.h"
#include "engine/line_effect_thread_manager_delegate.h"
#include "engine/random16.h"
#include "engine/stroke_geometry.h"
#include "engine/unfilled_array.h"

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

// Output rows per band, from the image alone, so what a band holds and the order inside it
// never depend on the worker count. Up to MaxBands bands give every worker several to
// balance with; a band stays tall enough that most strokes reach one or two, and that the
// rows around it its resolve reads are a small share of what it draws.
constexpr std::int32_t MaxBands = 64;
constexpr std::int32_t MinBandOutputRows = 8;
// Stroke copies each work item of the binning rolls.
constexpr std::int64_t BinChunk = 256;
// Supersampled rows added to a stroke copy's reach against rounding.
constexpr float ReachMargin = 2.0f;

std::int32_t BandOutputRows(std::int32_t height) {
    return std::min(std::max(MinBandOutputRows, (height + MaxBands - 1) / MaxBands), height);
}

// Where a visibility half's pixel records are laid down: its target, the main raster and the
// brushes by brush index.
struct HalfComposite {
    LineEffectRasterInterface* target = nullptr;
    LineEffectRasterInterface* main = nullptr;
    const std::vector<const BrushSettings*>* brushes = nullptr;
};

// Composites one band of the pixel layer and empties its records, which only the band's
// rows hold.
void CompositeBand(const HalfComposite& half, PixelLayer& pixels, std::int32_t band,
                   const ThreadProcessInfo& info) {
    const std::int32_t rows = pixels.rows.ownerBand;
    CompositeHalf(*half.target, *half.main, pixels, *half.brushes, band * rows, (band + 1) * rows,
                  &info);
    pixels.ClearShare(band, pixels.owners);
}

// What one brush pass's workers share: the layers, the brush and the strokes.
struct DrawLineJob {
    std::vector<BandLayers>* bands = nullptr;  // by worker
    PixelLayer* pixels = nullptr;              // its rows owned by band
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
    float directionCos = 1.0f;            // of the brush's stroke direction
    float directionSin = 0.0f;
    std::int32_t brushIndex = 0;  // within the half, the pixel records'
    std::int32_t ratio = 1;       // supersamples per output pixel along an axis
    std::int32_t height = 0;      // output rows of the image
    std::int32_t bandRows = 1;    // output rows
    std::int32_t bandCount = 1;   // the pixel layer's owners
    std::int32_t reach = 0;       // output rows beyond a band's own its resolve reads
    // The half's composite when this is its last brush pass: each band is then laid down as
    // soon as it is resolved, while its records are in the worker's cache.
    const HalfComposite* composite = nullptr;
};

// One stroke copy's random values and walk, rolled once however many bands it reaches.
struct StrokeRoll {
    bool drawn = false;     // false: too short, empty, or an extra copy left out
    bool outline = false;   // the stroke has outline or object edges
    bool reversed = false;  // its walk runs against its edges overall
    StrokeStart start;
    StrokeStampValues values;
    std::uint32_t dashSeed = 0;
    Point2 strokeOffset;          // pixels
    float normalOffset = 0.0f;    // pixels
    float noisePhase = 0.0f;      // radians
    float startExtension = 0.0f;  // pixels
    float endExtension = 0.0f;
};

// The bands a stroke copy's stamps can reach, first to last; none when last < first.
struct BandSpan {
    std::int32_t first = 0;
    std::int32_t last = -1;
};

// One brush pass's stroke copies (item = pass x stroke count + stroke) sorted into the bands
// they reach, each band's in item order.
// The rolls and spans are sized unfilled: the workers that roll the copies write every one
// first, so a fresh draw's pages are faulted in on the workers.
struct StrokeBins {
    UnfilledList<StrokeRoll> rolls;       // by item
    UnfilledList<BandSpan> spans;         // by item
    std::vector<std::int64_t> bandStart;  // by band, into items; one more for the end
    std::vector<std::int64_t> items;
    std::vector<std::int64_t> cursor;  // by band, while sorting
    std::vector<std::int32_t> order;   // the bands, most stroke copies first
};

bool IsOutlineKind(EdgeKind kind) {
    return kind == EdgeKind::Outline || kind == EdgeKind::Object;
}

std::int32_t PriorityOf(const DetectedEdge& edge, bool outline) {
    if (edge.kind == EdgeKind::Intersection && outline) return OutlinePriority;
    return EdgePriority(edge.kind);
}

// The noise of a stroke copy lies at its ends, or at the start of a closed one.
void PlaceStrokeNoise(LatticeNoise& noise, const DrawLineJob& job, std::int32_t pass,
                      const StrokeRecord& stroke, const StrokeStart& start) {
    noise.SetSeed(job.passSeeds[static_cast<std::size_t>(pass)]);
    const Point2 startPoint = EnteredPoint(start.link);
    if (stroke.closed) {
        noise.SetPoint(startPoint, job.settings->randomGridSize);
    } else {
        const EdgeLink& other = start.t == 0 ? stroke.last : stroke.first;
        const Point2 otherPoint = other.edge != nullptr ? EnteredPoint(other) : startPoint;
        noise.SetEnds(startPoint, otherPoint, job.settings->randomGridSize);
    }
}

// Draws the copy's random values from its noise; false when an extra copy (pass >
// strokeCopy) is left out.
bool RollStroke(const DrawLineJob& job, LatticeNoise& noise, const StrokeRecord& stroke,
                std::int32_t pass, StrokeRoll& roll) {
    const BrushSettings& brush = *job.brush;
    roll.start = ChooseStrokeStart(stroke, job.directionCos, job.directionSin,
                                   job.scene->view.scale, brush.strokeLoopDirectionOff);
    PlaceStrokeNoise(noise, job, pass, stroke, roll.start);
    if (pass > brush.strokeCopy && !(noise.Value(KeyExtraPass) >= 0.0f)) return false;
    if (brush.strokeStyle == StrokeStyle::Dashed)
        roll.dashSeed = static_cast<std::uint32_t>(noise.Value01(KeyDashSeed) * 65536.0f);
    StrokeStampValues& values = roll.values;
    values.tipIndex = 0;
    const std::int32_t tipCount = job.drawContext->tipCache.tipCount;
    if (UsesTips(brush.brushType) && tipCount > 0) {
        // Value01 may round up to exactly 1, one past the last tip.
        values.tipIndex = std::min(
            static_cast<std::int32_t>(noise.Value01(KeyTipIndex) * static_cast<float>(tipCount)),
            tipCount - 1);
    }
    values.tipAngle = brush.angle + noise.Range(brush.angleRnd * 0.5f, KeyTipAngle);
    values.tipStretch =
        (1.0f - noise.RangePositive(brush.stretchRnd, KeyTipStretch)) * brush.stretch;
    values.width = (noise.Range(brush.strokeSizeRnd, KeyWidth) + 1.0f) * brush.size;
    roll.strokeOffset = {brush.strokeOffsetX + noise.Range(brush.strokeOffsetXRnd, KeyOffsetX),
                         brush.strokeOffsetY + noise.Range(brush.strokeOffsetYRnd, KeyOffsetY)};
    roll.normalOffset =
        brush.strokeNormalOffset + noise.Range(brush.strokeNormalOffsetRnd, KeyNormalOffset);
    roll.noisePhase =
        brush.noisePhase * DegToRad + noise.Range(brush.noisePhaseRandom * Pi, KeyNoisePhase);
    roll.startExtension =
        (noise.Range(brush.strokeExtendRnd, KeyStartExtension) + 1.0f) * brush.strokeExtend;
    roll.endExtension =
        (noise.Range(brush.strokeExtendRnd, KeyEndExtension) + 1.0f) * brush.strokeExtend;
    values.colorRange[0] = noise.Range(brush.colorRangeR, KeyColorRange[0]);
    values.colorRange[1] = noise.Range(brush.colorRangeG, KeyColorRange[1]);
    values.colorRange[2] = noise.Range(brush.colorRangeB, KeyColorRange[2]);
    values.colorRangeOn = values.colorRange[0] != 0.0f || values.colorRange[1] != 0.0f ||
                          values.colorRange[2] != 0.0f;
    values.tipCos = std::cos(values.tipAngle * DegToRad);
    values.tipSin = std::sin(values.tipAngle * DegToRad);
    return true;
}

// Output rows of a stroke's edges, top to bottom; not finite when a point is not.
struct RowRange {
    float top = FloatMax;
    float bottom = -FloatMax;
    bool finite = true;
    void Extend(Point2 p) {
        finite = finite && std::isfinite(p.y);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
};

// Walks the copy's edges once: its outline flag, its direction and its rows.
RowRange MeasureStroke(StrokeRoll& roll) {
    RowRange rows;
    float signedLength = 0.0f;
    const StrokeStart& start = roll.start;
    for (EdgeLink link = start.link; link.edge != nullptr;) {
        const DetectedEdge& edge = *link.edge;
        if (IsOutlineKind(edge.kind)) roll.outline = true;
        signedLength += link.end == 1 ? edge.length : -edge.length;
        rows.Extend(edge.start);
        rows.Extend(edge.end);
        link = NextInWalk(link, start.t);
        if (link.edge == start.link.edge) break;
    }
    roll.reversed = signedLength < 0.0f;
    return rows;
}

// The bands within reach of the copy's stamps: its edges' rows widened by whatever moves a
// piece off its edges (offsets, extensions, the noise wobble), by the widest stamp and by
// the rows around a band that its resolve reads. A push without a bound (a noise map's, a
// curve that may grow a tip) reaches every band.
BandSpan ReachedBands(const DrawLineJob& job, const StrokeRoll& roll, const RowRange& rows) {
    const BrushSettings& brush = *job.brush;
    const BandSpan all{0, job.bandCount - 1};
    const bool mapPush = brush.noiseMap != nullptr && brush.noiseMapOpacity != 0.0f;
    const bool tipGrows =
        UsesTips(brush.brushType) &&
        (brush.sizeReductionCurve || (job.sizeReduction && job.sizeReduction->curve));
    if (mapPush || tipGrows || !rows.finite) return all;
    float push = std::fabs(roll.strokeOffset.y) + std::fabs(roll.normalOffset) +
                 std::max({roll.startExtension, roll.endExtension, 0.0f});
    if (brush.noiseAmount != 0.0f && brush.noiseCycle > 0.0f)
        push += std::fabs(brush.noiseAmount) * (1.0f + std::fabs(brush.noiseAmountRandom));
    // The stamp radius as PrepareSegment makes it, plus the row a solid piece's bounds add.
    const DrawLineContext& draw = *job.drawContext;
    const float sf = static_cast<float>(draw.overSampling);
    const float width = roll.values.width;
    const float a = draw.antialiasing;
    const float radius =
        width >= 2.0f ? sf * 0.5f * (width + a + 1.0f) : sf * 0.5f * (a + 1.0f) * width;
    const float reach = std::fabs(radius) + 1.0f + ReachMargin + sf * static_cast<float>(job.reach);
    const float from = (rows.top - push) * sf - reach;
    const float to = (rows.bottom + push) * sf + reach;
    if (!std::isfinite(from) || !std::isfinite(to)) return all;
    const float height = static_cast<float>(job.height) * sf;
    if (to < 0.0f || from >= height) return {};
    const std::int32_t bandSamples = job.bandRows * job.ratio;
    return {from <= 0.0f ? 0 : static_cast<std::int32_t>(from) / bandSamples,
            to >= height ? job.bandCount - 1 : static_cast<std::int32_t>(to) / bandSamples};
}

// Rolls the stroke copies from..to - 1 and finds the bands each reaches.
void RollStrokes(const DrawLineJob& job, StrokeBins& bins, std::int64_t from, std::int64_t to) {
    const BrushSettings& brush = *job.brush;
    const auto strokeCount = static_cast<std::int64_t>(job.strokes->Size());
    LatticeNoise noise;
    for (std::int64_t item = from; item < to; ++item) {
        StrokeRoll& roll = bins.rolls[static_cast<std::size_t>(item)];
        BandSpan& span = bins.spans[static_cast<std::size_t>(item)];
        roll = {};
        span = {};
        const auto pass = static_cast<std::int32_t>(item / strokeCount);
        const StrokeRecord& stroke = (*job.strokes)[static_cast<std::size_t>(item % strokeCount)];
        if (stroke.length < brush.strokeMinLength || stroke.first.edge == nullptr) continue;
        if (!RollStroke(job, noise, stroke, pass, roll)) continue;
        roll.drawn = true;
        span = ReachedBands(job, roll, MeasureStroke(roll));
    }
}

// Lists every band's stroke copies in item order and orders the bands by their load, so the
// workers take the longest first.
void SortIntoBands(StrokeBins& bins, std::int32_t bandCount) {
    const auto bands = static_cast<std::size_t>(bandCount);
    bins.bandStart.assign(bands + 1, 0);
    for (const BandSpan& span : bins.spans)
        for (std::int32_t b = span.first; b <= span.last; ++b)
            ++bins.bandStart[static_cast<std::size_t>(b) + 1];
    for (std::size_t b = 0; b < bands; ++b)
        bins.bandStart[b + 1] += bins.bandStart[b];
    bins.items.resize(static_cast<std::size_t>(bins.bandStart[bands]));
    bins.cursor.assign(bins.bandStart.begin(), bins.bandStart.end() - 1);
    for (std::size_t item = 0; item < bins.spans.size(); ++item) {
        const BandSpan& span = bins.spans[item];
        for (std::int32_t b = span.first; b <= span.last; ++b)
            bins.items[static_cast<std::size_t>(bins.cursor[static_cast<std::size_t>(b)]++)] =
                static_cast<std::int64_t>(item);
    }
    bins.order.resize(bands);
    for (std::int32_t b = 0; b < bandCount; ++b)
        bins.order[static_cast<std::size_t>(b)] = b;
    const auto load = [&](std::int32_t b) {
        return bins.bandStart[static_cast<std::size_t>(b) + 1] -
               bins.bandStart[static_cast<std::size_t>(b)];
    };
    std::stable_sort(bins.order.begin(), bins.order.end(),
                     [&](std::int32_t a, std::int32_t b) { return load(a) > load(b); });
}

// One worker's stroke walk for one brush pass, made when it takes its first band.
struct BandWorker {
    BandWorker(const DrawLineJob& job, BandLayers& layers)
        : stamps(layers.samples, layers.mask, job.ratio),
          context(*job.scene, *job.settings, job.sizeReduction, job.alphaReduction, *job.brush,
                  *job.drawContext, stamps),
          stamper(context),
          geometry(context.scene.view, *job.brush, job.drawContext->excludedEdgeKinds,
                   context.noise, &context.texmap, stamper) {}

    StrokeStamps stamps;
    DrawLineThreadContext context;
    BrushStamper stamper;
    StrokeGeometry geometry;
    BandResolver resolver;
};

// Hands a rolled copy's values to the worker's stroke state, its noise placed as the roll
// left it.
void StartStrokeCopy(BandWorker& worker, const DrawLineJob& job, const StrokeRecord& stroke,
                     std::int32_t pass, const StrokeRoll& roll) {
    PlaceStrokeNoise(worker.context.noise, job, pass, stroke, roll.start);
    StrokeDrawState& state = worker.geometry.state;
    if (job.brush->strokeStyle == StrokeStyle::Dashed) {
        state.dashRandom.SetSeed(roll.dashSeed);
        worker.geometry.NextDash();
    }
    worker.context.stroke = roll.values;
    state.strokeOffset = roll.strokeOffset;
    state.normalOffset = roll.normalOffset;
    state.noisePhase = roll.noisePhase;
}

// Lays one rolled stroke copy along its edges; the worker's band of rows takes its stamps.
void DrawStroke(BandWorker& worker, const DrawLineJob& job, const StrokeRecord& stroke,
                const StrokeRoll& roll, LineEffectDrawDelegate* drawDelegate) {
    const BrushSettings& brush = *job.brush;
    StrokeGeometry& geometry = worker.geometry;
    StrokeDrawState& state = geometry.state;
    const StrokeStart& start = roll.start;
    const bool normalsNeeded =
        state.normalOffset != 0.0f || brush.noiseAmount != 0.0f || brush.noiseMap != nullptr;

    geometry.StartStroke(stroke.length + roll.startExtension + roll.endExtension);
    StartStrokeStamping(worker.context);
    if (drawDelegate != nullptr) {
        ColorRgb color{brush.color.r, brush.color.g, brush.color.b};
        ApplyColorRange(worker.context.stroke, brush.colorRangeHsv, color);
        drawDelegate->BeginStroke(worker.context.stroke.width, color.r, color.g, color.b,
                                  static_cast<std::int32_t>(brush.strokeStyle), brush.strokeLength,
                                  brush.strokeSpace);
    }
    if (normalsNeeded) {
        state.nextNormal = StartNormal(start.link, start.t, roll.reversed);
    } else {
        state.previousNormal = {};
        state.nextNormal = {};
    }
    if (roll.startExtension > 0.0f) {
        state.previousNormal = state.nextNormal;
        geometry.DrawStrokeExtension(start.link, PriorityOf(*start.link.edge, roll.outline),
                                     roll.startExtension, false, drawDelegate);
    }
    const EdgeLink last = geometry.DrawStrokeEdges(start.link, start.t, normalsNeeded,
                                                   roll.reversed, roll.outline, drawDelegate);
    if (roll.endExtension > 0.0f && last.edge != nullptr) {
        geometry.DrawStrokeExtension(last, PriorityOf(*last.edge, roll.outline), roll.endExtension,
                                     true, drawDelegate);
    }
    if (drawDelegate != nullptr) drawDelegate->EndStroke();
}

// The band pass of one brush: whichever worker takes a band draws its stroke copies in item
// order into its own layers, which hold the band's rows and the rows around them that the
// band's resolve reads, then resolves the band's rows into the pixel layer while its
// samples are still in its cache. A sample so sees the copies in item order whatever the
// worker count, and workers never wait for each other inside the pass. With a draw
// delegate, one more task walks every copy for it alone.
class BandPass {
public:
    BandPass(const DrawLineJob& job, const StrokeBins& bins, std::int32_t threadCount)
        : job(job),
          bins(bins),
          workers(static_cast<std::size_t>(threadCount)),
          delegateTasks(job.drawDelegate != nullptr ? 1 : 0),
          total(bins.bandStart.back()) {}

    std::int32_t TaskCount() const { return delegateTasks + job.bandCount; }

    // False once it saw an abort.
    bool RunTask(std::int32_t task, const ThreadProcessInfo& info) {
        info.SetThreadText("thread : " + std::to_string(info.threadIndex + 1));
        std::unique_ptr<BandWorker>& worker =
            workers.at(static_cast<std::size_t>(info.threadIndex));
        if (!worker)
            worker = std::make_unique<BandWorker>(
                job, (*job.bands)[static_cast<std::size_t>(info.threadIndex)]);
        if (task < delegateTasks) return WalkForDelegate(*worker, info);
        return DrawBand(*worker, bins.order[static_cast<std::size_t>(task - delegateTasks)], info);
    }

private:
    bool DrawBand(BandWorker& worker, std::int32_t band, const ThreadProcessInfo& info) {
        const std::int32_t first = band * job.bandRows;
        const ResolveRows rows{std::max(first - job.reach, 0), first,
                               std::min(first + job.bandRows, job.height)};
        worker.context.bandTop = rows.top * job.ratio;
        worker.context.bandBottom = std::min(rows.to + job.reach, job.height) * job.ratio;
        BandLayers& layers = (*job.bands)[static_cast<std::size_t>(info.threadIndex)];
        const auto strokeCount = static_cast<std::int64_t>(job.strokes->Size());
        const std::int64_t from = bins.bandStart[static_cast<std::size_t>(band)];
        const std::int64_t to = bins.bandStart[static_cast<std::size_t>(band) + 1];
        std::int64_t reported = from;
        for (std::int64_t n = from; n < to; ++n) {
            if ((n - from) % ProgressStrokes == 0) {
                if (info.IsAborted()) return false;
                Report(info, n - reported);
                reported = n;
            }
            const std::int64_t item = bins.items[static_cast<std::size_t>(n)];
            const auto pass = static_cast<std::int32_t>(item / strokeCount);
            const StrokeRecord& stroke =
                (*job.strokes)[static_cast<std::size_t>(item % strokeCount)];
            const StrokeRoll& roll = bins.rolls[static_cast<std::size_t>(item)];
            StartStrokeCopy(worker, job, stroke, pass, roll);
            DrawStroke(worker, job, stroke, roll, nullptr);
            worker.stamps.Flush();
        }
        Report(info, to - reported);
        // The half's only brush pass lays its pixels down as it resolves them: no pass before
        // it left records to lay under them.
        const bool direct = job.composite != nullptr && job.brushIndex == 0;
        // Without copies nothing reached the band or the rows it reads.
        if (to > from) {
            if (direct) {
                worker.resolver.ResolveAndComposite(
                    *job.composite->target, *job.composite->main, layers.samples, layers.mask,
                    job.drawContext->filter, *job.composite->brushes, job.brushIndex, rows, &info);
            } else {
                worker.resolver.Resolve(*job.pixels, layers.samples, layers.mask,
                                        job.drawContext->filter, job.brushIndex, rows, &info);
            }
            layers.samples.Clear();
            layers.mask.Clear();
        }
        if (job.composite != nullptr && !direct && !info.IsAborted())
            CompositeBand(*job.composite, *job.pixels, band, info);
        return !info.IsAborted();
    }

    // Every drawn copy in item order, stamping nothing.
    bool WalkForDelegate(BandWorker& worker, const ThreadProcessInfo& info) {
        worker.context.bandTop = worker.context.bandBottom = 0;
        const auto strokeCount = static_cast<std::int64_t>(job.strokes->Size());
        const auto items = static_cast<std::int64_t>(bins.rolls.size());
        for (std::int64_t item = 0; item < items; ++item) {
            if (item % ProgressStrokes == 0 && info.IsAborted()) return false;
            const StrokeRoll& roll = bins.rolls[static_cast<std::size_t>(item)];
            if (!roll.drawn) continue;
            const auto pass = static_cast<std::int32_t>(item / strokeCount);
            const StrokeRecord& stroke =
                (*job.strokes)[static_cast<std::size_t>(item % strokeCount)];
            StartStrokeCopy(worker, job, stroke, pass, roll);
            DrawStroke(worker, job, stroke, roll, job.drawDelegate);
        }
        return true;
    }

    // The pass's progress over every band's copies; the draw counts each stroke list once
    // however many copies its brush draws.
    void Report(const ThreadProcessInfo& info, std::int64_t drawn) {
        if (drawn == 0) return;
        // Counted and posted in one step: a worker that counted first must not post its
        // smaller figure after one that counted later.
        const std::lock_guard lock(reportMutex);
        const std::int64_t now = done.fetch_add(drawn, std::memory_order_relaxed) + drawn;
        const auto strokes = static_cast<std::int64_t>(job.strokes->Size());
        info.SetProgress(job.strokesBefore + strokes * now / std::max<std::int64_t>(total, 1),
                         job.strokeTotal);
    }

    const DrawLineJob& job;
    const StrokeBins& bins;
    std::vector<std::unique_ptr<BandWorker>> workers;  // by worker index
    const std::int32_t delegateTasks;
    const std::int64_t total;  // band entries of the pass
    std::atomic<std::int64_t> done{0};
    std::mutex reportMutex;  // orders the progress posts by their count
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
    std::int32_t width = 0;  // output pixels
    std::int32_t height = 0;
    std::int32_t bandRows = 1;  // output rows
    std::int32_t bandCount = 1;
    std::vector<std::int32_t> tipSeeds = std::vector<std::int32_t>(TipSeedCount);
    std::int64_t strokeTotal = 0;  // stroke lists' sizes over every brush pass
    std::int64_t strokesDone = 0;
    StrokeBins bins{};  // of the current brush pass, its memory kept for the next
};

// Runs fn(task, info) for tasks 0 to count - 1 through the polling loop, the workers taking
// them in turn; fn answers false once it saw an abort. False when it was aborted.
template <typename F>
bool RunPolledTasks(DrawPass& pass, std::int64_t count, F&& fn) {
    std::atomic<bool> aborted{false};
    auto process = std::make_shared<FuncThreadProcess>([&](ThreadProcessInfo& info) {
        if (info.startIndex >= count || aborted.load(std::memory_order_relaxed)) return false;
        if (fn(std::int64_t{info.startIndex}, info)) return true;
        aborted.store(true, std::memory_order_relaxed);
        return false;
    });
    RunPolled(pass.pool, process, pass.progress);
    return !aborted.load(std::memory_order_relaxed) && !IsHostAborted(pass.delegate);
}

// One visibility half of one output.
struct HalfJob {
    const RenderElementOutput& output;
    Half half;
    std::vector<const BrushSettings*> brushes;  // by brush index
    HalfComposite composite;
    std::int32_t brushIndex = 0;  // brush passes that drew so far
    // The brush pass that may composite the half band by band: line set and slot, none
    // (-1) with a draw delegate, which may still skip line sets.
    std::int32_t lastLineSet = -1;
    std::size_t lastSlot = 0;
    bool composited = false;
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

// The job of one brush's pass over its strokes, with a noise seed for every stroke copy.
DrawLineJob MakeBrushJob(DrawPass& pass, const HalfJob& half, const LineSetSettings& lineSet,
                         const BrushSettings& brush, const ChunkArray<StrokeRecord>& strokes,
                         std::int32_t seed) {
    LineEffectWorkBuffer::Impl& buffers = pass.buffers;
    DrawLineJob job;
    job.bands = &buffers.bands;
    job.pixels = &buffers.pixels;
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
    std::uint32_t r = static_cast<std::uint32_t>(half.brushIndex * 1023 + seed) & 0xFFFFu;
    for (std::int32_t copy = 0; copy < brush.strokeCopy + brush.strokeCopyRnd; ++copy) {
        r = (2061u * r + 7u) & 0xFFFFu;
        job.passSeeds.push_back(static_cast<std::int32_t>(r));
    }
    const float directionRad = brush.strokeDirectionAngle * DegToRad;
    job.directionCos = std::cos(directionRad);
    job.directionSin = std::sin(directionRad);
    job.brushIndex = half.brushIndex;
    job.ratio = pass.drawContext.overSampling;
    job.height = pass.height;
    job.bandRows = pass.bandRows;
    job.bandCount = pass.bandCount;
    job.reach = pass.drawContext.filter.Reach();
    return job;
}

// Rolls every stroke copy once, sorts the copies into bands, and draws and resolves the
// bands; Blank when no copy was drawn.
PassEnd DrawStrokeBands(DrawPass& pass, const DrawLineJob& job) {
    StrokeBins& bins = pass.bins;
    const std::int64_t items = static_cast<std::int64_t>(job.passSeeds.size()) *
                               static_cast<std::int64_t>(job.strokes->Size());
    bins.rolls.resize(static_cast<std::size_t>(items));
    bins.spans.resize(static_cast<std::size_t>(items));
    if (!RunPolledTasks(pass, (items + BinChunk - 1) / BinChunk,
                        [&](std::int64_t chunk, const ThreadProcessInfo& info) {
                            if (info.IsAborted()) return false;
                            RollStrokes(job, bins, chunk * BinChunk,
                                        std::min(items, (chunk + 1) * BinChunk));
                            return true;
                        }))
        return PassEnd::Aborted;
    if (std::none_of(bins.rolls.begin(), bins.rolls.end(),
                     [](const StrokeRoll& roll) { return roll.drawn; }))
        return PassEnd::Blank;
    SortIntoBands(bins, job.bandCount);
    BandPass bands(job, bins, pass.threadCount);
    if (!RunPolledTasks(pass, bands.TaskCount(),
                        [&](std::int64_t task, const ThreadProcessInfo& info) {
                            return bands.RunTask(static_cast<std::int32_t>(task), info);
                        }))
        return PassEnd::Aborted;
    return PassEnd::Drew;
}

// Stamps one brush's strokes and filters them down into the pixel layer as the half's next
// brush index; the half's last pass composites it as well.
PassEnd DrawBrushPass(DrawPass& pass, HalfJob& half, const LineSetSettings& lineSet,
                      const BrushSettings& brush, const ChunkArray<StrokeRecord>& strokes,
                      std::int32_t seed, bool last) {
    const std::int32_t brushIndex = half.brushIndex;
    if (UsesTips(brush.brushType)) PrepareTips(pass, brush, brushIndex, seed);
    DrawLineJob job = MakeBrushJob(pass, half, lineSet, brush, strokes, seed);
    // The composite reads this pass's brush; a blank pass leaves the slot to the next.
    half.brushes[static_cast<std::size_t>(brushIndex)] = &brush;
    if (last) job.composite = &half.composite;
    // Only a pass that keeps its records needs the pixel layer: a frame drawn once in a
    // process with one pass per half never makes it.
    if (!last || brushIndex > 0)
        pass.buffers.pixels.Resize(pass.width, pass.height, pass.bandCount,
                                   {.ownerBand = pass.bandRows}, &pass.pool);
    const PassEnd drawn = DrawStrokeBands(pass, job);
    if (drawn == PassEnd::Aborted || IsHostAborted(pass.delegate)) return PassEnd::Aborted;
    pass.strokesDone += static_cast<std::int64_t>(strokes.Size());
    if (drawn == PassEnd::Blank) {
        half.brushes[static_cast<std::size_t>(brushIndex)] = nullptr;
        return PassEnd::Blank;
    }
    half.composited = last;
    ++half.brushIndex;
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
        const bool last = index == half.lastLineSet && slot == half.lastSlot;
        const PassEnd end =
            DrawBrushPass(pass, half, lineSet, brushes[slot], lists[slot], seed, last);
        if (end == PassEnd::Aborted) return false;
        if (end == PassEnd::Drew) drew = true;
    }
    if (begun && pass.drawDelegate != nullptr) pass.drawDelegate->EndLineSet();
    return true;
}

// The half's last brush pass with strokes to draw, in draw order.
void FindLastPass(const DrawPass& pass, HalfJob& half) {
    const auto lineSetCount = static_cast<std::int32_t>(pass.settings.lineSets.size());
    for (std::int32_t index = 0; index < lineSetCount; ++index) {
        if (IsExcluded(half.output, pass.settings.lineSets[static_cast<std::size_t>(index)].id))
            continue;
        const auto& lists =
            StrokeLists(pass.connection.lineSets[static_cast<std::size_t>(index)], half.half);
        for (std::size_t slot = 0; slot < lists.size(); ++slot) {
            if (lists[slot].Empty()) continue;
            half.lastLineSet = index;
            half.lastSlot = slot;
        }
    }
}

// Every line set's half into the pixel layer, then the layer composited into the target;
// false when the host aborted.
bool DrawHalf(DrawPass& pass, const RenderElementOutput& output, LineEffectRasterInterface& target,
              Half halfToDraw) {
    if (IsSkipped(output, halfToDraw)) return true;
    const auto lineSetCount = static_cast<std::int32_t>(pass.settings.lineSets.size());
    HalfJob half{.output = output,
                 .half = halfToDraw,
                 .brushes = std::vector<const BrushSettings*>(
                     static_cast<std::size_t>(lineSetCount) * BrushSlotCount, nullptr),
                 .composite = {}};
    half.composite = {&target, &pass.raster, &half.brushes};
    if (pass.drawDelegate == nullptr) FindLastPass(pass, half);
    const bool reverse = pass.drawDelegate != nullptr && pass.drawDelegate->IsReverseOrder();
    bool drew = false;
    for (std::int32_t n = 0; n < lineSetCount; ++n) {
        const std::int32_t index = reverse ? lineSetCount - 1 - n : n;
        if (!DrawLineSetHalf(pass, half, index, drew)) return false;
    }
    if (!drew) return true;
    if (IsHostAborted(pass.delegate)) return false;
    if (half.composited) return true;
    // The last pass was blank or a delegate drew along: band by band now.
    PixelLayer& pixels = pass.buffers.pixels;
    return RunPolledTasks(
        pass, pixels.owners, [&](std::int64_t task, const ThreadProcessInfo& info) {
            CompositeBand(half.composite, pixels, static_cast<std::int32_t>(task), info);
            return !info.IsAborted();
        });
}

// Sizes each worker's band layers on that worker, which then takes their first page faults
// itself, and after a draw that did not finish empties every layer; a clear costs what that
// draw left behind. The pixel layer is sized by the first pass that keeps records.
void PrepareLayers(DrawPass& pass) {
    LineEffectWorkBuffer::Impl& buffers = pass.buffers;
    const std::int32_t overSampling = pass.drawContext.overSampling;
    pass.bandRows = BandOutputRows(pass.height);
    pass.bandCount = (pass.height + pass.bandRows - 1) / pass.bandRows;
    const std::int64_t layerRows =
        (std::int64_t{pass.bandRows} + 2 * std::int64_t{pass.drawContext.filter.Reach()}) *
        overSampling;
    const std::int64_t sampleWidth = std::int64_t{pass.width} * overSampling;
    if (sampleWidth > INT32_MAX || layerRows > INT32_MAX) throw std::bad_alloc();
    buffers.bands.resize(static_cast<std::size_t>(pass.threadCount));
    const bool dirty = buffers.dirty;
    RunOnWorkers(pass.pool, [&](int worker, int workerCount) {
        for (std::size_t w = static_cast<std::size_t>(worker); w < buffers.bands.size();
             w += static_cast<std::size_t>(workerCount)) {
            BandLayers& layers = buffers.bands[w];
            // A band's samples seldom fill a large page: a frame drawn once in a process would
            // clear one per worker for a fraction of it.
            layers.samples.smallSlabBytes = LargePageBytes;
            layers.samples.Resize(static_cast<std::int32_t>(sampleWidth),
                                  static_cast<std::int32_t>(layerRows), 1);
            layers.mask.Resize(pass.width, static_cast<std::int32_t>(layerRows / overSampling));
            if (!dirty) continue;
            layers.samples.Clear();
            layers.mask.Clear();
        }
        if (dirty) buffers.pixels.ClearShare(worker, workerCount);
    });
    buffers.dirty = false;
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
        // Supersampled sizes in 64 bits: one that no layer can hold is out of memory, before
        // a filter of that supersampling is made.
        if (std::int64_t{width} * settings.overSampling > INT32_MAX ||
            std::int64_t{height} * settings.overSampling > INT32_MAX)
            throw std::bad_alloc();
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
                      threadCount,
                      width,
                      height};
        PrepareLayers(pass);
        buffers.dirty = true;  // until every band is drawn, resolved and laid down
        pass.strokeTotal = CountStrokes(settings, connection, outputs);
        for (const RenderElementOutput* output : outputs) {
            if (IsHostAborted(delegate)) return false;
            LineEffectRasterInterface& target = output == &mainOutput ? *raster : *output->raster;
            pass.drawContext.excludedEdgeKinds = output->excludedEdgeKinds;
            for (Half half : HalvesInDrawOrder)
                if (!DrawHalf(pass, *output, target, half)) return false;
        }
        buffers.dirty = false;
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
