#pragma once
// Names the frame gives to files, folders and ini keys outside scene files. Settings and
// presets that users keep from earlier versions are found only by these texts, so each is
// written once here and used from here.

// Folders under the system's common documents folder, as appended to their parent.
inline constexpr const wchar_t* MakerFolderName = L"\\QUOLT";
inline constexpr const wchar_t* ProductFolderName = L"\\Lintra 4 for 3ds Max\\";
inline constexpr const wchar_t* ConfigsFolderName = L"\\Configs\\";
inline constexpr const wchar_t* PresetsFolderName = L"\\Presets\\";
// The last place installed files are looked for.
inline constexpr const wchar_t* FixedInstallFolder =
    L"C:\\Program Files\\QUOLT\\Lintra 4 for 3ds Max\\";
// Files the installer puts beside the plug-in or in the folders its registry values name.
inline constexpr const wchar_t* ShaderSetupProgram = L"Lintra4_HWShader.exe";
inline constexpr const wchar_t* ManualEnglish = L"QUOLT Lintra 4 for 3ds Max Manual EN.chm";
inline constexpr const wchar_t* ManualJapanese = L"QUOLT Lintra 4 for 3ds Max Manual JP.chm";

// The main settings file in the product folder, and its sections and keys.
inline constexpr const wchar_t* MainSettingsFile = L"\\lintra4.ini";
inline constexpr const wchar_t* GeneralSection = L"General";
inline constexpr const wchar_t* LanguageKey = L"Language";
inline constexpr const wchar_t* MaterialSection = L"Material";
inline constexpr const wchar_t* LegacyViewportModeKey = L"legacyViewportMode";

// An integer table under a key name: name + TabCountKeySuffix holds the count, name +
// TabEntryKeySuffix + index each entry.
inline constexpr const wchar_t* TabCountKeySuffix = L"_tabnum";
inline constexpr const wchar_t* TabEntryKeySuffix = L"_tab";
