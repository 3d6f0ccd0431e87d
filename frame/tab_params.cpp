#include "frame/tab_params.h"

#include <unordered_set>
#include <vector>

#include <imtl.h>
#include <inode.h>
#include <iparamb2.h>
#include <macrorec.h>
#include <ref.h>

#include "frame/host_seam.h"

namespace {

// Every entry of a table parameter, read at time 0; empty without a block.
template <typename T>
Tab<T*> ReadTabParam(IParamBlock2* block, ParamID id) {
    Tab<T*> entries;
    if (!block) return entries;
    const int count = block->Count(id);
    entries.SetCount(count);
    for (int i = 0; i < count; ++i) {
        ReferenceTarget* target = nullptr;
        Interval valid = FOREVER;
        block->GetValue(id, 0, target, valid, i);
        entries[i] = dynamic_cast<T*>(target);
    }
    return entries;
}

// Replaces every entry of a table parameter. The old targets stay alive until the table
// is rebuilt, so an entry that is set again is never deleted on the way.
template <typename T>
int WriteTabParam(IParamBlock2* block, ParamID id, const Tab<T*>& entries) {
    if (!block) return 0;
    std::vector<Lnt4HostSeam::TargetKeepAlive> keep;
    for (T* entry : ReadTabParam<T>(block, id))
        if (entry) keep.emplace_back(entry);
    macroRecorder->Disable();
    for (int i = 0; i < block->Count(id); ++i)
        block->SetValue(id, 0, static_cast<ReferenceTarget*>(nullptr), i);
    block->SetCount(id, entries.Count());
    for (int i = 0; i < entries.Count(); ++i)
        block->SetValue(id, 0, static_cast<ReferenceTarget*>(entries[i]), i);
    macroRecorder->Enable();
    return 1;
}

template <typename T>
void AppendToTabParam(IParamBlock2* block, ParamID id, const Tab<T*>& added) {
    if (added.Count() == 0) return;
    Tab<T*> entries = ReadTabParam<T>(block, id);
    for (T* entry : added)
        entries.Append(1, &entry);
    WriteTabParam(block, id, entries);
}

// A set of the removed entries, so that removing many from a long list costs the two
// lengths, not their product.
template <typename T>
void RemoveFromTabParam(IParamBlock2* block, ParamID id, const Tab<T*>& removed) {
    if (removed.Count() == 0) return;
    const std::unordered_set<T*> gone(removed.begin(), removed.end());
    Tab<T*> kept;
    for (T* entry : ReadTabParam<T>(block, id)) {
        if (!entry || gone.count(entry) != 0) continue;
        kept.Append(1, &entry);
    }
    WriteTabParam(block, id, kept);
}

// The listed entries, then the given ones when `merge`; the given ones are dropped
// otherwise. Each non-empty target is kept once, in first-seen order.
template <typename T>
void RewriteUnique(IParamBlock2* block, ParamID id, const Tab<T*>& given, bool merge) {
    std::unordered_set<T*> seen;
    if (!merge) seen.insert(given.begin(), given.end());
    Tab<T*> kept;
    auto keep = [&](T* entry) {
        if (entry && seen.insert(entry).second) kept.Append(1, &entry);
    };
    for (T* entry : ReadTabParam<T>(block, id))
        keep(entry);
    if (merge)
        for (T* entry : given)
            keep(entry);
    WriteTabParam(block, id, kept);
}

}  // namespace

Tab<INode*> GetNodeTabParam(IParamBlock2* block, ParamID id) {
    return ReadTabParam<INode>(block, id);
}
Tab<Mtl*> GetMtlTabParam(IParamBlock2* block, ParamID id) {
    return ReadTabParam<Mtl>(block, id);
}
void GetTabParam(Tab<ReferenceTarget*>& out, IParamBlock2* block, ParamID id) {
    if (block) out = ReadTabParam<ReferenceTarget>(block, id);
}
int SetTabParam(const Tab<ReferenceTarget*>& table, IParamBlock2* block, ParamID id) {
    return WriteTabParam(block, id, table);
}
int SetNodeTabParam(const Tab<INode*>& nodes, IParamBlock2* block, ParamID id) {
    return WriteTabParam(block, id, nodes);
}
int SetMtlTabParam(const Tab<Mtl*>& mtls, IParamBlock2* block, ParamID id) {
    return WriteTabParam(block, id, mtls);
}
void AppendNodeTabParam(const Tab<INode*>& nodes, IParamBlock2* block, ParamID id) {
    AppendToTabParam(block, id, nodes);
}
void AppendMtlTabParam(const Tab<Mtl*>& mtls, IParamBlock2* block, ParamID id) {
    AppendToTabParam(block, id, mtls);
}
void RemoveNodeTabParam(const Tab<INode*>& nodes, IParamBlock2* block, ParamID id) {
    RemoveFromTabParam(block, id, nodes);
}
void RemoveMtlTabParam(const Tab<Mtl*>& mtls, IParamBlock2* block, ParamID id) {
    RemoveFromTabParam(block, id, mtls);
}
void MergeNodeTabParam(IParamBlock2* block, ParamID id, const Tab<INode*>& nodes) {
    RewriteUnique(block, id, nodes, true);
}
void MergeMtlTabParam(IParamBlock2* block, ParamID id, const Tab<Mtl*>& mtls) {
    RewriteUnique(block, id, mtls, true);
}
void RemoveFromNodeTabParam(IParamBlock2* block, ParamID id, const Tab<INode*>& nodes) {
    RewriteUnique(block, id, nodes, false);
}
void RemoveFromMtlTabParam(IParamBlock2* block, ParamID id, const Tab<Mtl*>& mtls) {
    RewriteUnique(block, id, mtls, false);
}
