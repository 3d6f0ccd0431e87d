#include "material/lnt4_mtl_rend_elem.h"

#include <algorithm>

#include "frame/folders.h"
#include "frame/language.h"
#include "frame/mem_ini_handler.h"
#include "frame/module_seams.h"
#include "host/core/interface.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/plugin/superclass_ids.h"
#include "host/render/render_global_context.h"
#include "host/shade/shade_context.h"
#include "material/lnt4_mtl_rend_elem_dlg_proc.h"
#include "material/stored_names.h"

namespace {

constexpr int MtlElementNameId = 17100;

ParamDef ElemSwitch(ParamID id, const wchar_t* name, bool def, int control, int label) {
    return {.id = id,
            .internalName = name,
            .type = TYPE_BOOL,
            .defaultValue = def,
            .ui = {.control = ParamControl::CheckBox, .ids = {control}},
            .labelId = label};
}

ParamDef ElemInt(ParamID id, const wchar_t* name, int def, double high, int edit, int spinner,
                 int label) {
    return {.id = id,
            .internalName = name,
            .type = TYPE_INT,
            .defaultValue = def,
            .range = {0, high},
            .ui = {.control = ParamControl::IntSpinner, .ids = {edit, spinner}, .scale = 1.0f},
            .labelId = label};
}

// Eight switches, all on, one check box per zone ID 1 to 8.
ParamDef ZoneIdSwitches(ParamID id, const wchar_t* name, std::vector<int> controls, int label) {
    return {.id = id,
            .internalName = name,
            .type = TYPE_BOOL_TAB,
            .tableSize = Lnt4MtlRendElem::ZoneIdCount,
            .defaultValue = true,
            .ui = {.control = ParamControl::CheckBoxPerEntry, .ids = std::move(controls)},
            .labelId = label};
}

// Declared in the order of the rollout, not by id; labels are the neutral 7100 + id.
ParamBlockDesc2 mtlElementBlockDesc0(
    {.id = 0,
     .internalName = L"Lintra4 Material render element parameters",
     .flags = P_AUTO_CONSTRUCT | P_AUTO_UI,
     .refNo = Lnt4RendElemBase::BlockRef,
     .dialogId = 9139,
     .titleId = 17101},
    {
        RendElemCommonParam(rendelem_enabled),
        RendElemCommonParam(rendelem_filterOn),
        RendElemCommonParam(rendelem_elementName),
        RendElemCommonParam(rendelem_bitmap),
        // The radios 1178 and 1179 are the procedure's: a click is one undo step.
        {.id = mtlelem_selectType,
         .internalName = L"selectType",
         .type = TYPE_INT,
         .defaultValue = 0,
         .range = {0, 1},
         .labelId = 7104},
        ElemInt(mtlelem_matID, L"matID", 1, 15, 1180, 1181, 7105),
        ElemInt(mtlelem_objID, L"objID", 0, 65535, 1182, 1183, 7106),
        ElemSwitch(mtlelem_backgroundColorEnable, L"backgroundColorEnable", false, 1140, 7107),
        {.id = mtlelem_backgroundColor,
         .internalName = L"backgroundColor",
         .type = TYPE_RGBA,
         .defaultValue = Color(1.0f, 1.0f, 1.0f),
         .ui = {.control = ParamControl::ColorSwatch, .ids = {1176}},
         .labelId = 7108},
        ElemSwitch(mtlelem_colorHi, L"colorHi", true, 1184, 7109),
        ElemSwitch(mtlelem_colorStroke, L"colorStroke", true, 1185, 7110),
        ElemSwitch(mtlelem_colorReflec, L"colorReflec", true, 1201, 7111),
        ElemSwitch(mtlelem_colorZoneMap, L"colorZoneMap", true, 1207, 7112),
        ZoneIdSwitches(mtlelem_colorZoneID, L"colorZoneID",
                       {1186, 1187, 1188, 1189, 1203, 1204, 1205, 1206}, 7113),
        ElemSwitch(mtlelem_colorZoneBG, L"colorZoneBG", true, 1202, 7114),
        ElemSwitch(mtlelem_alphaHi, L"alphaHi", true, 1190, 7115),
        ZoneIdSwitches(mtlelem_alphaZoneID, L"alphaZoneID",
                       {1192, 1193, 1194, 1195, 1209, 1210, 1211, 1212}, 7117),
        ElemSwitch(mtlelem_alphaStrokeOnly, L"alphaStrokeOnly", false, 1213, 7124),
        ElemSwitch(mtlelem_alphaZoneMapOnly, L"alphaZoneMapOnly", false, 1208, 7123),
        ElemSwitch(mtlelem_exaMatidEnable, L"exaMatidEnable", false, 1191, 7118),
        ElemInt(mtlelem_exaMatid, L"exaMatid", 0, 15, 1196, 1197, 7119),
        ElemSwitch(mtlelem_exaObjidEnable, L"exaObjidEnable", false, 1198, 7120),
        ElemInt(mtlelem_exaObjid, L"exaObjid", 0, 65535, 1199, 1200, 7121),
    });
ParamBlockDesc2* const mtlElementBlockDescs[] = {&mtlElementBlockDesc0};

MemIniHandler mtlElementPresets;

}  // namespace

CDescLnt4MtlRendElem::CDescLnt4MtlRendElem()
    : Lnt4ClassDesc({.internalName = L"Lintra4_MtlRenderElement",
                     .classId = Class_ID(0x1e9625a3, 0x56532b6f),
                     .superClassId = RENDER_ELEMENT_CLASS_ID,
                     .isPublic = true,
                     .displayNameId = MtlElementNameId}) {}

void* CDescLnt4MtlRendElem::Create(BOOL /*loading*/) {
    return CreateObject<Lnt4MtlRendElem>();
}

Lnt4MtlRendElem::Lnt4MtlRendElem()
    : Lnt4RendElemBase(*GetLnt4MtlRendElemDesc(), GetString(MtlElementNameId)),
      preRenderFrame(OnPreRenderFrame, NOTIFY_PRE_RENDERFRAME, this) {}

const MCHAR* Lnt4MtlRendElem::GetName() {
    const MCHAR* name = GetString(MtlElementNameId);
    return name ? name : L"";
}

void* Lnt4MtlRendElem::GetInterface(ULONG id) {
    if (id == LNT4_MTL_SHADE_USER_INTERFACE) return static_cast<Lnt4MtlShadeUser*>(this);
    return Lnt4RendElemBase::GetInterface(id);
}

ReferenceTarget* Lnt4MtlRendElem::Clone(RemapDir& remap) {
    return FinishClone(new Lnt4MtlRendElem(), remap);  // the remap's caller takes ownership
}

EffectParamDlg* Lnt4MtlRendElem::CreateParamDialog(IRendParams* ip) {
    return CreateRollout(
        ip, [this] { return new Lnt4MtlRendElemDlgProc(&GetMtlElementPresetList(), this); });
}

RefResult Lnt4MtlRendElem::NotifyRefChanged(const Interval& /*changeInt*/, RefTargetHandle hTarget,
                                            PartID& /*partID*/, RefMessage message,
                                            BOOL /*propagate*/) {
    IParamBlock2* block = GetParamBlock(BlockRef);
    if (message != REFMSG_CHANGE || !block || hTarget != block) return REF_SUCCEED;
    validity.SetEmpty();
    const ParamID changed = block->LastNotifyParamID();
    mtlElementBlockDesc0.InvalidateUI(changed);
    if (dialogProc && (changed == mtlelem_selectType || changed == mtlelem_alphaZoneID))
        dialogProc->UpdateEnableState();
    return REF_SUCCEED;
}

void Lnt4MtlRendElem::PostIllum(ShadeContext& sc, IllumParams& /*illum*/) {
    sc.out.SetElementVal(ShadeOutputIndex(), GetBackgroundValue(sc.CurTime()));
}

AColor Lnt4MtlRendElem::GetBackgroundValue(TimeValue t) {
    IParamBlock2* block = GetParamBlock(BlockRef);
    if (!block || block->GetInt(mtlelem_backgroundColorEnable, t) == 0) return AColor(0, 0, 0, 0);
    const Color c = block->GetColor(mtlelem_backgroundColor, t);
    return AColor(c.r, c.g, c.b, 0.0f);
}

void Lnt4MtlRendElem::CacheValues(TimeValue t) {
    if (validity.InInterval(t)) return;
    IParamBlock2* block = GetParamBlock(BlockRef);
    if (!block) return;
    Interval valid = FOREVER;
    auto on = [&](ParamID id, int entry = 0) { return block->GetInt(id, t, valid, entry) != 0; };
    Cached c;
    c.enabled = IsEnabled() != FALSE;
    c.selectType = block->GetInt(mtlelem_selectType, t, valid);
    const bool byObject = c.selectType != 0;
    if (byObject)
        c.targetObjId = block->GetInt(mtlelem_objID, t, valid);
    else
        c.targetMtlId = block->GetInt(mtlelem_matID, t, valid);
    c.backgroundColorEnable = on(mtlelem_backgroundColorEnable);
    // The colour is kept from the last time it was on.
    c.backgroundColor = cached.backgroundColor;
    if (c.backgroundColorEnable)
        c.backgroundColor = block->GetColor(mtlelem_backgroundColor, t, valid);
    c.colorHi = on(mtlelem_colorHi);
    c.colorStroke = on(mtlelem_colorStroke);
    c.colorReflec = on(mtlelem_colorReflec);
    c.colorZoneMap = on(mtlelem_colorZoneMap);
    for (int i = 0; i < ZoneIdCount; ++i)
        c.colorZoneID[static_cast<std::size_t>(i)] = on(mtlelem_colorZoneID, i);
    c.colorZoneBG = on(mtlelem_colorZoneBG);
    c.alphaHi = on(mtlelem_alphaHi);
    c.alphaStrokeOnly = on(mtlelem_alphaStrokeOnly);
    c.alphaZoneMapOnly = on(mtlelem_alphaZoneMapOnly);
    for (int i = 0; i < ZoneIdCount; ++i)
        c.alphaZoneID[static_cast<std::size_t>(i)] = on(mtlelem_alphaZoneID, i);
    // Selecting by object ID, a material ID can be left out of the alpha, and the reverse.
    if (byObject && on(mtlelem_exaMatidEnable))
        c.excludedMtlId = block->GetInt(mtlelem_exaMatid, t, valid);
    if (!byObject && on(mtlelem_exaObjidEnable))
        c.excludedObjId = block->GetInt(mtlelem_exaObjid, t, valid);
    cached = c;
    validity = valid;
}

bool Lnt4MtlRendElem::AnyOn(const ZoneSwitches& on) {
    return std::any_of(on.begin(), on.end(), [](bool b) { return b; });
}

bool Lnt4MtlRendElem::ZoneOn(const ZoneSwitches& on, int zoneId) {
    return zoneId >= 0 && zoneId < ZoneIdCount && on[static_cast<std::size_t>(zoneId)];
}

bool Lnt4MtlRendElem::IsTarget(int mtlId, int nodeId) {
    if (!cached.enabled) return false;
    return cached.selectType != 0 ? cached.targetObjId == nodeId : cached.targetMtlId == mtlId;
}

float Lnt4MtlRendElem::GetColorWeight(int /*mtlId*/, int /*nodeId*/, int zoneIndex, int zoneCount,
                                      const float* weights, const int* zoneIds) {
    const ZoneSwitches& on = cached.colorZoneID;
    if (!AnyOn(on)) return weights[zoneIndex];
    if (!ZoneOn(on, zoneIds[zoneIndex])) return 0.0f;
    if (cached.colorZoneBG) return weights[zoneIndex];
    // A ticked zone also covers the unticked zones after it up to the next ticked one, and
    // the first ticked zone those before it: the zones' shapes are not kept.
    float sum = weights[zoneIndex];
    for (int j = zoneIndex + 1; j < zoneCount && !ZoneOn(on, zoneIds[j]); ++j)
        sum += weights[j];
    bool tickedBefore = false;
    for (int j = 0; j < zoneIndex && !tickedBefore; ++j)
        tickedBefore = ZoneOn(on, zoneIds[j]);
    if (!tickedBefore)
        for (int j = 0; j < zoneIndex; ++j)
            sum += weights[j];
    return sum;
}

float Lnt4MtlRendElem::GetAlphaWeight(int mtlId, int nodeId, int zoneIndex, int /*zoneCount*/,
                                      const float* weights, const int* zoneIds) {
    // -1 stands for no exclusion, so a sample without a node (object ID -1) keeps its alpha.
    if ((cached.excludedMtlId >= 0 && mtlId == cached.excludedMtlId) ||
        (cached.excludedObjId >= 0 && nodeId == cached.excludedObjId))
        return 0.0f;
    if (UseZoneAlpha() && !ZoneOn(cached.alphaZoneID, zoneIds[zoneIndex])) return 0.0f;
    return weights[zoneIndex];
}

void Lnt4MtlRendElem::OnPreRenderFrame(void* param, NotifyInfo* info) {
    auto* element = static_cast<Lnt4MtlRendElem*>(param);
    auto* context = info ? static_cast<RenderGlobalContext*>(info->callParam) : nullptr;
    element->CacheValues(context ? context->time : GetCOREInterface()->GetTime());
}

MemIniHandler& GetMtlElementPresetList() {
    return mtlElementPresets;
}

void LoadMtlElementPresets() {
    mtlElementPresets = ReadMemIniFile(GetPresetsDir(), MtlElementPresetFile);
}

std::span<ParamBlockDesc2* const> GetLnt4MtlRendElemBlockDescs() {
    return mtlElementBlockDescs;
}
