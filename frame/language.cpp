#include "frame/language.h"

#include <maxapi.h>
#include <windows.h>

#include "frame/ini_handler.h"
#include "frame/module_entry.h"
#include "frame/stored_names.h"

namespace {

constexpr int StringBaseEnglish = 10000;
constexpr int StringBaseJapanese = 50000;
constexpr int FirstMappedString = 10000;
constexpr int DialogBaseEnglish = 9100;
constexpr int DialogBaseJapanese = 9500;
constexpr int FirstMappedDialog = 9100;
constexpr int StringBufferSize = 256;

// Every GetString call loads into this one buffer.
wchar_t stringBuffer[StringBufferSize];

int StringBaseOf(LANGID language) {
    return IsJapaneseLanguage(language) ? StringBaseJapanese : StringBaseEnglish;
}

int DialogBaseOf(LANGID language) {
    return IsJapaneseLanguage(language) ? DialogBaseJapanese : DialogBaseEnglish;
}

}  // namespace

SettledLanguage settledLanguage;

LANGID GetLanguage() {
    if (!settledLanguage.language) {
        LANGID language = ReadLanguageSetting();
        if (language == 0) language = MaxSDK::Util::GetLanguageID();
        settledLanguage.language = language;
    }
    return *settledLanguage.language;
}

LANGID ReadLanguageSetting() {
    LintraIni ini;
    int value = 0;
    ReadIniInt(ini, GeneralSection, LanguageKey, value);
    return static_cast<LANGID>(value & 0xFFFF);
}

BOOL WriteLanguageSetting(LANGID language) {
    LintraIni ini;
    return WriteIniInt(ini, GeneralSection, LanguageKey, language);
}

bool IsJapaneseLanguage(LANGID language) {
    return (language & 0x3ff) == 0x11;
}

int LocalizedStringIDIn(int id, LANGID language) {
    if (id < FirstMappedString) return id;
    return id % 10000 + StringBaseOf(language);
}

int LocalizedStringID(int id) {
    if (id < FirstMappedString) return id;
    if (!settledLanguage.stringBase) settledLanguage.stringBase = StringBaseOf(GetLanguage());
    return id % 10000 + *settledLanguage.stringBase;
}

int LocalizedDialogIDIn(int id, LANGID language) {
    if (id < FirstMappedDialog) return id;
    return id % 100 + DialogBaseOf(language);
}

int LocalizedDialogID(int id) {
    if (id < FirstMappedDialog) return id;
    if (!settledLanguage.dialogBase) settledLanguage.dialogBase = DialogBaseOf(GetLanguage());
    return id % 100 + *settledLanguage.dialogBase;
}

WORD LocalizedDialogOrdinal(WORD id) {
    return static_cast<WORD>(LocalizedDialogID(id));
}

const wchar_t* GetString(int id) {
    if (ModuleInstanceHandle == nullptr) return nullptr;
    const int length =
        LoadStringW(ModuleInstanceHandle, LocalizedStringID(id), stringBuffer, StringBufferSize);
    return length > 0 ? stringBuffer : nullptr;
}

std::wstring StringOrEmpty(int id) {
    const wchar_t* text = GetString(id);
    return text ? text : L"";
}

std::wstring ParamChangeLabel() {
    return StringOrEmpty(ParamChangeStringId);
}
