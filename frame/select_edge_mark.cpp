#include "frame/select_edge_mark.h"

#include <bit>

#include <XRef/iXrefObj.h>
#include <inode.h>
#include <iparamb2.h>
#include <modstack.h>
#include <plugapi.h>
#include <tab.h>

#include "frame/scene_walk.h"

bool IsSelectEdgeMark(const float a[3], const float b[3]) {
    for (int k = 0; k < 3; ++k) {
        if (a[k] >= 1.0f && b[k] >= 1.0f && a[k] == b[k] &&
            (std::bit_cast<std::uint32_t>(a[k]) & SelectEdgeMarkBits) == SelectEdgeMarkBits)
            return true;
    }
    return false;
}

namespace {

// The channel of an enabled select edge modifier, or -1 for any other modifier.
int ChannelOf(Modifier* mod) {
    if (mod == nullptr || mod->SuperClassID() != OSM_CLASS_ID ||
        mod->ClassID() != SelectEdgeModClassID || !mod->IsEnabled())
        return -1;
    IParamBlock2* block = mod->GetParamBlock(0);
    return block ? block->GetInt(0, 0) : -1;
}

}  // namespace

int GetSelectEdgeChannel(INode* node) {
    if (node == nullptr) return -1;
    Object* object = node->GetObjectRef();
    // An external reference lists the modifiers of its source's stacks; any other object
    // leaves the walk to the node's own modifiers.
    auto* xref =
        object ? dynamic_cast<IXRefObject8*>(object->GetInterface(IID_XREF_OBJECT8)) : nullptr;
    if (xref) {
        Tab<Modifier*> mods;
        xref->GetSourceObject(true, &mods);
        for (int i = 0; i < mods.Count(); ++i)
            if (const int channel = ChannelOf(mods[i]); channel >= 0) return channel;
        return -1;
    }
    for (int i = 0; Modifier* mod = GetNodeModifier(node, i); ++i)
        if (const int channel = ChannelOf(mod); channel >= 0) return channel;
    return -1;
}
