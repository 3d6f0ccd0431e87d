/*
 * Resolves a line-functions material into a LineFunctionInfo at one time. The intersection and
 * masking switches and the per-edge-kind colour replacements are read straight from the material.
 * The two masking target lists are built only when masking is on and a current frame render info
 * exists. Each list is indexed by render object and filled in two steps: listed nodes, and all
 * nodes under closed groups, become whole targets first, then listed materials mark single
 * material slots on objects that are not whole targets.
 */
#include "line/line_function_info.h"

#include <cstddef>
#include <cstdint>

#include <inode.h>

#include "engine/edge_kind.h"
#include "line/lnt4_frame_render_info.h"
#include "line/lnt4_mtl_line.h"

namespace {

using Targets = std::vector<Lnt4Lib::NodeMaskEntry>;

// The vector only ever grows, so a target list stays empty until the first hit and then holds one
// entry per render object.
void Grow(Targets& targets, std::size_t size) {
    if (targets.size() < size) targets.resize(size);
}

// Marks the node's render object as a whole target. A closed group (a head that is no
// member of another group) brings every node below it, nested groups included.
void MarkNodeTarget(Targets& targets, INode* node, bool descend, const Lnt4FrameRenderInfo& info) {
    if (!node) return;
    // Children are visited before the node itself is looked up, so a group head with no render
    // object of its own still brings its members. Nested heads are reached through `descend`,
    // because they are group members and fail the first test.
    if ((node->IsGroupHead() && !node->IsGroupMember()) || descend) {
        for (int i = 0; i < node->NumberOfChildren(); ++i)
            MarkNodeTarget(targets, node->GetChildNode(i), true, info);
    }
    // Nodes that are not render objects in this frame, and indices past the object list, are
    // skipped without growing the list.
    const auto found = info.GetNodeIndexMap().find(node);
    if (found == info.GetNodeIndexMap().end()) return;
    const auto index = static_cast<std::size_t>(found->second);
    if (index >= info.objects.size()) return;
    Grow(targets, info.objects.size());
    targets[index].wholeNode = true;
}

// Marks every material slot that the material may shade, on objects that are not whole
// targets already.
void MarkMtlTarget(Targets& targets, Mtl* mtl, const Lnt4FrameRenderInfo& info) {
    if (!mtl) return;
    // One material can shade several objects and several slots, so every entry under the key is
    // visited.
    const auto [first, last] = info.GetMtlUseMap().equal_range(mtl);
    for (auto it = first; it != last; ++it) {
        const std::int32_t object = it->second.objectIndex;
        const std::int32_t slot = it->second.mtlId;
        if (object < 0 || static_cast<std::size_t>(object) >= info.objects.size()) continue;
        Grow(targets, info.objects.size());
        Lnt4Lib::NodeMaskEntry& entry = targets[static_cast<std::size_t>(object)];
        // A whole target already covers every slot, so its materialIds stay empty. This depends on
        // FillTargets marking nodes before materials.
        if (entry.wholeNode) continue;
        const auto slotCount = static_cast<std::size_t>(info.GetMtlIdCount(object));
        // The flags are sized to the object's slot count, growing only. A slot index outside that
        // range is ignored rather than extending the vector.
        if (entry.materialIds.size() < slotCount) entry.materialIds.resize(slotCount, false);
        if (slot >= 0 && static_cast<std::size_t>(slot) < entry.materialIds.size())
            entry.materialIds[static_cast<std::size_t>(slot)] = true;
    }
}

void FillTargets(Targets& targets, const Tab<INode*>& nodes, const Tab<Mtl*>& mtls,
                 const Lnt4FrameRenderInfo& info) {
    // Nodes must be marked before materials so that material marks can see which objects are
    // already whole targets.
    for (INode* node : nodes)
        MarkNodeTarget(targets, node, false, info);
    for (Mtl* mtl : mtls)
        MarkMtlTarget(targets, mtl, info);
}

}  // namespace

void GetLineFunctionInfo(Lnt4MtlLine* mtl, LineFunctionInfo& info, TimeValue t) {
    // Resetting first keeps a reused info from carrying target lists or colours over from an
    // earlier material.
    info = LineFunctionInfo{};
    if (!mtl) return;
    info.isectDisable = mtl->IsIsectDisabled(t);
    info.maskingDisable = mtl->IsMaskingDisabled(t);
    const Lnt4FrameRenderInfo* frame = GetCurrentFrameRenderInfo();
    // With masking disabled or no frame info, both target lists stay empty whatever the material
    // lists.
    if (!info.maskingDisable && frame) {
        if (mtl->IsMaskHiddenLinesTargetsEnabled(t)) {
            FillTargets(info.maskHiddenLinesTargets, mtl->GetMaskHiddenLinesObjects(),
                        mtl->GetMaskHiddenLinesMtls(), *frame);
        }
        if (mtl->IsMaskingOffTargetsEnabled(t)) {
            FillTargets(info.maskingOffTargets, mtl->GetMaskingOffObjects(),
                        mtl->GetMaskingOffMtls(), *frame);
        }
    }
    for (int kind = 0; kind < Lnt4Lib::EdgeKindCount; ++kind) {
        if (!mtl->GetReplaceEnable(t, kind)) continue;
        const Color color = mtl->GetReplaceColor(t, kind);
        // The material holds the amount in percent, so 50 becomes 0.5. Kinds with the switch off
        // keep the reset amount and colour.
        info.colors.replaceAmount[static_cast<std::size_t>(kind)] =
            mtl->GetReplaceAmount(t, kind) * 0.01f;
        info.colors.replaceColor[static_cast<std::size_t>(kind)] = {color.r, color.g, color.b};
    }
}
