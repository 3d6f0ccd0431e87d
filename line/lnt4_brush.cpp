#include "line/lnt4_brush.h"

#include <cstdio>

#include <hold.h>
#include <iparamb2.h>
#include <iparamm2.h>
#include <maxapi.h>
#include <plugapi.h>
#include <ref.h>
#include <windows.h>

#include "frame/blend_color.h"
#include "frame/brush_button_user.h"
#include "frame/clone_references.h"
#include "frame/current_time.h"
#include "frame/language.h"
#include "frame/module_entry.h"
#include "frame/module_seams.h"
#include "frame/scene_walk.h"
#include "frame/slot_kinds.h"
#include "frame/sub_object_editor.h"
#include "line/brush_preview.h"
#include "line/lnt4_brush_detail.h"
#include "line/lnt4_brush_dlg_proc.h"
#include "line/lnt4_lineset.h"
#include "line/map_validity.h"
#include "line/max_texmap_interface.h"

namespace {

// clang-format off
ParamBlockDesc2 brushBlockDesc0(
    brush_basic_block, L"basic", 0, nullptr, P_AUTO_CONSTRUCT | P_MULTIMAP,
        Lnt4BrushRefsDef::BlockRef,
    brush_detail, L"detail", TYPE_TEXMAP, P_OWNERS_REF, 1320, p_refno, Lnt4BrushRefsDef::DetailRef,
        p_subtexno, 0, p_end,
    brush_color, L"color", TYPE_RGBA, P_ANIMATABLE, 1310, p_default, Color(0.0f, 0.0f, 0.0f),
        p_ui, 0, TYPE_COLORSWATCH, 1108, p_ui, 1, TYPE_COLORSWATCH, 1108, p_end,
    brush_colorMapOpacity, L"colorMapOpacity", TYPE_FLOAT, P_ANIMATABLE, 1311, p_default, 100.0f,
        p_range, 0.0, 100.0, p_ui, 0, TYPE_SPINNER, EDITTYPE_FLOAT, 1105, 1110, 0.1f,
        p_ui, 1, TYPE_SPINNER, EDITTYPE_FLOAT, 1105, 1110, 0.1f, p_end,
    brush_colorMapEnable, L"colorMapEnable", TYPE_BOOL, P_ANIMATABLE, 1312, p_default, true,
        p_ui, 0, TYPE_SINGLECHEKBOX, 1111, p_ui, 1, TYPE_SINGLECHEKBOX, 1111, p_end,
    brush_colorMap, L"colorMap", TYPE_TEXMAP, P_OWNERS_REF, 1313, p_ui, 0, TYPE_TEXMAPBUTTON, 1112,
        p_ui, 1, TYPE_TEXMAPBUTTON, 1112, p_refno, Lnt4BrushRefsDef::ColorMapRef, p_subtexno, 1,
        p_end,
    brush_blend, L"blend", TYPE_INT, 0, 1314, p_default, 0,
        p_range, 0, static_cast<int>(BlendModeCount - 1), p_end,
    brush_alpha, L"alpha", TYPE_FLOAT, P_ANIMATABLE, 1315, p_default, 100.0f, p_range, 0.0, 100.0,
        p_ui, 0, TYPE_SPINNER, EDITTYPE_FLOAT, 1106, 1107, 0.1f,
        p_ui, 1, TYPE_SPINNER, EDITTYPE_FLOAT, 1106, 1107, 0.1f, p_end,
    brush_size, L"size", TYPE_FLOAT, P_ANIMATABLE, 1316, p_default, 1.0f, p_range, 0.001, 100.0,
        p_ui, 0, TYPE_SPINNER, EDITTYPE_FLOAT, 1113, 1114, 0.1f,
        p_ui, 1, TYPE_SPINNER, EDITTYPE_FLOAT, 1113, 1114, 0.1f, p_end,
    brush_sizeMapAmount, L"sizeMapAmount", TYPE_FLOAT, P_ANIMATABLE, 1317, p_default, 100.0f,
        p_range, 0.0, 100.0, p_ui, 0, TYPE_SPINNER, EDITTYPE_FLOAT, 1119, 1120, 0.1f,
        p_ui, 1, TYPE_SPINNER, EDITTYPE_FLOAT, 1119, 1120, 0.1f, p_end,
    brush_sizeMapEnable, L"sizeMapEnable", TYPE_BOOL, P_ANIMATABLE, 1318, p_default, true,
        p_ui, 0, TYPE_SINGLECHEKBOX, 1121, p_ui, 1, TYPE_SINGLECHEKBOX, 1121, p_end,
    brush_sizeMap, L"sizeMap", TYPE_TEXMAP, P_OWNERS_REF | P_NO_AUTO_LABELS, 1319,
        p_ui, 0, TYPE_TEXMAPBUTTON, 1122,
        p_ui, 1, TYPE_TEXMAPBUTTON, 1122, p_refno, Lnt4BrushRefsDef::SizeMapRef,
        p_subtexno, 2, p_end,
    brush_dialogOpen, L"dialogOpen", TYPE_BOOL, 0, 1321, p_default, false,
        p_accessor, GetBrushDialogPBAccessor(), p_end,
    brush_detailDialogOpen, L"detailDialogOpen", TYPE_BOOL, 0, 1322, p_default, false,
        p_accessor, GetBrushDialogPBAccessor(), p_end,
    p_end);
// clang-format on
ParamBlockDesc2* const brushBlockDescs[] = {&brushBlockDesc0};

// Sub-map slot names by slot.
constexpr int BrushSubMapNameIds[Lnt4BrushRefsDef::SubMapCount] = {11390, 11391, 11392};

// Posted to a brush rollout when its size map changed; the rollout refreshes its labels.
constexpr UINT RefreshLabelsMessage = WM_USER + 1;

// "%s#%d" of a string resource and a number.
std::wstring NumberedName(int stringId, int n) {
    return StringOrEmpty(stringId) + L"#" + std::to_wstring(n);
}

}  // namespace

CDescLnt4Brush::CDescLnt4Brush()
    : Lnt4ClassDesc({.internalName = L"Lintra4_Brush",
                     .classId = Class_ID(0x73ff07c0, 0x251f4b0f),
                     .superClassId = TEXMAP_CLASS_ID,
                     .isPublic = false,
                     .displayNameId = 11300}) {}

void* CDescLnt4Brush::Create(BOOL loading) {
    return CreateObject<Lnt4Brush>(loading);
}

Lnt4Brush::Lnt4Brush(int loading) {
    GetLnt4BrushDesc()->MakeAutoParamBlocks(this);
    ResetBlocks();
    if (loading)
        detailAfterLoad.Await({DetailRef});
    else
        NewDetail();
}

Lnt4Brush::~Lnt4Brush() {
    DeleteAllRefs();
}

Class_ID Lnt4Brush::ClassID() {
    return GetLnt4BrushDesc()->ClassID();
}

void Lnt4Brush::GetClassName(MSTR& s) {
    s = StringOrEmpty(TitleStringId).c_str();
}

void Lnt4Brush::DeleteThis() {
    DestroySubObjectEditors(this);
    delete this;
}

RefTargetHandle Lnt4Brush::GetReference(int i) {
    return i >= 0 && i < RefCount ? refs[static_cast<std::size_t>(i)] : nullptr;
}

void Lnt4Brush::SetReference(int i, RefTargetHandle target) {
    if (i < 0 || i >= RefCount) return;
    // Each slot keeps only its own kind. A map of another class in the detail slot (a paste,
    // a script) stays there and reads as no detail.
    refs[static_cast<std::size_t>(i)] =
        i == BlockRef ? KeepIfKind<IParamBlock2>(target) : KeepIfKind<Texmap>(target);
    if (i == SizeMapRef) ForEachOpenBrushRollout(BrushRolloutAction::PostRefresh);
    if (i == DetailRef) ForEachOpenBrushRollout(BrushRolloutAction::DetailSlotRefresh);
    detailAfterLoad.Settle(i);
}

IOResult Lnt4Brush::Load(ILoad* iload) {
    const IOResult result = Texmap::Load(iload);
    detailAfterLoad.Register(iload);
    return result;
}

RefResult Lnt4Brush::NotifyRefChanged(const Interval& /*changeInt*/, RefTargetHandle hTarget,
                                      PartID& /*partID*/, RefMessage message, BOOL /*propagate*/) {
    if (message == REFMSG_CHANGE) {
        validity = NEVER;
        IParamBlock2* block = GetParamBlock(0);
        if (block && hTarget == block) {
            const ParamID changed = block->LastNotifyParamID();
            ForEachOpenBrushRollout(BrushRolloutAction::ParameterRefresh, changed);
            // The colour-range preview varies around the brush colour.
            if (changed == brush_color)
                if (Lnt4BrushDetail* detail = GetDetail()) detail->RefreshColorRangeRollout();
        }
    } else if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED) {
        NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    }
    return REF_SUCCEED;
}

RefResult Lnt4Brush::NotifyDependents(const Interval& changeInt, PartID partMask,
                                      RefMessage message, SClass_ID sclass, BOOL propagate,
                                      RefTargetHandle hTarg, int option) {
    if (message == REFMSG_NODE_NAMECHANGE) {
        RefreshSubObjectEditorTitles(this);
        ForEachOpenBrushRollout(BrushRolloutAction::RefreshLabels);
    }
    return Texmap::NotifyDependents(changeInt, partMask, message, sclass, propagate, hTarg, option);
}

void Lnt4Brush::RefDeleted() {
    CloseOrphanedSubObjectEditors(this);
}

void Lnt4Brush::RefDeletedUndoRedo() {
    CloseOrphanedSubObjectEditors(this);
}

ReferenceTarget* Lnt4Brush::Clone(RemapDir& remap) {
    auto* clone = new Lnt4Brush();  // the remap's caller takes ownership
    static_cast<MtlBase&>(*clone) = *this;
    {
        SuspendAll suspendUndo(TRUE, TRUE);
        CloneReferencesInto(*this, *clone, remap, RefCount);
        if (auto* block = dynamic_cast<IParamBlock2*>(clone->GetReference(BlockRef)))
            block->SetOwner(clone);
    }
    BaseClone(this, clone, remap);
    clone->SetName(GetName() + L"_");
    return clone;
}

MSTR Lnt4Brush::SubAnimName(int i) {
    if (i == BlockRef) {
        IParamBlock2* block = GetParamBlock(0);
        const int nameId = block ? block->GetDesc()->local_name : 0;
        return MSTR((nameId ? StringOrEmpty(nameId) : std::wstring()).c_str());
    }
    return i > BlockRef && i < RefCount ? GetSubTexmapSlotName(i - DetailRef) : MSTR();
}

IParamBlock2* Lnt4Brush::GetParamBlock(int i) {
    return i == 0 ? dynamic_cast<IParamBlock2*>(GetReference(BlockRef)) : nullptr;
}

IParamBlock2* Lnt4Brush::GetParamBlockByID(short id) {
    IParamBlock2* block = GetParamBlock(0);
    return block && block->ID() == id ? block : nullptr;
}

void Lnt4Brush::Update(TimeValue t, Interval& valid) {
    UpdateMapValidity(
        validity, t, valid,
        {GetReference(DetailRef), GetReference(ColorMapRef), GetReference(SizeMapRef)});
}

Interval Lnt4Brush::Validity(TimeValue t) {
    return ValidityByUpdate(*this, t);
}

void Lnt4Brush::Reset() {
    GetLnt4BrushDesc()->Reset(this, TRUE, TRUE);
    ResetBody();
}

void Lnt4Brush::ResetBody() {
    ResetBlocks();
    NewDetail();
}

void Lnt4Brush::ResetBlocks() {
    validity = NEVER;
    for (int i = 0; i < NumParamBlocks(); ++i)
        if (IParamBlock2* block = GetParamBlock(i)) block->ResetAll(TRUE, TRUE);
}

void Lnt4Brush::NewDetail() {
    SuspendAll suspendUndo(TRUE, TRUE);
    auto* detail = static_cast<ReferenceTarget*>(GetLnt4BrushDetailDesc()->Create(FALSE));
    ReplaceReference(DetailRef, detail);
}

Texmap* Lnt4Brush::GetSubTexmap(int i) {
    return i >= 0 && i < SubMapCount ? dynamic_cast<Texmap*>(GetReference(i + DetailRef)) : nullptr;
}

void Lnt4Brush::SetSubTexmap(int i, Texmap* m) {
    if (i < 0 || i >= SubMapCount) return;
    ReplaceReference(i + DetailRef, m);
    validity = NEVER;
}

MSTR Lnt4Brush::GetSubTexmapSlotName(int i) {
    return i >= 0 && i < SubMapCount ? MSTR(StringOrEmpty(BrushSubMapNameIds[i]).c_str()) : MSTR();
}

void Lnt4Brush::BeginModelessEdit(HWND /*rollupWindow*/, BrushModelessDlgUser* /*root*/) {}

void Lnt4Brush::CreateModelessPages(std::span<SubObjectEditorPage> pages) {
    IParamBlock2* block = GetParamBlock(0);
    if (pages.empty() || !block) return;
    SubObjectEditorPage& page = pages[0];
    // The map owns the procedure and deletes it with itself.
    auto* proc = new Lnt4BrushDlgProc(this);
    page.map =
        CreateModelessParamMap2(brush_editor_map, block, CurrentTime(), ModuleInstanceHandle,
                                MAKEINTRESOURCEW(LocalizedDialogID(DialogId)), page.window, proc);
    if (!page.map) proc->DeleteThis();
    page.title = StringOrEmpty(TitleStringId);
}

std::wstring Lnt4Brush::GetModelessName() {
    return GetName().data();
}

void Lnt4Brush::SetModelessName(const std::wstring& name) {
    SetName(name.c_str());
    NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_NAMECHANGE);
}

int Lnt4Brush::GetBlend(TimeValue t) {
    IParamBlock2* block = GetParamBlock(0);
    return block ? block->GetInt(brush_blend, t) : 0;
}

void Lnt4Brush::SetBlend(TimeValue t, int v) {
    if (IParamBlock2* block = GetParamBlock(0)) block->SetValue(brush_blend, t, v);
}

Color Lnt4Brush::GetColor(TimeValue t) {
    IParamBlock2* block = GetParamBlock(0);
    return block ? block->GetColor(brush_color, t) : Color(0.0f, 0.0f, 0.0f);
}

Lnt4BrushDetail* Lnt4Brush::GetDetail() {
    return AsBrushDetail(GetReference(DetailRef));
}

void Lnt4Brush::SetDetail(ReferenceTarget* m) {
    if (AsBrushDetail(m)) ReplaceReference(DetailRef, m);
}

void Lnt4Brush::SetNumberedNames(int n) {
    SetName(NumberedName(TitleStringId, n).c_str());
    if (auto* detail = dynamic_cast<MtlBase*>(GetReference(DetailRef)))
        detail->SetName(NumberedName(Lnt4BrushDetail::TitleStringId, n).c_str());
}

void Lnt4Brush::ToBrushSettings(Lnt4Lib::BrushSettings& record, TimeValue t) {
    Interval scratch = FOREVER;
    Update(t, scratch);
    if (IParamBlock2* block = GetParamBlock(0)) {
        record.size = block->GetFloat(brush_size, t);
        record.sizeMapAmount = block->GetInt(brush_sizeMapEnable, t)
                                   ? block->GetFloat(brush_sizeMapAmount, t) * 0.01f
                                   : 0.0f;
        record.sizeMap = record.sizeMapAmount > 0.0f
                             ? MakeTexmapInterface(dynamic_cast<Texmap*>(GetReference(SizeMapRef)))
                             : nullptr;
        const Color color = block->GetColor(brush_color, t);
        record.color = {color.r, color.g, color.b, block->GetFloat(brush_alpha, t) * 0.01f};
        record.colorMapOpacity = block->GetInt(brush_colorMapEnable, t)
                                     ? block->GetFloat(brush_colorMapOpacity, t) * 0.01f
                                     : 0.0f;
        record.colorMap =
            record.colorMapOpacity > 0.0f
                ? MakeTexmapInterface(dynamic_cast<Texmap*>(GetReference(ColorMapRef)))
                : nullptr;
        record.blend = block->GetInt(brush_blend, t);
    }
    if (Lnt4BrushDetail* detail = GetDetail()) detail->ToBrushSettings(record, t);
}

void Lnt4Brush::ToBrushLinkSettings(Lnt4Lib::BrushLinkSettings& record, TimeValue t) {
    Interval scratch = FOREVER;
    Update(t, scratch);
    if (Lnt4BrushDetail* detail = GetDetail()) detail->ToBrushLinkSettings(record, t);
}

std::vector<IParamMap2*> Lnt4Brush::GetOpenBrushRollouts() {
    std::vector<IParamMap2*> maps;
    IParamBlock2* block = GetParamBlock(0);
    if (!block) return maps;
    for (ReferenceMaker* dependent : DependentsOf(this)) {
        Lnt4Lineset* lineset = AsLineset(dynamic_cast<ReferenceTarget*>(dependent));
        if (!lineset) continue;
        IParamMap2* map = lineset->GetEmbeddedBrushRolloutMap();
        if (map && map->GetParamBlock() == block) maps.push_back(map);
    }
    for (IParamMap2* map : SubObjectEditorMapsShowing(this))
        if (map->GetParamBlock() == block) maps.push_back(map);
    return maps;
}

void Lnt4Brush::ForEachOpenBrushRollout(BrushRolloutAction action, ParamID changedParam) {
    for (IParamMap2* map : GetOpenBrushRollouts())
        RunRolloutAction(action, changedParam, map,
                         dynamic_cast<Lnt4BrushDlgProc*>(map->GetUserDlgProc()));
}

void Lnt4Brush::RunRolloutAction(BrushRolloutAction action, ParamID changedParam, IParamMap2* map,
                                 Lnt4BrushDlgProc* proc) {
    switch (action) {
        case BrushRolloutAction::RefreshLabels:
            if (proc) proc->RefreshBrushRolloutLabels(map);
            break;
        case BrushRolloutAction::InvalidateAll:
            if (proc) map->Invalidate();
            break;
        case BrushRolloutAction::RefreshPreview:
            if (proc) proc->RestartPreviewTimer(PreviewDelayMs);
            break;
        case BrushRolloutAction::PostRefresh:
            if (proc && map->GetHWnd()) PostMessageW(map->GetHWnd(), RefreshLabelsMessage, 0, 0);
            break;
        case BrushRolloutAction::DetailSlotRefresh:
            if (proc) {
                UpdateSlotButtonCaption(proc, 0);
                map->Invalidate();
            }
            break;
        case BrushRolloutAction::ParameterRefresh:
            if (changedParam >= 0) map->Invalidate(changedParam, 0);
            if (changedParam == brush_blend && proc) proc->SelectBlendMode();
            break;
    }
}

Lnt4Brush* AsBrush(Animatable* target) {
    return IsOfClass(target, GetLnt4BrushDesc()) ? dynamic_cast<Lnt4Brush*>(target) : nullptr;
}

std::span<ParamBlockDesc2* const> GetLnt4BrushBlockDescs() {
    return brushBlockDescs;
}
