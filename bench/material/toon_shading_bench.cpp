// What toon shading costs a frame: 8 x 4 spheres filling a 1920 x 1080 view, rendered by
// the stand-in renderer with
//   0  the Standard material alone,
//   1  a toon material of three zones whose Basic Material is that Standard material,
//   2  a material that writes one colour and lights nothing: the renderer's own share,
// on 1 or 8 shading threads. Each iteration is a whole frame (instances, updates, the ray
// cast and the shading); a material's shading costs its frame less the flat frame.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "bench/support/plugin_in_process.h"
#include "bench/support/render_frames.h"
#include "host/ref/single_ref_maker.h"
#include "host/scene/scene.h"
#include "host/shade/mtl.h"
#include "host/shade/shade_context.h"
#include "material/lnt4_mtl.h"
#include "tests/material/toon_scene.h"

namespace toonbench {
namespace {

constexpr int Width = 1920;
constexpr int Height = 1080;
constexpr int Cols = 8;
constexpr int Rows = 4;

enum class Shading { Standard = 0, Toon = 1, Flat = 2 };

// Shades nothing: what is left of a frame with it is the renderer's work.
class FlatMtl final : public Mtl {
public:
    void Shade(ShadeContext& sc) override { sc.out.c = Color(0.5f, 0.5f, 0.5f); }
};

void BM_ShadeFrame(benchmark::State& state) {
    static benchsupport::PluginInProcess plugin("lnt4_toon_bench");
    const auto shading = static_cast<Shading>(state.range(0));
    host::ResetScene();
    SingleRefMaker holder;  // keeps the toon material (and its Basic Material) alive
    Lnt4Mtl* toon = toonscene::MakeToonMtl(toonscene::ThreeZones(), Color(0.8f, 0.5f, 0.3f));
    holder.SetRef(toon);
    Mtl* worn = shading == Shading::Toon ? static_cast<Mtl*>(toon) : toon->GetSubMtl(0);
    if (shading == Shading::Flat) worn = new FlatMtl;  // the scene's nodes own it
    toonscene::BuildSphereGrid(worn, Cols, Rows);
    benchsupport::RenderFrames(state, Width, Height, static_cast<int>(state.range(1)));
    const char* labels[] = {"standard", "toon", "flat"};
    state.SetLabel(labels[static_cast<int>(shading)]);
}
BENCHMARK(BM_ShadeFrame)
    ->ArgsProduct({{0, 1, 2}, {1, 8}})
    ->ArgNames({"shading", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()  // the render threads' time too, steadier on a busy machine
    ->UseRealTime();

}  // namespace
}  // namespace toonbench

BENCHMARK_MAIN();
