// What toon shading costs a frame: 8 x 4 spheres filling a 1920 x 1080 view, rendered by
// the stand-in renderer with
//   0  the Standard material alone,
//   1  a toon material of three zones whose Basic Material is that Standard material,
//   2  a material that writes one colour and lights nothing: the renderer's own share,
//   3  the toon material of 1 with one stroke map of short bars on its three zones,
// on 1 or 8 shading threads. Each iteration is a whole frame (instances, updates, the ray
// cast and the shading); a material's shading costs its frame less the flat frame, and
// "per_shaded_px" divides the frame by the pixels a surface covers.
//
// Nine tenths of a frame is the renderer's own (the ray cast and the shade context, which
// the renderer fills completely before it calls any material, so the flat frame carries
// all of it), and on a shared machine that share alone swings by half from one frame to
// the next. The Standard material does light every sample (one directional light, no
// shadow), but that costs about 400 instructions a shaded pixel against some 9000 of the
// renderer's: its difference to the flat frame drowns in that noise. Compare the "min"
// rows of the repetitions for times, and count instructions for the shading's own cost:
//   valgrind --tool=callgrind --toggle-collect='*ShadeRows*'
//       toon_shading_bench --benchmark_filter='shading:1/threads:1/counted:1'
// runs one quarter-size frame and counts only the render threads' shading; a material's
// own count is its frame's less the flat frame's, over the covered pixels (the counter's
// per_shaded_px is the time divided by that number).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/support/plugin_in_process.h"
#include "bench/support/render_frames.h"
#include "frame/module_seams.h"
#include "host/pb2/iparam_block2.h"
#include "host/ref/single_ref_maker.h"
#include "host/render/bitmap.h"
#include "host/scene/scene.h"
#include "host/shade/mtl.h"
#include "host/shade/shade_context.h"
#include "host/testkit/plain_mtl.h"
#include "material/lnt4_mtl.h"
#include "material/lnt4_stroke.h"
#include "material/lnt4_zone.h"
#include "tests/material/toon_scene.h"

namespace toonbench {
namespace {

constexpr int Width = 1920;
constexpr int Height = 1080;
// The counted frame: a quarter of each side, one frame per run, small enough for an
// instruction count under callgrind.
constexpr int CountedScale = 4;
constexpr int Cols = 8;
constexpr int Rows = 4;

enum class Shading { Standard = 0, Toon = 1, Flat = 2, ToonStroke = 3 };

// Shades nothing: what is left of a frame with it is the renderer's work.
class FlatMtl final : public host::PlainMtl {
public:
    void Shade(ShadeContext& sc) override { sc.out.c = Color(0.5f, 0.5f, 0.5f); }
};

// Pixels some surface covers (alpha above 0): the samples a material shades.
std::int64_t CoveredPixels(Bitmap& image) {
    std::vector<BMM_Color_fl> row(static_cast<std::size_t>(image.Width()));
    std::int64_t covered = 0;
    for (int y = 0; y < image.Height(); ++y) {
        image.GetPixels(0, y, image.Width(), row.data());
        covered +=
            std::count_if(row.begin(), row.end(), [](const BMM_Color_fl& c) { return c.a > 0.0f; });
    }
    return covered;
}

void BM_ShadeFrame(benchmark::State& state) {
    static benchsupport::PluginInProcess plugin("lnt4_toon_bench");
    const auto shading = static_cast<Shading>(state.range(0));
    host::ResetScene();
    SingleRefMaker holder;  // keeps the toon material (and its Basic Material) alive
    Lnt4Mtl* toon = toonscene::MakeToonMtl(toonscene::ThreeZones(), Color(0.8f, 0.5f, 0.3f));
    holder.SetRef(toon);
    if (shading == Shading::ToonStroke) {
        auto* stroke = static_cast<Lnt4Stroke*>(GetLnt4StrokeDesc()->Create(FALSE));
        IParamBlock2* strokes = stroke->GetParamBlock(Lnt4Stroke::StrokesBlockRef);
        strokes->SetValue(stroke_size, 0, 2.0f);
        strokes->SetValue(stroke_length, 0, 20.0f);
        strokes->SetValue(stroke_angle, 0, 30.0f);
        strokes->SetValue(stroke_angleRnd, 0, 10.0f);
        Tab<ReferenceTarget*> list;
        ReferenceTarget* r = stroke;
        list.Append(1, &r);
        for (int i = 0; i < toon->GetZoneCount(); ++i)
            toon->GetZone(i)->SetStrokeList(list);
    }
    const bool toonWorn = shading == Shading::Toon || shading == Shading::ToonStroke;
    Mtl* worn = toonWorn ? static_cast<Mtl*>(toon) : toon->GetSubMtl(0);
    if (shading == Shading::Flat) worn = new FlatMtl;  // the scene's nodes own it
    toonscene::BuildSphereGrid(worn, Cols, Rows);
    const int scale = state.range(2) != 0 ? CountedScale : 1;
    std::unique_ptr<Bitmap> image = benchsupport::RenderFrames(state, Width / scale, Height / scale,
                                                               static_cast<int>(state.range(1)));
    if (image)
        state.counters["per_shaded_px"] = benchmark::Counter(
            static_cast<double>(CoveredPixels(*image)),
            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    const char* labels[] = {"standard", "toon", "flat", "toon+stroke"};
    state.SetLabel(labels[static_cast<int>(shading)]);
}
BENCHMARK(BM_ShadeFrame)
    ->ArgsProduct({{0, 1, 2, 3}, {1, 8}, {0}})
    ->ArgNames({"shading", "threads", "counted"})
    ->Repetitions(5)
    ->ComputeStatistics("min",
                        [](const std::vector<double>& v) {
                            return *std::min_element(v.begin(), v.end());
                        })
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()  // the render threads' time too, steadier on a busy machine
    ->UseRealTime();
BENCHMARK(BM_ShadeFrame)
    ->ArgsProduct({{0, 1, 2, 3}, {1, 8}, {1}})
    ->ArgNames({"shading", "threads", "counted"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace toonbench

BENCHMARK_MAIN();
