#pragma once
// Table parameters of reference targets read and written whole, as the line sets' object
// and material lists and the toon material's zone and light lists are.

#include <iparamb2.h>
#include <tab.h>

class INode;
class IParamBlock2;
class Mtl;
class ReferenceTarget;

// Tables of nodes and materials. Reads are at time 0 and give an empty table without a block; a set
// replaces the whole table (1, or 0 without a block); removing also drops empty entries. Appending
// or removing an empty table changes nothing.
Tab<INode*> GetNodeTabParam(IParamBlock2* block, ParamID id);
Tab<Mtl*> GetMtlTabParam(IParamBlock2* block, ParamID id);
int SetNodeTabParam(const Tab<INode*>& nodes, IParamBlock2* block, ParamID id);
int SetMtlTabParam(const Tab<Mtl*>& mtls, IParamBlock2* block, ParamID id);
void AppendNodeTabParam(const Tab<INode*>& nodes, IParamBlock2* block, ParamID id);
void AppendMtlTabParam(const Tab<Mtl*>& mtls, IParamBlock2* block, ParamID id);
void RemoveNodeTabParam(const Tab<INode*>& nodes, IParamBlock2* block, ParamID id);
void RemoveMtlTabParam(const Tab<Mtl*>& mtls, IParamBlock2* block, ParamID id);
// List edits that keep each target once: a merge keeps the listed entries and then the given
// ones, a removal the listed entries that are not given, in order; both drop empty entries
// and duplicates.
void MergeNodeTabParam(IParamBlock2* block, ParamID id, const Tab<INode*>& nodes);
void MergeMtlTabParam(IParamBlock2* block, ParamID id, const Tab<Mtl*>& mtls);
void RemoveFromNodeTabParam(IParamBlock2* block, ParamID id, const Tab<INode*>& nodes);
void RemoveFromMtlTabParam(IParamBlock2* block, ParamID id, const Tab<Mtl*>& mtls);

// Any table of reference targets. A read copies every entry at time 0 into `out`, whose
// count becomes the parameter's; without a block `out` is left as it is. A set replaces
// every entry in order and answers 1, or 0 without a block.
void GetTabParam(Tab<ReferenceTarget*>& out, IParamBlock2* block, ParamID id);
int SetTabParam(const Tab<ReferenceTarget*>& table, IParamBlock2* block, ParamID id);
