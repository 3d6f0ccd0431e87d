// What the plug-in's objects cost through scene files: the time per merge must stay flat
// as merges of one file pile up, and a saved line set must load at about what making it
// costs.
//   BM_MergeIntoGrowingScene  one more merge of a small scene (a box and a line merge helper)
//                             into a scene that already holds 500, 1000 or 2000 of them;
//   BM_LoadSavedLinesets      a scene of 100 or 400 default line sets opened from its bytes,
//                             per line set;
//   BM_MakeLinesets           the same line sets made as a description makes them.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/plugin_in_process.h"
#include "frame/module_seams.h"
#include "host/base/tab.h"
#include "host/core/interface.h"
#include "host/plugin/class_directory.h"
#include "host/ref/hold.h"
#include "host/scene/inode.h"
#include "host/scene/scene.h"
#include "host/scene/simple_object.h"
#include "host/scene/tri_object.h"
#include "host/scenefile/scene_file.h"
#include "host/shade/curve_ctl.h"
#include "line/lnt4_helper_line_merge.h"
#include "line/lnt4_line.h"
#include "line/lnt4_lineset.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The plug-in with its classes known to the scene files, for the whole run.
void LoadPlugin() {
    static benchsupport::PluginInProcess plugin("scene_file_bench");
    static const bool registered = [] {
        static int owner = 0;
        host::RegisterCurveControlClass();
        for (int i = 0; i < LibNumberClasses(); ++i)
            ClassDirectory::Instance().Add(LibClassDesc(i), &owner);
        return true;
    }();
    (void)registered;
}

Bytes SavedScene() {
    Bytes bytes;
    std::string error;
    if (!host::SaveSceneBytes(bytes, error)) throw std::runtime_error(error);
    return bytes;
}

// A box and a line merge helper that merges by itself.
Bytes SmallScene() {
    host::NewScene();
    TriObject* tri = CreateNewTriObject();  // the node's reference owns it
    tri->mesh = host::BuildBoxMesh(10.0f, 10.0f, 10.0f);
    host::CreateNode(L"Box")->SetObjectRef(tri);
    auto* helper = static_cast<Lnt4HelperLineMerge*>(GetLnt4HelperLineMergeDesc()->Create(FALSE));
    helper->GetParamBlock(0)->SetValue(linemerge_auto, 0, TRUE);
    host::CreateNode(L"Line Merge")->SetObjectRef(helper);
    return SavedScene();
}

void Merge(const Bytes& bytes) {
    std::string error;
    if (!host::MergeSceneBytes(bytes, error)) throw std::runtime_error(error);
}

void BM_MergeIntoGrowingScene(benchmark::State& state) {
    LoadPlugin();
    const Bytes small = SmallScene();
    host::NewScene();
    for (std::int64_t i = 0; i < state.range(0); ++i)
        Merge(small);
    host::ClearUndo();
    for (auto _ : state)
        Merge(small);
    host::NewScene();
    host::ClearUndo();
}
BENCHMARK(BM_MergeIntoGrowingScene)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);

// A line effect of n default line sets over no objects.
void MakeLinesets(int n) {
    auto* line = static_cast<Lnt4Line*>(GetLnt4LineDesc()->Create(FALSE));
    GetCOREInterface()->AddEffect(line);
    Tab<ReferenceTarget*> sets;
    for (int i = 0; i < n; ++i) {
        ReferenceTarget* s = static_cast<Lnt4Lineset*>(GetLnt4LinesetDesc()->Create(FALSE));
        sets.Append(1, &s);
    }
    line->SetLinesets(sets);
}

void BM_LoadSavedLinesets(benchmark::State& state) {
    LoadPlugin();
    host::NewScene();
    MakeLinesets(static_cast<int>(state.range(0)));
    const Bytes bytes = SavedScene();
    for (auto _ : state) {
        std::string error;
        if (!host::LoadSceneBytes(bytes, error)) state.SkipWithError(error.c_str());
    }
    host::NewScene();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["bytesPerLineset"] = static_cast<double>(bytes.size()) / state.range(0);
}
BENCHMARK(BM_LoadSavedLinesets)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

void BM_MakeLinesets(benchmark::State& state) {
    LoadPlugin();
    for (auto _ : state) {
        host::NewScene();
        MakeLinesets(static_cast<int>(state.range(0)));
    }
    host::NewScene();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MakeLinesets)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
