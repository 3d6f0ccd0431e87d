#pragma once
// Names of the files the line floor reads and writes outside scene files: defaults in the
// Configs folder, preset lists in the Presets folder. Users keep these files across
// versions, so each name is written once here and used from here.

inline constexpr const wchar_t* BrushIniFile = L"\\lintra4_brush.ini";
inline constexpr const wchar_t* RefMapIniFile = L"\\lintra4_refmap.ini";
inline constexpr const wchar_t* LineBrushPresetFile = L"\\lintra4_preset_line_brush.txt";
inline constexpr const wchar_t* LineStrokePresetFile = L"\\lintra4_preset_line_stroke.txt";
inline constexpr const wchar_t* LineElementPresetFile = L"\\lintra4_preset_lineelem.txt";

// A stroke preset keeps the brush detail's two reduction curves under these key prefixes.
inline constexpr const wchar_t* BrushSizeCurveKeyPrefix = L"size_curve_";
inline constexpr const wchar_t* BrushAlphaCurveKeyPrefix = L"alpha_curve_";
