#include "line/lnt4_ref_map.h"

#include <array>
#include <utility>

#include <hold.h>
#include <iparamb2.h>
#include <iparamm2.h>
#include <plugapi.h>
#include <ref.h>
#include <stdmat.h>
#include <windows.h>

#include "frame/blend_color.h"
#include "frame/current_time.h"
#include "frame/folders.h"
#include "frame/ini_handler.h"
#include "frame/language.h"
#include "frame/module_seams.h"
#include "frame/open_rollout.h"
#include "frame/param_def_rows.h"
#include "frame/param_ini.h"
#include "frame/slot_kinds.h"
#include "line/line_ref_context.h"
#include "line/line_render_state.h"
#include "line/lnt4_ref_map_dlg_procs.h"
#include "line/map_validity.h"
#include "line/stored_names.h"

namespace {

// clang-format off
ParamBlockDesc2 refMapBlockDesc0(
    refmap_basic_block, L"basic", 0, nullptr, P_AUTO_CONSTRUCT | P_AUTO_UI,
        Lnt4RefMapRefsDef::BasicBlockRef,
    Lnt4RefMap::BasicDialogId, 10801, 0, 0, nullptr,
    refmap_baseMap, L"baseMap", TYPE_TEXMAP, P_OWNERS_REF, 810, p_ui, TYPE_TEXMAPBUTTON, 1006,
        p_refno, Lnt4RefMapRefsDef::BaseMapRef, p_subtexno, 0, p_end,
    LNT4_FLOAT_PARAM(refmap_sizeScale, L"sizeScale", 100.0f, 0.0, 1000.0, 1062, 1063, 0.1f, 811),
    LNT4_CHECK_PARAM(refmap_blendEnable, L"blendEnable", false, 1055, 812),
    refmap_blendType, L"blendType", TYPE_INT, 0, 813, p_default, 0,
        p_range, 0, static_cast<int>(BlendModeCount - 1), p_end,
    LNT4_FLOAT_PARAM(refmap_blendAmount, L"blendAmount", 100.0f, 0.0, 100.0, 1152, 1153, 0.1f, 814),
    refmap_replaceColor, L"replaceColor", TYPE_RGBA, P_ANIMATABLE, 815,
        p_default, Color(0.0f, 0.0f, 0.0f), p_ui, TYPE_COLORSWATCH, 1160, p_end,
    LNT4_CHECK_PARAM(refmap_replaceColorEnable, L"replaceColorEnable", false, 1161, 816),
    LNT4_FLOAT_PARAM(refmap_replaceColorAmount, L"replaceColorAmount", 100.0f, 0.0, 100.0, 1158,
        1159, 0.1f, 817),
    LNT4_CHECK_PARAM(refmap_edgeOutlineEnable, L"edgeOutlineEnable", true, 1053, 818),
    LNT4_CHECK_PARAM(refmap_edgeObjectEnable, L"edgeObjectEnable", true, 1048, 819),
    LNT4_CHECK_PARAM(refmap_edgeNormalEnable, L"edgeNormalEnable", true, 1050, 820),
    LNT4_CHECK_PARAM(refmap_edgeMatidEnable, L"edgeMatidEnable", true, 1051, 821),
    LNT4_CHECK_PARAM(refmap_edgeSmoothEnable, L"edgeSmoothEnable", true, 1049, 822),
    LNT4_CHECK_PARAM(refmap_edgeISectEnable, L"edgeISectEnable", true, 1052, 823),
    LNT4_CHECK_PARAM(refmap_edgeSelEnable, L"edgeSelEnable", true, 1059, 829),
    LNT4_CHECK_PARAM(refmap_edgeWireEnable, L"edgeWireEnable", true, 1058, 830),
    p_end);
// clang-format on
// clang-format off
ParamBlockDesc2 refMapBlockDesc1(
    refmap_color_mod_block, L"color_mod", 0, nullptr, P_AUTO_CONSTRUCT | P_AUTO_UI,
        Lnt4RefMapRefsDef::ColorModBlockRef,
    Lnt4RefMap::ColorModDialogId, 10802, 0, 0, nullptr,
    // The radio buttons are the procedure's.
    refmap_colorRangeType, L"colorRangeType", TYPE_INT, 0, 824, p_default, 0, p_range, 0, 1, p_end,
    LNT4_FLOAT_PARAM(refmap_colorRangeR, L"colorRangeR", 0.0f, 0.0, 100.0, 1050, 1051, 0.1f, 825),
    LNT4_FLOAT_PARAM(refmap_colorRangeG, L"colorRangeG", 0.0f, 0.0, 100.0, 1052, 1053, 0.1f, 826),
    LNT4_FLOAT_PARAM(refmap_colorRangeB, L"colorRangeB", 0.0f, 0.0, 100.0, 1054, 1055, 0.1f, 827),
    LNT4_CHECK_PARAM(refmap_colorRangeEnable, L"colorRangeEnable", false, 1002, 828),
    p_end);
// clang-format on
ParamBlockDesc2* const refMapBlockDescs[] = {&refMapBlockDesc0, &refMapBlockDesc1};

// The switch of each edge kind in the block "basic", in EdgeKind order; kinds 8 and 9
// have none and stay as the line sets say.
constexpr std::array<ParamID, 8> RefMapEdgeKindSwitches = {
    refmap_edgeOutlineEnable, refmap_edgeObjectEnable, refmap_edgeISectEnable,
    refmap_edgeSmoothEnable,  refmap_edgeMatidEnable,  refmap_edgeNormalEnable,
    refmap_edgeWireEnable,    refmap_edgeSelEnable};

// Base maps whose lines keep the line effect's relative size: the host's Reflect/Refract
// map and its flat mirror.
bool KeepsRelativeLineSize(Texmap* base) {
    if (!base) return true;
    const Class_ID id = base->ClassID();
    return id == ACUBIC_CLASS_ID || id == Class_ID(0xd1f5a804, 0);
}

template <class Apply>
void ForEveryBrush(Lnt4Lib::LineDrawSettings& draw, Apply apply) {
    for (Lnt4Lib::LineSetSettings& lineset : draw.lineSets) {
        for (Lnt4Lib::BrushSettings& brush : lineset.visibleBrushes)
            apply(brush);
        for (Lnt4Lib::BrushSettings& brush : lineset.hiddenBrushes)
            apply(brush);
    }
}

}  // namespace

CDescLnt4RefMap::CDescLnt4RefMap()
    : Lnt4ClassDesc({.internalName = L"Lintra4_RefMap",
                     .classId = Class_ID(0x5cd833b7, 0x46b46ae3),
                     .superClassId = TEXMAP_CLASS_ID,
                     .isPublic = true,
                     .displayNameId = 10800}) {}

void* CDescLnt4RefMap::Create(BOOL /*loading*/) {
    return CreateObject<Lnt4RefMap>();
}

Lnt4RefMap::Lnt4RefMap() {
    GetLnt4RefMapDesc()->MakeAutoParamBlocks(this);
    InitialSetUp();
}

Lnt4RefMap::~Lnt4RefMap() {
    DeleteAllRefs();
}

Class_ID Lnt4RefMap::ClassID() {
    return GetLnt4RefMapDesc()->ClassID();
}

void Lnt4RefMap::GetClassName(MSTR& s) {
    s = StringOrEmpty(RefMapNameStringId).c_str();
}

RefTargetHandle Lnt4RefMap::GetReference(int i) {
    return i >= 0 && i < RefCount ? refs[i] : nullptr;
}

void Lnt4RefMap::SetReference(int i, RefTargetHandle target) {
    if (i >= 0 && i < BaseMapRef) refs[i] = KeepIfKind<IParamBlock2>(target);
    if (i == BaseMapRef) refs[i] = KeepIfKind<Texmap>(target);
}

RefResult Lnt4RefMap::NotifyRefChanged(const Interval& /*changeInt*/, RefTargetHandle hTarget,
                                       PartID& /*partID*/, RefMessage message, BOOL /*propagate*/) {
    if (message == REFMSG_CHANGE) {
        validity = NEVER;
        IParamBlock2* basic = GetParamBlock(BasicBlockRef);
        IParamBlock2* colorMod = GetParamBlock(ColorModBlockRef);
        if (basic && hTarget == basic) {
            const ParamID changed = basic->LastNotifyParamID();
            basic->GetDesc()->InvalidateUI(changed);
            if (changed == refmap_blendType)
                if (auto* rollout =
                        dynamic_cast<Lnt4RefMapBasicDlgProc*>(GetOpenRollout(BasicBlockRef)))
                    rollout->SelectBlendType();
            // The colour-range preview varies around the replacement colour.
            if (changed == refmap_replaceColor)
                if (ParamMap2UserDlgProc* rollout = GetOpenRollout(ColorModBlockRef))
                    rollout->Update(CurrentTime());
        } else if (colorMod && hTarget == colorMod) {
            colorMod->GetDesc()->InvalidateUI(colorMod->LastNotifyParamID());
            if (ParamMap2UserDlgProc* rollout = GetOpenRollout(ColorModBlockRef))
                rollout->Update(CurrentTime());
        }
    } else if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED) {
        NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    }
    return REF_SUCCEED;
}

ReferenceTarget* Lnt4RefMap::Clone(RemapDir& remap) {
    auto* clone = new Lnt4RefMap();  // the remap's caller takes ownership
    static_cast<MtlBase&>(*clone) = *this;
    {
        SuspendAll suspendUndo(TRUE, TRUE);
        for (int i = 0; i < RefCount; ++i) {
            ReferenceTarget* source = GetReference(i);
            ReferenceTarget* copy = source ? remap.CloneRef(source) : nullptr;
            // An empty source slot empties the clone's, which construction filled.
            if (copy || !source) clone->ReplaceReference(i, copy);
        }
        for (int i = 0; i < clone->NumParamBlocks(); ++i)
            if (IParamBlock2* block = clone->GetParamBlock(i)) block->SetOwner(clone);
    }
    BaseClone(this, clone, remap);
    return clone;
}

MSTR Lnt4RefMap::SubAnimName(int i) {
    if (i == BasicBlockRef || i == ColorModBlockRef) {
        IParamBlock2* block = GetParamBlock(i);
        const int nameId = block ? block->GetDesc()->local_name : 0;
        return MSTR((nameId ? StringOrEmpty(nameId) : std::wstring()).c_str());
    }
    return i == BaseMapRef ? GetSubTexmapSlotName(0) : MSTR();
}

IParamBlock2* Lnt4RefMap::GetParamBlock(int i) {
    return i == BasicBlockRef || i == ColorModBlockRef ? dynamic_cast<IParamBlock2*>(refs[i])
                                                       : nullptr;
}

IParamBlock2* Lnt4RefMap::GetParamBlockByID(short id) {
    for (int i = 0; i < NumParamBlocks(); ++i)
        if (IParamBlock2* block = GetParamBlock(i); block && block->ID() == id) return block;
    return nullptr;
}

Texmap* Lnt4RefMap::GetBaseMap() {
    return dynamic_cast<Texmap*>(refs[BaseMapRef]);
}

int Lnt4RefMap::BuildMaps(TimeValue t, RenderMapsContext& rmc) {
    Texmap* base = GetBaseMap();
    if (!base) return 1;
    Interval valid = FOREVER;
    Update(t, valid);
    LineRefContext context(rmc, this);
    return base->BuildMaps(t, context);
}

ULONG Lnt4RefMap::LocalRequirements(int subMtlNum) {
    Texmap* base = GetBaseMap();
    return base ? base->LocalRequirements(subMtlNum) : 0;
}

void Lnt4RefMap::LocalMappingsRequired(int subMtlNum, BitArray& mapreq, BitArray& bumpreq) {
    if (Texmap* base = GetBaseMap()) base->LocalMappingsRequired(subMtlNum, mapreq, bumpreq);
}

void Lnt4RefMap::Update(TimeValue t, Interval& valid) {
    UpdateMapValidity(validity, t, valid, {refs[BaseMapRef]});
}

Interval Lnt4RefMap::Validity(TimeValue t) {
    return ValidityByUpdate(*this, t);
}

void Lnt4RefMap::Reset() {
    GetLnt4RefMapDesc()->Reset(this, TRUE, TRUE);
    InitialSetUp();
}

void Lnt4RefMap::InitialSetUp() {
    validity = NEVER;
    for (int i = 0; i < NumParamBlocks(); ++i)
        if (IParamBlock2* block = GetParamBlock(i)) block->ResetAll(TRUE, TRUE);
    if (Texmap* base = GetBaseMap()) {
        base->Reset();
        return;
    }
    SuspendAll suspendUndo(TRUE, TRUE);
    ReplaceReference(BaseMapRef, NewDefaultStdCubic());
}

ParamDlg* Lnt4RefMap::CreateParamDlg(HWND hwMtlEdit, IMtlParams* imp) {
    IAutoMParamDlg* dlg = GetLnt4RefMapDesc()->CreateParamDlgs(hwMtlEdit, imp, this);
    // The dialog answers only its first rollout; each block reaches its own.
    for (int i = 0; dlg && i < NumParamBlocks(); ++i) {
        IParamBlock2* block = GetParamBlock(i);
        IParamMap2* map = block ? block->GetMap() : nullptr;
        if (!map) continue;
        ParamMap2UserDlgProc* proc = nullptr;  // the map deletes it through DeleteThis
        if (map->GetDesc() == &refMapBlockDesc0)
            proc = new Lnt4RefMapBasicDlgProc(this);
        else if (map->GetDesc() == &refMapBlockDesc1)
            proc = new Lnt4RefMapColorModDlgProc(this);
        if (!proc) continue;
        InstallRolloutProc(map, proc);
    }
    GetLnt4RefMapDesc()->RestoreRolloutState();
    return dlg;
}

AColor Lnt4RefMap::EvalColor(ShadeContext& sc) {
    Texmap* base = GetBaseMap();
    return base ? base->EvalColor(sc) : AColor(0.0f, 0.0f, 0.0f, 0.0f);
}

float Lnt4RefMap::EvalMono(ShadeContext& sc) {
    Texmap* base = GetBaseMap();
    return base ? base->EvalMono(sc) : 0.0f;
}

Point3 Lnt4RefMap::EvalNormalPerturb(ShadeContext& sc) {
    Texmap* base = GetBaseMap();
    return base ? base->EvalNormalPerturb(sc) : Point3(0.0f, 0.0f, 0.0f);
}

BOOL Lnt4RefMap::HandleOwnViewPerturb() {
    Texmap* base = GetBaseMap();
    return base ? base->HandleOwnViewPerturb() : FALSE;
}

void Lnt4RefMap::GetUVTransform(Matrix3& uvtrans) {
    if (Texmap* base = GetBaseMap())
        base->GetUVTransform(uvtrans);
    else
        Texmap::GetUVTransform(uvtrans);
}

int Lnt4RefMap::GetTextureTiling() {
    Texmap* base = GetBaseMap();
    return base ? base->GetTextureTiling() : Texmap::GetTextureTiling();
}

int Lnt4RefMap::GetUVWSource() {
    Texmap* base = GetBaseMap();
    return base ? base->GetUVWSource() : Texmap::GetUVWSource();
}

int Lnt4RefMap::GetMapChannel() {
    Texmap* base = GetBaseMap();
    return base ? base->GetMapChannel() : Texmap::GetMapChannel();
}

UVGen* Lnt4RefMap::GetTheUVGen() {
    Texmap* base = GetBaseMap();
    return base ? base->GetTheUVGen() : nullptr;
}

XYZGen* Lnt4RefMap::GetTheXYZGen() {
    Texmap* base = GetBaseMap();
    return base ? base->GetTheXYZGen() : nullptr;
}

Texmap* Lnt4RefMap::GetSubTexmap(int i) {
    if (i != 0 || IsRendering()) return nullptr;
    return GetBaseMap();
}

void Lnt4RefMap::SetSubTexmap(int i, Texmap* m) {
    if (i != 0) return;
    ReplaceReference(BaseMapRef, m);
    if (IParamBlock2* basic = GetParamBlock(BasicBlockRef))
        if (IParamMap2* map = basic->GetMap(0)) map->Invalidate(refmap_baseMap);
    validity = NEVER;
}

MSTR Lnt4RefMap::GetSubTexmapSlotName(int i) {
    return i == 0 ? MSTR(StringOrEmpty(SlotNameStringId).c_str()) : MSTR();
}

ParamMap2UserDlgProc* Lnt4RefMap::GetOpenRollout(int blockRef) {
    IParamBlock2* block = GetParamBlock(blockRef);
    IParamMap2* map = block ? block->GetMap(0) : nullptr;
    return map ? map->GetUserDlgProc() : nullptr;
}

void Lnt4RefMap::ApplyReflectionLineOverrides(float& sizeFactor,
                                              Lnt4Lib::LineDetectionSettings& detection,
                                              Lnt4Lib::LineDrawSettings& draw, TimeValue t,
                                              int mirror) {
    IParamBlock2* basic = GetParamBlock(BasicBlockRef);
    if (!basic) return;
    if (!KeepsRelativeLineSize(GetBaseMap())) sizeFactor = 1.0f;
    sizeFactor *= basic->GetFloat(refmap_sizeScale, t) * 0.01f;

    for (std::size_t kind = 0; kind < RefMapEdgeKindSwitches.size(); ++kind) {
        if (basic->GetInt(RefMapEdgeKindSwitches[kind], t) != 0) continue;
        for (Lnt4Lib::LineSetEdgeFlags& flags : detection.lineSetEdgeFlags) {
            flags.visible.kindEnabled[kind] = false;
            flags.hidden.kindEnabled[kind] = false;
        }
    }

    if (basic->GetInt(refmap_blendEnable, t) != 0) {
        const float alpha = basic->GetFloat(refmap_blendAmount, t) * 0.01f;
        const int blend = basic->GetInt(refmap_blendType, t);
        ForEveryBrush(draw, [&](Lnt4Lib::BrushSettings& brush) {
            brush.color.a = alpha;
            brush.blend = blend;
        });
    }
    if (basic->GetInt(refmap_replaceColorEnable, t) != 0) {
        const float amount = basic->GetFloat(refmap_replaceColorAmount, t) * 0.01f;
        const Color target = basic->GetColor(refmap_replaceColor, t);
        ForEveryBrush(draw, [&](Lnt4Lib::BrushSettings& brush) {
            brush.color.r += (target.r - brush.color.r) * amount;
            brush.color.g += (target.g - brush.color.g) * amount;
            brush.color.b += (target.b - brush.color.b) * amount;
        });
    }
    IParamBlock2* colorMod = GetParamBlock(ColorModBlockRef);
    if (colorMod && colorMod->GetInt(refmap_colorRangeEnable, t) != 0) {
        const bool hsv = colorMod->GetInt(refmap_colorRangeType, t) != 0;
        const float r = colorMod->GetFloat(refmap_colorRangeR, t) * 0.01f;
        const float g = colorMod->GetFloat(refmap_colorRangeG, t) * 0.01f;
        const float b = colorMod->GetFloat(refmap_colorRangeB, t) * 0.01f;
        ForEveryBrush(draw, [&](Lnt4Lib::BrushSettings& brush) {
            brush.colorRangeHsv = hsv;
            brush.colorRangeR = r;
            brush.colorRangeG = g;
            brush.colorRangeB = b;
        });
    }
    // A mirror reverses the horizontal direction.
    if (mirror != 0) {
        ForEveryBrush(draw, [](Lnt4Lib::BrushSettings& brush) {
            brush.angle = -brush.angle;
            brush.strokeOffsetX = -brush.strokeOffsetX;
        });
    }
}

Lnt4RefMap* AsRefMap(Animatable* target) {
    return IsOfClass(target, GetLnt4RefMapDesc()) ? dynamic_cast<Lnt4RefMap*>(target) : nullptr;
}

std::span<ParamBlockDesc2* const> GetLnt4RefMapBlockDescs() {
    return refMapBlockDescs;
}

IniHandler* GetRefMapIniHandler() {
    static IniHandler handler(GetConfigsDir(), RefMapIniFile);
    return &handler;
}

void LoadRefMapIniDefaults() {
    IniHandler ini(GetConfigsDir(), RefMapIniFile);
    LoadParamDefaultsFromIni(ini, RefMapColorRangeSection, refMapBlockDesc1);
}
