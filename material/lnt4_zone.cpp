#include "material/lnt4_zone.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include <hold.h>
#include <imtl.h>
#include <ioapi.h>
#include <iparamb2.h>
#include <iparamm2.h>
#include <plugapi.h>
#include <ref.h>
#include <windows.h>

#include "frame/blend_color.h"
#include "frame/language.h"
#include "frame/list_container.h"
#include "frame/lnt4_class_desc.h"
#include "frame/module_seams.h"
#include "frame/notification_registration.h"
#include "frame/reference_holder.h"
#include "frame/tab_params.h"
#include "frame/text_format.h"
#include "material/lnt4_mtl.h"
#include "material/lnt4_stroke.h"
#include "material/lnt4_zone_dlg_proc.h"

namespace {

constexpr int ClassNameId = 10400;
constexpr int ColorMapNameId = 10490;
constexpr int StrokeNameId = 10491;

TabParamAccessor<Texmap*> strokesAccessor;

// The plug-in's own maps that live in the map slots only to be shared and edited: as
// textures they evaluate to nothing, so among strokes they draw nothing.
bool DrawsNothing(Texmap* map) {
    return IsOfClass(map, GetLnt4BrushDesc()) || IsOfClass(map, GetLnt4BrushDetailDesc()) ||
           IsOfClass(map, GetLnt4LineReductionDesc());
}

// clang-format off
ParamBlockDesc2 zoneBlockDesc(
    0, L"basic", 0, nullptr, P_AUTO_CONSTRUCT | P_AUTO_UI, Lnt4Zone::BlockRef,
    9127, 10401, 0, 0, nullptr,
    zone_ID, L"ID", TYPE_INT, 0, 420, p_default, 1, p_range, 1, 8,
        p_ui, TYPE_SPINNER, EDITTYPE_INT, 1039, 1040, 1.0f, p_end,
    zone_posMin, L"posMin", TYPE_FLOAT, 0, 410, p_default, 0.0f, p_range, 0.0, 100.0,
        p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, 1011, 1014, 0.1f, p_end,
    zone_posMax, L"posMax", TYPE_FLOAT, 0, 411, p_default, 100.0f, p_range, 0.0, 100.0,
        p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, 1012, 1015, 0.1f, p_end,
    zone_enable, L"enable", TYPE_BOOL, P_ANIMATABLE, 412, p_default, true,
        p_ui, TYPE_SINGLECHEKBOX, 1002, p_end,
    zone_color, L"color", TYPE_RGBA, P_ANIMATABLE, 413, p_default, Color(0.5f, 0.5f, 0.5f),
        p_ui, TYPE_COLORSWATCH, 1003, p_end,
    zone_mapOpacity, L"mapOpacity", TYPE_FLOAT, P_ANIMATABLE, 414, p_default, 100.0f,
        p_range, 0.0, 100.0, p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, 1004, 1005, 0.1f, p_end,
    zone_mapEnable, L"mapEnable", TYPE_BOOL, P_ANIMATABLE, 415, p_default, true,
        p_ui, TYPE_SINGLECHEKBOX, 1006, p_end,
    zone_blendMode, L"blendMode", TYPE_INT, 0, 417, p_default, 0, p_range, 0, BlendModeCount - 1,
        p_end,
    zone_blendAmount, L"blendAmount", TYPE_FLOAT, P_ANIMATABLE, 418, p_default, 100.0f,
        p_range, 0.0, 100.0, p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, 1008, 1013, 0.1f, p_end,
    zone_strokesEnable, L"strokesEnable", TYPE_BOOL_TAB, 0, P_VARIABLE_SIZE, 419, p_default, false,
        p_end,
    zone_strokes, L"strokes", TYPE_TEXMAP_TAB, 0, P_VARIABLE_SIZE, 421,
        p_accessor, &strokesAccessor, p_end,
    zone_colorMap, L"colorMap", TYPE_TEXMAP, P_OWNERS_REF, 416, p_refno, Lnt4Zone::ColorMapRef,
        p_subtexno, 0, p_end,
    p_end);
// clang-format on
ParamBlockDesc2* const zoneBlockDescs[] = {&zoneBlockDesc};

float EaseWidth(float x, int mode) {
    if (mode == 1) return 1.0f - (1.0f - x) * (1.0f - x);
    if (mode == 2) return x * x;
    return x;
}

Tab<int> GetIntTabParam(IParamBlock2* block, ParamID id) {
    Tab<int> out;
    if (!block) return out;
    out.SetCount(block->Count(id));
    for (int i = 0; i < out.Count(); ++i)
        out[i] = block->GetInt(id, 0, i);
    return out;
}

void SetIntTabParam(const Tab<int>& values, IParamBlock2* block, ParamID id) {
    if (!block) return;
    block->SetCount(id, 0);
    block->SetCount(id, values.Count());
    for (int i = 0; i < values.Count(); ++i)
        block->SetValue(id, 0, values[i], i);
}

// The stroke-set clipboard of the module.
struct StrokeClipboard {
    ReferenceHolder<ReferenceTarget> maps;
    Tab<int> flags;
};

StrokeClipboard& StrokeClipboardOfModule() {
    static StrokeClipboard clipboard;
    return clipboard;
}

void ClearStrokeClipboardOnSceneChange(void*, NotifyInfo*) {
    ClearZoneStrokeClipboard();
}

NotificationRegistration clearStrokesAtReset(ClearStrokeClipboardOnSceneChange,
                                             NOTIFY_SYSTEM_PRE_RESET);
NotificationRegistration clearStrokesAtNew(ClearStrokeClipboardOnSceneChange,
                                           NOTIFY_SYSTEM_PRE_NEW);
NotificationRegistration clearStrokesAtOpen(ClearStrokeClipboardOnSceneChange,
                                            NOTIFY_FILE_PRE_OPEN);

}  // namespace

CDescLnt4Zone::CDescLnt4Zone()
    : Lnt4ClassDesc({.internalName = L"Lintra4_Zone",
                     .classId = Class_ID(0x06bd2229, 0x7d7d6ca5),
                     .superClassId = REF_TARGET_CLASS_ID,
                     .isPublic = true,
                     .displayNameId = ClassNameId}) {}

void* CDescLnt4Zone::Create(BOOL /*loading*/) {
    return CreateObject<Lnt4Zone>();
}

Lnt4Zone::Lnt4Zone() {
    GetLnt4ZoneDesc()->MakeAutoParamBlocks(this);
    Reset();
}

Lnt4Zone::~Lnt4Zone() {
    DeleteAllRefs();
}

Class_ID Lnt4Zone::ClassID() {
    return GetLnt4ZoneDesc()->ClassID();
}

SClass_ID Lnt4Zone::SuperClassID() {
    return REF_TARGET_CLASS_ID;
}

void Lnt4Zone::GetClassName(MSTR& s) {
    const wchar_t* name = GetString(ClassNameId);
    s = name ? name : L"";
}

Animatable* Lnt4Zone::SubAnim(int i) {
    return i == BlockRef || i == ColorMapRef ? GetReference(i) : nullptr;
}

MSTR Lnt4Zone::SubAnimName(int i) {
    if (i != ColorMapRef) return MSTR();
    const wchar_t* name = GetString(ColorMapNameId);
    return name ? name : L"";
}

IParamBlock2* Lnt4Zone::GetParamBlock(int i) {
    return i == 0 ? block : nullptr;
}

IParamBlock2* Lnt4Zone::GetParamBlockByID(short id) {
    return block && block->ID() == id ? block : nullptr;
}

RefTargetHandle Lnt4Zone::GetReference(int i) {
    if (i == BlockRef) return block;
    if (i == ColorMapRef) return colorMap;
    return nullptr;
}

void Lnt4Zone::SetReference(int i, RefTargetHandle target) {
    if (i == BlockRef) {
        block = dynamic_cast<IParamBlock2*>(target);
    } else if (i == ColorMapRef) {
        colorMap = dynamic_cast<Texmap*>(target);
        RefreshZoneRollout();
    }
}

IOResult Lnt4Zone::Load(ILoad* iload) {
    const IOResult result = ReferenceTarget::Load(iload);
    iload->RegisterPostLoadCallback(this);
    return result;
}

void Lnt4Zone::proc(ILoad* /*iload*/) {
    RebuildStrokeMirror();
    ReportStrokesThatDrawNothing();
}

// Said once per zone, by the load or the first render that meets such a stroke: the
// stroke stays, as every texture map does, but leaves no mark.
void Lnt4Zone::ReportStrokesThatDrawNothing() {
    if (reportedSilentStroke) return;
    for (int i = 0; i < strokeMirror.Count(); ++i) {
        Texmap* map = strokeMirror[i];
        if (!map || !DrawsNothing(map)) continue;
        MSTR className;
        map->GetClassName(className);
        OutputDebugStringA(Lnt4Text::Format("Lintra: stroke %d of a toon material's zone is "
                                            "\"%s\" (%s), a map that draws no stroke\n",
                                            GetStrokeCount() - i,
                                            Lnt4Text::ToUtf8(map->GetName().data()).c_str(),
                                            Lnt4Text::ToUtf8(className.data()).c_str())
                               .c_str());
        reportedSilentStroke = true;
        return;
    }
}

RefResult Lnt4Zone::NotifyRefChanged(const Interval& /*changeInt*/, RefTargetHandle hTarget,
                                     PartID& /*partID*/, RefMessage message, BOOL /*propagate*/) {
    if (message == REFMSG_CHANGE) {
        validity = NEVER;
        if (block && hTarget == block) {
            const ParamID changed = block->LastNotifyParamID();
            // -1: every entry, as the change may be any entry of a table.
            if (IParamMap2* map = block->GetMap()) map->Invalidate(changed, -1);
            if (Lnt4ZoneDlgProc* proc = GetZoneDlgProc(this)) {
                // Edited in the material's zone rollout: the neighbours make room and the
                // gradation control shows the new edges and colour.
                const bool edge = changed == zone_posMin || changed == zone_posMax;
                if (Lnt4Mtl* mtl = proc->GetMaterial()) {
                    if (edge && linkNeighbours) mtl->ZoneChanged(this);
                    if (edge || changed == zone_color) mtl->RefreshGradCtrls();
                }
                if (changed == zone_blendMode) proc->SelectBlendModeInCombo();
                if (changed == zone_strokesEnable || changed == zone_strokes)
                    proc->ScheduleStrokeRowsRefresh(100);
            }
        }
    } else if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED) {
        NotifyChanged(this);
    }
    return REF_SUCCEED;
}

ReferenceTarget* Lnt4Zone::Clone(RemapDir& remap) {
    auto* clone = new Lnt4Zone();  // the remap's caller takes ownership
    {
        SuspendAll suspend(TRUE, TRUE);
        for (int i = 0; i < RefCount; ++i)
            clone->ReplaceReference(i, remap.CloneRef(GetReference(i)));
        if (clone->block) clone->block->SetOwner(clone);
        clone->RebuildStrokeMirror();
    }
    BaseClone(this, clone, remap);
    return clone;
}

void Lnt4Zone::RebuildStrokeMirror() {
    if (Tab<PB2Value>* strokes = block ? block->GetTab(zone_strokes) : nullptr)
        TabParamAccessor<Texmap*>::Rebuild(*this, strokeMirror, *strokes, zone_strokes);
    else
        strokeMirror.SetCount(0);
}

Tab<Texmap*>* Lnt4Zone::GetTabParamMirror(ParamID id) {
    return id == zone_strokes ? &strokeMirror : nullptr;
}

bool Lnt4Zone::IsValidTabParamEntry(ReferenceTarget* target, ParamID id) {
    return id != zone_strokes || (target && target->SuperClassID() == TEXMAP_CLASS_ID);
}

void Lnt4Zone::Reset() {
    validity = NEVER;
    if (block) block->ResetAll();
    DeleteReference(ColorMapRef);
    validity = NEVER;
    RefreshZoneRollout();
    strokeScroll = 0;
}

void Lnt4Zone::RefreshZoneRollout() {
    if (Lnt4ZoneDlgProc* proc = GetZoneDlgProc(this)) proc->ScheduleStrokeRowsRefresh(100);
}

void Lnt4Zone::Update(TimeValue t, Interval& valid) {
    if (validity.InInterval(t)) {
        valid &= validity;
        return;
    }
    validity = FOREVER;
    if (block) {
        // Presets, clipboards and scenes may hold any value; render threads index tables
        // with these, so values outside them become -1 here: no light switch, no blend.
        const int id = block->GetInt(zone_ID, t, validity);
        cache.id = id >= 1 && id <= 8 ? id - 1 : -1;
        cache.posMin = block->GetFloat(zone_posMin, t, validity) * 0.01f;
        cache.posMax = block->GetFloat(zone_posMax, t, validity) * 0.01f;
        cache.enable = block->GetInt(zone_enable, t, validity);
        cache.color = block->GetColor(zone_color, t, validity);
        cache.mapOpacity = block->GetFloat(zone_mapOpacity, t, validity);
        cache.mapEnable = block->GetInt(zone_mapEnable, t, validity);
        const int mode = block->GetInt(zone_blendMode, t, validity);
        cache.blendMode = mode >= 0 && mode < BlendModeCount ? mode : -1;
        cache.blendAmount = block->GetFloat(zone_blendAmount, t, validity);
    }
    enabledStrokes.ZeroCount();
    enabledToonStrokes.clear();
    const int flagCount = block ? block->Count(zone_strokesEnable) : 0;
    for (int i = 0; i < GetStrokeCount(); ++i) {
        const bool on = i >= flagCount || block->GetInt(zone_strokesEnable, t, validity, i) != 0;
        Texmap* stroke = strokeMirror[i];
        if (!on || !stroke) continue;
        enabledStrokes.Append(1, &stroke);
        enabledToonStrokes.push_back(dynamic_cast<Lnt4Stroke*>(stroke));
    }
    ReportStrokesThatDrawNothing();
    if (colorMap) colorMap->Update(t, validity);
    for (Texmap* stroke : enabledStrokes)
        stroke->Update(t, validity);
    valid &= validity;
}

float Lnt4Zone::GetPosMin() {
    return block ? block->GetFloat(zone_posMin, 0) : 0.0f;
}

void Lnt4Zone::SetPosMin(float value) {
    if (block) block->SetValue(zone_posMin, 0, value);
}

float Lnt4Zone::GetPosMax() {
    return block ? block->GetFloat(zone_posMax, 0) : 0.0f;
}

void Lnt4Zone::SetPosMax(float value) {
    if (block) block->SetValue(zone_posMax, 0, value);
}

int Lnt4Zone::GetZoneEnable(TimeValue t) {
    return block ? block->GetInt(zone_enable, t) : 0;
}

void Lnt4Zone::GetColor(Color& out, TimeValue t) {
    if (block) out = block->GetColor(zone_color, t);
}

void Lnt4Zone::SetZoneColor(const Color& colour, TimeValue t) {
    Point3 value(colour);
    if (block) block->SetValue(zone_color, t, value);
}

float Lnt4Zone::GetMapOpacity(TimeValue t) {
    return block ? block->GetFloat(zone_mapOpacity, t) : 0.0f;
}

int Lnt4Zone::GetMapEnable(TimeValue t) {
    return block ? block->GetInt(zone_mapEnable, t) : 0;
}

int Lnt4Zone::GetBlendMode(TimeValue t) {
    return block ? block->GetInt(zone_blendMode, t) : 0;
}

void Lnt4Zone::SetBlendMode(int mode, TimeValue t) {
    if (block) block->SetValue(zone_blendMode, t, mode);
}

float Lnt4Zone::GetBlendAmount(TimeValue t) {
    return block ? block->GetFloat(zone_blendAmount, t) : 0.0f;
}

int Lnt4Zone::GetZoneID() {
    return block ? block->GetInt(zone_ID, 0) : 1;
}

void Lnt4Zone::SetZoneID(int id) {
    if (block) block->SetValue(zone_ID, 0, id);
}

int Lnt4Zone::GetStrokeCount() {
    return strokeMirror.Count();
}

Texmap* Lnt4Zone::GetStroke(int i) {
    return i >= 0 && i < strokeMirror.Count() ? strokeMirror[i] : nullptr;
}

int Lnt4Zone::IsStrokeEnabled(int i, TimeValue t) {
    if (!block || i >= block->Count(zone_strokesEnable)) return 1;
    return block->GetInt(zone_strokesEnable, t, i);
}

void Lnt4Zone::SetStrokeEnabled(int value, int i, TimeValue t) {
    if (block) block->SetValue(zone_strokesEnable, t, value, i);
}

std::wstring Lnt4Zone::GetStrokeName(int i) {
    const wchar_t* label = GetString(StrokeNameId);
    return std::wstring(label ? label : L"") + std::to_wstring(GetStrokeCount() - i);
}

Tab<ReferenceTarget*> Lnt4Zone::GetStrokeList() {
    Tab<ReferenceTarget*> out;
    GetTabParam(out, block, zone_strokes);
    return out;
}

void Lnt4Zone::SetStrokeList(const Tab<ReferenceTarget*>& strokes) {
    SetTabParam(strokes, block, zone_strokes);
}

Tab<int> Lnt4Zone::GetStrokeEnableList() {
    return GetIntTabParam(block, zone_strokesEnable);
}

void Lnt4Zone::SetStrokeEnableList(const Tab<int>& flags) {
    SetIntTabParam(flags, block, zone_strokesEnable);
}

void Lnt4Zone::SetStrokeCount(int n) {
    n = std::min(n, MaxStrokes);
    const int count = GetStrokeCount();
    if (n < 0 || n == count) return;
    const Tab<ReferenceTarget*> oldStrokes = GetStrokeList();
    const Tab<int> oldFlags = GetStrokeEnableList();
    Tab<ReferenceTarget*> strokes;
    strokes.SetCount(n);
    Tab<int> flags;
    flags.SetCount(n);
    std::fill(flags.begin(), flags.end(), 1);
    // Keep the bottom strokes; new ones go on top.
    const int kept = std::min(n, count);
    for (int i = 0; i < kept; ++i) {
        const int from = count - kept + i, to = n - kept + i;
        strokes[to] = oldStrokes[from];
        if (from < oldFlags.Count()) flags[to] = oldFlags[from];
    }
    // Each new stroke is named after its display number at creation.
    for (int i = 0; i < n - kept; ++i) {
        auto* stroke = static_cast<ReferenceTarget*>(GetLnt4StrokeDesc()->Create(FALSE));
        if (auto* map = dynamic_cast<MtlBase*>(stroke))
            map->SetName((L"#" + std::to_wstring(n - i)).c_str());
        strokes[i] = stroke;
    }
    strokeScroll = 0;
    SetStrokeList(strokes);
    SetStrokeEnableList(flags);
}

void Lnt4Zone::DeleteStrokes(const BitArray& selection) {
    const Tab<ReferenceTarget*> oldStrokes = GetStrokeList();
    const Tab<int> oldFlags = GetStrokeEnableList();
    Tab<ReferenceTarget*> strokes;
    Tab<int> flags;
    for (int i = 0; i < oldStrokes.Count(); ++i) {
        // Only strokes the selection reaches and leaves clear are kept.
        if (i >= selection.GetSize() || selection[i]) {
            if (i < strokeScroll) --strokeScroll;
            continue;
        }
        int flag = i < oldFlags.Count() ? oldFlags[i] : 1;
        ReferenceTarget* stroke = oldStrokes[i];
        strokes.Append(1, &stroke);
        flags.Append(1, &flag);
    }
    strokeScroll = std::max(std::min(strokeScroll, strokes.Count() - StrokeRows), 0);
    SetStrokeList(strokes);
    SetStrokeEnableList(flags);
}

void Lnt4Zone::SetStrokeScroll(int first) {
    strokeScroll = std::max(std::min(first, GetStrokeCount() - StrokeRows), 0);
    if (Lnt4ZoneDlgProc* proc = GetZoneDlgProc(this)) proc->ScheduleStrokeRowsRefresh(1);
}

Texmap* Lnt4Zone::GetZoneSubTexmap(int i) {
    if (i == 0) return colorMap;
    return i >= 1 && i <= GetStrokeCount() ? GetStroke(i - 1) : nullptr;
}

void Lnt4Zone::SetZoneSubTexmap(int i, Texmap* map) {
    if (i == 0)
        ReplaceReference(ColorMapRef, map);
    else if (i >= 1 && i <= GetStrokeCount() && block)
        block->SetValue(zone_strokes, 0, static_cast<ReferenceTarget*>(map), i - 1);
    validity = NEVER;
    RefreshZoneRollout();
}

std::wstring Lnt4Zone::GetZoneSubTexmapName(int i) {
    if (i == 0) return SubAnimName(ColorMapRef).data();
    return i >= 1 && i <= GetStrokeCount() ? GetStrokeName(i - 1) : std::wstring();
}

ZoneTrapezoid GetZoneTrapezoid(const Lnt4Zone* zone, const Lnt4Zone* previousZone,
                               const Lnt4Zone* nextZone) {
    ZoneTrapezoid t;
    t.a = previousZone ? previousZone->CachedPosMax() : 0.0f;
    t.b = nextZone ? nextZone->CachedPosMin() : 1.0f;
    t.empty = t.a == t.b;
    if (t.empty) return t;
    t.lo = zone->CachedPosMin();
    t.hi = zone->CachedPosMax();
    // The end zones cover everything beyond the ends they touch.
    if (t.a == 0.0f && t.lo == 0.0f) t.a = t.lo = -10000.0f;
    if (t.b == 1.0f && t.hi == 1.0f) t.b = t.hi = 10000.0f;
    t.rises = !(t.lo == t.a);
    t.falls = !(t.hi == t.b);
    return t;
}

float GetZoneWeight(const Lnt4Zone* zone, float position, bool filter, float halfWidth,
                    const Lnt4Zone* previousZone, const Lnt4Zone* nextZone) {
    return TrapezoidWeight(GetZoneTrapezoid(zone, previousZone, nextZone), position, filter,
                           halfWidth);
}

float GetZoneWidth(const Lnt4Zone* zone, const Lnt4Zone* previousZone, const Lnt4Zone* nextZone,
                   int mode) {
    float a = previousZone ? previousZone->CachedPosMax() : 0.0f;
    float b = nextZone ? nextZone->CachedPosMin() : 1.0f;
    if (a == b) return 0.0f;
    float lo = zone->CachedPosMin(), hi = zone->CachedPosMax();
    a = EaseWidth(a, mode), b = EaseWidth(b, mode);
    lo = EaseWidth(lo, mode), hi = EaseWidth(hi, mode);
    return (hi - lo) + ((lo - a) + (b - hi)) * 0.5f;
}

AColor EvalZoneMapColor(const Lnt4Zone* zone, ShadeContext& sc) {
    const AColor m = zone->ColorMap()->EvalColor(sc);
    const float k = zone->Cached().mapOpacity * 0.01f;
    return AColor(m.r * k, m.g * k, m.b * k, m.a * k);
}

AColor& CompositeZoneStrokes(const Lnt4Zone* zone, AColor& out, const Color& baseColour,
                             float opacity, int animationIndex, float strokeScale,
                             ShadeContext& sc) {
    Color accum = baseColour;
    Color result(0.0f, 0.0f, 0.0f);
    float coverage = 0.0f;
    const std::span<Texmap* const> strokes = zone->EnabledStrokes();
    const std::vector<Lnt4Stroke*>& toonStrokes = zone->enabledToonStrokes;
    for (std::size_t k = strokes.size(); k-- > 0;) {
        Texmap* map = strokes[k];
        if (!map) continue;
        AColor c;
        int mode = 0;
        if (Lnt4Stroke* stroke = k < toonStrokes.size() ? toonStrokes[k] : nullptr) {
            stroke->EvalStrokeColor(sc, c, mode, animationIndex, strokeScale);
        } else {
            c = map->EvalColor(sc);
            if (c.a > 0.0f) c = AColor(c.r / c.a, c.g / c.a, c.b / c.a, c.a);
        }
        const float alpha = c.a * opacity;
        if (alpha <= 0.0f) continue;
        const Color previous = accum;
        BlendColor(accum, Color(c.r, c.g, c.b), ZoneBlendModeNameId(mode));
        BlendColorWithAmount(result, accum, alpha, NormalBlendNameId);
        coverage += (1.0f - coverage) * alpha;
        accum = accum + (previous - accum) * (1.0f - alpha);
    }
    out = AColor(result.r, result.g, result.b, coverage);
    return out;
}

void TossStrokeCaches(const Lnt4Zone* zone, ShadeContext& sc) {
    for (Texmap* stroke : zone->EnabledStrokes())
        sc.TossCache(stroke);
}

void BlendZoneColor(const Lnt4Zone* zone, Color& out, const Color& base, TimeValue /*t*/) {
    out = base;
    const Lnt4Zone::Cache& c = zone->Cached();
    if (c.enable)
        BlendColorWithAmount(out, c.color, c.blendAmount * 0.01f, ZoneBlendModeNameId(c.blendMode));
}

void CopyZoneStrokes(Lnt4Zone* zone) {
    StrokeClipboard& clipboard = StrokeClipboardOfModule();
    const Tab<ReferenceTarget*> strokes = zone->GetStrokeList();
    clipboard.maps.SetReferenceList(
        std::span<ReferenceTarget* const>(strokes.begin(), strokes.end()));
    clipboard.flags = zone->GetStrokeEnableList();
}

void PasteZoneStrokes(Lnt4Zone* zone, bool instance) {
    StrokeClipboard& clipboard = StrokeClipboardOfModule();
    Tab<ReferenceTarget*> strokes;
    strokes.SetCount(clipboard.maps.Count());
    for (int i = 0; i < strokes.Count(); ++i) {
        ReferenceTarget* map = clipboard.maps.Get(i);
        strokes[i] = instance || !map ? map : static_cast<ReferenceTarget*>(CloneRefHierarchy(map));
    }
    zone->SetStrokeList(strokes);
    zone->SetStrokeEnableList(clipboard.flags);
}

int GetZoneStrokeClipboardCount() {
    return StrokeClipboardOfModule().maps.Count();
}

void ClearZoneStrokeClipboard() {
    StrokeClipboardOfModule().maps.SetCount(0);
    StrokeClipboardOfModule().flags.ZeroCount();
}

std::span<ParamBlockDesc2* const> GetLnt4ZoneBlockDescs() {
    return zoneBlockDescs;
}
