#pragma once
// Names the material floor gives to files outside scene files and to the values the
// viewport's hardware shader asks for. Saved defaults and presets are found only by their
// file and section names, and the installed shader effect reads the values by name, so
// each name is written once here and used from here.

// Defaults in the Configs folder and preset lists in the Presets folder.
inline constexpr const wchar_t* StrokeIniFile = L"\\lintra4_stroke.ini";
inline constexpr const wchar_t* GradationIniFile = L"\\lintra4_gradation.ini";
inline constexpr const wchar_t* StrokePresetFile = L"\\lintra4_preset_stroke.txt";
inline constexpr const wchar_t* GradationPresetFile = L"\\lintra4_preset_gradation.txt";
inline constexpr const wchar_t* HighlightDesignPresetFile = L"\\lintra4_preset_hidesign.txt";
inline constexpr const wchar_t* MtlElementPresetFile = L"\\lintra4_preset_mtlelem.txt";

// The gradation of new materials is the section "Default" of the gradation defaults file;
// every gradation section counts its zones under "ZoneNum", and each zone's keys carry
// the prefix zone index + ZoneKeySeparator.
inline constexpr const wchar_t* GradationDefaultSection = L"Default";
inline constexpr const wchar_t* ZoneNumKey = L"ZoneNum";
inline constexpr const wchar_t* ZoneKeySeparator = L"_";
// A highlight design preset keeps its shape's keys under this prefix.
inline constexpr const wchar_t* HighlightDesignKeyPrefix = L"hi_";
// A stroke map preset keeps its two reduction curves and its coordinates under these.
inline constexpr const wchar_t* StrokeSizeCurveKeyPrefix = L"size_curve_";
inline constexpr const wchar_t* StrokeAlphaCurveKeyPrefix = L"alpha_curve_";
inline constexpr const wchar_t* StrokeUVGenKeyPrefix = L"StdUV_";

// The class name under which the viewport's shader manager loads the installed effect.
inline constexpr const wchar_t* ViewportShaderClassName = L"Lintra_4_0";

// Values the viewport shader asks the material for by name.
inline constexpr const wchar_t* ShaderOpacity = L"opacity";
inline constexpr const wchar_t* ShaderGlobalAmbient = L"globalAmbient";
inline constexpr const wchar_t* ShaderBaseShading = L"baseShading";
inline constexpr const wchar_t* ShaderBaseAmbient = L"baseAmbient";
inline constexpr const wchar_t* ShaderBaseDiffuse = L"baseDiffuse";
inline constexpr const wchar_t* ShaderBaseSelfIllumColor = L"baseSelfIllumColor";
inline constexpr const wchar_t* ShaderBaseSelfIllum = L"baseSelfIllum";
inline constexpr const wchar_t* ShaderBaseSelfIllumColorOn = L"baseSelfIllumColorOn";
inline constexpr const wchar_t* ShaderHiColor = L"hiColor";
inline constexpr const wchar_t* ShaderHiBlend = L"hiBlend";
inline constexpr const wchar_t* ShaderHiAlpha = L"hiAlpha";
inline constexpr const wchar_t* ShaderHiLevel = L"hiLevel";
inline constexpr const wchar_t* ShaderHiGloss = L"hiGloss";
inline constexpr const wchar_t* ShaderHiAniso = L"hiAniso";
inline constexpr const wchar_t* ShaderHiSharp = L"hiSharp";
inline constexpr const wchar_t* ShaderHiOrient = L"hiOrient";
inline constexpr const wchar_t* ShaderGradOffsetAmount = L"gradOffsetAmount";
inline constexpr const wchar_t* ShaderGradOffsetMapofs = L"gradOffsetMapofs";
inline constexpr const wchar_t* ShaderBumpAmount = L"bumpAmount";
inline constexpr const wchar_t* ShaderBumpHiDisable = L"bumpHiDisable";
inline constexpr const wchar_t* ShaderReflecAmount = L"reflecAmount";
// Per-zone values: the name followed by the zone index (0 to 7).
inline constexpr const wchar_t* ShaderZoneColor = L"zoneColor";
inline constexpr const wchar_t* ShaderZoneBlendType = L"zoneBlendType";
inline constexpr const wchar_t* ShaderZoneBlendAmount = L"zoneBlendAmount";
inline constexpr const wchar_t* ShaderZonePosMin = L"zonePosMin";
inline constexpr const wchar_t* ShaderZonePosMax = L"zonePosMax";
inline constexpr const wchar_t* ShaderZoneMapBlend = L"zoneMapBlend";
// Texture inputs of the shader: the reflection map, the zones' colour maps (followed by
// the zone index) and the advanced settings material's gradation offset map.
inline constexpr const wchar_t* ShaderReflecMap = L"reflecMap";
inline constexpr const wchar_t* ShaderZoneMap = L"zoneMap";
inline constexpr const wchar_t* ShaderGradOffsetMap = L"gradOffsetMap";

// Every name above in one list, so the set can be shown and checked as a whole.
inline constexpr const wchar_t* ShaderValueNames[] = {
    ShaderOpacity,          ShaderGlobalAmbient,
    ShaderBaseShading,      ShaderBaseAmbient,
    ShaderBaseDiffuse,      ShaderBaseSelfIllumColor,
    ShaderBaseSelfIllum,    ShaderBaseSelfIllumColorOn,
    ShaderHiColor,          ShaderHiBlend,
    ShaderHiAlpha,          ShaderHiLevel,
    ShaderHiGloss,          ShaderHiAniso,
    ShaderHiSharp,          ShaderHiOrient,
    ShaderGradOffsetAmount, ShaderGradOffsetMapofs,
    ShaderBumpAmount,       ShaderBumpHiDisable,
    ShaderReflecAmount};
inline constexpr const wchar_t* ShaderZoneValuePrefixes[] = {
    ShaderZoneColor,  ShaderZoneBlendType, ShaderZoneBlendAmount,
    ShaderZonePosMin, ShaderZonePosMax,    ShaderZoneMapBlend};
inline constexpr const wchar_t* ShaderTextureInputNames[] = {ShaderReflecMap, ShaderZoneMap,
                                                             ShaderGradOffsetMap};
