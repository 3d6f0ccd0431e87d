// What the brushes cost a frame: 20 brushes (10 line sets, each drawing visible and hidden
// lines with its own brushes) over 400 boxes at 1920 x 1080.
//
// BM_Frame20Brushes: Detect + Connect + Draw per frame, with the brush records
//   0  set once to the engine's default brush,
//   1  converted every frame from the plug-in's line sets and brushes, as the line effect
//      gathers them (the plug-in's default brushes draw as the engine's default one),
//   2  tip brushes (types 1 and 2 in turn): the draw builds a tip cache per brush pass and
//      stamps tips instead of solid lines.
// BM_ConvertBrushes20: the conversion of mode 1 alone.
// BM_TipCaches20: the 20 tip caches of mode 2 alone, at the draw's resolution and seeds.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/brush_tip_cache.h"
#include "engine/connect_lines.h"
#include "engine/detect_lines.h"
#include "engine/draw_lines.h"
#include "engine/raster.h"
#include "engine/scene.h"
#include "engine/testkit/scene_maker.h"
#include "engine/thread_manager.h"
#include "frame/class_desc_accessors.h"
#include "frame/module_entry.h"
#include "host/os/file_system.h"
#include "host/pb2/iparam_block2.h"
#include "host/res/module_image.h"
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

// The plug-in loaded in process, as the host does at start-up, with its folders under a
// temporary root; its line sets, each drawing outlines in both halves.
class Plugin {
public:
    Plugin() {
        root = std::filesystem::temp_directory_path() /
               ("lnt4_brush_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root);
        host::SetFileSystemRoot(root);
        DllMain(Lnt4ModuleImage(), 1, nullptr);
        LibInitialize();
        for (int i = 0; i < LineSetCount; ++i) {
            auto* lineset = static_cast<Lnt4Lineset*>(GetLnt4LinesetDesc()->Create(FALSE));
            lineset->GetParamBlockByID(lineset_edgeHidden_block)
                ->SetValue(lineset_edgeOutline, 0, 1);
            linesets.push_back(lineset);
        }
    }
    ~Plugin() {
        for (Lnt4Lineset* lineset : linesets)
            lineset->DeleteThis();
        host::ResetFileSystem();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    // Every line set's brushes into its record, as the line effect gathers them per frame.
    void ConvertBrushes(LineDrawSettings& draw) {
        for (int i = 0; i < LineSetCount; ++i)
            FillLineSetSettings(*linesets[static_cast<std::size_t>(i)],
                                draw.lineSets[static_cast<std::size_t>(i)], 0);
    }
    void FillConnect(LineConnectionSettings& connect) {
        for (int i = 0; i < LineSetCount; ++i)
            FillLineSetConnectSettings(*linesets[static_cast<std::size_t>(i)],
                                       connect.lineSets[static_cast<std::size_t>(i)], 0);
    }

private:
    std::filesystem::path root;
    std::vector<Lnt4Lineset*> linesets;  // deleted by the destructor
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

enum class Brushes { EngineDefault = 0, Converted = 1, Tips = 2 };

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
    plugin.ConvertBrushes(draw);
    for (LineSetSettings& lineSet : draw.lineSets) {
        for (auto* brushes : {&lineSet.visibleBrushes, &lineSet.hiddenBrushes}) {
            for (std::size_t slot = 0; slot < brushes->size(); ++slot) {
                if (mode == Brushes::EngineDefault) (*brushes)[slot] = BrushSettings{};
                if (mode == Brushes::Tips) {
                    (*brushes)[slot] = BrushSettings{};
                    (*brushes)[slot].brushType = 1 + static_cast<std::int32_t>(slot % 2);
                    (*brushes)[slot].size = 3.0f;
                }
            }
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
        if (mode == Brushes::Converted) plugin.ConvertBrushes(draw);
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
    state.counters["brush_passes"] = static_cast<double>(brushPasses);
}

BENCHMARK(BM_Frame20Brushes)
    ->ArgNames({"brushes", "workers"})
    ->ArgsProduct({{0, 1, 2}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ConvertBrushes20(benchmark::State& state) {
    Plugin& plugin = ThePlugin();
    LineDrawSettings draw;
    draw.lineSets.resize(LineSetCount);
    for (auto _ : state) {
        plugin.ConvertBrushes(draw);
        benchmark::DoNotOptimize(draw.lineSets.data());
    }
    state.SetItemsProcessed(state.iterations() * 2 * LineSetCount);
}

BENCHMARK(BM_ConvertBrushes20)->Unit(benchmark::kMicrosecond);

void BM_TipCaches20(benchmark::State& state) {
    std::vector<BrushSettings> brushes(2 * LineSetCount);
    for (std::size_t i = 0; i < brushes.size(); ++i)
        brushes[i].brushType = 1 + static_cast<std::int32_t>(i % 2);
    std::vector<std::int32_t> seeds(TipSeedCount);
    for (int i = 0; i < TipSeedCount; ++i)
        seeds[static_cast<std::size_t>(i)] = 977 * i + 13;
    BrushTipCache cache;
    for (auto _ : state) {
        for (const BrushSettings& brush : brushes)
            if (!BuildBrushTipCache(cache, brush, TipResolution, seeds)) {
                state.SkipWithError("tip cache failed");
                return;
            }
        benchmark::DoNotOptimize(cache.tips.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(brushes.size()));
}

BENCHMARK(BM_TipCaches20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brushbench

BENCHMARK_MAIN();
