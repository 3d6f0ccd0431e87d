#include "material/lnt4_mtl_ex.h"

#include <algorithm>

#include <IRefTargContainer.h>
#include <hold.h>
#include <imtl.h>
#include <inode.h>
#include <iparamb2.h>
#include <iparamm2.h>
#include <maxapi.h>
#include <plugapi.h>
#include <ref.h>

#include "engine/blend_mode.h"
#include "frame/language.h"
#include "frame/list_container.h"
#include "frame/macro_recorder_off.h"
#include "frame/module_seams.h"
#include "frame/open_rollout.h"
#include "frame/param_def_rows.h"
#include "frame/slot_kinds.h"
#include "frame/slot_validators.h"
#include "frame/tab_params.h"
#include "material/lnt4_mtl_ex_dlg_proc.h"
#include "material/zw_polygon_ctrl.h"

namespace {

constexpr int FirstSubMapSlotName = 10290;
constexpr int BlockTitle = 10201;

// Each row's label string is its own: 2600 plus the parameter id.
constexpr int LabelOf(ParamID id) {
    return 2600 + id;
}

#define MTLEX_SWITCH(id, name, def, control)                                                \
    id, name, TYPE_BOOL, P_ANIMATABLE, LabelOf(id), p_default, static_cast<int>(def), p_ui, \
        TYPE_SINGLECHEKBOX, control, p_end

#define MTLEX_SWATCH(id, name, control)                                                       \
    id, name, TYPE_RGBA, P_ANIMATABLE, LabelOf(id), p_default, Color(0.0f, 0.0f, 0.0f), p_ui, \
        TYPE_COLORSWATCH, control, p_end

// A float with its spinner; the labels of this block are the parameter names.
#define MTLEX_FLOAT(id, name, def, low, high, edit, spinner, step) \
    LNT4_FLOAT_PARAM(id, name, def, low, high, edit, spinner, step, LabelOf(id))

// A map held in the material's own reference ref, listed as sub-map sub.
#define MTLEX_MAP(id, name, ref, sub, control)                                             \
    id, name, TYPE_TEXMAP, P_OWNERS_REF, LabelOf(id), p_refno, ref, p_subtexno, sub, p_ui, \
        TYPE_TEXMAPBUTTON, control, p_end

// A blend mode number, driven by the rollout's own combo box.
#define MTLEX_BLEND_MODE(id, name)                                \
    id, name, TYPE_INT, 0, LabelOf(id), p_default, 0, p_range, 0, \
        static_cast<int>(Lnt4Lib::BlendModeCount - 1), p_end

// The lists read and write their entries through the owner's container, which holds the
// references the block does not; the block's table changes are replayed on it.
ContainerListAccessor listAccessor;

// A list the rollout drives; the block keeps plain pointers, the container the references.
#define MTLEX_LIST(id, name, type, validator)                                              \
    id, name, type, 0, P_VARIABLE_SIZE | P_NO_REF, LabelOf(id), p_accessor, &listAccessor, \
        p_validator, static_cast<PBValidator*>(validator), p_end

// The values beside a list, one per entry, 100 for a new entry.
#define MTLEX_LIST_VALUES(id, name, low, high)                                             \
    id, name, TYPE_FLOAT_TAB, 0, P_VARIABLE_SIZE, LabelOf(id), p_default, 100.0f, p_range, \
        static_cast<double>(low), static_cast<double>(high), p_end

LightNodeValidator lightNodeValidator;

// Declared in the order the rollout lists them, not by id.
// clang-format off
ParamBlockDesc2 settingsBlockDesc(
    0, L"basic", 0, nullptr, P_AUTO_CONSTRUCT | P_AUTO_UI, Lnt4MtlExRefsDef::REF_BLOCK,
    9125, BlockTitle, 0, 0, nullptr,
    MTLEX_SWITCH(mtlex_gradOffsetEnable, L"gradOffsetEnable", false, 1024),
    mtlex_gradOffsetAmount, L"gradOffsetAmount", TYPE_INT, P_ANIMATABLE,
        LabelOf(mtlex_gradOffsetAmount), p_default, 100, p_range, -999, 999,
        p_ui, TYPE_SPINNER, EDITTYPE_INT, 1025, 1026, 1.0f, p_end,
    MTLEX_MAP(mtlex_gradOffsetMap, L"gradOffsetMap", Lnt4MtlExRefsDef::REF_GRAD_OFFSET_MAP, 0,
        1027),
    MTLEX_FLOAT(mtlex_gradOffsetMapOffset, L"gradOffsetMapOffset", -0.5f, -9999, 9999, 1057, 1058,
        0.01f),
    MTLEX_SWITCH(mtlex_sblendEnable, L"sblendEnable", false, 1029),
    MTLEX_SWATCH(mtlex_sblendColor, L"sblendColor", 1033),
    MTLEX_FLOAT(mtlex_sblendMapOpacity, L"sblendMapOpacity", 100.0f, 0, 100, 1034, 1035, 0.1f),
    MTLEX_SWITCH(mtlex_sblendMapEnable, L"sblendMapEnable", false, 1036),
    MTLEX_MAP(mtlex_sblendMap, L"sblendMap", Lnt4MtlExRefsDef::REF_SBLEND_MAP, 1, 1037),
    MTLEX_BLEND_MODE(mtlex_sblendMode, L"sblendMode"),
    MTLEX_FLOAT(mtlex_sblendAmount, L"sblendAmount", 100.0f, 0, 100, 1031, 1032, 0.1f),
    MTLEX_SWITCH(mtlex_lightColEnable, L"lightColEnable", false, 1038),
    MTLEX_BLEND_MODE(mtlex_lightColBlend, L"lightColBlend"),
    MTLEX_FLOAT(mtlex_lightcolAmount, L"lightcolAmount", 100.0f, 0, 100, 1039, 1040, 0.1f),
    mtlex_lightcolZoneIDs, L"lightcolZoneIDs", TYPE_BOOL_TAB, 8, P_ANIMATABLE,
        LabelOf(mtlex_lightcolZoneIDs), p_default, true,
        p_ui, TYPE_SINGLECHEKBOX, 1041, 1051, 1052, 1053, 1060, 1061, 1062, 1063, p_end,
    MTLEX_SWITCH(mtlex_lightColRelpaceEnable, L"lightColRelpaceEnable", false, 1045),
    MTLEX_SWATCH(mtlex_lightColRelpaceColor, L"lightColRelpaceColor", 1046),
    MTLEX_FLOAT(mtlex_lightColReplaceAmount, L"lightColReplaceAmount", 100.0f, 0, 100, 1054, 1055,
        0.1f),
    MTLEX_SWITCH(mtlex_hiDesignEnable, L"hiDesignEnable", false, 1042),
    MTLEX_FLOAT(mtlex_hiDesignAmount, L"hiDesignAmount", 100.0f, 0, 999, 1047, 1048, 1.0f),
    MTLEX_FLOAT(mtlex_hiDesignAngle, L"hiDesignAngle", 0.0f, -3600, 3600, 1049, 1050, 1.0f),
    MTLEX_FLOAT(mtlex_zoneAntiIntensity, L"zoneAntiIntensity", 100.0f, 0, 999, 1043, 1059, 1.0f),
    MTLEX_SWITCH(mtlex_zoneAntiEnable, L"zoneAntiEnable", true, 1056),
    MTLEX_SWITCH(mtlex_specificLightsEnable, L"specificLightsEnable", false, 1064),
    MTLEX_LIST(mtlex_specificLights, L"specificLights", TYPE_INODE_TAB, &lightNodeValidator),
    MTLEX_LIST_VALUES(mtlex_specificLightsStrength, L"specificLightsStrength", -999.9, 999.9),
    MTLEX_SWITCH(mtlex_specificTranspEnable, L"specificTranspEnable", false, 1067),
    MTLEX_LIST(mtlex_specificTranspMaterials, L"specificTranspMaterials", TYPE_MTL_TAB, nullptr),
    MTLEX_LIST_VALUES(mtlex_specificTranspMaterialsValue, L"specificTranspMaterialsValue", 0, 100),
    MTLEX_SWITCH(mtlex_specificTranspMapEnable, L"specificTranspMapEnable", false, 1070),
    MTLEX_MAP(mtlex_specificTranspMap, L"specificTranspMap", Lnt4MtlExRefsDef::REF_TRANSP_MAP, 2,
        1071),
    MTLEX_FLOAT(mtlex_specificTranspMapAmount, L"specificTranspMapAmount", 100.0f, 0, 100, 1072,
        1073, 0.1f),
    p_end);
// clang-format on
ParamBlockDesc2* const settingsBlockDescs[] = {&settingsBlockDesc};

// The parameter that shows each sub-map, and the switch that follows whether it is set.
constexpr ParamID subMapParams[Lnt4MtlExRefsDef::SubMapCount] = {
    mtlex_gradOffsetMap, mtlex_sblendMap, mtlex_specificTranspMap};
constexpr ParamID subMapSwitches[Lnt4MtlExRefsDef::SubMapCount] = {
    mtlex_gradOffsetEnable, mtlex_sblendMapEnable, mtlex_specificTranspMapEnable};

// A stored blend mode number, or -1 (blends nothing) for one outside the table: render
// threads index the blend table with it.
int CachedBlendMode(int number) {
    return Lnt4Lib::BlendModeFromNumber(number) ? number : -1;
}

std::vector<float> GetFloatTabParam(IParamBlock2* block, ParamID id) {
    std::vector<float> values;
    if (!block) return values;
    for (int i = 0; i < block->Count(id); ++i)
        values.push_back(block->GetFloat(id, 0, i));
    return values;
}

void SetFloatTabParam(const std::vector<float>& values, IParamBlock2* block, ParamID id) {
    if (!block) return;
    MacroRecorderOff quiet;
    block->SetCount(id, 0);
    block->SetCount(id, static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        block->SetValue(id, 0, values[i], static_cast<int>(i));
}

// A list edit: entries that are set and listed once, each with its value (100 where the
// values run short), and where the selection lands.
template <typename T>
class ListEdit {
public:
    // Takes entry with value unless it is empty or kept already; answers whether it was.
    bool Keep(T* entry, float value) {
        if (!entry || std::find(entries.begin(), entries.end(), entry) != entries.end())
            return false;
        entries.push_back(entry);
        values.push_back(value);
        return true;
    }
    std::vector<T*> entries;
    std::vector<float> values;
    int selected = -1;
};

// The listed entries, then the added ones not listed yet (each with 100); the selection on
// the last entry.
template <typename T>
ListEdit<T> AddToList(const std::vector<T*>& entries, const std::vector<float>& values,
                      const std::vector<T*>& added) {
    ListEdit<T> edit;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (edit.Keep(entries[i], ListEntryValue(values, i)))
            edit.selected = static_cast<int>(edit.entries.size()) - 1;
    for (T* entry : added)
        if (edit.Keep(entry, 100.0f)) edit.selected = static_cast<int>(edit.entries.size()) - 1;
    return edit;
}

// The listed entries less the removed ones; the selection follows its entry, or is
// cleared with it.
template <typename T>
ListEdit<T> RemoveFromList(const std::vector<T*>& entries, const std::vector<float>& values,
                           const std::vector<T*>& removed, int selected) {
    ListEdit<T> edit;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (std::find(removed.begin(), removed.end(), entries[i]) != removed.end()) continue;
        if (edit.Keep(entries[i], ListEntryValue(values, i)) && static_cast<int>(i) == selected)
            edit.selected = static_cast<int>(edit.entries.size()) - 1;
    }
    return edit;
}

// The selection stored for a list of count entries.
int ClampedSelection(int i, int count) {
    if (count <= 0) return -1;
    return std::clamp(i, 0, count - 1);
}

template <typename T>
std::vector<T*> ToVector(const Tab<T*>& tab) {
    return std::vector<T*>(tab.begin(), tab.end());
}

// Rewrites a list whole; the old entries stay alive until it is rebuilt.
void SetListParam(const std::vector<INode*>& entries, IParamBlock2* block, ParamID id) {
    Tab<INode*> tab;
    for (INode* entry : entries)
        tab.Append(1, &entry);
    SetNodeTabParam(tab, block, id);
}

void SetListParam(const std::vector<Mtl*>& entries, IParamBlock2* block, ParamID id) {
    Tab<Mtl*> tab;
    for (Mtl* entry : entries)
        tab.Append(1, &entry);
    SetMtlTabParam(tab, block, id);
}

}  // namespace

float ListEntryValue(const std::vector<float>& values, std::size_t i) {
    return i < values.size() ? values[i] : 100.0f;
}

CDescLnt4MtlEx::CDescLnt4MtlEx()
    : Lnt4ClassDesc({.internalName = L"Lintra4_MaterialEx",
                     .classId = Class_ID(0x6f223fda, 0x2f974568),
                     .superClassId = MATERIAL_CLASS_ID,
                     .isPublic = false,
                     .displayNameId = 10200}) {}

void* CDescLnt4MtlEx::Create(BOOL /*loading*/) {
    return CreateObject<Lnt4MtlEx>();
}

Lnt4MtlEx::Lnt4MtlEx() {
    GetLnt4MtlExDesc()->MakeAutoParamBlocks(this);
    Init();
}

Lnt4MtlEx::~Lnt4MtlEx() {
    DeleteAllRefs();
}

void Lnt4MtlEx::GetClassName(MSTR& s) {
    s = GetString(AdvancedMtlNameStringId);
}

Class_ID Lnt4MtlEx::ClassID() {
    return GetLnt4MtlExDesc()->ClassID();
}

SClass_ID Lnt4MtlEx::SuperClassID() {
    return MATERIAL_CLASS_ID;
}

IParamBlock2* Lnt4MtlEx::Block() const {
    return static_cast<IParamBlock2*>(refs[REF_BLOCK]);
}

Animatable* Lnt4MtlEx::SubAnim(int i) {
    return i >= 0 && i < NumSubs() ? refs[i] : nullptr;
}

MSTR Lnt4MtlEx::SubAnimName(int i) {
    if (i == REF_BLOCK) return GetString(BlockTitle);
    if (i >= REF_GRAD_OFFSET_MAP && i <= REF_TRANSP_MAP) return GetSubTexmapTVName(i - 1);
    return MSTR();
}

IParamBlock2* Lnt4MtlEx::GetParamBlock(int i) {
    return i == 0 ? Block() : nullptr;
}

IParamBlock2* Lnt4MtlEx::GetParamBlockByID(short id) {
    IParamBlock2* block = Block();
    return block && block->ID() == id ? block : nullptr;
}

RefTargetHandle Lnt4MtlEx::GetReference(int i) {
    return i >= 0 && i < REF_COUNT ? refs[i] : nullptr;
}

void Lnt4MtlEx::SetReference(int i, RefTargetHandle target) {
    // Each slot keeps only its own kind, so the casts of the getters hold.
    if (i == REF_BLOCK)
        refs[i] = KeepIfKind<IParamBlock2>(target);
    else if (i >= REF_GRAD_OFFSET_MAP && i <= REF_TRANSP_MAP)
        refs[i] = KeepIfKind<Texmap>(target);
    else if (i == REF_HI_DESIGN_SHAPE)
        refs[i] = KeepIfKind<ZWPolygonCtrl>(target);
    else if (i > REF_HI_DESIGN_SHAPE && i < REF_COUNT)
        refs[i] = KeepIfKind<IIndirectRefTargContainer>(target);
}

RefResult Lnt4MtlEx::NotifyRefChanged(const Interval& /*changeInt*/, RefTargetHandle hTarget,
                                      PartID& /*partID*/, RefMessage message, BOOL /*propagate*/) {
    IParamBlock2* block = Block();
    if (message == REFMSG_CHANGE) {
        validity = NEVER;
        if (block && hTarget == block) {
            settingsBlockDesc.InvalidateUI(block->LastNotifyParamID());
            ShowChangeInRollout(block->LastNotifyParamID(), block->LastNotifyTabIndex());
        }
    } else if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED) {
        NotifyChanged(this);
    } else if (message == REFMSG_REF_DELETED || message == REFMSG_CONTAINER_ITEM_ADDED ||
               message == REFMSG_CONTAINER_ITEM_REMOVED || message == REFMSG_CONTAINER_ITEM_SET) {
        const ParamID list = !hTarget                           ? ParamID(-1)
                             : hTarget == refs[REF_LIGHTS_LIST] ? ParamID(mtlex_specificLights)
                             : hTarget == refs[REF_MATERIALS_LIST]
                                 ? ParamID(mtlex_specificTranspMaterials)
                                 : ParamID(-1);
        if (list != ParamID(-1)) {
            // The list must not keep the deleted target's pointer: a later edit would hand
            // it back to the container.
            if (message == REFMSG_REF_DELETED)
                DropDeletedEntries(block, list, GetContainer(list), this);
            RefreshListDisplay(list);
        }
    }
    return REF_SUCCEED;
}

ReferenceTarget* Lnt4MtlEx::Clone(RemapDir& remap) {
    auto* clone = static_cast<Lnt4MtlEx*>(GetLnt4MtlExDesc()->Create(FALSE));
    static_cast<MtlBase&>(*clone) = *this;
    {
        SuspendAll suspend(TRUE, TRUE);
        for (int i = 0; i < REF_COUNT; ++i)
            if (RefTargetHandle copy = refs[i] ? remap.CloneRef(refs[i]) : nullptr)
                clone->ReplaceReference(i, copy);
    }
    clone->SnapshotLights();
    BaseClone(this, clone, remap);
    return clone;
}

void Lnt4MtlEx::Reset() {
    GetLnt4MtlExDesc()->Reset(this, TRUE, TRUE);
    Init();
}

void Lnt4MtlEx::Init() {
    validity = NEVER;
    if (IParamBlock2* block = Block()) block->ResetAll(TRUE, TRUE);
    if (!refs[REF_HI_DESIGN_SHAPE])
        ReplaceReference(REF_HI_DESIGN_SHAPE,
                         static_cast<ReferenceTarget*>(GetZWPolygonCtrlDesc()->Create(FALSE)));
    if (auto* shape = static_cast<ZWPolygonCtrl*>(refs[REF_HI_DESIGN_SHAPE])) shape->Reset();
    for (int i = REF_LIGHTS_LIST; i <= REF_SPARE_LIST; ++i)
        ReplaceReference(i, static_cast<IIndirectRefTargContainer*>(CreateInstance(
                                REF_TARGET_CLASS_ID, INDIRECT_REFTARG_CONTAINER_CLASS_ID)));
    selectedLight = 0;
    selectedMaterial = 0;
    SnapshotLights();
}

void Lnt4MtlEx::Update(TimeValue t, Interval& valid) {
    if (validity.InInterval(t)) {
        valid &= validity;
        return;
    }
    validity = FOREVER;
    IParamBlock2* block = Block();
    if (!block) {
        valid &= validity;
        return;
    }
    Interval& v = validity;
    MtlExValues next;
    const int gradOffsetEnable = block->GetInt(mtlex_gradOffsetEnable, t, v);
    const int gradOffsetAmount = block->GetInt(mtlex_gradOffsetAmount, t, v);
    next.gradOffsetMapOffset = block->GetFloat(mtlex_gradOffsetMapOffset, t, v);
    next.sblendEnable = block->GetInt(mtlex_sblendEnable, t, v);
    next.sblendColor = block->GetColor(mtlex_sblendColor, t, v);
    next.sblendMapOpacity = block->GetFloat(mtlex_sblendMapOpacity, t, v) * 0.01f;
    next.sblendMapEnable = block->GetInt(mtlex_sblendMapEnable, t, v);
    next.sblendMode = CachedBlendMode(block->GetInt(mtlex_sblendMode, t, v));
    next.sblendAmount = block->GetFloat(mtlex_sblendAmount, t, v) * 0.01f;
    next.lightColEnable = block->GetInt(mtlex_lightColEnable, t, v);
    next.lightcolAmount = block->GetFloat(mtlex_lightcolAmount, t, v) * 0.01f;
    next.lightColBlend = CachedBlendMode(block->GetInt(mtlex_lightColBlend, t, v));
    for (int i = 0; i < 8; ++i)
        next.lightcolZoneIDs[static_cast<std::size_t>(i)] =
            block->GetInt(mtlex_lightcolZoneIDs, t, v, i) != 0 ? 1 : 0;
    next.lightColRelpaceEnable = block->GetInt(mtlex_lightColRelpaceEnable, t, v);
    next.lightColRelpaceColor = block->GetColor(mtlex_lightColRelpaceColor, t, v);
    next.lightColReplaceAmount = block->GetFloat(mtlex_lightColReplaceAmount, t, v) * 0.01f;
    const int hiDesignEnable = block->GetInt(mtlex_hiDesignEnable, t, v);
    const float hiDesignAmount = block->GetFloat(mtlex_hiDesignAmount, t, v);
    const float hiDesignAngle = block->GetFloat(mtlex_hiDesignAngle, t, v);
    float zoneAntiIntensity = block->GetFloat(mtlex_zoneAntiIntensity, t, v);
    if (!block->GetInt(mtlex_zoneAntiEnable, t, v)) zoneAntiIntensity = 0.0f;

    next.gradOffsetAmount = static_cast<float>(gradOffsetAmount) * 0.01f;
    next.gradOffsetEnable =
        gradOffsetEnable && gradOffsetAmount != 0 && refs[REF_GRAD_OFFSET_MAP] ? 1 : 0;
    next.hiDesignEnable = hiDesignEnable && hiDesignAmount != 0.0f ? 1 : 0;
    next.hiDesignAmount = next.hiDesignEnable ? hiDesignAmount * 0.01f : 0.0f;
    next.hiDesignAngle = hiDesignAngle * 0.017453292f + 1.5707964f;
    next.zoneAntiIntensity = zoneAntiIntensity * 0.0075f;
    next.specificTranspMapAmount =
        block->GetInt(mtlex_specificTranspMapEnable, t, v)
            ? block->GetFloat(mtlex_specificTranspMapAmount, t, v) * 0.01f
            : 0.0f;

    auto* shape = static_cast<ZWPolygonCtrl*>(refs[REF_HI_DESIGN_SHAPE]);
    if (shape) shape->Update(t, v);
    next.hiDesignShape = shape;
    next.specificLightsEnable = block->GetInt(mtlex_specificLightsEnable, t, v);
    values = next;
    SnapshotLights();
    InvalidateLightStrengthTable();

    for (int i = REF_GRAD_OFFSET_MAP; i <= REF_TRANSP_MAP; ++i)
        if (auto* map = static_cast<Texmap*>(refs[i])) map->Update(t, v);
    valid &= validity;
}

Interval Lnt4MtlEx::Validity(TimeValue t) {
    Interval valid = NEVER;
    Update(t, valid);
    return validity;
}

Texmap* Lnt4MtlEx::GetSubTexmap(int i) {
    return i >= 0 && i < SubMapCount ? dynamic_cast<Texmap*>(refs[REF_GRAD_OFFSET_MAP + i])
                                     : nullptr;
}

void Lnt4MtlEx::SetSubTexmap(int i, Texmap* map) {
    if (i < 0 || i >= SubMapCount) return;
    ReplaceReference(REF_GRAD_OFFSET_MAP + i, map);
    settingsBlockDesc.InvalidateUI(subMapParams[i]);
    if (IParamBlock2* block = Block()) block->SetValue(subMapSwitches[i], 0, map ? 1 : 0);
    validity = NEVER;
}

MSTR Lnt4MtlEx::GetSubTexmapSlotName(int i) {
    return i >= 0 && i < SubMapCount ? MSTR(GetString(FirstSubMapSlotName + i)) : MSTR();
}

void Lnt4MtlEx::SetValues(const MtlExValues& v) {
    values = v;
    InvalidateLightStrengthTable();
}

std::vector<INode*> Lnt4MtlEx::GetLights() {
    return ToVector(GetNodeTabParam(Block(), mtlex_specificLights));
}

std::vector<float> Lnt4MtlEx::GetLightStrengths() {
    return GetFloatTabParam(Block(), mtlex_specificLightsStrength);
}

void Lnt4MtlEx::AddLights(const std::vector<INode*>& nodes) {
    const ListEdit<INode> edit = AddToList(GetLights(), GetLightStrengths(), nodes);
    SetListParam(edit.entries, Block(), mtlex_specificLights);
    SetFloatTabParam(edit.values, Block(), mtlex_specificLightsStrength);
    selectedLight = edit.selected;
    SnapshotLights();
}

void Lnt4MtlEx::DeleteLights(const std::vector<INode*>& nodes) {
    const ListEdit<INode> edit =
        RemoveFromList(GetLights(), GetLightStrengths(), nodes, selectedLight);
    SetListParam(edit.entries, Block(), mtlex_specificLights);
    SetFloatTabParam(edit.values, Block(), mtlex_specificLightsStrength);
    selectedLight = edit.selected;
    SnapshotLights();
}

void Lnt4MtlEx::SetLightStrengths(const std::vector<float>& strengths) {
    SetFloatTabParam(strengths, Block(), mtlex_specificLightsStrength);
    SnapshotLights();
}

float Lnt4MtlEx::GetLightStrength(TimeValue t, int i) {
    IParamBlock2* block = Block();
    return block ? block->GetFloat(mtlex_specificLightsStrength, t, i) : 100.0f;
}

void Lnt4MtlEx::SetLightStrength(TimeValue t, int i, float v) {
    if (IParamBlock2* block = Block()) block->SetValue(mtlex_specificLightsStrength, t, v, i);
    SnapshotLights();
}

std::vector<Mtl*> Lnt4MtlEx::GetTranspMaterials() {
    return ToVector(GetMtlTabParam(Block(), mtlex_specificTranspMaterials));
}

std::vector<float> Lnt4MtlEx::GetTranspMaterialValues() {
    return GetFloatTabParam(Block(), mtlex_specificTranspMaterialsValue);
}

void Lnt4MtlEx::AddMaterials(const std::vector<Mtl*>& mtls) {
    const ListEdit<Mtl> edit = AddToList(GetTranspMaterials(), GetTranspMaterialValues(), mtls);
    SetListParam(edit.entries, Block(), mtlex_specificTranspMaterials);
    SetFloatTabParam(edit.values, Block(), mtlex_specificTranspMaterialsValue);
    selectedMaterial = edit.selected;
}

void Lnt4MtlEx::DeleteMaterials(const std::vector<Mtl*>& mtls) {
    const ListEdit<Mtl> edit =
        RemoveFromList(GetTranspMaterials(), GetTranspMaterialValues(), mtls, selectedMaterial);
    SetListParam(edit.entries, Block(), mtlex_specificTranspMaterials);
    SetFloatTabParam(edit.values, Block(), mtlex_specificTranspMaterialsValue);
    selectedMaterial = edit.selected;
}

void Lnt4MtlEx::SetTranspMaterialValues(const std::vector<float>& amounts) {
    SetFloatTabParam(amounts, Block(), mtlex_specificTranspMaterialsValue);
}

float Lnt4MtlEx::GetTranspMaterialValue(TimeValue t, int i) {
    IParamBlock2* block = Block();
    return block ? block->GetFloat(mtlex_specificTranspMaterialsValue, t, i) : 100.0f;
}

void Lnt4MtlEx::SetTranspMaterialValue(TimeValue t, int i, float v) {
    if (IParamBlock2* block = Block()) block->SetValue(mtlex_specificTranspMaterialsValue, t, v, i);
}

int Lnt4MtlEx::GetShadowBlendMode(TimeValue t) {
    IParamBlock2* block = Block();
    return block ? block->GetInt(mtlex_sblendMode, t) : 0;
}

void Lnt4MtlEx::SetShadowBlendMode(TimeValue t, int v) {
    if (IParamBlock2* block = Block()) block->SetValue(mtlex_sblendMode, t, v);
}

int Lnt4MtlEx::GetLightColorBlend(TimeValue t) {
    IParamBlock2* block = Block();
    return block ? block->GetInt(mtlex_lightColBlend, t) : 0;
}

void Lnt4MtlEx::SetLightColorBlend(TimeValue t, int v) {
    if (IParamBlock2* block = Block()) block->SetValue(mtlex_lightColBlend, t, v);
}

void Lnt4MtlEx::SetSelectedLight(int i) {
    IParamBlock2* block = Block();
    selectedLight = ClampedSelection(i, block ? block->Count(mtlex_specificLights) : 0);
    if (Lnt4MtlExDlgProc* proc = GetDlgProc()) proc->ShowLightSelection(selectedLight);
}

void Lnt4MtlEx::SetSelectedMaterial(int i) {
    IParamBlock2* block = Block();
    selectedMaterial = ClampedSelection(i, block ? block->Count(mtlex_specificTranspMaterials) : 0);
    if (Lnt4MtlExDlgProc* proc = GetDlgProc()) proc->ShowMaterialSelection(selectedMaterial);
}

ParamDlg* Lnt4MtlEx::CreateParamDlg(HWND hwMtlEdit, IMtlParams* imp) {
    IAutoMParamDlg* dialog = GetLnt4MtlExDesc()->CreateParamDlgs(hwMtlEdit, imp, this);
    IParamBlock2* block = Block();
    if (IParamMap2* map = block ? block->GetMap() : nullptr) {
        auto* proc = new Lnt4MtlExDlgProc(this);
        InstallRolloutProc(map, proc);
    }
    GetLnt4MtlExDesc()->RestoreRolloutState();
    return dialog;
}

Lnt4MtlExDlgProc* Lnt4MtlEx::GetDlgProc() {
    IParamBlock2* block = Block();
    IParamMap2* map = block ? block->GetMap() : nullptr;
    return map && map->GetHWnd() ? dynamic_cast<Lnt4MtlExDlgProc*>(map->GetUserDlgProc()) : nullptr;
}

void Lnt4MtlEx::RefreshListDisplay(ParamID id) {
    if (Lnt4MtlExDlgProc* proc = GetDlgProc()) proc->ScheduleDelayedUpdate(id, 1);
}

void Lnt4MtlEx::ShowChangeInRollout(ParamID id, int tabIndex) {
    Lnt4MtlExDlgProc* proc = GetDlgProc();
    if (!proc) return;
    switch (id) {
        case mtlex_sblendMode:
        case mtlex_lightColBlend:
            proc->ShowBlendModes();
            break;
        case mtlex_specificLightsEnable:
        case mtlex_specificTranspEnable:
            proc->UpdateEnableState(GetCOREInterface()->GetTime());
            break;
        case mtlex_specificLightsStrength: {
            const std::vector<INode*> nodes = GetLights();
            if (tabIndex >= 0 && tabIndex < static_cast<int>(nodes.size()))
                proc->UpdateLightRow(tabIndex,
                                     GetLightStrength(GetCOREInterface()->GetTime(), tabIndex),
                                     nodes[static_cast<std::size_t>(tabIndex)]);
            break;
        }
        case mtlex_specificTranspMaterialsValue: {
            const std::vector<Mtl*> entries = GetTranspMaterials();
            if (tabIndex >= 0 && tabIndex < static_cast<int>(entries.size()))
                proc->UpdateMaterialRow(
                    tabIndex, GetTranspMaterialValue(GetCOREInterface()->GetTime(), tabIndex),
                    entries[static_cast<std::size_t>(tabIndex)]);
            break;
        }
        default:
            break;
    }
}

IIndirectRefTargContainer* Lnt4MtlEx::GetContainer(ParamID id) {
    switch (id) {
        case mtlex_specificLights:
            return static_cast<IIndirectRefTargContainer*>(refs[REF_LIGHTS_LIST]);
        case mtlex_specificTranspMaterials:
            return static_cast<IIndirectRefTargContainer*>(refs[REF_MATERIALS_LIST]);
        default:
            return nullptr;
    }
}

bool Lnt4MtlEx::IsSpecificTranspOn(TimeValue t) {
    IParamBlock2* block = Block();
    return block && block->GetInt(mtlex_specificTranspEnable, t) != 0;
}

void Lnt4MtlEx::SnapshotLights() {
    lights = GetLights();
    lightStrengths = GetLightStrengths();
}

void Lnt4MtlEx::BuildLightStrengthTable(ShadeContext& sc) {
    if (sc.InMtlEditor() || !values.specificLightsEnable || strengthTableBuilt.load()) return;
    std::lock_guard<std::mutex> lock(strengthTableMutex);
    if (strengthTableBuilt.load()) return;  // another render thread built it meanwhile
    strengthTable.clear();
    for (std::size_t k = 0; k < lights.size(); ++k)
        if (k < lightStrengths.size())
            strengthTable.emplace_back(lights[k], lightStrengths[k] * 0.01f);
    strengthTableBuilt.store(true);
}

float Lnt4MtlEx::LightStrength(LightDesc* light) const {
    auto* objLight = dynamic_cast<ObjLightDesc*>(light);
    if (!objLight || !objLight->inode || !strengthTableBuilt.load()) return 1.0f;
    for (const auto& [node, strength] : strengthTable)
        if (node == objLight->inode) return strength;
    return 1.0f;
}

std::span<ParamBlockDesc2* const> GetLnt4MtlExBlockDescs() {
    return settingsBlockDescs;
}
