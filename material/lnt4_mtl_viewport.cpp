/*
 * Connects the toon material to the host viewport. Lnt4MtlViewport::GetInterface hands out three
 * parts by interface id: a shading-model switch kept only in the material's MTL_HW_MAT_ENABLED
 * flag, a parameter translator, and a shader manager created at the first request. The translator
 * answers the hardware shader's named values from the material cache, the Basic Material reference
 * and the display override. The Lnt4Mtl colour getters serve the standard display and forward to
 * the Basic Material while the shared legacy mode is non-zero. The mode stays 0 until
 * ReadLegacyViewportMode has run.
 */
#include "material/lnt4_mtl_viewport.h"

#include <algorithm>
#include <cwchar>
#include <string_view>

#include <Graphics/IShaderManager.h>
#include <IUtilityPanel.h>
#include <imtl.h>
#include <maxapi.h>

#include "frame/ini_handler.h"
#include "frame/lnt4_class_desc.h"
#include "frame/module_seams.h"
#include "frame/stored_names.h"
#include "material/display_override.h"
#include "material/lnt4_mtl.h"
#include "material/lnt4_mtl_ex.h"
#include "material/lnt4_zone.h"
#include "material/stored_names.h"
#include "material/toon_color_math.h"

namespace {

// Shared by every material; only ReadLegacyViewportMode writes it, and LegacyMaterial and
// GetLegacyViewportMode read it.
int legacyViewportMode = 0;

// Shown in the viewport: the first eight zones of the table.
constexpr int ViewportZoneCount = 8;
// Passed to CreateShaderManager as the manager type.
constexpr int ViewportShaderType = 1;
// Scales the cached highlight orientation before the shader reads it.
constexpr float OrientationToViewport = 0.5555556f;

// Null when the Basic Material reference slot is empty, and every caller here checks for that
// before using the result.
Mtl* BasicMaterial(Lnt4Mtl& mtl) {
    return static_cast<Mtl*>(mtl.GetReference(Lnt4Mtl::REF_BASIC_MTL));
}

// The Basic Material whose getters answer instead, in legacy mode; none otherwise.
Mtl* LegacyMaterial(Lnt4Mtl& mtl) {
    return legacyViewportMode != 0 ? BasicMaterial(mtl) : nullptr;
}

// The caller's buffer must hold four floats; alpha is always written as 1.
void WriteColor(void* value, const Color& c) {
    auto* out = static_cast<float*>(value);
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = 1.0f;
}

void WriteFloat(void* value, float v) {
    *static_cast<float*>(value) = v;
}

void WriteInt(void* value, int v) {
    *static_cast<int*>(value) = v;
}

// The zone table index that ends name after prefix ("zoneColor3" → 3); -1 when name is not
// the prefix and one digit below ViewportZoneCount.
int ZoneIndexOf(std::wstring_view name, std::wstring_view prefix) {
    // With prefix "zoneColor": "zoneColor7" passes the size check and 7 is below 8, so it gives 7;
    // "zoneColor8" gives -1; "zoneColor12" fails the size check and gives -1.
    if (name.size() != prefix.size() + 1 || !name.starts_with(prefix)) return -1;
    const wchar_t digit = name.back();
    return digit >= L'0' && digit < L'0' + ViewportZoneCount ? digit - L'0' : -1;
}

// Null when the host offers no creator, and both callers check for that.
IShaderManagerCreator* ShaderManagerCreator() {
    return static_cast<IShaderManagerCreator*>(
        GetCOREInterface(ISHADER_MANAGER_CREATOR_INTERFACE_ID));
}

}  // namespace

int GetLegacyViewportMode() {
    return legacyViewportMode;
}

void ReadLegacyViewportMode(void* /*param*/, NotifyInfo* /*info*/) {
    LintraIni ini;
    ReadIniInt(ini, MaterialSection, LegacyViewportModeKey, legacyViewportMode);
}

bool GeneralMaterialViewportShading::IsShadingModelSupported(ShadingModel model) const {
    return model == Standard || model == Hardware;
}

IMaterialViewportShading::ShadingModel GeneralMaterialViewportShading::GetCurrentShadingModel()
    const {
    // The flag is the only state, so the model follows any other code that sets or clears it.
    return owner.TestMtlFlag(MTL_HW_MAT_ENABLED) ? Hardware : Standard;
}

bool GeneralMaterialViewportShading::SetCurrentShadingModel(ShadingModel model) {
    if (!IsShadingModelSupported(model)) return false;
    // Returning early skips an unneeded redraw.
    if (model == GetCurrentShadingModel()) return true;
    owner.SetMtlFlag(MTL_HW_MAT_ENABLED, model == Hardware);
    Interface7* core = GetCOREInterface7();
    // Redraws at the current time so the viewports show the new model at once.
    core->RedrawViews(core->GetTime());
    return true;
}

bool ToonParameterTranslator::GetParameterValue(const TimeValue t, const wchar_t* shaderParamName,
                                                void* value, ShaderParameterType /*type*/) {
    // A null name or null output buffer is refused before anything is written.
    if (!shaderParamName || !value) return false;
    // Copied so each comparison against the name constants is a plain string equality.
    const std::wstring name = shaderParamName;
    const ToonMtlCache& c = owner.Cache();
    const bool override = GetDisplayOverride().viewportSwitch != 0;
    Mtl* basic = BasicMaterial(owner);
    if (name == ShaderOpacity) {
        // Opacity is 1 minus the Basic Material's transparency, so 0.25 gives 0.75; without a
        // Basic Material the result is 1.
        WriteFloat(value, basic ? 1.0f - basic->GetXParency(0, FALSE) : 1.0f);
    } else if (name == ShaderGlobalAmbient) {
        // The validity interval that GetAmbient narrows is not used afterwards.
        Interval valid = FOREVER;
        WriteColor(value, GetCOREInterface()->GetAmbient(t, valid));
    } else if (name == ShaderBaseShading) {
        WriteFloat(value, c.shade);
    } else if (name == ShaderBaseAmbient) {
        WriteColor(value, basic ? basic->GetAmbient(0, FALSE) : Color(0.0f, 0.0f, 0.0f));
    } else if (name == ShaderBaseDiffuse) {
        WriteColor(value, basic ? basic->GetDiffuse(0, FALSE) : Color(0.0f, 0.0f, 0.0f));
    } else if (name == ShaderBaseSelfIllumColor) {
        WriteColor(value, basic ? basic->GetSelfIllumColor(0, FALSE) : Color(0.0f, 0.0f, 0.0f));
    } else if (name == ShaderBaseSelfIllum) {
        WriteFloat(value, basic ? basic->GetSelfIllum(0, FALSE) : 0.0f);
    } else if (name == ShaderBaseSelfIllumColorOn) {
        WriteInt(value, basic ? basic->GetSelfIllumColorOn(0, FALSE) : 0);
    } else if (name == ShaderHiColor) {
        // While the display override is on, the highlight colour comes from it, and the blend and
        // alpha below are pinned to 0 and 1.
        WriteColor(value, override ? GetDisplayOverride().hiColor : c.hiColor);
    } else if (name == ShaderHiBlend) {
        WriteInt(value, override ? 0 : c.hiBlend);
    } else if (name == ShaderHiAlpha) {
        WriteFloat(value, override ? 1.0f : c.hiAlpha);
    } else if (name == ShaderHiLevel) {
        WriteFloat(value, c.hiLevel);
    } else if (name == ShaderHiGloss) {
        WriteFloat(value, c.hiGloss);
    } else if (name == ShaderHiAniso) {
        WriteFloat(value, c.hiAniso);
    } else if (name == ShaderHiSharp) {
        WriteFloat(value, c.hiSharp);
    } else if (name == ShaderHiOrient) {
        WriteFloat(value, c.hiOrient * OrientationToViewport);
    } else if (name == ShaderGradOffsetAmount) {
        // Non-zero only when the offset is enabled and the advanced material has a first sub-map.
        const bool mapped = c.ex.gradOffsetEnable && c.advanced && c.advanced->GetSubTexmap(0);
        WriteFloat(value, mapped ? c.ex.gradOffsetAmount : 0.0f);
    } else if (name == ShaderGradOffsetMapofs) {
        WriteFloat(value, c.ex.gradOffsetMapOffset);
    } else if (name == ShaderBumpAmount) {
        // 0 when bump is disabled or no bump map is set.
        WriteFloat(value, c.bumpEnable && c.bumpMap ? c.bumpAmount : 0.0f);
    } else if (name == ShaderBumpHiDisable) {
        WriteInt(value, c.bumpHiDisable ? 1 : 0);
    } else if (name == ShaderReflecAmount) {
        // Needs both the material's texture-display flag and an enabled reflection; the reflection
        // map must also be set.
        const bool shown = owner.TestMtlFlag(MTL_TEX_DISPLAY_ENABLED) && c.reflecEnable;
        WriteFloat(value, shown && c.reflecMap ? c.reflecAmount : 0.0f);
    } else {
        // Every other name goes to the zone lookup, whose false result for an unknown name is
        // passed on unchanged.
        return ZoneValue(t, name, value);
    }
    return true;
}

// Each is() call both tests a prefix and, on a match, sets i and z, so every branch body reads the
// zone found by its own test. An index below 8 but past the table's end leaves z null, and each
// branch then writes its own default.
bool ToonParameterTranslator::ZoneValue(TimeValue t, const std::wstring& name, void* value) {
    const DisplayOverride& display = GetDisplayOverride();
    const bool override = display.viewportSwitch != 0;
    const bool texturesShown = owner.TestMtlFlag(MTL_TEX_DISPLAY_ENABLED) != FALSE;
    int i = -1;
    Lnt4Zone* z = nullptr;
    auto is = [&](std::wstring_view prefix) {
        i = ZoneIndexOf(name, prefix);
        if (i < 0) return false;
        // With 3 zones, "zoneColor5" gives i = 5 and z = null.
        z = i < owner.GetZoneCount() ? owner.GetZone(i) : nullptr;
        return true;
    };
    if (is(ShaderZoneColor)) {
        // Under the override, indices above 3 reuse entry 3; for example, i = 6 gives min(6, 3) =
        // 3.
        Color colour(0.0f, 0.0f, 0.0f);  // a missing zone reads black
        if (override)
            colour = display.zoneColors[static_cast<std::size_t>(std::min(i, 3))];
        else if (z)
            z->GetColor(colour, t);
        WriteColor(value, colour);
    } else if (is(ShaderZoneBlendType)) {
        WriteInt(value, override || !z ? 0 : z->GetBlendMode(t));
    } else if (is(ShaderZoneBlendAmount)) {
        const bool on = z && z->GetZoneEnable(t) != 0;
        // The blend amount is stored as a percentage, so 40 becomes 0.4. The override forces 1,
        // and a disabled or missing zone gives 0.
        WriteFloat(value, override ? 1.0f : on ? z->GetBlendAmount(t) * 0.01f : 0.0f);
    } else if (is(ShaderZonePosMin)) {
        // A missing zone reads 1 for both its minimum and maximum position.
        WriteFloat(value, z ? z->GetPosMin() * 0.01f : 1.0f);
    } else if (is(ShaderZonePosMax)) {
        WriteFloat(value, z ? z->GetPosMax() * 0.01f : 1.0f);
    } else if (is(ShaderZoneMapBlend)) {
        const float opacity = z ? z->GetMapOpacity(t) : 0.0f;
        const bool shown = texturesShown && z && z->GetZoneSubTexmap(0) && z->GetMapEnable(t) != 0;
        // The map opacity percentage becomes a fraction (50 gives 0.5) only when it is positive
        // and the map is shown.
        WriteFloat(value, shown && opacity > 0.0f ? opacity * 0.01f : 0.0f);
    } else {
        return false;
    }
    return true;
}

bool ToonParameterTranslator::GetShaderInputParameterName(SubMtlBaseType type, int subMtlBaseIndex,
                                                          std::wstring& shaderInputParamName) {
    // Sub-map indices 0 to 4 are the material's own, and index 4 is the reflection map. After
    // them, each non-null zone takes one slot for its colour map plus one per stroke. For example,
    // zone 0 with 2 strokes takes 5 to 7, and zone 1 with no strokes takes 8. Index 8 then gets
    // ShaderZoneMap followed by "1", index 6 gives false, and index 9 may name the gradient offset
    // map.
    if (type != SubTexmap) return false;
    const bool texturesShown = owner.TestMtlFlag(MTL_TEX_DISPLAY_ENABLED) != FALSE;
    constexpr int ReflectionSubMap = 4;
    constexpr int OwnSubMaps = 5;
    if (subMtlBaseIndex == ReflectionSubMap && texturesShown) {
        shaderInputParamName = ShaderReflecMap;
        return true;
    }
    // Indices 0 to 3, and index 4 while textures are hidden, have no shader input.
    if (subMtlBaseIndex < OwnSubMaps) return false;
    // Each zone's maps follow in table order: its colour map, then its strokes.
    int first = OwnSubMaps;
    for (int z = 0; z < owner.GetZoneCount(); ++z) {
        Lnt4Zone* zone = owner.GetZone(z);
        // Null zone slots take no sub-map indices.
        if (!zone) continue;
        const int count = zone->GetStrokeCount() + 1;
        if (subMtlBaseIndex >= first + count) {
            first += count;
            continue;
        }
        // While the override is on, every slot in the zone's range, stroke slots included, gets an
        // empty name and true.
        if (GetDisplayOverride().viewportSwitch != 0) {
            shaderInputParamName.clear();
            return true;
        }
        // Stroke slots, or any slot while textures are hidden, give false.
        if (!texturesShown || subMtlBaseIndex != first) return false;
        shaderInputParamName = ShaderZoneMap + std::to_wstring(z);
        return true;
    }
    // Here first sits just past the last zone's range.
    if (subMtlBaseIndex == first &&
        IsOfClass(owner.GetReference(Lnt4Mtl::REF_ADVANCED_MTL), GetLnt4MtlExDesc())) {
        shaderInputParamName = ShaderGradOffsetMap;
        return true;
    }
    return false;
}

Lnt4MtlViewport::Lnt4MtlViewport(Lnt4Mtl& owner)
    : owner(owner), shading(owner), translator(owner) {}

Lnt4MtlViewport::~Lnt4MtlViewport() {
    // A manager that was never created has nothing to hand back.
    if (!shaderManager) return;
    if (IShaderManagerCreator* creator = ShaderManagerCreator())
        creator->DeleteShaderManager(shaderManager);
}

BaseInterface* Lnt4MtlViewport::GetInterface(Interface_ID id) {
    if (id == IMATERIAL_VIEWPORT_SHADING_INTERFACE_ID) return &shading;
    if (id == IPARAMETER_TRANSLATOR_INTERFACE_ID) return &translator;
    // May create the manager here, and returns null in hosts without shader managers.
    if (id == ISHADER_MANAGER_INTERFACE_ID) return ShaderManager();
    return nullptr;
}

IShaderManager* Lnt4MtlViewport::ShaderManager() {
    // Checked first so the creator is never asked in hosts that lack shader managers.
    if (!Lnt4HostHasViewportShaderManager()) return nullptr;
    if (!shaderManager) CreateViewportShaderManager();
    ReadViewportOverrideInterface(nullptr, nullptr);
    return shaderManager;
}

void Lnt4MtlViewport::CreateViewportShaderManager() {
    // Without a creator, shaderManager stays null and the next ShaderManager call tries again.
    if (IShaderManagerCreator* creator = ShaderManagerCreator())
        shaderManager =
            creator->CreateShaderManager(ViewportShaderType, ViewportShaderClassName, L"", &owner);
}

BOOL Lnt4Mtl::GetTransparencyHint(TimeValue /*t*/, Interval& /*valid*/) {
    Mtl* basic = BasicMaterial(*this);
    // True for any non-zero Basic Material transparency; false when no Basic Material is set.
    return basic && basic->GetXParency(0, FALSE) != 0.0f ? TRUE : FALSE;
}

Color Lnt4Mtl::GetAmbient(int mtlNum, BOOL backFace) {
    if (Mtl* legacy = LegacyMaterial(*this)) return legacy->GetAmbient(mtlNum, backFace);
    // Ambient is black outside legacy mode.
    return Color(0.0f, 0.0f, 0.0f);
}

Color Lnt4Mtl::GetDiffuse(int mtlNum, BOOL backFace) {
    if (Mtl* legacy = LegacyMaterial(*this)) return legacy->GetDiffuse(mtlNum, backFace);
    return cache.viewportDiffuse;
}

Color Lnt4Mtl::GetSpecular(int mtlNum, BOOL backFace) {
    if (Mtl* legacy = LegacyMaterial(*this)) return legacy->GetSpecular(mtlNum, backFace);
    return cache.hiColor;
}

float Lnt4Mtl::GetShininess(int mtlNum, BOOL backFace) {
    if (Mtl* legacy = LegacyMaterial(*this)) return legacy->GetShininess(mtlNum, backFace);
    // Clamped so a gloss of 0 reaches the display as 0.01.
    return std::max(cache.hiGloss, 0.01f);
}

float Lnt4Mtl::GetShinStr(int mtlNum, BOOL backFace) {
    if (Mtl* legacy = LegacyMaterial(*this)) return legacy->GetShinStr(mtlNum, backFace);
    return cache.hiLevel;
}

// Transparency, like the pixel sampler, always comes from the Basic Material regardless of legacy
// mode.
float Lnt4Mtl::GetXParency(int mtlNum, BOOL backFace) {
    Mtl* basic = BasicMaterial(*this);
    return basic ? basic->GetXParency(mtlNum, backFace) : 0.0f;
}

BOOL Lnt4Mtl::GetSelfIllumColorOn(int mtlNum, BOOL backFace) {
    if (Mtl* legacy = LegacyMaterial(*this)) return legacy->GetSelfIllumColorOn(mtlNum, backFace);
    // TRUE so the display takes the colour from GetSelfIllumColor.
    return TRUE;
}

float Lnt4Mtl::GetSelfIllum(int mtlNum, BOOL backFace) {
    if (Mtl* legacy = LegacyMaterial(*this)) return legacy->GetSelfIllum(mtlNum, backFace);
    return 0.0f;
}

Color Lnt4Mtl::GetSelfIllumColor(int mtlNum, BOOL backFace) {
    if (Mtl* legacy = LegacyMaterial(*this)) return legacy->GetSelfIllumColor(mtlNum, backFace);
    Interface* core = GetCOREInterface();
    Interval valid = FOREVER;
    // The cached toon self-illumination colour is scaled by ColorMean of the scene ambient at the
    // current time.
    return cache.viewportSelfIllum * ColorMean(core->GetAmbient(core->GetTime(), valid));
}

Sampler* Lnt4Mtl::GetPixelSampler(int mtlNum, BOOL backFace) {
    Mtl* basic = BasicMaterial(*this);
    return basic ? basic->GetPixelSampler(mtlNum, backFace) : nullptr;
}

BaseInterface* Lnt4Mtl::GetInterface(Interface_ID id) {
    // Viewport parts are tried first, and other ids fall through to Mtl. The member viewport must
    // be set.
    if (BaseInterface* part = viewport->GetInterface(id)) return part;
    return Mtl::GetInterface(id);
}
