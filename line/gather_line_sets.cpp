/*
 * Fills the line engine's detection, connection and draw settings from the effect and its line
 * sets at time t. Each claim stores a line set's index in the effect's list. Objects are claimed
 * first through listed nodes and groups, then per material slot through listed materials, and the
 * lowest index wins each time; group numbers follow. The seed pass then adjusts the draw settings
 * and random seed using motion counts. Last, line-functions materials found in the scene's
 * materials set per-slot flags, mask targets and replacement colours.
 */
#include "line/gather_line_sets.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <imtl.h>
#include <inode.h>
#include <iparamb2.h>
#include <maxapi.h>

#include "frame/lnt4_class_desc.h"
#include "frame/module_seams.h"
#include "frame/object_motion_detector.h"
#include "line/line_function_info.h"
#include "line/line_render_state.h"
#include "line/lnt4_frame_render_info.h"
#include "line/lnt4_line.h"
#include "line/lnt4_lineset.h"
#include "line/lnt4_mtl_line.h"

namespace {

Lnt4MtlLine* AsLineFunctions(Mtl* mtl) {
    return IsOfClass(mtl, GetLnt4MtlLineDesc()) ? static_cast<Lnt4MtlLine*>(mtl) : nullptr;
}

// An int or float of the effect's main block at t; 0 without the block.
template <typename T>
T ReadParam(Lnt4Line& effect, ParamID id, TimeValue t) {
    // A missing block leaves the value-initialised 0; the validity interval is filled and then
    // discarded.
    IParamBlock2* block = effect.GetParamBlock(0);
    T value{};
    Interval valid = FOREVER;
    if (block) block->GetValue(id, t, value, valid);
    return value;
}

int ReadInt(Lnt4Line& effect, ParamID id, TimeValue t) {
    return ReadParam<int>(effect, id, t);
}

float ReadFloat(Lnt4Line& effect, ParamID id, TimeValue t) {
    return ReadParam<float>(effect, id, t);
}

// The lowest line-set index wins.
void Claim(std::int32_t& owner, std::int32_t lineSet) {
    // -1 means unclaimed. With owner 3, line set 1 takes it; with owner 1, line set 3 leaves it at
    // 1.
    if (owner == -1 || owner > lineSet) owner = lineSet;
}

template <typename T>
void GrowTo(std::vector<T>& values, std::size_t size, const T& fill = T{}) {
    // Never shrinks; only the added entries take fill.
    if (values.size() < size) values.resize(size, fill);
}

std::size_t MtlIdCount(std::size_t object) {
    const std::int32_t count = GetFrameMtlIdCount(static_cast<int>(object));
    // A zero or negative count from the frame gives no slots.
    return count > 0 ? static_cast<std::size_t>(count) : 0;
}

// A listed node claims its render object; a closed group (a head that is no member of
// another group) brings every node below it, at any depth.
void ClaimNode(std::vector<Lnt4Lib::ObjectDetectionSettings>& objects, INode* node,
               bool insideGroup, std::int32_t lineSet,
               const Lnt4FrameRenderInfo::NodeIndexMap& nodeIndices) {
    if (!node) return;
    // Children are claimed before the node itself, and insideGroup stays true all the way down, so
    // nested groups need no head test. A node missing from the index map claims nothing but still
    // passes the claim to its children.
    if ((node->IsGroupHead() && !node->IsGroupMember()) || insideGroup) {
        for (int i = 0; i < node->NumberOfChildren(); ++i)
            ClaimNode(objects, node->GetChildNode(i), true, lineSet, nodeIndices);
    }
    const auto found = nodeIndices.find(node);
    if (found == nodeIndices.end()) return;
    const auto index = static_cast<std::size_t>(found->second);
    if (index < objects.size()) Claim(objects[index].lineSetIndex, lineSet);
}

void ClaimMaterial(std::vector<Lnt4Lib::ObjectDetectionSettings>& objects, Mtl* mtl,
                   std::int32_t lineSet, const Lnt4FrameRenderInfo::MtlUseMap& mtlUses) {
    if (!mtl) return;
    // Each use pairs a rendered object with the material ID slot where it uses mtl.
    const auto [first, last] = mtlUses.equal_range(mtl);
    for (auto it = first; it != last; ++it) {
        const std::int32_t object = it->second.objectIndex;
        const std::int32_t slot = it->second.mtlId;
        if (object < 0 || static_cast<std::size_t>(object) >= objects.size()) continue;
        Lnt4Lib::ObjectDetectionSettings& settings = objects[static_cast<std::size_t>(object)];
        // Slots not listed by material keep the object's own line set.
        GrowTo(settings.materialLineSets, MtlIdCount(static_cast<std::size_t>(object)),
               settings.lineSetIndex);
        // This runs after all node claims, so the fill is the object's final line set. For
        // example, an object of line set 2 with three slots, whose slot 1 uses a material of line
        // set 0, gets {2, 0, 2}; a material of line set 5 on that slot would leave 2.
        if (slot >= 0 && static_cast<std::size_t>(slot) < settings.materialLineSets.size())
            Claim(settings.materialLineSets[static_cast<std::size_t>(slot)], lineSet);
    }
}

// Objects under one outermost group head share a number; others keep -1.
void NumberGroups(std::vector<Lnt4Lib::ObjectDetectionSettings>& objects,
                  const Tab<INode*>& renderNodes) {
    std::unordered_map<INode*, std::int32_t> headNumbers;
    const std::size_t count =
        std::min(objects.size(), static_cast<std::size_t>(renderNodes.Count()));
    for (std::size_t k = 0; k < count; ++k) {
        INode* node = renderNodes[static_cast<int>(k)];
        // Climbs to the outermost head; a node in no group stops at itself and, not being a head,
        // keeps -1.
        while (node && node->IsGroupMember())
            node = node->GetParentNode();
        if (!node || !node->IsGroupHead()) continue;
        const auto [it, added] =
            headNumbers.try_emplace(node, static_cast<std::int32_t>(headNumbers.size()));
        objects[k].groupId = it->second;
    }
}

// In animations the seed moves every interval frames. With motion only, a line set's
// seed moves instead when one of its objects has moved interval times more.
void ApplyAnimationSeed(Lnt4Line& effect, TimeValue t, Lnt4Lib::LineDetectionSettings& detection,
                        Lnt4Lib::LineDrawSettings& draw) {
    if (!ReadInt(effect, line_animationEnable, t)) return;
    // Ticks are converted to frames and rounded; for example, half a second at 30 fps gives frame
    // 15.
    const auto frame = static_cast<std::int32_t>(
        static_cast<float>(GetFrameRate()) * static_cast<float>(t) * (1.0f / TIME_TICKSPERSEC) +
        0.5f);
    const std::int32_t interval = ReadInt(effect, line_animationInterval, t);
    // A loaded or scripted interval of 0 would divide by zero.
    if (interval <= 0) return;
    // For example, frame 25 with interval 10 gives step 2, which is added to the base seed.
    const std::int32_t step = frame / interval;
    draw.randomSeed += step;
    if (!ReadInt(effect, line_animationMotionOnly, t)) return;

    std::vector<Lnt4Lib::LineSetSettings>& lineSets = draw.lineSets;
    // Each line set keeps the largest motion count among the objects claiming it, directly or
    // through a material slot, unless its offset is already higher.
    const auto raise = [&lineSets](std::int32_t lineSet, std::int32_t count) {
        // Objects listed by no line set have -1.
        if (lineSet < 0 || static_cast<std::size_t>(lineSet) >= lineSets.size()) return;
        std::int32_t& offset = lineSets[static_cast<std::size_t>(lineSet)].randomSeedOffset;
        if (count > offset) offset = count;
    };
    const ObjectMotionDetectorList& detectors = GetObjectMotionDetectors();
    for (std::size_t k = 0; k < detection.objectSettings.size(); ++k) {
        // Objects without a detector count as unmoved.
        const std::int32_t count = k < detectors.size() && detectors[k]
                                       ? GetObjectMotionCount(detectors, static_cast<int>(k))
                                       : 0;
        const Lnt4Lib::ObjectDetectionSettings& object = detection.objectSettings[k];
        raise(object.lineSetIndex, count);
        for (std::int32_t lineSet : object.materialLineSets)
            raise(lineSet, count);
    }
    for (Lnt4Lib::LineSetSettings& lineSet : lineSets)
        lineSet.randomSeedOffset = lineSet.randomSeedOffset / interval - step;
}

// Applies the line-functions materials found under one object's material to its slots.
class LineFunctionAssigner {
public:
    using InfoMap = std::map<Lnt4MtlLine*, LineFunctionInfo>;

    // Holds references only, so the info map, the object's settings and the colour table must
    // outlive the assigner. slotCount bounds this object's slots, and renderNodeCount sizes the
    // colour table.
    LineFunctionAssigner(const InfoMap& infos, Lnt4Lib::ObjectDetectionSettings& object,
                         std::vector<std::vector<Lnt4Lib::LineFunctionColors>>& replaceColors,
                         std::size_t objectIndex, std::size_t slotCount,
                         std::size_t renderNodeCount)
        : infos(infos),
          object(object),
          replaceColors(replaceColors),
          objectIndex(objectIndex),
          slotCount(slotCount),
          renderNodeCount(renderNodeCount) {}

    // True when the walk may stop.
    bool Assign(Mtl* mtl, int slot) {
        if (!mtl) return false;
        // The first line-functions material reached ends the walk, even one that is missing from
        // infos.
        if (Lnt4MtlLine* lineMtl = AsLineFunctions(mtl)) {
            const auto found = infos.find(lineMtl);
            if (found != infos.end()) Apply(found->second, static_cast<std::size_t>(slot));
            return true;
        }
        const int subCount = mtl->NumSubMtls();
        // A multi material routes the slot to one sub-material, wrapping around: with 3 subs, slot
        // 4 uses sub 1. An empty multi does not end the walk.
        if (mtl->IsMultiMtl()) {
            if (subCount <= 0) return false;
            return Assign(mtl->GetSubMtl(slot % subCount), slot);
        }
        // Other materials search their subs depth first and stop at the first one that ends the
        // walk.
        for (int i = 0; i < subCount; ++i)
            if (Assign(mtl->GetSubMtl(i), slot)) return true;
        return false;
    }

private:
    void Apply(const LineFunctionInfo& info, std::size_t slot) {
        // Vectors grow only when a flag, target list or colour is actually set, so objects
        // untouched by line functions keep them empty; new flag entries start false.
        if (slot >= slotCount) return;
        if (info.isectDisable) {
            GrowTo(object.isectDisabled, slotCount, false);
            object.isectDisabled[slot] = true;
        }
        if (info.maskingDisable) {
            GrowTo(object.maskingDisabled, slotCount, false);
            object.maskingDisabled[slot] = true;
        }
        if (!info.maskHiddenLinesTargets.empty()) {
            GrowTo(object.maskHiddenLinesTargets, slotCount);
            object.maskHiddenLinesTargets[slot] = info.maskHiddenLinesTargets;
        }
        if (!info.maskingOffTargets.empty()) {
            GrowTo(object.maskingOffTargets, slotCount);
            object.maskingOffTargets[slot] = info.maskingOffTargets;
        }
        bool replaces = false;
        for (float amount : info.colors.replaceAmount)
            replaces = replaces || amount > 0.0f;
        // Colours are stored only when at least one replace amount is above zero, and the outer
        // table then grows to one entry per render node.
        if (replaces) {
            GrowTo(replaceColors, renderNodeCount);
            GrowTo(replaceColors[objectIndex], slotCount);
            replaceColors[objectIndex][slot] = info.colors;
        }
    }

    const InfoMap& infos;
    Lnt4Lib::ObjectDetectionSettings& object;
    std::vector<std::vector<Lnt4Lib::LineFunctionColors>>& replaceColors;
    std::size_t objectIndex;
    std::size_t slotCount;
    std::size_t renderNodeCount;
};

// Enters every line-functions material of the tree once, without descending below one.
void CollectLineFunctions(Mtl* mtl, LineFunctionAssigner::InfoMap& infos,
                          std::unordered_set<Mtl*>& visited) {
    // visited keeps a material shared by several nodes or subs from being entered twice; entries
    // start as defaults and GetLineFunctionInfo fills each one once.
    if (!mtl || !visited.insert(mtl).second) return;
    if (Lnt4MtlLine* lineMtl = AsLineFunctions(mtl)) {
        infos.try_emplace(lineMtl);
        return;
    }
    for (int i = 0; i < mtl->NumSubMtls(); ++i)
        CollectLineFunctions(mtl->GetSubMtl(i), infos, visited);
}

}  // namespace

void GatherLineFunctions(std::vector<Lnt4Lib::ObjectDetectionSettings>& objectSettings,
                         std::vector<std::vector<Lnt4Lib::LineFunctionColors>>& replaceColors,
                         const Tab<INode*>& renderNodes, TimeValue t) {
    const auto nodeCount = static_cast<std::size_t>(renderNodes.Count());
    // The settings must hold one entry per render node; otherwise the call changes nothing.
    if (objectSettings.size() != nodeCount) return;
    replaceColors.clear();

    LineFunctionAssigner::InfoMap infos;
    std::unordered_set<Mtl*> visited;
    for (INode* node : renderNodes)
        if (node) CollectLineFunctions(node->GetMtl(), infos, visited);
    // Without any line-functions material, the colour table stays empty.
    if (infos.empty()) return;
    for (auto& [mtl, info] : infos)
        GetLineFunctionInfo(mtl, info, t);

    for (std::size_t k = 0; k < nodeCount; ++k) {
        INode* node = renderNodes[static_cast<int>(k)];
        Mtl* mtl = node ? node->GetMtl() : nullptr;
        if (!mtl) continue;
        const std::size_t slotCount = MtlIdCount(k);
        LineFunctionAssigner assigner(infos, objectSettings[k], replaceColors, k, slotCount,
                                      nodeCount);
        // Each slot walks the node's material tree anew, since multi materials route different
        // slots to different subs.
        for (std::size_t slot = 0; slot < slotCount; ++slot)
            assigner.Assign(mtl, static_cast<int>(slot));
    }
}

void GatherLineSets(Lnt4Line& effect, TimeValue t, Lnt4Lib::LineDetectionSettings& detection,
                    Lnt4Lib::LineConnectionSettings& connection, Lnt4Lib::LineDrawSettings& draw) {
    Tab<ReferenceTarget*> entries;
    effect.GetLinesets(entries);
    // Null entries stay in the list so each line set's index matches its place in the effect's
    // list; every later loop skips them.
    std::vector<Lnt4Lineset*> lineSets;
    lineSets.reserve(static_cast<std::size_t>(entries.Count()));
    for (ReferenceTarget* entry : entries)
        lineSets.push_back(AsLineset(entry));
    const std::size_t lineSetCount = lineSets.size();
    const Tab<INode*> renderNodes = GetFrameNodes();
    const Lnt4FrameRenderInfo::NodeIndexMap& nodeIndices = GetFrameNodeIndexMap();
    const Lnt4FrameRenderInfo::MtlUseMap& mtlUses = GetFrameMtlUseMap();

    // One offscreen distance serves all four margins.
    const float margin = ReadFloat(effect, line_OffscreenDistance, t);
    detection.marginXMin = margin;
    detection.marginXMax = margin;
    detection.marginYMin = margin;
    detection.marginYMax = margin;

    detection.lineSetEdgeFlags.assign(lineSetCount, {});
    for (std::size_t i = 0; i < lineSetCount; ++i)
        if (lineSets[i]) FillLineSetEdgeFlags(*lineSets[i], detection.lineSetEdgeFlags[i], t);

    std::vector<Lnt4Lib::ObjectDetectionSettings>& objects = detection.objectSettings;
    // Every render node gets fresh settings. Node claims across all line sets come next, and
    // material claims only after them, because material claims copy the object's line set into
    // unlisted slots.
    objects.assign(static_cast<std::size_t>(renderNodes.Count()), {});
    for (std::size_t i = 0; i < lineSetCount; ++i) {
        if (!lineSets[i]) continue;
        for (INode* node : lineSets[i]->GetObjects())
            ClaimNode(objects, node, false, static_cast<std::int32_t>(i), nodeIndices);
    }
    for (std::size_t i = 0; i < lineSetCount; ++i) {
        if (!lineSets[i]) continue;
        for (Mtl* mtl : lineSets[i]->GetMaterials())
            ClaimMaterial(objects, mtl, static_cast<std::int32_t>(i), mtlUses);
    }
    NumberGroups(objects, renderNodes);

    connection.lineSets.assign(lineSetCount, {});
    for (std::size_t i = 0; i < lineSetCount; ++i)
        if (lineSets[i]) FillLineSetConnectSettings(*lineSets[i], connection.lineSets[i], t);

    draw.overSampling = ReadInt(effect, line_overSampling, t);
    draw.antialiasing = ReadFloat(effect, line_antialiasing, t);
    draw.lineSets.assign(lineSetCount, {});
    for (std::size_t i = 0; i < lineSetCount; ++i)
        if (lineSets[i]) FillLineSetSettings(*lineSets[i], draw.lineSets[i], t);
    draw.randomSeed = ReadInt(effect, line_randomSeed, t);

    // This needs the claimed objects, the filled randomSeed and the line sets, so it comes after
    // all of them.
    ApplyAnimationSeed(effect, t, detection, draw);
    // Last, since it adds per-slot flags to the objects already claimed and rebuilds
    // draw.replaceColors.
    GatherLineFunctions(objects, draw.replaceColors, renderNodes, t);
}
