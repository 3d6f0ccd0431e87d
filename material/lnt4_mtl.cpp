#include "material/lnt4_mtl.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include <bitarray.h>
#include <hold.h>
#include <imtl.h>
#include <ioapi.h>
#include <iparamb2.h>
#include <macrorec.h>
#include <maxapi.h>
#include <plugapi.h>
#include <ref.h>
#include <render.h>
#include <stdmat.h>
#include <windows.h>

#include "engine/blend_mode.h"
#include "frame/action_manager.h"
#include "frame/folders.h"
#include "frame/language.h"
#include "frame/list_container.h"
#include "frame/lnt4_user_defined.h"
#include "frame/macro_recorder_off.h"
#include "frame/mem_ini_handler.h"
#include "frame/message_box.h"
#include "frame/module_seams.h"
#include "frame/mtl_tree.h"
#include "frame/notification_registration.h"
#include "frame/param_def_rows.h"
#include "frame/slot_kinds.h"
#include "frame/tab_params.h"
#include "frame/target_holder.h"
#include "frame/text_format.h"
#include "material/display_override.h"
#include "material/gradation_files.h"
#include "material/lnt4_mtl_dlg_proc.h"
#include "material/lnt4_mtl_ex.h"
#include "material/lnt4_mtl_grad_dlg_proc.h"
#include "material/lnt4_mtl_shader.h"
#include "material/lnt4_mtl_viewport.h"
#include "material/lnt4_zone.h"
#include "material/lnt4_zone_dlg_proc.h"
#include "material/stored_names.h"
#include "material/toon_color_math.h"
#include "material/toon_shading.h"

namespace {

constexpr int OwnSubTexmaps = 5;
constexpr UINT ExclamationOk = 0x30;

// One accessor keeps every toon material's zone mirror in step with its "zones" table, and
// a table grown past MaxZones by any caller (a script, a description) back to MaxZones as
// SetZones keeps it: every later walk over the zones stays bounded.
class ZonesAccessor : public TabParamAccessor<ReferenceTarget*> {
public:
    void TabChanged(tab_changes change, Tab<PB2Value>* tab, ReferenceMaker* owner, ParamID id,
                    int tabIndex, int count) override {
        TabParamAccessor::TabChanged(change, tab, owner, id, tabIndex, count);
        auto* mtl = dynamic_cast<Lnt4Mtl*>(owner);
        if (!mtl || !tab || tab->Count() <= Lnt4Mtl::MaxZones || theHold.RestoreOrRedoing()) return;
        Tab<Lnt4Zone*> zones;
        // The zones left out were the table's: they go when these let them, after SetZones
        // is done with them.
        TargetHolder leftOut;
        for (int i = 0; i < mtl->GetZoneCount(); ++i) {
            Lnt4Zone* zone = mtl->GetZone(i);
            zones.Append(1, &zone);
            if (i >= Lnt4Mtl::MaxZones && zone) leftOut.Keep(zone);
        }
        mtl->SetZones(zones);
    }
};
ZonesAccessor zonesAccessor;

#define MTL_INT(id, name, def, low, high, edit, spinner, label, flags)                         \
    id, name, TYPE_INT, flags, label, p_default, static_cast<int>(def), p_range,               \
        static_cast<int>(low), static_cast<int>(high), p_ui, TYPE_SPINNER, EDITTYPE_INT, edit, \
        spinner, 1.0f, p_end

#define MTL_BOOL(id, name, def, control, label, flags)                                             \
    id, name, TYPE_BOOL, flags, label, p_default, static_cast<int>(def), p_ui, TYPE_SINGLECHEKBOX, \
        control, p_end

// A map or material held in one of the material's own references.
#define MTL_MAP_SLOT(id, name, ref, sub, control, label, flags)                                \
    id, name, TYPE_TEXMAP, P_OWNERS_REF | (flags), label, p_refno, ref, p_subtexno, sub, p_ui, \
        TYPE_TEXMAPBUTTON, control, p_end
#define MTL_MTL_SLOT(id, name, ref, sub, control, label, flags)                             \
    id, name, TYPE_MTL, P_OWNERS_REF | (flags), label, p_refno, ref, p_submtlno, sub, p_ui, \
        TYPE_MTLBUTTON, control, p_end

// Declared in the order the rollout lists them, not by id.
// clang-format off
ParamBlockDesc2 blockDesc0(
    0, L"basic", 0, nullptr, P_AUTO_CONSTRUCT | P_AUTO_UI, Lnt4MtlRefsDef::REF_BASIC_BLOCK,
    9131, 10101, 0, 0, nullptr,
    MTL_MTL_SLOT(mtl_basicMaterial, L"basicMaterial", 4, 0, 1000, 111, 0),
    LNT4_FLOAT_PARAM(mtl_shade, L"shade", 0.0f, 0.0, 100.0, 1043, 1045, 0.1f, 110),
    mtl_hiColor, L"hiColor", TYPE_RGBA, P_ANIMATABLE, 112, p_default, Color(1.0f, 1.0f, 1.0f),
        p_ui, TYPE_COLORSWATCH, 1017, p_end,
    mtl_hiBlend, L"hiBlend", TYPE_INT, 0, 113, p_default, 0, p_range, 0, 15, p_end,
    LNT4_FLOAT_PARAM(mtl_hiAlpha, L"hiAlpha", 100.0f, 0.0, 100.0, 1135, 1136, 0.1f, 114),
    MTL_INT(mtl_hiLevel, L"hiLevel", 0, 0, 999, 1019, 1020, 115, P_ANIMATABLE),
    MTL_INT(mtl_hiGloss, L"hiGloss", 10, 0, 100, 1021, 2, 116, P_ANIMATABLE),
    MTL_INT(mtl_hiSquash, L"hiSquash", 0, 0, 100, 1054, 11, 142, P_ANIMATABLE),
    MTL_INT(mtl_hiAniso, L"hiAniso", 0, 0, 100, 1028, 1029, 117, P_ANIMATABLE),
    MTL_INT(mtl_hiOrient, L"hiOrient", 0, -36000, 36000, 1030, 4, 118, P_ANIMATABLE),
    MTL_INT(mtl_hiSharp, L"hiSharp", 0, 0, 100, 1044, 8, 119, P_ANIMATABLE),
    MTL_INT(mtl_hiDiff, L"hiDiff", 0, 0, 100, 1046, 1047, 137, P_ANIMATABLE),
    MTL_INT(mtl_hiDiffRange, L"hiDiffRange", 0, -100, 100, 1048, 9, 138, P_ANIMATABLE),
    LNT4_FLOAT_PARAM(mtl_hiMapOpacity, L"hiMapOpacity", 100.0f, 0.0, 100.0, 1032, 1033, 0.1f, 120),
    MTL_BOOL(mtl_hiMapEnable, L"hiMapEnable", true, 1034, 121, P_ANIMATABLE),
    MTL_MAP_SLOT(mtl_hiMap, L"hiMap", 7, 0, 1035, 122, 0),
    MTL_MAP_SLOT(mtl_hiLevelMap, L"hiLevelMap", 8, 1, 1038, 123, P_NO_AUTO_LABELS),
    MTL_MAP_SLOT(mtl_hiGlossMap, L"hiGlossMap", 9, 2, 1039, 124, P_NO_AUTO_LABELS),
    MTL_BOOL(mtl_hiMapChannelEnable, L"hiMapChannelEnable", false, 1049, 139, P_ANIMATABLE),
    MTL_INT(mtl_hiMapChannel, L"hiMapChannel", 99, 1, 99, 1050, 10, 140, P_ANIMATABLE),
    MTL_BOOL(mtl_bumpEnable, L"bumpEnable", false, 1037, 125, P_ANIMATABLE),
    MTL_INT(mtl_bumpAmount, L"bumpAmount", 30, -999, 999, 1031, 6, 126, P_ANIMATABLE),
    MTL_MAP_SLOT(mtl_bumpMap, L"bumpMap", 10, 3, 1036, 127, 0),
    MTL_BOOL(mtl_bumpHiDisable, L"bumpHiDisable", false, 1051, 141, P_ANIMATABLE),
    MTL_BOOL(mtl_reflecEnable, L"reflecEnable", false, 1042, 128, P_ANIMATABLE),
    MTL_INT(mtl_reflecAmount, L"reflecAmount", 100, 0, 100, 1041, 7, 129, P_ANIMATABLE),
    MTL_MAP_SLOT(mtl_reflecMap, L"reflecMap", 11, 4, 1040, 130, 0),
    MTL_BOOL(mtl_strokeAnimationEnable, L"strokeAnimationEnable", false, 1023, 131, 0),
    MTL_INT(mtl_strokeAnimationInterval, L"strokeAnimationInterval", 1, 1, 999, 1024, 3, 132, 0),
    MTL_BOOL(mtl_strokeAnimationMotionOnly, L"strokeAnimationMotionOnly", false, 1025, 133, 0),
    MTL_BOOL(mtl_strokeOnly, L"strokeOnly", false, 1022, 134, P_ANIMATABLE),
    LNT4_FLOAT_PARAM(mtl_strokeScale, L"strokeScale", 100.0f, 1.0, 999.0, 1027, 5, 1.0f, 135),
    MTL_BOOL(mtl_strokeRemoveHiddenSurfce, L"strokeRemoveHiddenSurfce", false, 1026, 136,
        P_ANIMATABLE),
    MTL_MTL_SLOT(mtl_advancedMaterial, L"advancedMaterial", 5, 1, 1052, 150, P_NO_AUTO_LABELS),
    MTL_MTL_SLOT(mtl_lineFunctionsMaterial, L"lineFunctionsMaterial", 6, 2, 1053, 151,
        P_NO_AUTO_LABELS),
    mtl_zones, L"zones", TYPE_REFTARG_TAB, 0, P_VARIABLE_SIZE | P_SUBANIM, 152,
        p_accessor, &zonesAccessor, p_end,
    p_end);
// clang-format on
// clang-format off
ParamBlockDesc2 blockDesc1(
    1, L"grad", 0, nullptr, P_AUTO_CONSTRUCT | P_AUTO_UI, Lnt4MtlRefsDef::REF_GRAD_BLOCK,
    9132, 10102, 0, 0, nullptr,
    p_end);
// clang-format on
// clang-format off
ParamBlockDesc2 blockDesc2(
    2, L"version", 0, nullptr, P_AUTO_CONSTRUCT, Lnt4MtlRefsDef::REF_VERSION_BLOCK,
    p_end);
// clang-format on
ParamBlockDesc2* const blockDescs[] = {&blockDesc0, &blockDesc1, &blockDesc2};

Lnt4Zone* NewZone(float posMin, float posMax, int id, const Color& colour) {
    auto* zone = static_cast<Lnt4Zone*>(GetLnt4ZoneDesc()->Create(FALSE));
    zone->SetPosMin(posMin);
    zone->SetPosMax(posMax);
    zone->SetZoneID(id);
    zone->SetZoneColor(colour, 0);
    return zone;
}

Color ZoneColor(Lnt4Zone* zone, TimeValue t) {
    Color c(0.0f, 0.0f, 0.0f);
    zone->GetColor(c, t);
    return c;
}

const NotificationRegistration viewportModeRegistrations[] = {
    {ReadViewportOverrideInterface, NOTIFY_PRE_RENDER},
    {ReadLegacyViewportMode, NOTIFY_SYSTEM_PRE_RESET},
    {ReadLegacyViewportMode, NOTIFY_SYSTEM_PRE_NEW},
    {ReadLegacyViewportMode, NOTIFY_FILE_PRE_OPEN},
    {ReadLegacyViewportMode, NOTIFY_SYSTEM_STARTUP},
    {RefreshMaterialDialog, NOTIFY_MTL_EVENT},
};

MemIniHandler highlightDesignPresets;

}  // namespace

void ShowTooManyZones() {
    MessageBoxUnlessQuiet(GetCOREInterface()->GetMAXHWnd(), GetString(TooManyZonesStringId),
                          ExclamationOk);
}

MemIniHandler& GetHighlightDesignPresetList() {
    return highlightDesignPresets;
}

void LoadHighlightDesignPresets() {
    highlightDesignPresets = ReadMemIniFile(GetPresetsDir(), HighlightDesignPresetFile);
}

CDescLnt4Mtl::CDescLnt4Mtl()
    : Lnt4ClassDesc({.internalName = L"Lintra4_Material",
                     .classId = Class_ID(0x20160205, 0x081454de),
                     .superClassId = MATERIAL_CLASS_ID,
                     .isPublic = true,
                     .displayNameId = 10100}) {}

void* CDescLnt4Mtl::Create(BOOL loading) {
    return CreateObject<Lnt4Mtl>(loading);
}

ActionTable* CDescLnt4Mtl::GetActionTable(int /*index*/) {
    return GetActionManager()->GetTable();
}

void Lnt4Mtl::DeleteShader::operator()(Lnt4MtlShader* s) const {
    s->DeleteThis();
}

Lnt4Mtl::Lnt4Mtl(int loading) : createdForLoading(loading != 0) {
    // Made before anything references the material, so running out of memory here leaves
    // nothing behind.
    shader.reset(static_cast<Lnt4MtlShader*>(GetLnt4MtlShaderDesc()->Create(FALSE)));
    if (!shader) throw std::bad_alloc();
    shader->SetSpecularClr(Color(1.0f, 1.0f, 1.0f), 0);
    viewport = std::make_unique<Lnt4MtlViewport>(*this);
    GetLnt4MtlDesc()->MakeAutoParamBlocks(this);
    if (!createdForLoading) {
        ResetBody();
        AttachUserDefined(this);
    }
}

Lnt4Mtl::~Lnt4Mtl() {
    DeleteAllRefs();
}

Class_ID Lnt4Mtl::ClassID() {
    return GetLnt4MtlDesc()->ClassID();
}

SClass_ID Lnt4Mtl::SuperClassID() {
    return MATERIAL_CLASS_ID;
}

MSTR Lnt4Mtl::SubAnimName(int i) {
    if (i >= 0 && i <= REF_RESERVED) {
        IParamBlock2* block = GetParamBlock(i);
        const int nameId = block ? block->GetDesc()->local_name : 0;
        return MSTR((nameId ? GetString(nameId) : std::wstring()).c_str());
    }
    if (i >= REF_BASIC_MTL && i <= REF_LINE_MTL) return GetSubMtlTVName(i - REF_BASIC_MTL);
    if (i >= REF_HI_MAP && i < REF_COUNT) return GetSubTexmapTVName(i - REF_HI_MAP);
    return MSTR();
}

IParamBlock2* Lnt4Mtl::GetParamBlock(int i) {
    return i >= 0 && i <= REF_RESERVED ? static_cast<IParamBlock2*>(refs[i]) : nullptr;
}

IParamBlock2* Lnt4Mtl::GetParamBlockByID(short id) {
    for (int i = 0; i <= REF_RESERVED; ++i) {
        IParamBlock2* block = GetParamBlock(i);
        if (block && block->ID() == id) return block;
    }
    return nullptr;
}

RefTargetHandle Lnt4Mtl::GetReference(int i) {
    return i >= 0 && i < REF_COUNT ? refs[i] : nullptr;
}

// Blocks in 0 to 2, nothing in the reserved slot, materials in the sub-material slots and
// maps in the map slots; anything else leaves the slot empty.
RefTargetHandle Lnt4Mtl::KindForSlot(int i, RefTargetHandle target) {
    if (i == REF_RESERVED) return nullptr;
    if (i < REF_RESERVED) return KeepIfKind<IParamBlock2>(target);
    if (i <= REF_LINE_MTL) return KeepIfKind<Mtl>(target);
    return KeepIfKind<Texmap>(target);
}

void Lnt4Mtl::SetReference(int i, RefTargetHandle offered) {
    if (i < 0 || i >= REF_COUNT) return;
    RefTargetHandle target = KindForSlot(i, offered);
    // A foreign material pushed into a sub-material slot must not end the one it replaced:
    // the next update puts it back.
    auto hold = [&](SingleRefMaker& holder, Lnt4ClassDesc* desc) {
        if (IsOfClass(target, desc))
            holder.SetRef(nullptr);
        else if (IsOfClass(refs[i], desc))
            holder.SetRef(refs[i]);
    };
    if (i == REF_ADVANCED_MTL) hold(exHolder, GetLnt4MtlExDesc());
    if (i == REF_LINE_MTL) hold(lineHolder, GetLnt4MtlLineDesc());
    refs[i] = target;
    if (i == REF_HI_LEVEL_MAP || i == REF_HI_GLOSS_MAP)
        if (Lnt4MtlDlgProc* proc = GetBasicDlgProc(this)) proc->UpdateHighlightMapButtons();
}

RefResult Lnt4Mtl::NotifyRefChanged(const Interval& /*changeInt*/, RefTargetHandle hTarget,
                                    PartID& /*partID*/, RefMessage message, BOOL /*propagate*/) {
    IParamBlock2* basic = BasicBlock();
    const bool fromBasic = hTarget != nullptr && hTarget == basic;
    if (message == REFMSG_CHANGE) {
        validity = NEVER;
        if (fromBasic) {
            const ParamID changed = basic->LastNotifyParamID();
            blockDesc0.InvalidateUI(changed);
            // An undone paste or a script may shorten the table under the current zone.
            if (changed == mtl_zones)
                currentZone = std::clamp(currentZone, 0, std::max(GetZoneCount() - 1, 0));
            if (Lnt4MtlDlgProc* proc = GetBasicDlgProc(this)) {
                if (changed == mtl_hiBlend) {
                    proc->ShowBlendSelection();
                } else if (changed == mtl_zones) {
                    RefreshGradCtrls();
                    IParamMap2* zoneMap = proc->GetZoneMap();
                    Lnt4Zone* current = GetZone(currentZone);
                    if (zoneMap &&
                        (!current || zoneMap->GetParamBlock() != current->GetParamBlock(0)))
                        SelectZone(currentZone);
                }
            }
        }
    } else if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED) {
        NotifyChanged(this);
    }
    return REF_SUCCEED;
}

ReferenceTarget* Lnt4Mtl::Clone(RemapDir& remap) {
    auto* clone = static_cast<Lnt4Mtl*>(GetLnt4MtlDesc()->Create(FALSE));
    static_cast<MtlBase&>(*clone) = *this;
    {
        SuspendAll suspend(TRUE, TRUE);
        // A target that cannot be cloned leaves the clone's own new object in place.
        for (int i = 0; i < REF_COUNT; ++i)
            if (RefTargetHandle copy = refs[i] ? remap.CloneRef(refs[i]) : nullptr)
                clone->ReplaceReference(i, copy);
    }
    Tab<ReferenceTarget*> zones;
    for (ReferenceTarget* zone : zoneMirror) {
        ReferenceTarget* copy = zone ? remap.CloneRef(zone) : nullptr;
        zones.Append(1, &copy);
    }
    clone->StoreZones(zones);
    clone->SelectZone(currentZone);
    BaseClone(this, clone, remap);
    return clone;
}

IOResult Lnt4Mtl::Load(ILoad* iload) {
    iload->RegisterPostLoadCallback(this);
    return Mtl::Load(iload);
}

void Lnt4Mtl::proc(ILoad* /*iload*/) {
    IParamBlock2* basic = BasicBlock();
    Tab<PB2Value>* table = basic ? basic->GetTab(mtl_zones) : nullptr;
    if (table) TabParamAccessor<ReferenceTarget*>::Rebuild(*this, zoneMirror, *table, mtl_zones);
}

void Lnt4Mtl::Reset() {
    StoreZones({});
    GetLnt4MtlDesc()->Reset(this, TRUE, TRUE);
    ResetBody();
}

void Lnt4Mtl::ResetBody() {
    validity = NEVER;
    StdMat* basicMtl = NewDefaultStdMat();
    GetCOREInterface()->AssignNewName(basicMtl);
    ReplaceReference(REF_BASIC_MTL, basicMtl);
    ReplaceReference(REF_ADVANCED_MTL,
                     static_cast<ReferenceTarget*>(GetLnt4MtlExDesc()->Create(FALSE)));
    ReplaceReference(REF_LINE_MTL,
                     static_cast<ReferenceTarget*>(GetLnt4MtlLineDesc()->Create(FALSE)));
    // The block reset leaves the owner-reference parameters, so the three above stay.
    for (int i = 0; i <= REF_RESERVED; ++i)
        if (IParamBlock2* block = GetParamBlock(i)) block->ResetAll(TRUE, TRUE);
    if (!LoadDefaultGradation(this)) {
        constexpr int count = 4;
        Tab<ReferenceTarget*> zones;
        for (int i = 0; i < count; ++i) {
            const float grey = static_cast<float>(i) / count;
            ReferenceTarget* zone = NewZone(i * 100.0f / count, (i + 1) * 100.0f / count, i + 1,
                                            Color(grey, grey, grey));
            zones.Append(1, &zone);
        }
        StoreZones(zones);
        currentZone = 0;
    }
    SetGBufID(1);
}

IParamBlock2* Lnt4Mtl::BasicBlock() {
    return GetParamBlock(REF_BASIC_BLOCK);
}

void Lnt4Mtl::StoreZones(const Tab<ReferenceTarget*>& zones) {
    SetTabParam(zones, BasicBlock(), mtl_zones);
}

ULONG Lnt4Mtl::Requirements(int subMtlNum) {
    ULONG req = Mtl::Requirements(subMtlNum);
    const ToonMtlCache& s = cache;
    if (s.strokeOnly) {
        if (s.strokeRemoveHidden)
            req &= ~static_cast<ULONG>(MTLREQ_TRANSP);
        else
            req |= MTLREQ_TRANSP;
    }
    Texmap* bump = static_cast<Texmap*>(refs[REF_BUMP_MAP]);
    if (s.bumpEnable && bump) {
        const ULONG bumpReq = bump->Requirements(subMtlNum);
        if (bumpReq & MTLREQ_UV) req |= MTLREQ_BUMPUV;
        if (bumpReq & MTLREQ_UV2) req |= MTLREQ_BUMPUV2;
    }
    return req;
}

void Lnt4Mtl::MappingsRequired(int subMtlNum, BitArray& mapreq, BitArray& bumpreq) {
    for (int i = 0; i < NumSubMtls(); ++i)
        if (Mtl* m = GetSubMtl(i)) m->MappingsRequired(subMtlNum, mapreq, bumpreq);
    // Counted once: the count walks every zone.
    const int maps = NumSubTexmaps();
    for (int i = 0; i < maps; ++i) {
        Texmap* map = GetSubTexmap(i);
        if (!map) continue;
        // The bump map's channels are bump channels.
        map->MappingsRequired(subMtlNum, i == 3 ? bumpreq : mapreq, bumpreq);
    }
    LocalMappingsRequired(subMtlNum, mapreq, bumpreq);
}

void Lnt4Mtl::LocalMappingsRequired(int /*subMtlNum*/, BitArray& mapreq, BitArray& /*bumpreq*/) {
    IParamBlock2* basic = BasicBlock();
    if (!basic || basic->GetInt(mtl_hiMapChannelEnable, 0) == 0) return;
    const int channel = basic->GetInt(mtl_hiMapChannel, 0);
    if (channel >= 0 && channel < mapreq.GetSize()) mapreq.Set(channel);
}

void Lnt4Mtl::Update(TimeValue t, Interval& valid) {
    if (PutBackHeldSubMaterials()) return;
    if (!validity.InInterval(t)) {
        validity = FOREVER;
        CacheBasicParameters(t, validity);
        cache.zones.clear();
        ReportEmptyZones();
        for (ReferenceTarget* entry : zoneMirror) {
            if (!entry) continue;
            auto* zone = static_cast<Lnt4Zone*>(entry);
            zone->Update(t, validity);
            cache.zones.push_back(zone);
        }
        for (int i = REF_BASIC_MTL; i <= REF_LINE_MTL; ++i)
            if (auto* m = static_cast<Mtl*>(refs[i])) m->Update(t, validity);
        if (IsOfClass(refs[REF_ADVANCED_MTL], GetLnt4MtlExDesc())) {
            cache.advanced = static_cast<Lnt4MtlEx*>(refs[REF_ADVANCED_MTL]);
            cache.ex = cache.advanced->Values();
        } else {
            cache.advanced = nullptr;
            cache.ex = ZeroMtlExValues();
        }
        for (int i = REF_HI_MAP; i <= REF_REFLEC_MAP; ++i)
            if (auto* map = static_cast<Texmap*>(refs[i])) map->Update(t, validity);
        UpdateInternalShader(t, validity);
        ComputeViewportColours(t);
        cache.plan = PlanToonSamples(cache);
        cache.highlight = PlanToonHighlight(cache);
    }
    valid &= validity;
}

// An entry of the zone table that holds no zone leaves its part of the gradation to the
// others, or nothing at all; the render says so once per material rather than leave a
// surface transparent without a word.
void Lnt4Mtl::ReportEmptyZones() {
    if (reportedEmptyZone) return;
    const auto empty = std::find(zoneMirror.begin(), zoneMirror.end(), nullptr);
    if (empty == zoneMirror.end()) return;
    reportedEmptyZone = true;
    const std::string name = GetName().isNull()
                                 ? "a toon material"
                                 : "toon material \"" + Lnt4Text::ToUtf8(GetName().data()) + "\"";
    OutputDebugStringA(Lnt4Text::Format("Lintra: %s: entry %d of its zones holds no zone; the "
                                        "gradation leaves it out\n",
                                        name.c_str(), static_cast<int>(empty - zoneMirror.begin()))
                           .c_str());
}

bool Lnt4Mtl::PutBackHeldSubMaterials() {
    if (IsOfClass(refs[REF_ADVANCED_MTL], GetLnt4MtlExDesc()) &&
        IsOfClass(refs[REF_LINE_MTL], GetLnt4MtlLineDesc()))
        return false;
    std::lock_guard<std::recursive_mutex> lock(mutex);
    int bits = 0;
    auto putBack = [&](int slot, SingleRefMaker& holder, Lnt4ClassDesc* desc, int bit) {
        if (IsOfClass(refs[slot], desc) || !holder.GetRef()) return;
        // Taking it back empties the holder; the slot's reference keeps it alive.
        ReplaceReference(slot, holder.GetRef());
        bits |= bit;
    };
    putBack(REF_ADVANCED_MTL, exHolder, GetLnt4MtlExDesc(), 1);
    putBack(REF_LINE_MTL, lineHolder, GetLnt4MtlLineDesc(), 2);
    if (bits == 0) return false;
    ShowWrongSubMaterialMessage(bits);
    validity = NEVER;
    NotifyChanged(this);
    return true;
}

void Lnt4Mtl::ShowWrongSubMaterialMessage(int bits) {
    std::wstring text;
    if (bits & 1) text = GetString(OnlyAdvancedMtlStringId);
    if (bits & 2)
        text += (text.empty() ? L"" : L"\n") + std::wstring(GetString(OnlyLineMtlStringId));
    if (text.empty() || IsQuietMode()) return;
    constexpr UINT ExclamationForegroundTopmost = 0x50030;
    MessageBoxW(GetCOREInterface()->GetMAXHWnd(), MessageBoxText(text).c_str(), GetName().data(),
                ExclamationForegroundTopmost);
}

void Lnt4Mtl::CacheBasicParameters(TimeValue t, Interval& valid) {
    IParamBlock2* basic = BasicBlock();
    if (!basic) return;
    ToonMtlCache& c = cache;
    auto percent = [&](ParamID id) {
        return static_cast<float>(basic->GetInt(id, t, valid)) * 0.01f;
    };
    auto on = [&](ParamID id) { return basic->GetInt(id, t, valid) != 0; };
    c.shade = basic->GetFloat(mtl_shade, t, valid) * 0.01f;
    c.hiColor = basic->GetColor(mtl_hiColor, t, valid);
    const int hiBlend = basic->GetInt(mtl_hiBlend, t, valid);
    // Render threads index the blend table with it: a stored number outside blends nothing.
    c.hiBlend = Lnt4Lib::BlendModeFromNumber(hiBlend) ? hiBlend : -1;
    c.hiAlpha = basic->GetFloat(mtl_hiAlpha, t, valid) * 0.01f;
    c.hiLevel = percent(mtl_hiLevel);
    c.hiGloss = percent(mtl_hiGloss);
    c.hiAniso = percent(mtl_hiAniso);
    c.hiOrient = percent(mtl_hiOrient);
    c.hiDiff = percent(mtl_hiDiff);
    c.hiDiffRange = percent(mtl_hiDiffRange);
    c.hiSharp = static_cast<float>(basic->GetInt(mtl_hiSharp, t, valid)) * 0.0099f;
    c.hiSquash = percent(mtl_hiSquash);
    c.hiMapOpacity = basic->GetFloat(mtl_hiMapOpacity, t, valid);
    c.hiMapEnable = on(mtl_hiMapEnable);
    c.hiMapChannelEnable = on(mtl_hiMapChannelEnable);
    c.hiMapChannel = basic->GetInt(mtl_hiMapChannel, t, valid);
    c.bumpEnable = on(mtl_bumpEnable);
    c.bumpAmount = percent(mtl_bumpAmount);
    c.bumpHiDisable = on(mtl_bumpHiDisable);
    c.reflecEnable = on(mtl_reflecEnable);
    c.reflecAmount = percent(mtl_reflecAmount);
    c.strokeAnimationEnable = on(mtl_strokeAnimationEnable);
    c.strokeAnimationInterval = basic->GetInt(mtl_strokeAnimationInterval, t, valid);
    c.strokeAnimationMotionOnly = on(mtl_strokeAnimationMotionOnly);
    c.strokeOnly = on(mtl_strokeOnly);
    c.strokeRemoveHidden = on(mtl_strokeRemoveHiddenSurfce);
    // The spinner's floor keeps a scene's 0 from turning into an infinite scale.
    c.strokeScaleFactor = 100.0f / std::max(basic->GetFloat(mtl_strokeScale, t, valid), 1.0f);
    c.basicMtl = static_cast<Mtl*>(refs[REF_BASIC_MTL]);
    c.hiMap = static_cast<Texmap*>(refs[REF_HI_MAP]);
    c.hiLevelMap = static_cast<Texmap*>(refs[REF_HI_LEVEL_MAP]);
    c.hiGlossMap = static_cast<Texmap*>(refs[REF_HI_GLOSS_MAP]);
    c.bumpMap = static_cast<Texmap*>(refs[REF_BUMP_MAP]);
    c.reflecMap = static_cast<Texmap*>(refs[REF_REFLEC_MAP]);
}

void Lnt4Mtl::UpdateInternalShader(TimeValue t, Interval& valid) {
    // The shader's anisotropy and orientation parameters, as fractions.
    constexpr ParamID ShaderAnisotropy = 8;
    constexpr ParamID ShaderOrientation = 9;
    SuspendAll suspend(TRUE, TRUE);
    shader->SetSpecularLevel(cache.hiLevel, 0);
    shader->SetGlossiness(cache.hiGloss, 0);
    if (IParamBlock2* block = shader->GetParamBlock(0)) {
        block->SetValue(ShaderAnisotropy, 0, cache.hiAniso);
        block->SetValue(ShaderOrientation, 0, cache.hiOrient);
    }
    const float squash = 1.0f - cache.hiSquash;
    const float diffraction = 1.0f - cache.hiDiff;
    shader->SetHighlightValues({.diffraction = 1.0f - diffraction * diffraction,
                                .diffractionRange = cache.hiDiffRange,
                                .sharpness = cache.hiSharp,
                                .squash = 1.0f - squash * squash});
    shader->SetAdvancedMaterial(cache.advanced);
    shader->Update(t, valid);
}

void Lnt4Mtl::ComputeViewportColours(TimeValue t) {
    Color base;
    if (Mtl* basicMtl = cache.basicMtl) {
        base = basicMtl->GetDiffuse(0, FALSE);
        if (basicMtl->GetSelfIllumColorOn(0, FALSE)) base += basicMtl->GetSelfIllumColor(0, FALSE);
        base = ClampMinMax(base);
    }
    // Weighted by the eased-in (A) and eased-out (B) widths; A is the lit end of the look.
    Color sumIn, sumOut;
    float weightIn = 0.0f, weightOut = 0.0f;
    for (int i = 0; i < zoneMirror.Count(); ++i) {
        Lnt4Zone* zone = GetZone(i);
        if (!zone) continue;
        Lnt4Zone* previous = GetZone(i - 1);
        Lnt4Zone* next = GetZone(i + 1);
        Color c;
        BlendZoneColor(zone, c, base, t);
        c = ClampMinMax(c);
        const float out = GetZoneWidth(zone, previous, next, 1);
        const float in = GetZoneWidth(zone, previous, next, 2);
        sumOut += c * out;
        weightOut += out;
        sumIn += c * in;
        weightIn += in;
    }
    const Color a = sumIn / (weightIn != 0.0f ? weightIn : 1.0f);
    const Color b = sumOut / (weightOut != 0.0f ? weightOut : 1.0f);
    Lnt4Lib::ColorHsv hsvA = Lnt4Lib::RgbToHsv({a.r, a.g, a.b});
    const Lnt4Lib::ColorHsv hsvB = Lnt4Lib::RgbToHsv({b.r, b.g, b.b});
    if (hsvB.v < hsvA.v) hsvA.v += (hsvA.v - hsvB.v) * 0.75f;
    hsvA = {std::clamp(hsvA.h, 0.0f, 1.0f), std::clamp(hsvA.s, 0.0f, 1.0f),
            std::clamp(hsvA.v, 0.0f, 1.0f)};
    const Lnt4Lib::ColorRgb diffuse = Lnt4Lib::HsvToRgb(hsvA);
    cache.viewportDiffuse = Color(diffuse.r, diffuse.g, diffuse.b);
    cache.viewportSelfIllum = a - b;
}

Interval Lnt4Mtl::Validity(TimeValue t) {
    Interval valid = NEVER;
    Update(t, valid);
    return validity;
}

void Lnt4Mtl::Shade(ShadeContext& sc) {
    ShadeToonMaterial(*this, cache, shader.get(), transpTable, sc);
}

namespace {

// The host's double-sided material keeps its front material in sub-material 0, its back in 1.
constexpr int DoubleSidedFrontSlot = 0;
constexpr int DoubleSidedBackSlot = 1;

// Walks material m for material id j, pushing what `match` answers for the first material
// it accepts into the front list, the back list or both. Through a double-sided material's
// front only front faces are marked, through its back only back faces; a multi-material
// walks its sub-material j, anything else its sub-materials in order until one is found.
template <typename Item, typename Match>
bool WalkMaterial(Mtl* m, int j, std::vector<Item>* front, std::vector<Item>* back,
                  const Match& match) {
    for (;;) {
        if (!m || (!front && !back)) return false;
        if (const std::optional<Item> item = match(m)) {
            if (front) front->push_back(*item);
            if (back) back->push_back(*item);
            return true;
        }
        if (!m->IsMultiMtl()) break;
        m = m->GetSubMtl(j);
    }
    if (m->ClassID() == DOUBLESIDED_CLASS_ID)
        return WalkMaterial<Item>(m->GetSubMtl(DoubleSidedFrontSlot), j, front, nullptr, match) ||
               WalkMaterial<Item>(m->GetSubMtl(DoubleSidedBackSlot), j, nullptr, back, match);
    for (int k = 0; k < m->NumSubMtls(); ++k)
        if (WalkMaterial(m->GetSubMtl(k), j, front, back, match)) return true;
    return false;
}

}  // namespace

void Lnt4Mtl::PrepareSpecificTranspTable(RenderGlobalContext* context) {
    Lnt4MtlEx* advanced = cache.advanced;
    if (advanced) advanced->InvalidateLightStrengthTable();
    transpTable.clear();
    if (!advanced || !context || !advanced->IsSpecificTranspOn(context->time)) return;
    const std::vector<Mtl*> listed = advanced->GetTranspMaterials();
    const std::vector<float> amounts = advanced->GetTranspMaterialValues();
    bool anyAmount = false;
    // The pair a listed material marks: the id with its amount, full where the values run
    // short.
    auto listedMatch = [&](int j) {
        return [&, j](Mtl* m) -> std::optional<std::pair<int, float>> {
            const auto found = std::find(listed.begin(), listed.end(), m);
            if (found == listed.end()) return std::nullopt;
            const auto k = static_cast<std::size_t>(found - listed.begin());
            const float amount = k < amounts.size() ? amounts[k] * 0.01f : 1.0f;
            if (amount > 0.0f) anyAmount = true;
            return std::pair<int, float>(j, amount);
        };
    };
    auto ownMatch = [&](int j) {
        return [this, j](Mtl* m) -> std::optional<int> {
            return m == this ? std::optional<int>(j) : std::nullopt;
        };
    };
    SpecificTranspTable table(static_cast<std::size_t>(std::max(context->NumRenderInstances(), 0)));
    for (std::size_t i = 0; i < table.size(); ++i) {
        RenderInstance* instance = context->GetRenderInstance(static_cast<int>(i));
        if (!instance || !instance->mtl) continue;
        SpecificTranspEntry& entry = table[i];
        entry.idCount = GetMtlIDCount(instance->mtl);
        for (int j = 0; j < entry.idCount; ++j) {
            WalkMaterial(instance->mtl, j, &entry.frontListed, &entry.backListed, listedMatch(j));
            WalkMaterial(instance->mtl, j, &entry.frontOwn, &entry.backOwn, ownMatch(j));
        }
    }
    // With every listed amount at 0 there is nothing to trace.
    if (anyAmount) transpTable = std::move(table);
}

Mtl* Lnt4Mtl::GetSubMtl(int i) {
    return i >= 0 && i < NumSubMtls() ? dynamic_cast<Mtl*>(refs[REF_BASIC_MTL + i]) : nullptr;
}

void Lnt4Mtl::SetSubMtl(int i, Mtl* m) {
    if (i < 0 || i >= NumSubMtls()) return;
    ReplaceReference(REF_BASIC_MTL + i, m);
    if (i == 0) blockDesc0.InvalidateUI(mtl_basicMaterial);
    validity = NEVER;
}

MSTR Lnt4Mtl::GetSubMtlSlotName(int i) {
    return i >= 0 && i < NumSubMtls() ? MSTR(GetString(FirstSubMtlNameStringId + i)) : MSTR();
}

int Lnt4Mtl::VPDisplaySubMtl() {
    Mtl* basicMtl = GetSubMtl(0);
    return basicMtl && basicMtl->IsMultiMtl() ? 0 : -1;
}

int Lnt4Mtl::NumSubTexmaps() {
    int n = OwnSubTexmaps + 1;
    for (ReferenceTarget* entry : zoneMirror)
        if (entry) n += static_cast<Lnt4Zone*>(entry)->GetStrokeCount() + 1;
    return n;
}

Lnt4Zone* Lnt4Mtl::FindZoneSubTexmap(int i, int& inZone) {
    int first = OwnSubTexmaps;
    for (ReferenceTarget* entry : zoneMirror) {
        if (!entry) continue;
        auto* zone = static_cast<Lnt4Zone*>(entry);
        const int count = zone->GetStrokeCount() + 1;
        if (i >= first && i < first + count) {
            inZone = i - first;
            return zone;
        }
        first += count;
    }
    return nullptr;
}

Texmap* Lnt4Mtl::GetSubTexmap(int i) {
    if (i >= 0 && i < OwnSubTexmaps) return dynamic_cast<Texmap*>(refs[REF_HI_MAP + i]);
    int inZone = 0;
    if (Lnt4Zone* zone = FindZoneSubTexmap(i, inZone)) return zone->GetZoneSubTexmap(inZone);
    if (i == NumSubTexmaps() - 1 && IsOfClass(refs[REF_ADVANCED_MTL], GetLnt4MtlExDesc()))
        return static_cast<Mtl*>(refs[REF_ADVANCED_MTL])->GetSubTexmap(0);
    return nullptr;
}

void Lnt4Mtl::SetSubTexmap(int i, Texmap* map) {
    if (i >= 0 && i < OwnSubTexmaps) {
        ReplaceReference(REF_HI_MAP + i, map);
        constexpr ParamID controls[OwnSubTexmaps] = {mtl_hiMap, -1, -1, mtl_bumpMap, mtl_reflecMap};
        if (controls[i] >= 0) blockDesc0.InvalidateUI(controls[i]);
        if (i == 3) BasicBlock()->SetValue(mtl_bumpEnable, 0, map ? 1 : 0);
        if (i == 4) BasicBlock()->SetValue(mtl_reflecEnable, 0, map ? 1 : 0);
        validity = NEVER;
        return;
    }
    int inZone = 0;
    if (Lnt4Zone* zone = FindZoneSubTexmap(i, inZone)) {
        zone->SetZoneSubTexmap(inZone, map);
        return;
    }
    if (i == NumSubTexmaps() - 1 && IsOfClass(refs[REF_ADVANCED_MTL], GetLnt4MtlExDesc()))
        static_cast<Mtl*>(refs[REF_ADVANCED_MTL])->SetSubTexmap(0, map);
}

int Lnt4Mtl::MapSlotType(int i) {
    return i == 4 ? MAPSLOT_ENVIRON : MAPSLOT_TEXTURE;
}

MSTR Lnt4Mtl::GetSubTexmapSlotName(int i) {
    if (i >= 0 && i < OwnSubTexmaps) return GetString(FirstSubTexmapNameStringId + i);
    int first = OwnSubTexmaps;
    for (int z = 0; z < zoneMirror.Count(); ++z) {
        auto* zone = static_cast<Lnt4Zone*>(zoneMirror[z]);
        if (!zone) continue;
        const int count = zone->GetStrokeCount() + 1;
        if (i >= first && i < first + count) {
            wchar_t number[16];
            std::swprintf(number, 16, L"%d-", z + 1);
            return (number + zone->GetZoneSubTexmapName(i - first)).c_str();
        }
        first += count;
    }
    if (i == NumSubTexmaps() - 1 && IsOfClass(refs[REF_ADVANCED_MTL], GetLnt4MtlExDesc()))
        return static_cast<Mtl*>(refs[REF_ADVANCED_MTL])->GetSubTexmapSlotName(0);
    return MSTR();
}

Tab<ReferenceTarget*>* Lnt4Mtl::GetTabParamMirror(ParamID id) {
    return id == mtl_zones ? &zoneMirror : nullptr;
}

bool Lnt4Mtl::IsValidTabParamEntry(ReferenceTarget* target, ParamID id) {
    return id != mtl_zones || IsOfClass(target, GetLnt4ZoneDesc());
}

bool Lnt4Mtl::NeedsFrameRenderInfo(TimeValue t) {
    return IsOfClass(refs[REF_ADVANCED_MTL], GetLnt4MtlExDesc()) &&
           static_cast<Lnt4MtlEx*>(refs[REF_ADVANCED_MTL])->IsSpecificTranspOn(t);
}

bool Lnt4Mtl::NeedsObjectMotion(TimeValue t) {
    IParamBlock2* basic = BasicBlock();
    return basic && basic->GetInt(mtl_strokeAnimationEnable, t) != 0 &&
           basic->GetInt(mtl_strokeAnimationMotionOnly, t) != 0;
}

Lnt4Zone* Lnt4Mtl::GetZone(int i) {
    return i >= 0 && i < zoneMirror.Count() ? static_cast<Lnt4Zone*>(zoneMirror[i]) : nullptr;
}

std::wstring Lnt4Mtl::GetZoneName(int i) {
    if (i < 0 || i >= zoneMirror.Count()) return std::wstring();
    return GetString(ZoneNamePrefixStringId) + std::to_wstring(i + 1);
}

void Lnt4Mtl::SetZones(const Tab<Lnt4Zone*>& zones) {
    const int kept = std::min(zones.Count(), MaxZones);
    Tab<ReferenceTarget*> table;
    for (int i = 0; i < kept; ++i) {
        ReferenceTarget* zone = zones[i];
        table.Append(1, &zone);
    }
    StoreZones(table);
    if (kept < zones.Count()) {
        if (kept > 0 && zones[kept - 1]) zones[kept - 1]->SetPosMax(100.0f);
        // Zones made for this call and left out belong to nobody: end them.
        for (int i = kept; i < zones.Count(); ++i)
            if (zones[i]) zones[i]->MaybeAutoDelete();
        ShowTooManyZones();
    }
}

int Lnt4Mtl::AddZoneAt(float position) {
    if (position < 0.0f || position > 100.0f) return -1;
    const int count = zoneMirror.Count();
    if (count >= MaxZones) {
        ShowTooManyZones();
        return -1;
    }
    const TimeValue t = GetCOREInterface()->GetTime();
    // Where the new zone goes, what it covers and which ID it carries; a zone put into a gap
    // takes the ID of the zone it lies against, so it shares that zone's light colour switch.
    int at = count;
    float newMin = position;
    float newMax = 100.0f;
    int id = count > 0 && zoneMirror[count - 1] ? GetZone(count - 1)->GetZoneID() : 1;
    {
        MacroRecorderOff macroOff;
        float gapStart = 0.0f;
        for (int i = 0; i < count; ++i) {
            Lnt4Zone* zone = GetZone(i);
            if (!zone) return -1;
            const float min = zone->GetPosMin();
            const float max = zone->GetPosMax();
            if (position <= min) {
                at = i;
                id = zone->GetZoneID();
                if (position < (gapStart + min) / 2) {
                    newMin = gapStart;
                    newMax = position;
                } else {
                    newMin = position;
                    newMax = min;
                }
                break;
            }
            if (position <= max) {
                id = zone->GetZoneID();
                if (position < (min + max) / 2) {
                    at = i;
                    newMin = min;
                    newMax = position;
                    zone->SetPosMin(position);
                } else {
                    at = i + 1;
                    newMin = position;
                    newMax = max;
                    zone->SetPosMax(position);
                }
                break;
            }
            gapStart = max;
        }
        if (count == 0) newMin = 0.0f;
    }
    // The table may hold entries that are not zones; a neighbour that is not a zone counts as
    // no neighbour, so the new colour comes from the side that has one.
    Lnt4Zone* left = at > 0 ? GetZone(at - 1) : nullptr;
    Lnt4Zone* right = at < count ? GetZone(at) : nullptr;
    Color colour(0.5f, 0.5f, 0.5f);
    if (left && right) {
        colour = (ZoneColor(left, t) + ZoneColor(right, t)) * 0.5f;
    } else if (right) {
        colour = ZoneColor(right, t) * 0.5f;
    } else if (left) {
        colour = Color(1.0f, 1.0f, 1.0f) - (Color(1.0f, 1.0f, 1.0f) - ZoneColor(left, t)) * 0.5f;
    }
    Lnt4Zone* added = nullptr;
    {
        MacroRecorderOff macroOff;
        added = NewZone(newMin, newMax, id, colour);
    }
    Tab<ReferenceTarget*> table = zoneMirror;
    ReferenceTarget* entry = added;
    table.Insert(at, 1, &entry);
    StoreZones(table);
    SelectZone(at);
    return at;
}

void Lnt4Mtl::ZoneChanged(Lnt4Zone* zone) {
    if (!zone || theHold.RestoreOrRedoing()) return;
    const auto found = std::find(zoneMirror.begin(), zoneMirror.end(), zone);
    if (found == zoneMirror.end()) return;
    const int i = static_cast<int>(found - zoneMirror.begin());
    MacroRecorderOff macroOff;
    if (Lnt4Zone* previous = GetZone(i - 1)) {
        if (zone->GetPosMin() < previous->GetPosMin()) zone->SetPosMin(previous->GetPosMin());
        if (previous->GetPosMax() > zone->GetPosMin()) previous->SetPosMax(zone->GetPosMin());
    }
    if (Lnt4Zone* next = GetZone(i + 1)) {
        if (zone->GetPosMax() > next->GetPosMax()) zone->SetPosMax(next->GetPosMax());
        if (next->GetPosMin() < zone->GetPosMax()) next->SetPosMin(zone->GetPosMax());
    }
    if (i != currentZone) return;
    // The open zone rollout's spinners stop at the neighbours' new edges.
    Lnt4MtlDlgProc* proc = GetBasicDlgProc(this);
    if (IParamMap2* zoneMap = proc ? proc->GetZoneMap() : nullptr)
        SetZoneSpinnerLimits(zone, zoneMap, GetZone(i - 1), GetZone(i + 1));
}

int Lnt4Mtl::SelectZone(int index, const Tab<int>* selectionFlags) {
    if (zoneMirror.Count() == 0) return 0;
    index = std::clamp(index, 0, zoneMirror.Count() - 1);
    if (!zoneMirror[index]) return 0;
    currentZone = index;
    RefreshGradCtrls(selectionFlags);
    Lnt4MtlDlgProc* proc = GetBasicDlgProc(this);
    if (IParamMap2* zoneMap = proc ? proc->GetZoneMap() : nullptr) {
        Lnt4Zone* zone = GetZone(index);
        ShowZoneInRollout(zone, zoneMap);
        SetZoneSpinnerLimits(zone, zoneMap, GetZone(index - 1), GetZone(index + 1));
    }
    return 1;
}

void Lnt4Mtl::RefreshGradCtrls(const Tab<int>* selectionFlags) {
    if (Lnt4MtlGradDlgProc* proc = GetGradDlgProc(this)) proc->RefreshFromMaterial(selectionFlags);
}

std::span<ParamBlockDesc2* const> GetLnt4MtlBlockDescs() {
    return blockDescs;
}
