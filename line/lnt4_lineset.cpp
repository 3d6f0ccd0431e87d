#include "line/lnt4_lineset.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_set>

#include <hold.h>
#include <imtl.h>
#include <inode.h>
#include <iparamb2.h>
#include <macrorec.h>
#include <plugapi.h>
#include <ref.h>

#include "frame/clone_references.h"
#include "frame/language.h"
#include "frame/lnt4_user_defined.h"
#include "frame/module_seams.h"
#include "frame/ref_messages_off.h"
#include "frame/scene_walk.h"
#include "frame/slot_kinds.h"
#include "frame/sub_object_editor.h"
#include "frame/tab_params.h"
#include "line/lineset_rollouts.h"
#include "line/lnt4_brush.h"
#include "line/lnt4_brush_detail.h"
#include "line/lnt4_line.h"
#include "line/lnt4_line_dlg_proc.h"
#include "line/lnt4_line_reduction.h"
#include "line/lnt4_lineset_basic_dlg_proc.h"
#include "line/lnt4_lineset_blocks.h"

using Lnt4Lib::Half;

namespace {

struct EdgeKindParams {
    ParamID kindSwitch;
    ParamID specificSwitch;
};

// Kinds 0 to 7 in EdgeKind order; kinds 8 and 9 have no switches and never draw.
constexpr EdgeKindParams EdgeKindParamTable[] = {
    {lineset_edgeOutline, lineset_specificOutlineEnable},
    {lineset_edgeObject, lineset_specificObjectEnable},
    {lineset_edgeIsect, lineset_specificIsectEnable},
    {lineset_edgeSmooth, lineset_specificSmoothEnable},
    {lineset_edgeMatID, lineset_specificMatIDEnable},
    {lineset_edgeNormal, lineset_specificNormalEnable},
    {lineset_edgeWire, lineset_specificWireEnable},
    {lineset_edgeSel, lineset_specificSelEnable},
};
constexpr int SwitchedKindCount = 8;

// Brush numbers by slot of a half: main brush, then the specific brushes of kinds 0 to 7.
constexpr int DefaultBrushNumbers[] = {1, 2, 3, 4, 5, 6, 8, 9, 7};

const wchar_t* const SubAnimNames[Lnt4LinesetRefsDef::HalfRefCount] = {L"brush",
                                                                       L"brushOutline",
                                                                       L"brushObject",
                                                                       L"brushIntersection",
                                                                       L"brushSmoothingGroup",
                                                                       L"brushMaterialID",
                                                                       L"brushNormalAngle",
                                                                       L"brushWire",
                                                                       L"brushSelectedEdge",
                                                                       nullptr,
                                                                       nullptr,
                                                                       L"sizeReduction",
                                                                       L"alphaReduction"};

IParamBlock2* EdgeBlock(Lnt4Lineset& lineset, Half half) {
    return lineset.GetParamBlockByID(half == Half::Visible ? lineset_edgeVisible_block
                                                           : lineset_edgeHidden_block);
}

IParamBlock2* DampBlock(Lnt4Lineset& lineset, Half half) {
    return lineset.GetParamBlockByID(half == Half::Visible ? lineset_dampVisible_block
                                                           : lineset_dampHidden_block);
}

int ParamInt(IParamBlock2* block, ParamID id, TimeValue t) {
    return block ? block->GetInt(id, t) : 0;
}

// Deletes every empty entry of a table.
void DeleteEmptyEntries(IParamBlock2& block, ParamID id) {
    for (int i = 0; i < block.Count(id);) {
        if (block.GetReferenceTarget(id, 0, i))
            ++i;
        else
            block.Delete(id, i, 1);
    }
}

// cos(degrees × π/180) with the factor computed in float.
float CosDegrees(float degrees) {
    const float toRadians = 3.1415927f * 0.0055555557f;
    return std::cos(degrees * toRadians);
}

}  // namespace

CDescLnt4Lineset::CDescLnt4Lineset()
    : Lnt4ClassDesc({.internalName = L"Lintra4_Lineset",
                     .classId = Class_ID(0x7dd9314a, 0x42da53ee),
                     .superClassId = REF_TARGET_CLASS_ID,
                     .isPublic = true,
                     .displayNameId = 11200}) {}

void* CDescLnt4Lineset::Create(BOOL loading) {
    return CreateObject<Lnt4Lineset>(loading);
}

Lnt4Lineset::Lnt4Lineset(int loading) : createdForLoading(loading != 0) {
    GetLnt4LinesetDesc()->MakeAutoParamBlocks(this);
    if (createdForLoading) return;
    CreateDefaultSubObjects();
    AttachUserDefined(this);
}

Lnt4Lineset::~Lnt4Lineset() {
    ForgetLinesetInRollouts(this);
    DeleteAllRefs();
}

void Lnt4Lineset::CreateDefaultSubObjects() {
    GetLnt4LinesetDesc()->Reset(this, FALSE, FALSE);
    // Every brush's detail loads the same default curves: one file read per key for all.
    const BrushIniReadScope sameDefaults(*GetBrushIniHandler());
    for (const Half half : Lnt4Lib::Halves) {
        const int base = HalfBase(half);
        for (int slot = 0; slot < static_cast<int>(std::size(DefaultBrushNumbers)); ++slot) {
            auto* brush = static_cast<Lnt4Brush*>(GetLnt4BrushDesc()->Create(FALSE));
            if (brush) brush->SetNumberedNames(DefaultBrushNumbers[slot]);
            ReplaceReference(base + slot, brush);
        }
        for (int slot : {SizeReductionSlot, AlphaReductionSlot}) {
            auto* reduction =
                static_cast<Lnt4LineReduction*>(GetLnt4LineReductionDesc()->Create(FALSE));
            if (reduction) reduction->SetNumberedName(slot - SizeReductionSlot + 1);
            ReplaceReference(base + slot, reduction);
        }
    }
}

Class_ID Lnt4Lineset::ClassID() {
    return GetLnt4LinesetDesc()->ClassID();
}

SClass_ID Lnt4Lineset::SuperClassID() {
    return REF_TARGET_CLASS_ID;
}

void Lnt4Lineset::GetClassName(MSTR& s) {
    const wchar_t* name = GetString(LinesetNameStringId);
    s = name ? name : L"";
}

RefTargetHandle Lnt4Lineset::GetReference(int i) {
    return i >= 0 && i < RefCount ? refs[static_cast<std::size_t>(i)] : nullptr;
}

// The blocks first, then the brush and reduction slots, which keep any map: one of another
// class (a paste, a script) stays and counts as no brush or reduction where one is asked for.
RefTargetHandle Lnt4Lineset::KindForSlot(int i, RefTargetHandle target) {
    return i < BlockRefCount ? KeepIfKind<IParamBlock2>(target) : KeepIfKind<Texmap>(target);
}

void Lnt4Lineset::SetReference(int i, RefTargetHandle target) {
    if (i < 0 || i >= RefCount) return;
    refs[static_cast<std::size_t>(i)] = KindForSlot(i, target);
    RefreshLinesetRolloutsOfReference(this, i);
}

RefResult Lnt4Lineset::NotifyRefChanged(const Interval& /*changeInt*/, RefTargetHandle hTarget,
                                        PartID& /*partID*/, RefMessage message,
                                        BOOL /*propagate*/) {
    IParamBlock2* mainBlock = GetParamBlock(lineset_main_block);
    const bool fromMain = mainBlock && hTarget == mainBlock;
    if (message == REFMSG_REF_DELETED && fromMain &&
        mainBlock->LastNotifyParamID() == lineset_objects) {
        // A node deleted from the scene leaves an empty entry behind. The block names the
        // entry it emptied, so deleting many nodes does not rescan the table for each.
        const int emptied = mainBlock->LastNotifyTabIndex();
        if (emptied >= 0 && emptied < mainBlock->Count(lineset_objects) &&
            !mainBlock->GetReferenceTarget(lineset_objects, 0, emptied))
            mainBlock->Delete(lineset_objects, emptied, 1);
        else
            DeleteEmptyEntries(*mainBlock, lineset_objects);
    }
    if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED)
        NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    // The open rollouts follow an edge switch or a renamed brush or reduction.
    if (message == REFMSG_CHANGE && !fromMain)
        if (auto* block = dynamic_cast<IParamBlock2*>(hTarget))
            RefreshLinesetEdgeRollout(this, block, block->LastNotifyParamID());
    if (message == REFMSG_NODE_NAMECHANGE && !fromMain) RefreshLinesetSlotsShowing(this, hTarget);
    return REF_SUCCEED;
}

void Lnt4Lineset::RefDeleted() {
    CloseOrphanedEditorsOfLineset(this);
}

void Lnt4Lineset::RefDeletedUndoRedo() {
    CloseOrphanedEditorsOfLineset(this);
}

MSTR Lnt4Lineset::SubAnimName(int i) {
    if (i < 0 || i >= RefCount) return {};
    if (i < BlockRefCount) {
        IParamBlock2* block = GetParamBlock(i);
        const int nameId = block ? block->GetDesc()->local_name : 0;
        const wchar_t* text = nameId ? GetString(nameId) : nullptr;
        return text ? text : L"";
    }
    const bool hidden = i >= HiddenBase;
    const wchar_t* name = SubAnimNames[i - (hidden ? HiddenBase : VisibleBase)];
    if (!name) return {};
    return MSTR((hidden ? std::wstring(name) + L"_Hidden" : std::wstring(name)).c_str());
}

IParamBlock2* Lnt4Lineset::GetParamBlock(int i) {
    return i >= 0 && i < BlockRefCount ? dynamic_cast<IParamBlock2*>(GetReference(i)) : nullptr;
}

IParamBlock2* Lnt4Lineset::GetParamBlockByID(short id) {
    for (int i = 0; i < BlockRefCount; ++i)
        if (IParamBlock2* block = GetParamBlock(i); block && block->ID() == id) return block;
    return nullptr;
}

ReferenceTarget* Lnt4Lineset::Clone(RemapDir& remap) {
    auto* clone = new Lnt4Lineset(FALSE);  // the remap's caller takes ownership
    {
        SuspendAll suspendUndo(TRUE, TRUE);
        RefMessagesOff suspendMessages;
        CloneReferencesInto(*this, *clone, remap, RefCount);
        // The base clone brings copies of the source's attributes; a blank one from the
        // construction would hide the copied values from FindUserDefined.
        if (ICustAttribContainer* container = clone->GetCustAttribContainer())
            while (container->GetNumCustAttribs() > 0)
                container->RemoveCustAttrib(container->GetNumCustAttribs() - 1);
    }
    BaseClone(this, clone, remap);
    if (!FindUserDefined(clone)) AttachUserDefined(clone);
    return clone;
}

std::wstring Lnt4Lineset::GetName() {
    IParamBlock2* block = GetParamBlock(lineset_main_block);
    const wchar_t* name = block ? block->GetStr(lineset_name, 0) : nullptr;
    return name ? name : L"";
}

void Lnt4Lineset::SetNumberedName(int n) {
    IParamBlock2* block = GetParamBlock(lineset_main_block);
    if (!block) return;
    const wchar_t* prefix = GetString(LinesetNumberPrefixStringId);
    block->SetValue(lineset_name, 0, ((prefix ? prefix : L"") + std::to_wstring(n)).c_str());
}

Tab<INode*> Lnt4Lineset::GetObjects() {
    return GetNodeTabParam(GetParamBlock(lineset_main_block), lineset_objects);
}

Tab<Mtl*> Lnt4Lineset::GetMaterials() {
    return GetMtlTabParam(GetParamBlock(lineset_main_block), lineset_mtls);
}

void Lnt4Lineset::AddObjects(const Tab<INode*>& nodes) {
    AppendNodeTabParam(nodes, GetParamBlock(lineset_main_block), lineset_objects);
}

void Lnt4Lineset::AddMaterials(const Tab<Mtl*>& mtls) {
    AppendMtlTabParam(mtls, GetParamBlock(lineset_main_block), lineset_mtls);
}

void Lnt4Lineset::RemoveObjects(const Tab<INode*>& nodes) {
    RemoveNodeTabParam(nodes, GetParamBlock(lineset_main_block), lineset_objects);
}

void Lnt4Lineset::RemoveMaterials(const Tab<Mtl*>& mtls) {
    RemoveMtlTabParam(mtls, GetParamBlock(lineset_main_block), lineset_mtls);
}

bool Lnt4Lineset::HasTargets(TimeValue /*t*/) {
    IParamBlock2* block = GetParamBlock(lineset_main_block);
    return block && (block->Count(lineset_objects) > 0 || block->Count(lineset_mtls) > 0);
}

Lnt4Brush* Lnt4Lineset::GetMainBrush(Half half) {
    ReferenceTarget* target = GetReference(HalfBase(half) + MainBrushSlot);
    return IsOfClass(target, GetLnt4BrushDesc()) ? dynamic_cast<Lnt4Brush*>(target) : nullptr;
}

Lnt4Brush* Lnt4Lineset::GetSpecificBrush(Half half, int kind) {
    if (kind < 0 || kind >= Lnt4Lib::EdgeKindCount) return nullptr;
    ReferenceTarget* target = GetReference(HalfBase(half) + SpecificBrushSlot + kind);
    return IsOfClass(target, GetLnt4BrushDesc()) ? dynamic_cast<Lnt4Brush*>(target) : nullptr;
}

Lnt4LineReduction* Lnt4Lineset::GetReduction(Half half, int index) {
    if (index != 0 && index != 1) return nullptr;
    ReferenceTarget* target = GetReference(HalfBase(half) + SizeReductionSlot + index);
    return IsOfClass(target, GetLnt4LineReductionDesc()) ? dynamic_cast<Lnt4LineReduction*>(target)
                                                         : nullptr;
}

void Lnt4Lineset::SetMainBrush(Half half, Lnt4Brush* brush) {
    ReplaceReference(HalfBase(half) + MainBrushSlot, brush);
}

void Lnt4Lineset::SetSpecificBrush(Half half, int kind, Lnt4Brush* brush) {
    if (kind >= 0 && kind < Lnt4Lib::EdgeKindCount)
        ReplaceReference(HalfBase(half) + SpecificBrushSlot + kind, brush);
}

void Lnt4Lineset::SetReduction(Half half, int index, Lnt4LineReduction* reduction) {
    if (index == 0 || index == 1)
        ReplaceReference(HalfBase(half) + SizeReductionSlot + index, reduction);
}

Lnt4Brush* Lnt4Lineset::GetEdgeBrush(Half half, int kind, TimeValue t) {
    if (kind < 0 || kind >= SwitchedKindCount) return nullptr;
    IParamBlock2* edges = EdgeBlock(*this, half);
    const EdgeKindParams& params = EdgeKindParamTable[kind];
    if (!ParamInt(edges, params.kindSwitch, t)) return nullptr;
    return ParamInt(edges, params.specificSwitch, t) ? GetSpecificBrush(half, kind)
                                                     : GetMainBrush(half);
}

std::vector<Lnt4Brush*> Lnt4Lineset::GetBrushes(Half half, TimeValue t) {
    std::vector<Lnt4Brush*> brushes;
    for (int kind = 0; kind < Lnt4Lib::EdgeKindCount; ++kind) {
        Lnt4Brush* brush = GetEdgeBrush(half, kind, t);
        if (brush && std::find(brushes.begin(), brushes.end(), brush) == brushes.end())
            brushes.push_back(brush);
    }
    return brushes;
}

void Lnt4Lineset::RefreshOwnerObjectLists() {
    for (ReferenceTarget* owner : FindOwnerLineEffects(this))
        if (Lnt4LineDlgProc* proc = static_cast<Lnt4Line*>(owner)->GetDialogProc())
            proc->RefreshObjectList();
}

void Lnt4Lineset::RefreshOwnerMaterialLists() {
    for (ReferenceTarget* owner : FindOwnerLineEffects(this))
        if (Lnt4LineDlgProc* proc = static_cast<Lnt4Line*>(owner)->GetDialogProc())
            proc->RefreshMaterialList();
}

IParamMap2* Lnt4Lineset::GetEmbeddedBrushRolloutMap() {
    return FindLinesetBrushRolloutMap(this);
}

Lnt4LinesetBasicDlgProc* Lnt4Lineset::GetBasicDlgProc() {
    return FindLinesetBasicDlgProc(this);
}

Lnt4Brush* Lnt4Lineset::GetBrushOfSelector(int selector) {
    const std::optional<Half> half = HalfOfIndex(selector);
    return half ? GetMainBrush(*half) : nullptr;
}

void Lnt4Lineset::SetBrushOfSelector(int selector, ReferenceTarget* brush) {
    if (const std::optional<Half> half = HalfOfIndex(selector))
        ReplaceReference(HalfBase(*half) + MainBrushSlot, brush);
}

Lnt4Lineset* AsLineset(ReferenceTarget* target) {
    return IsOfClass(target, GetLnt4LinesetDesc()) ? static_cast<Lnt4Lineset*>(target) : nullptr;
}

std::vector<ReferenceTarget*> FindOwnerLineEffects(Lnt4Lineset* lineset) {
    std::vector<ReferenceTarget*> owners;
    if (!lineset) return owners;
    Lnt4ClassDesc* lineDesc = GetLnt4LineDesc();
    for (ReferenceMaker* dependent : DependentsOf(lineset)) {
        auto* block = dynamic_cast<ReferenceTarget*>(dependent);
        if (!block || block->SuperClassID() != PARAMETER_BLOCK2_CLASS_ID) continue;
        for (ReferenceMaker* maker : DependentsOf(block)) {
            auto* effect = dynamic_cast<ReferenceTarget*>(maker);
            if (IsOfClass(effect, lineDesc) &&
                std::find(owners.begin(), owners.end(), effect) == owners.end())
                owners.push_back(effect);
        }
    }
    return owners;
}

void FillLineSetEdgeFlags(Lnt4Lineset& lineset, Lnt4Lib::LineSetEdgeFlags& record, TimeValue t) {
    IParamBlock2* mainBlock = lineset.GetParamBlock(lineset_main_block);
    if (!ParamInt(mainBlock, lineset_enable, t)) {
        record = Lnt4Lib::LineSetEdgeFlags{};
        return;
    }
    for (const Half half : Lnt4Lib::Halves) {
        Lnt4Lib::EdgeKindFlags& flags = half == Half::Visible ? record.visible : record.hidden;
        IParamBlock2* edges = EdgeBlock(lineset, half);
        for (int kind = 0; kind < Lnt4Lib::EdgeKindCount; ++kind)
            flags.kindEnabled[static_cast<std::size_t>(kind)] =
                lineset.GetEdgeBrush(half, kind, t) != nullptr;
        flags.openEdgeOutline = ParamInt(edges, lineset_openEdgeOutline, t) != 0;
        flags.groupOutline = ParamInt(edges, lineset_groupOutline, t) != 0;
        flags.openEdgeObject = ParamInt(edges, lineset_openEdgeObject, t) != 0;
        flags.selfIsect = ParamInt(edges, lineset_edgeSelfIsect, t) != 0;
        const float minDeg = edges ? edges->GetFloat(lineset_edgeNormalMin, t) : 0.0f;
        const float maxDeg = edges ? edges->GetFloat(lineset_edgeNormalMax, t) : 0.0f;
        flags.cosNormalMin = CosDegrees(minDeg);
        flags.cosNormalMax = CosDegrees(maxDeg);
    }
    record.maskHiddenLinesOfOtherLinesets =
        ParamInt(mainBlock, lineset_maskHiddenLinesOfOtherLinesets, t) != 0;
}

void FillLineSetConnectSettings(Lnt4Lineset& lineset, Lnt4Lib::LineSetConnectSettings& record,
                                TimeValue t) {
    record.weldEdgesBetweenObjects = ParamInt(lineset.GetParamBlock(lineset_main_block),
                                              lineset_weldEdgesBetweenObjects, t) != 0;
    for (const Half half : Lnt4Lib::Halves) {
        const std::vector<Lnt4Brush*> brushes = lineset.GetBrushes(half, t);
        auto& indices = half == Half::Visible ? record.visibleBrushIndex : record.hiddenBrushIndex;
        auto& links = half == Half::Visible ? record.visibleBrushLinks : record.hiddenBrushLinks;
        for (int kind = 0; kind < Lnt4Lib::EdgeKindCount; ++kind) {
            auto found =
                std::find(brushes.begin(), brushes.end(), lineset.GetEdgeBrush(half, kind, t));
            if (found != brushes.end())
                indices[static_cast<std::size_t>(kind)] =
                    static_cast<std::int32_t>(found - brushes.begin());
        }
        for (std::size_t j = 0; j < brushes.size() && j < links.size(); ++j) {
            links[j] = Lnt4Lib::BrushLinkSettings{};
            brushes[j]->ToBrushLinkSettings(links[j], t);
        }
    }
}

void FillLineSetSettings(Lnt4Lineset& lineset, Lnt4Lib::LineSetSettings& record, TimeValue t) {
    record.id = ParamInt(lineset.GetParamBlock(lineset_main_block), lineset_ID, t);
    for (const Half half : Lnt4Lib::Halves) {
        const std::vector<Lnt4Brush*> brushes = lineset.GetBrushes(half, t);
        auto& settings = half == Half::Visible ? record.visibleBrushes : record.hiddenBrushes;
        for (std::size_t j = 0; j < brushes.size() && j < settings.size(); ++j) {
            settings[j] = Lnt4Lib::BrushSettings{};
            brushes[j]->ToBrushSettings(settings[j], t);
        }
    }
    struct ReductionSlot {
        Half half;
        int index;
        ParamID enable;
        std::shared_ptr<Lnt4Lib::ReductionSettings>& out;
    };
    const ReductionSlot slots[] = {
        {Half::Visible, 0, lineset_sizeReductionEnable, record.visibleSizeReduction},
        {Half::Visible, 1, lineset_alphaReductionEnable, record.visibleAlphaReduction},
        {Half::Hidden, 0, lineset_sizeReductionEnable, record.hiddenSizeReduction},
        {Half::Hidden, 1, lineset_alphaReductionEnable, record.hiddenAlphaReduction},
    };
    for (const ReductionSlot& slot : slots) {
        Lnt4LineReduction* reduction = lineset.GetReduction(slot.half, slot.index);
        if (reduction && ParamInt(DampBlock(lineset, slot.half), slot.enable, t))
            slot.out = reduction->ToReductionSettings(t);
        else
            slot.out.reset();
    }
}

std::span<ParamBlockDesc2* const> GetLnt4LinesetBlockDescs() {
    return GetLinesetBlockDescs();
}
