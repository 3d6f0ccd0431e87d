#pragma once
// The user-interface language (English or Japanese) and the mapping of the English
// resource ids that all code is written against to the ids of that language.

#include <string>

#include "host/base/win_types.h"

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

// Forgets the settled language and id bases, so the next use settles them again. Tests
// only: the process keeps them from the first use on.
void ResetLanguageForTesting();
