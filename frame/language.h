#pragma once
// The user-interface language (English or Japanese) and the mapping of the English
// resource ids that all code is written against to the ids of that language.

#include <optional>
#include <string>

#include <windows.h>

// The user-interface language id: the "Language" setting of the main settings file,
// else the host's language. Settled on the first call and kept for the process, so a
// changed setting takes effect at the next start.
LANGID GetLanguage();

// The "Language" setting as stored now (0 when missing), read afresh on every call.
LANGID ReadLanguageSetting();
// Stores a language id as the "Language" setting; answers the write's result.
BOOL WriteLanguageSetting(LANGID language);

// Japanese when the primary language (the low 10 bits) is 0x11.
bool IsJapaneseLanguage(LANGID language);

// String ids of 10000 and above become (id mod 10000) + 10000 in English or + 50000 in
// Japanese; lower ids are not mapped.
int LocalizedStringID(int id);
int LocalizedStringIDIn(int id, LANGID language);

// Dialog and menu ids of 9100 and above become (id mod 100) + 9100 in English or + 9500
// in Japanese; lower ids are not mapped.
int LocalizedDialogID(int id);
int LocalizedDialogIDIn(int id, LANGID language);
// The same as the resource ordinal that dialog creation takes.
WORD LocalizedDialogOrdinal(WORD id);

// String `LocalizedStringID(id)` of the plug-in's resources in a shared buffer of 256
// characters (longer strings are cut to 255) that the next call overwrites, so copy the
// text before asking again. Null when the module handle is not set yet or the string
// does not exist.
const wchar_t* GetString(int id);
// GetString's text as a string of its own, empty when there is none.
std::wstring StringOrEmpty(int id);

// "Param Change", the label of a parameter edit's undo step.
constexpr int ParamChangeStringId = 19990;
std::wstring ParamChangeLabel();

// The strings code asks for by id outside a rollout's own controls; English ids, which
// GetString maps to the user-interface language.
constexpr int LibDescriptionStringId = 1;           // "Lintra 4 (QUOLT)", not mapped
constexpr int TooManyZonesStringId = 10170;         // the zone table is full
constexpr int OnlyLineMtlStringId = 10179;          // a sub-material slot refused a material
constexpr int OnlyAdvancedMtlStringId = 10180;      // the same, for the advanced settings slot
constexpr int PasteZonePositionStringId = 10181;    // the zone-count question's title
constexpr int ZoneCountQuestionStringId = 10182;    // its text, with the old and new counts
constexpr int FirstSubMtlNameStringId = 10189;      // the toon material's sub-materials, in order
constexpr int FirstSubTexmapNameStringId = 10192;   // its own maps, in order
constexpr int AdvancedMtlNameStringId = 10200;      // "Advanced Settings"
constexpr int LineMtlNameStringId = 10300;          // "Line Related Functions"
constexpr int ZoneNamePrefixStringId = 10400;       // "Zone ", followed by the zone's number
constexpr int StrokeNameStringId = 10500;           // "Lintra 4 Stroke"
constexpr int RefMapNameStringId = 10800;           // "Lintra 4 Reflection/Refraction"
constexpr int LineEffectNameStringId = 11100;       // "Lintra 4 Line"
constexpr int LinesetNameStringId = 11200;          // "Lintra 4 Line Set"
constexpr int LinesetNumberPrefixStringId = 11290;  // "Set", followed by the set's number
constexpr int LineXrefNameStringId = 11900;         // "Lintra 4 Line（Xref）"
constexpr int LineMergeNameStringId = 12000;        // "Line Merge"
constexpr int LineMergeOptionsTitleStringId = 12008;
constexpr int LineMergeTitleStringId = 12009;  // followed by the effect's place and count
constexpr int FileOutputNameStringId = 13001;  // "Lintra 4 File Output"
constexpr int MaterialOnlyStringId = 19900;    // the material picker's filter
constexpr int AddMaterialStringId = 19901;     // the material picker's titles
constexpr int DeleteMaterialStringId = 19902;
constexpr int ZoneChangeStringId = 19992;  // the label of a zone edit's undo step

// The user-interface language and the id bases it gives, each settled at its first use and
// kept for the life of the module: a changed setting takes effect at the next start.
struct SettledLanguage {
    std::optional<LANGID> language;
    std::optional<int> stringBase;
    std::optional<int> dialogBase;
};
extern SettledLanguage settledLanguage;
