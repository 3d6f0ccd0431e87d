// What the brushes cost a frame: 20 brushes (10 line sets, each drawing visible and hidden
// lines with its own main brush) over 400 boxes at 1920 x 1080, all one pixel wide.
//
// BM_Frame20Brushes: Detect + Connect + Draw per frame, with the brush records
//   0  set once to the engine's default brush,
//   1  converted every frame from the plug-in's line sets and their default brushes, as the
//      line effect gathers them (they draw as the engine's default brush does),
//   2  converted every frame from brushes whose details have tips (normal and multiple in
//      turn): the draw also builds a tip cache per brush pass and stamps tips instead of
//      solid lines.
// BM_ConvertBrushes20: the conversion of mode 1 or 2 alone.
// BM_TipCaches20: the 20 tip caches of mode 2 alone, at the draw's resolution and seeds.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/plugin_in_process.h"
#include "engine/brush_tip_cache.h"
#include "engine/connect_lines.h"
#include "engine/detect_lines.h"
#include "engine/draw_lines.h"
#include "engine/half.h"
#include "engine/raster.h"
#include "engine/scene.h"
#include "engine/testkit/scene_maker.h"
#include "engine/thread_manager.h"
#include "host/pb2/iparam_block2.h"
#include "line/lnt4_brush.h"
#include "line/lnt4_brush_detail.h"
#include "line/lnt4_lineset.h"
#include "line/lnt4_lineset_blocks.h"

namespace brushbench {
namespace {

using namespace Lnt4Lib;

constexpr int Width = 1920;
constexpr int Height = 1080;
constexpr int LineSetCount = 10;            // two brushes each: 20
constexpr std::int32_t TipResolution = 64;  // as the draw renders tips
constexpr int TipSeedCount = 10;

enum class Brushes { EngineDefault = 0, Converted = 1, ConvertedTips = 2 };

// The plug-in loaded in process, as the host does at start-up, with its folders under a
// temporary root; two groups of line sets, each drawing outlines in both halves: one with
// the default brushes, one whose brushes have tips.
class Plugin {
public:
    Plugin() {
        for (int i = 0; i < LineSetCount; ++i) {
            defaults.push_back(NewLineset());
            Lnt4Lineset* lineset = NewLineset();
            for (const Lnt4Lib::Half half : Lnt4Lib::Halves) {
                Lnt4Brush* brush = lineset->GetMainBrush(half);
                Lnt4BrushDetail* detail = brush ? brush->GetDetail() : nullptr;
                if (detail)
                    detail->SetType((i + Lnt4Lib::Index(half)) % 2, 0);  // 0 normal, 1 multiple
            }
            tips.push_back(lineset);
        }
    }
    ~Plugin() {
        for (auto* group : {&defaults, &tips})
            for (Lnt4Lineset* lineset : *group)
                lineset->DeleteThis();
    }
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    // Every line set's brushes into its record, as the line effect gathers them per frame.
    void ConvertBrushes(Brushes group, LineDrawSettings& draw) {
        const auto& linesets = group == Brushes::ConvertedTips ? tips : defaults;
        for (std::size_t i = 0; i < linesets.size(); ++i)
            FillLineSetSettings(*linesets[i], draw.lineSets[i], 0);
    }
    void FillConnect(LineConnectionSettings& connect) {
        for (std::size_t i = 0; i < defaults.size(); ++i)
            FillLineSetConnectSettings(*defaults[i], connect.lineSets[i], 0);
    }

private:
    static Lnt4Lineset* NewLineset() {
        auto* lineset = static_cast<Lnt4Lineset*>(GetLnt4LinesetDesc()->Create(FALSE));
        lineset->GetParamBlockByID(lineset_edgeHidden_block)->SetValue(lineset_edgeOutline, 0, 1);
        return lineset;
    }

    benchsupport::PluginInProcess plugin{"lnt4-brush-bench"};  // before the line sets
    // Deleted by the destructor.
    std::vector<Lnt4Lineset*> defaults;
    std::vector<Lnt4Lineset*> tips;
};

Plugin& ThePlugin() {
    static Plugin plugin;
    return plugin;
}

LineDetectionSettings MakeDetectSettings(int objectCount) {
    LineDetectionSettings settings;
    settings.lineSetEdgeFlags.resize(LineSetCount);
    for (auto& flags : settings.lineSetEdgeFlags) {
        for (EdgeKind kind : {EdgeKind::Outline, EdgeKind::Object})
            flags.visible.kindEnabled[static_cast<std::size_t>(kind)] = true;
        flags.hidden.kindEnabled[static_cast<std::size_t>(EdgeKind::Outline)] = true;
    }
    settings.objectSettings.resize(static_cast<std::size_t>(objectCount));
    for (int k = 0; k < objectCount; ++k)
        settings.objectSettings[static_cast<std::size_t>(k)].lineSetIndex = k % LineSetCount;
    return settings;
}

void BM_Frame20Brushes(benchmark::State& state) {
    const auto mode = static_cast<Brushes>(state.range(0));
    Plugin& plugin = ThePlugin();
    Scene scene;
    scene.Setup(
        SceneMaker::MakeView({.width = Width, .height = Height, .nearZ = -0.1f, .farZ = -1000.0f}),
        SceneMaker::MakeBoxGrid());
    const LineDetectionSettings detect = MakeDetectSettings(scene.objectCount);
    LineConnectionSettings connect;
    connect.lineSets.resize(LineSetCount);
    plugin.FillConnect(connect);
    LineDrawSettings draw;
    draw.lineSets.resize(LineSetCount);
    plugin.ConvertBrushes(mode, draw);
    if (mode == Brushes::EngineDefault) {
        for (LineSetSettings& lineSet : draw.lineSets) {
            lineSet.visibleBrushes.fill(BrushSettings{});
            lineSet.hiddenBrushes.fill(BrushSettings{});
        }
    }
    auto pool = CreateThreadManager(static_cast<std::int32_t>(state.range(1)));
    Raster<ColorFloat> raster;
    raster.Resize(Width, Height);
    LineEffectRasterForColorFloatRaster target(&raster);
    std::shared_ptr<LineEffectWorkBuffer> buffer;
    std::int64_t brushPasses = 0;
    {
        // One untimed frame first: the work buffer is allocated, as from the second frame
        // of a render on.
        LineDetectionResult detection;
        LineConnectionResult connection;
        DetectLines(detection, detect, scene, *pool, {}, nullptr);
        ConnectLines(connection, connect, detection, scene, *pool, {}, nullptr);
        DrawLines(&target, draw, connection, scene, *pool, {}, nullptr, nullptr, buffer);
        for (const LineSetStrokes& strokes : connection.lineSets)
            for (const auto* half : {&strokes.visible, &strokes.hidden})
                for (const auto& list : *half)
                    brushPasses += list.Empty() ? 0 : 1;
    }
    for (auto _ : state) {
        state.PauseTiming();
        raster.Fill({1.0f, 1.0f, 1.0f, 1.0f});
        state.ResumeTiming();
        if (mode != Brushes::EngineDefault) plugin.ConvertBrushes(mode, draw);
        LineDetectionResult detection;
        LineConnectionResult connection;
        std::string error;
        const bool ok =
            DetectLines(detection, detect, scene, *pool, {}, &error) &&
            ConnectLines(connection, connect, detection, scene, *pool, {}, &error) &&
            DrawLines(&target, draw, connection, scene, *pool, {}, &error, nullptr, buffer);
        if (!ok) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    int tipBrushes = 0;
    for (const LineSetSettings& lineSet : draw.lineSets)
        for (const BrushSettings* brush : {&lineSet.visibleBrushes[0], &lineSet.hiddenBrushes[0]})
            tipBrushes += UsesTips(brush->brushType) ? 1 : 0;
    state.counters["brush_passes"] = static_cast<double>(brushPasses);
    state.counters["tip_brushes"] = tipBrushes;
}

BENCHMARK(BM_Frame20Brushes)
    ->ArgNames({"brushes", "workers"})
    ->ArgsProduct({{0, 1, 2}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    // CPU time of every thread, the workers' included: on a shared machine it varies far
    // less than the real time.
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_ConvertBrushes20(benchmark::State& state) {
    const auto group = static_cast<Brushes>(state.range(0));
    Plugin& plugin = ThePlugin();
    LineDrawSettings draw;
    draw.lineSets.resize(LineSetCount);
    for (auto _ : state) {
        plugin.ConvertBrushes(group, draw);
        benchmark::DoNotOptimize(draw.lineSets.data());
    }
    state.SetItemsProcessed(state.iterations() * 2 * LineSetCount);
}

BENCHMARK(BM_ConvertBrushes20)->ArgName("brushes")->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_TipCaches20(benchmark::State& state) {
    LineDrawSettings draw;
    draw.lineSets.resize(LineSetCount);
    ThePlugin().ConvertBrushes(Brushes::ConvertedTips, draw);
    std::vector<std::int32_t> seeds(TipSeedCount);
    for (int i = 0; i < TipSeedCount; ++i)
        seeds[static_cast<std::size_t>(i)] = 977 * i + 13;
    BrushTipCache cache;
    for (auto _ : state) {
        for (const LineSetSettings& lineSet : draw.lineSets) {
            for (const BrushSettings* brush :
                 {&lineSet.visibleBrushes[0], &lineSet.hiddenBrushes[0]}) {
                if (!BuildBrushTipCache(cache, *brush, TipResolution, seeds)) {
                    state.SkipWithError("tip cache failed");
                    return;
                }
            }
        }
        benchmark::DoNotOptimize(cache.tips.data());
    }
    state.SetItemsProcessed(state.iterations() * 2 * LineSetCount);
}

BENCHMARK(BM_TipCaches20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brushbench

BENCHMARK_MAIN();
