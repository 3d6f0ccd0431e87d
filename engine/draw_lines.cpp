#include "engine/draw_lines.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/brush_stamp.h"
#include "engine/brush_tip_cache.h"
#include "engine/debug_trace.h"
#include "engine/fragment_layer.h"
#include "engine/fragment_resolve.h"
#include "engine/line_effect_thread_manager_delegate.h"
#include "engine/random16.h"
#include "engine/stroke_geometry.h"

namespace Lnt4Lib {
namespace {

constexpr std::int32_t TipResolution = 64;
constexpr std::int32_t TipSeedCount = 10;
// Workers ask about an abort before every this many strokes.
constexpr std::size_t AbortPollStrokes = 16;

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

struct DrawLineJob {
    StampLayer* stamps = nullptr;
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

// One worker's walk over every stroke of the list; answers whether it drew any.
bool DrawStrokes(DrawLineThreadContext& context, const DrawLineJob& job,
                 const ThreadProcessInfo& info, std::int32_t jobSeed) {
    const ChunkArray<StrokeRecord>& strokes = *job.strokes;
    if (strokes.Empty()) return false;
    const BrushSettings& brush = *job.brush;
    const LineDrawSettings& settings = *job.settings;
    const std::int32_t ratio = std::max(job.samples->width / std::max(job.mask->width, 1), 1);
    const std::int32_t passes = brush.strokeCopy + brush.strokeCopyRnd;
    if (passes < 1) return false;

    LatticeNoise& noise = context.noise;
    BrushStamper stamper(context);
    StrokeGeometry geometry(context.scene.view, brush, job.drawContext->excludedEdgeKinds, noise,
                            &context.texmap, stamper);
    StrokeDrawState& state = geometry.state;
    const float directionRad = brush.strokeDirectionAngle * DegToRad;
    const float directionCos = std::cos(directionRad);
    const float directionSin = std::sin(directionRad);
    const std::int32_t tipCount = job.drawContext->tipCache.tipCount;
    const bool tipBrush = brush.brushType == 1 || brush.brushType == 2;
    LineEffectDrawDelegate* drawDelegate = job.drawDelegate;

    std::uint32_t r = static_cast<std::uint32_t>(jobSeed) & 0xFFFFu;
    bool drew = false;
    for (std::int32_t pass = 0; pass < passes; ++pass) {
        r = (2061u * r + 7u) & 0xFFFFu;
        noise.SetSeed(static_cast<std::int32_t>(r));
        std::size_t index = 0;
        for (const StrokeRecord& stroke : strokes) {
            if (index++ % AbortPollStrokes == 0 && info.IsAborted()) return false;
            if (stroke.length < brush.strokeMinLength) continue;
            if (stroke.first.edge == nullptr) continue;

            const StrokeStart start =
                ChooseStrokeStart(stroke, directionCos, directionSin, context.scene.view.scale,
                                  brush.strokeLoopDirectionOff);
            bool outline = false;
            float signedLength = 0.0f;
            {
                EdgeLink link = start.link;
                while (link.edge != nullptr) {
                    if (IsOutlineKind(link.edge->kind)) outline = true;
                    signedLength += link.end == 1 ? link.edge->length : -link.edge->length;
                    link = NextInWalk(link, start.t);
                    if (link.edge == start.link.edge) break;
                }
            }
            const bool reversed = signedLength < 0.0f;

            const Point2 startPoint = EnteredPoint(start.link);
            if (stroke.closed) {
                noise.SetPoint(startPoint, settings.randomGridSize);
            } else {
                const EdgeLink& other = start.t == 0 ? stroke.last : stroke.first;
                const Point2 otherPoint = other.edge != nullptr ? EnteredPoint(other) : startPoint;
                noise.SetEnds(startPoint, otherPoint, settings.randomGridSize);
            }
            if (pass > brush.strokeCopy && !(noise.Value(KeyExtraPass) >= 0.0f)) continue;

            if (brush.strokeStyle != 0) {
                state.dashRandom.SetSeed(
                    static_cast<std::uint32_t>(noise.Value01(KeyDashSeed) * 65536.0f));
                geometry.NextDash();
            }
            StrokeStampValues& values = context.stroke;
            values.tipIndex = 0;
            if (tipBrush && tipCount > 0) {
                // Value01 may round up to exactly 1, one past the last tip.
                values.tipIndex = std::min(static_cast<std::int32_t>(noise.Value01(KeyTipIndex) *
                                                                     static_cast<float>(tipCount)),
                                           tipCount - 1);
            }
            values.tipAngle = brush.angle + noise.Range(brush.angleRnd * 0.5f, KeyTipAngle);
            values.tipStretch =
                (1.0f - noise.RangePositive(brush.stretchRnd, KeyTipStretch)) * brush.stretch;
            values.width = (noise.Range(brush.strokeSizeRnd, KeyWidth) + 1.0f) * brush.size;
            state.strokeOffset = {
                brush.strokeOffsetX + noise.Range(brush.strokeOffsetXRnd, KeyOffsetX),
                brush.strokeOffsetY + noise.Range(brush.strokeOffsetYRnd, KeyOffsetY)};
            state.normalOffset = brush.strokeNormalOffset +
                                 noise.Range(brush.strokeNormalOffsetRnd, KeyNormalOffset);
            state.noisePhase = brush.noisePhase * DegToRad +
                               noise.Range(brush.noisePhaseRandom * Pi, KeyNoisePhase);
            const float startExtension =
                (noise.Range(brush.strokeExtendRnd, KeyStartExtension) + 1.0f) * brush.strokeExtend;
            const float endExtension =
                (noise.Range(brush.strokeExtendRnd, KeyEndExtension) + 1.0f) * brush.strokeExtend;
            values.colorRange[0] = noise.Range(brush.colorRangeR, KeyColorRange[0]);
            values.colorRange[1] = noise.Range(brush.colorRangeG, KeyColorRange[1]);
            values.colorRange[2] = noise.Range(brush.colorRangeB, KeyColorRange[2]);

            const bool normalsNeeded = state.normalOffset != 0.0f || brush.noiseAmount != 0.0f ||
                                       brush.noiseMap != nullptr;

            geometry.StartStroke(stroke.length + startExtension + endExtension);
            StartStrokeStamping(context);
            values.colorRangeOn = values.colorRange[0] != 0.0f || values.colorRange[1] != 0.0f ||
                                  values.colorRange[2] != 0.0f;
            values.tipCos = std::cos(values.tipAngle * DegToRad);
            values.tipSin = std::sin(values.tipAngle * DegToRad);

            if (drawDelegate != nullptr) {
                ColorRgb color{brush.color.r, brush.color.g, brush.color.b};
                ApplyColorRange(values, brush.colorRangeHsv, color);
                drawDelegate->BeginStroke(values.width, color.r, color.g, color.b,
                                          brush.strokeStyle, brush.strokeLength, brush.strokeSpace);
            }
            if (normalsNeeded) {
                state.nextNormal = StartNormal(start.link, start.t, reversed);
            } else {
                state.previousNormal = {};
                state.nextNormal = {};
            }
            if (startExtension > 0.0f) {
                state.previousNormal = state.nextNormal;
                geometry.DrawStrokeExtension(start.link, PriorityOf(*start.link.edge, outline),
                                             startExtension, false, drawDelegate);
            }
            const EdgeLink last = geometry.DrawStrokeEdges(start.link, start.t, normalsNeeded,
                                                           reversed, outline, drawDelegate);
            if (endExtension > 0.0f && last.edge != nullptr) {
                geometry.DrawStrokeExtension(last, PriorityOf(*last.edge, outline), endExtension,
                                             true, drawDelegate);
            }
            FlushStroke(context.threadIndex, *job.stamps, *job.samples, *job.mask, ratio);
            if (drawDelegate != nullptr) drawDelegate->EndStroke();
            drew = true;
        }
    }
    return drew;
}

class DrawLineThreadProcess final : public ThreadProcess {
public:
    DrawLineThreadProcess(std::int32_t seed, const DrawLineJob& job, std::int32_t threadCount)
        : seed(seed), job(job), threadCount(threadCount) {}

    bool Run(ThreadProcessInfo& info) override {
        if (info.threadIndex >= threadCount) return false;
        info.SetThreadText("thread : " + std::to_string(info.threadIndex + 1));
        DrawLineThreadContext context(*job.scene, *job.settings, job.sizeReduction,
                                      job.alphaReduction, *job.brush, *job.drawContext, *job.stamps,
                                      info.threadIndex, threadCount);
        const bool result = DrawStrokes(context, job, info, seed);
        drew.fetch_and(result ? 1 : 0, std::memory_order_acq_rel);
        return false;
    }

    bool Drew() const { return drew.load(std::memory_order_acquire) != 0; }

private:
    const std::int32_t seed;
    const DrawLineJob job;
    const std::int32_t threadCount;
    std::atomic<int> drew{1};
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

const ReductionSettings* Get(const std::shared_ptr<ReductionSettings>& p) {
    return p.get();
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
        const std::size_t elementCount = settings.renderElementOutputSettings.size();
        const std::size_t outputCount = elementCount + (settings.renderElementOnly ? 0 : 1);
        if (outputCount == 0) return true;

        if (!workBuffer) workBuffer = std::make_shared<LineEffectWorkBuffer>();
        if (!workBuffer) throw std::runtime_error("work buffer alloc failed.");
        if (!workBuffer->impl) workBuffer->impl = std::make_shared<LineEffectWorkBuffer::Impl>();
        LineEffectWorkBuffer::Impl& buffers = *workBuffer->impl;

        // Supersampled sizes in 64 bits: one that no layer can hold is out of memory.
        const std::int64_t sampleWidth = std::int64_t{width} * settings.overSampling;
        const std::int64_t sampleHeight = std::int64_t{height} * settings.overSampling;
        if (sampleWidth > INT32_MAX || sampleHeight > INT32_MAX) throw std::bad_alloc();
        // Re-created layers start with unspecified heads.
        const bool resized = buffers.stamps.width != sampleWidth ||
                             buffers.stamps.height != sampleHeight ||
                             buffers.stamps.workers != threadCount ||
                             buffers.pixels.width != width || buffers.pixels.height != height;
        if (!buffers.stamps.Resize(static_cast<std::int32_t>(sampleWidth),
                                   static_cast<std::int32_t>(sampleHeight), threadCount) ||
            !buffers.samples.Resize(static_cast<std::int32_t>(sampleWidth),
                                    static_cast<std::int32_t>(sampleHeight), threadCount) ||
            !buffers.pixels.Resize(width, height, threadCount) ||
            !buffers.mask.Resize(width, height))
            throw std::runtime_error("raster alloc failed.");
        if (resized || !buffers.layersEmpty) {
            RunOnWorkers(threadManager, [&](int t, int T) {
                buffers.stamps.ClearShare(t, T);
                buffers.samples.ClearShare(t, T);
                buffers.pixels.ClearShare(t, T);
            });
        }
        buffers.layersEmpty = false;

        auto progress = std::make_shared<LineEffectThreadManagerDelegate>(delegate, threadCount);
        DrawLineContext drawContext = MakeDrawLineContext(settings);
        std::vector<const BrushSettings*> brushList(settings.lineSets.size() * BrushSlotCount,
                                                    nullptr);
        std::vector<std::int32_t> tipSeeds(TipSeedCount);
        const bool reverse = drawDelegate != nullptr && drawDelegate->IsReverseOrder();
        const std::int32_t reach = drawContext.filter.Reach();
        const auto lineSetCount = static_cast<std::int32_t>(settings.lineSets.size());

        static const RenderElementOutput mainOutput;
        for (std::size_t o = 0; o < outputCount; ++o) {
            if (IsHostAborted(delegate)) return false;
            const bool isElement = o < elementCount;
            const RenderElementOutput& output =
                isElement ? settings.renderElementOutputSettings[o] : mainOutput;
            LineEffectRasterInterface& target = isElement ? *output.raster : *raster;
            drawContext.excludedEdgeKinds = output.excludedEdgeKinds;

            for (int half = 0; half < 2; ++half) {
                const bool hidden = half == 0;
                if (hidden ? output.skipHidden : output.skipVisible) continue;
                std::int32_t j = 0;
                bool halfDrew = false;
                for (std::int32_t n = 0; n < lineSetCount; ++n) {
                    const std::int32_t index = reverse ? lineSetCount - 1 - n : n;
                    const LineSetSettings& lineSet =
                        settings.lineSets[static_cast<std::size_t>(index)];
                    const LineSetStrokes& strokes =
                        connection.lineSets[static_cast<std::size_t>(index)];
                    if (std::find(output.excludedLineSetIds.begin(),
                                  output.excludedLineSetIds.end(),
                                  lineSet.id) != output.excludedLineSetIds.end())
                        continue;
                    const std::int32_t seed = lineSet.randomSeedOffset + settings.randomSeed;
                    bool begun = false;
                    bool skipRest = false;
                    for (std::int32_t slot = 0; slot < BrushSlotCount && !skipRest; ++slot) {
                        const ChunkArray<StrokeRecord>& list =
                            (hidden ? strokes.hidden
                                    : strokes.visible)[static_cast<std::size_t>(slot)];
                        if (list.Empty()) continue;
                        if (!begun && drawDelegate != nullptr) {
                            if (!drawDelegate->BeginLineSet(lineSet, index, hidden)) {
                                skipRest = true;
                                break;
                            }
                        }
                        begun = true;
                        const BrushSettings& brush =
                            (hidden ? lineSet.hiddenBrushes
                                    : lineSet.visibleBrushes)[static_cast<std::size_t>(slot)];
                        if (brush.brushType == 1 || brush.brushType == 2) {
                            Random16 random(static_cast<std::uint32_t>(j * 4095 + seed + 127) &
                                            0xFFFFu);
                            for (std::int32_t& tipSeed : tipSeeds)
                                tipSeed = static_cast<std::int32_t>(random.Next());
                            // Each tip is its own image, so the workers share them out;
                            // the cache is the same for every worker count.
                            PrepareBrushTipCache(drawContext.tipCache, brush, TipResolution,
                                                 TipSeedCount);
                            RunOnWorkers(threadManager, [&](int t, int T) {
                                for (std::int32_t tip = t; tip < TipSeedCount; tip += T)
                                    RenderBrushTip(drawContext.tipCache, tip,
                                                   tipSeeds[static_cast<std::size_t>(tip)]);
                            });
                        }
                        buffers.mask.Clear();
                        DrawLineJob job;
                        job.stamps = &buffers.stamps;
                        job.samples = &buffers.samples;
                        job.mask = &buffers.mask;
                        job.settings = &settings;
                        job.sizeReduction = Get(hidden ? lineSet.hiddenSizeReduction
                                                       : lineSet.visibleSizeReduction);
                        job.alphaReduction = Get(hidden ? lineSet.hiddenAlphaReduction
                                                        : lineSet.visibleAlphaReduction);
                        job.brush = &brush;
                        job.scene = &scene;
                        job.drawContext = &drawContext;
                        job.strokes = &list;
                        job.drawDelegate = drawDelegate;
                        auto process = std::make_shared<DrawLineThreadProcess>(j * 1023 + seed, job,
                                                                               threadCount);
                        RunPolled(threadManager, process, progress);
                        if (IsHostAborted(delegate)) return false;
                        if (process->Drew()) {
                            if (IsHostAborted(delegate)) return false;
                            RunOnWorkers(threadManager, [&](int t, int T) {
                                DilateCoverageColumns(buffers.mask, reach, t, T);
                            });
                            brushList[static_cast<std::size_t>(j)] = &brush;
                            RunOnWorkers(threadManager, [&](int t, int T) {
                                ResolvePass(buffers.pixels, buffers.samples, buffers.mask,
                                            drawContext.filter, j, t, T);
                            });
                            ++j;
                            if (IsHostAborted(delegate)) return false;
                            RunOnWorkers(threadManager, [&](int t, int T) {
                                ClearMarkedSamples(buffers.samples, buffers.mask,
                                                   drawContext.overSampling, t, T);
                            });
                            halfDrew = true;
                        }
                    }
                    if (begun && !skipRest && drawDelegate != nullptr) drawDelegate->EndLineSet();
                }
                if (halfDrew) {
                    if (IsHostAborted(delegate)) return false;
                    RunOnWorkers(threadManager, [&](int t, int T) {
                        CompositeHalf(target, *raster, buffers.pixels, brushList, t, T);
                    });
                    RunOnWorkers(threadManager,
                                 [&](int t, int T) { buffers.pixels.ClearShare(t, T); });
                    if (IsHostAborted(delegate)) return false;
                }
            }
        }
        buffers.layersEmpty = true;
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
