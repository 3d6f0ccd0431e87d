// Resetting a scene of many nodes: every node leaves the tree, lets go of its object and
// of a material all nodes share, and leaves a parameter block's table that lists every
// node (closing the gap, as a line set's object list does) and a plain holder of every
// node (as a rendered frame's list of nodes does); the table lists the nodes in the order
// they are deleted, the other way round or shuffled. Deleting the children of one parent
// in random order takes each out of the middle of both the parent's child list and the
// table. The time per node should not grow with the node count; compare the CPU column
// from 10k to 100k nodes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/scene/light_object.h"
#include "host/scene/scene.h"
#include "host/scene/simple_object.h"
#include "host/scene/tri_object.h"
#include "host/shade/std_mtl.h"
#include "host/testkit/ref_table.h"

namespace {

constexpr ParamID NodesParam = 0;

ParamBlockDesc2& NodeListDesc() {
    static ParamBlockDesc2 desc(0, L"nodes", 0, nullptr, 0, NodesParam, L"", TYPE_INODE_TAB, 0,
                                P_VARIABLE_SIZE, 0, p_end, p_end);
    return desc;
}

// A table of nodes in a parameter block; an entry whose node was deleted is removed.
class NodeList : public ReferenceTarget {
public:
    NodeList() { ReplaceReference(0, CreateParameterBlock2(&NodeListDesc(), this)); }
    ~NodeList() override { DeleteAllRefs(); }
    void DeleteThis() override { delete this; }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? block : nullptr; }
    void SetReference(int i, RefTargetHandle target) override {
        if (i == 0) block = static_cast<IParamBlock2*>(target);
    }
    RefResult NotifyRefChanged(const Interval& /*changeInt*/, RefTargetHandle /*hTarget*/,
                               PartID& /*partID*/, RefMessage message,
                               BOOL /*propagate*/) override {
        if (message != REFMSG_REF_DELETED || block->LastNotifyParamID() != NodesParam)
            return REF_SUCCEED;
        const int emptied = block->LastNotifyTabIndex();
        if (emptied >= 0 && emptied < block->Count(NodesParam) &&
            !block->GetReferenceTarget(NodesParam, 0, emptied))
            block->Delete(NodesParam, emptied, 1);
        return REF_SUCCEED;
    }
    IParamBlock2* block = nullptr;
};

enum class Kind : int { Boxes = 0, Lights = 1, BoxesListedBackwards = 2, BoxesListedShuffled = 3 };

// A fixed shuffle, the same on every run.
void Shuffle(std::vector<INode*>& nodes) {
    std::mt19937 random(12345);
    std::shuffle(nodes.begin(), nodes.end(), random);
}

// n box nodes sharing one material, or n lights, under `parent`, listed by `list` and
// held by `holder`; answers the nodes in the order they were made.
std::vector<INode*> BuildScene(int n, Kind kind, NodeList& list, host::RefTable& holder,
                               INode* parent = nullptr) {
    holder.refs.assign(static_cast<std::size_t>(n), nullptr);
    std::vector<INode*> nodes;
    nodes.reserve(static_cast<std::size_t>(n));
    Mtl* shared = kind != Kind::Lights ? NewDefaultStdMat() : nullptr;
    for (int k = 0; k < n; ++k) {
        auto* node = host::CreateNode((L"Node" + std::to_wstring(k)).c_str(), parent);
        if (kind != Kind::Lights) {
            TriObject* box = CreateNewTriObject();  // the node's reference owns it
            box->mesh = host::BuildBoxMesh(1.0f, 1.0f, 1.0f);
            node->SetObjectRef(box);
            node->SetMtl(shared);
        } else {
            node->SetObjectRef(new LightObject(LightKind::Omni));  // owned likewise
        }
        holder.ReplaceReference(k, node);
        nodes.push_back(node);
    }
    std::vector<INode*> listed = nodes;
    if (kind == Kind::BoxesListedBackwards) std::reverse(listed.begin(), listed.end());
    if (kind == Kind::BoxesListedShuffled) Shuffle(listed);
    list.block->Append(NodesParam, n, listed.data());
    return nodes;
}

// The table and the plain holder every scene is listed by, kept for the whole run.
struct Holders {
    NodeList* list = new NodeList();  // deleted with its last reference
    host::TargetKeepAlive keep{list};
    host::RefTable holder;
};

void BM_ResetScene(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto kind = static_cast<Kind>(state.range(1));
    Holders h;
    for (auto _ : state) {
        state.PauseTiming();
        BuildScene(n, kind, *h.list, h.holder);
        state.ResumeTiming();
        host::ResetScene();
    }
    state.SetItemsProcessed(state.iterations() * n);
    const char* labels[] = {"boxes sharing a material", "lights", "boxes listed backwards",
                            "boxes listed shuffled"};
    state.SetLabel(labels[state.range(1)]);
}
BENCHMARK(BM_ResetScene)
    ->ArgsProduct({{10000, 20000, 50000, 100000}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond);

// n boxes under one parent, listed by the table in the order they were made, deleted one
// by one in a shuffled order.
void BM_DeleteChildrenShuffled(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Holders h;
    for (auto _ : state) {
        state.PauseTiming();
        auto* parent = host::CreateNode(L"Parent");
        std::vector<INode*> nodes = BuildScene(n, Kind::Boxes, *h.list, h.holder, parent);
        Shuffle(nodes);
        state.ResumeTiming();
        for (INode* node : nodes)
            host::DeleteNode(node);
        state.PauseTiming();
        host::ResetScene();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DeleteChildrenShuffled)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
