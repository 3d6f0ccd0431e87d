/*
 * Defines the material render element: its class descriptor, its parameter block and the preset
 * store shared by its rollouts. Before each frame, a pre-render notification caches every switch
 * and ID at the frame's time for as long as the values stay valid. A change to the block empties
 * that validity. During shading, the cached values decide whether a sample is a target and how
 * much each gradation zone adds to the element's colour and alpha. PostIllum writes the background
 * value into the element's output slot.
 */
#include "material/lnt4_mtl_rend_elem.h"

#include <algorithm>

#include <imtl.h>
#include <iparamb2.h>
#include <maxapi.h>
#include <plugapi.h>
#include <render.h>

#include "frame/folders.h"
#include "frame/language.h"
#include "frame/mem_ini_handler.h"
#include "frame/module_seams.h"
#include "material/lnt4_mtl_rend_elem_dlg_proc.h"
#include "material/stored_names.h"

namespace {

// This string is both the element's default name and its class's display name.
constexpr int MtlElementNameId = 17100;

// A boolean parameter shown as one check box, with the default stored as an int.
#define MTLELEM_SWITCH(id, name, def, control, label)                                          \
    id, name, TYPE_BOOL, 0, label, p_default, static_cast<int>(def), p_ui, TYPE_SINGLECHEKBOX, \
        control, p_end

// An integer parameter clamped to the range 0 to high, edited with a spinner in steps of 1.
#define MTLELEM_INT(id, name, def, high, edit, spinner, label)                  \
    id, name, TYPE_INT, 0, label, p_default, static_cast<int>(def), p_range, 0, \
        static_cast<int>(high), p_ui, TYPE_SPINNER, EDITTYPE_INT, edit, spinner, 1.0f, p_end

// Eight switches, all on, one check box per zone ID 1 to 8.
#define MTLELEM_ZONE_ID_SWITCHES(id, name, c1, c2, c3, c4, c5, c6, c7, c8, label)           \
    id, name, TYPE_BOOL_TAB, Lnt4MtlRendElem::ZoneIdCount, 0, label, p_default, TRUE, p_ui, \
        TYPE_SINGLECHEKBOX, c1, c2, c3, c4, c5, c6, c7, c8, p_end

// Declared in the order of the rollout, not by id; labels are the neutral 7100 + id.
// clang-format off
ParamBlockDesc2 mtlElementBlockDesc0(
    0, L"Lintra4 Material render element parameters", 0, nullptr, P_AUTO_CONSTRUCT | P_AUTO_UI,
        Lnt4RendElemBase::BlockRef,
    9139, 17101, 0, 0, nullptr,
    LNT4_RENDELEM_COMMON_PARAMS,
    // The radios 1178 and 1179 are the procedure's: a click is one undo step.
    mtlelem_selectType, L"selectType", TYPE_INT, 0, 7104, p_default, 0, p_range, 0, 1, p_end,
    MTLELEM_INT(mtlelem_matID, L"matID", 1, 15, 1180, 1181, 7105),
    MTLELEM_INT(mtlelem_objID, L"objID", 0, 65535, 1182, 1183, 7106),
    MTLELEM_SWITCH(mtlelem_backgroundColorEnable, L"backgroundColorEnable", false, 1140, 7107),
    mtlelem_backgroundColor, L"backgroundColor", TYPE_RGBA, 0, 7108,
        p_default, Color(1.0f, 1.0f, 1.0f), p_ui, TYPE_COLORSWATCH, 1176, p_end,
    MTLELEM_SWITCH(mtlelem_colorHi, L"colorHi", true, 1184, 7109),
    MTLELEM_SWITCH(mtlelem_colorStroke, L"colorStroke", true, 1185, 7110),
    MTLELEM_SWITCH(mtlelem_colorReflec, L"colorReflec", true, 1201, 7111),
    MTLELEM_SWITCH(mtlelem_colorZoneMap, L"colorZoneMap", true, 1207, 7112),
    MTLELEM_ZONE_ID_SWITCHES(mtlelem_colorZoneID, L"colorZoneID", 1186, 1187, 1188, 1189, 1203,
        1204, 1205, 1206, 7113),
    MTLELEM_SWITCH(mtlelem_colorZoneBG, L"colorZoneBG", true, 1202, 7114),
    MTLELEM_SWITCH(mtlelem_alphaHi, L"alphaHi", true, 1190, 7115),
    MTLELEM_ZONE_ID_SWITCHES(mtlelem_alphaZoneID, L"alphaZoneID", 1192, 1193, 1194, 1195, 1209,
        1210, 1211, 1212, 7117),
    MTLELEM_SWITCH(mtlelem_alphaStrokeOnly, L"alphaStrokeOnly", false, 1213, 7124),
    MTLELEM_SWITCH(mtlelem_alphaZoneMapOnly, L"alphaZoneMapOnly", false, 1208, 7123),
    MTLELEM_SWITCH(mtlelem_exaMatidEnable, L"exaMatidEnable", false, 1191, 7118),
    MTLELEM_INT(mtlelem_exaMatid, L"exaMatid", 0, 15, 1196, 1197, 7119),
    MTLELEM_SWITCH(mtlelem_exaObjidEnable, L"exaObjidEnable", false, 1198, 7120),
    MTLELEM_INT(mtlelem_exaObjid, L"exaObjid", 0, 65535, 1199, 1200, 7121),
    p_end);
// clang-format on
ParamBlockDesc2* const mtlElementBlockDescs[] = {&mtlElementBlockDesc0};

// The preset store shared by every rollout of this element. LoadMtlElementPresets fills it and
// GetMtlElementPresetList hands it out.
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

// preRenderFrame pairs OnPreRenderFrame with NOTIFY_PRE_RENDERFRAME and passes this element as the
// callback's parameter.
Lnt4MtlRendElem::Lnt4MtlRendElem()
    : Lnt4RendElemBase(*GetLnt4MtlRendElemDesc(), GetString(MtlElementNameId)),
      preRenderFrame(OnPreRenderFrame, NOTIFY_PRE_RENDERFRAME, this) {}

// If the string table has no entry for the ID, an empty name is returned instead of null.
const MCHAR* Lnt4MtlRendElem::GetName() {
    const MCHAR* name = GetString(MtlElementNameId);
    return name ? name : L"";
}

// Shading code asking for LNT4_MTL_SHADE_USER_INTERFACE gets this element's Lnt4MtlShadeUser side.
// Every other ID goes to the base class.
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
    // Only change messages from this element's own block are handled. All other references are
    // ignored.
    if (message != REFMSG_CHANGE || !block || hTarget != block) return REF_SUCCEED;
    // An empty validity forces the next CacheValues to re-read the block, whatever the time.
    validity.SetEmpty();
    const ParamID changed = block->LastNotifyParamID();
    mtlElementBlockDesc0.InvalidateUI(changed);
    // Only the selection type and the alpha zone switches change which controls the open rollout
    // enables.
    if (dialogProc && (changed == mtlelem_selectType || changed == mtlelem_alphaZoneID))
        dialogProc->UpdateEnableState();
    return REF_SUCCEED;
}

void Lnt4MtlRendElem::PostIllum(ShadeContext& sc, IllumParams& /*illum*/) {
    sc.out.SetElementVal(ShadeOutputIndex(), GetBackgroundValue(sc.CurTime()));
}

AColor Lnt4MtlRendElem::GetBackgroundValue(TimeValue t) {
    IParamBlock2* block = GetParamBlock(BlockRef);
    // With the switch off or no block, the result is transparent black. With it on, the alpha is
    // still 0.
    if (!block || block->GetInt(mtlelem_backgroundColorEnable, t) == 0) return AColor(0, 0, 0, 0);
    const Color c = block->GetColor(mtlelem_backgroundColor, t);
    return AColor(c.r, c.g, c.b, 0.0f);
}

void Lnt4MtlRendElem::CacheValues(TimeValue t) {
    // Each read below narrows valid, so the cache is reused only at times where none of the values
    // used can change.
    if (validity.InInterval(t)) return;
    IParamBlock2* block = GetParamBlock(BlockRef);
    if (!block) return;
    Interval valid = FOREVER;
    auto on = [&](ParamID id, int entry = 0) { return block->GetInt(id, t, valid, entry) != 0; };
    Cached c;
    c.enabled = IsEnabled() != FALSE;
    c.selectType = block->GetInt(mtlelem_selectType, t, valid);
    // Only the ID of the chosen selection mode is read. The other ID keeps Cached's initial value.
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

// True when at least one of the zone switches is on.
bool Lnt4MtlRendElem::AnyOn(const ZoneSwitches& on) {
    return std::any_of(on.begin(), on.end(), [](bool b) { return b; });
}

// Zone IDs outside 0 to ZoneIdCount − 1 count as unticked.
bool Lnt4MtlRendElem::ZoneOn(const ZoneSwitches& on, int zoneId) {
    return zoneId >= 0 && zoneId < ZoneIdCount && on[static_cast<std::size_t>(zoneId)];
}

// Selection type 0 compares the material ID and any other value compares the node's object ID. A
// disabled element matches nothing.
bool Lnt4MtlRendElem::IsTarget(int mtlId, int nodeId) {
    if (!cached.enabled) return false;
    return cached.selectType != 0 ? cached.targetObjId == nodeId : cached.targetMtlId == mtlId;
}

// Returns zone zoneIndex's share of the colour. An unticked zone adds 0, and a ticked zone may
// absorb its unticked neighbours. For example, with zones 0 to 3 where only zones 1 and 3 are
// ticked and colorZoneBG is off, zone 1 returns w1 + w2 + w0, zone 3 returns w3, and zones 0 and 2
// return 0.
float Lnt4MtlRendElem::GetColorWeight(int /*mtlId*/, int /*nodeId*/, int zoneIndex, int zoneCount,
                                      const float* weights, const int* zoneIds) {
    const ZoneSwitches& on = cached.colorZoneID;
    // With no zone switch ticked, every zone keeps its own weight.
    if (!AnyOn(on)) return weights[zoneIndex];
    if (!ZoneOn(on, zoneIds[zoneIndex])) return 0.0f;
    // With colorZoneBG on, a ticked zone keeps just its own weight and covers no neighbours.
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
    // Zone switches gate the alpha only when UseZoneAlpha says so. Otherwise the zone's own weight
    // passes through.
    if (UseZoneAlpha() && !ZoneOn(cached.alphaZoneID, zoneIds[zoneIndex])) return 0.0f;
    return weights[zoneIndex];
}

// The render's own time is used when the notification carries a render context. Otherwise the
// slider's current time is used.
void Lnt4MtlRendElem::OnPreRenderFrame(void* param, NotifyInfo* info) {
    auto* element = static_cast<Lnt4MtlRendElem*>(param);
    auto* context = info ? static_cast<RenderGlobalContext*>(info->callParam) : nullptr;
    element->CacheValues(context ? context->time : GetCOREInterface()->GetTime());
}

MemIniHandler& GetMtlElementPresetList() {
    return mtlElementPresets;
}

// The file's contents replace the whole store, including any presets already in memory.
void LoadMtlElementPresets() {
    mtlElementPresets = ReadMemIniFile(GetPresetsDir(), MtlElementPresetFile);
}

// The element's parameter block descriptors, handed out as a span over the static array.
std::span<ParamBlockDesc2* const> GetLnt4MtlRendElemBlockDescs() {
    return mtlElementBlockDescs;
}
