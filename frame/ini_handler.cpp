#include "frame/ini_handler.h"

#include <string_view>

#include <inode.h>
#include <shlobj.h>
#include <windows.h>

#include "frame/folders.h"
#include "frame/stored_names.h"
#include "frame/text_format.h"

namespace {

// Reads a key into a text buffer of the typed readers' size; empty when missing.
bool ReadIniText(IniHandler& ini, const wchar_t* section, const wchar_t* key, std::wstring& text) {
    wchar_t buffer[IniTextBufferSize] = {};
    if (!ini.ReadString(section, key, buffer, IniTextBufferSize)) return false;
    text = buffer;
    return true;
}

BOOL WriteIniText(IniHandler& ini, const wchar_t* section, const wchar_t* key, std::wstring text) {
    return ini.WriteString(section, key, CutToIniText(std::move(text)).c_str());
}

}  // namespace

std::wstring CutToIniText(std::wstring text) {
    if (text.size() > IniTextBufferSize - 1) text.resize(IniTextBufferSize - 1);
    return text;
}

IniHandler::IniHandler(const wchar_t* folder, const wchar_t* fileName) {
    if (folder == nullptr || fileName == nullptr || *folder == 0 || *fileName == 0) return;
    SetPath(std::wstring(folder) + fileName);
}

void IniHandler::SetPath(std::wstring newPath) {
    // A longer path does not fit the system's path buffer: refuse it rather than cut it
    // into a path to some other file.
    if (Lnt4Text::Utf16Length(newPath) > IniPathMaxLength) newPath.clear();
    path = std::move(newPath);
}

BOOL IniHandler::WriteString(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
    if (path.empty()) return FALSE;
    return WritePrivateProfileStringW(section, key, value, path.c_str());
}

BOOL IniHandler::ReadString(const wchar_t* section, const wchar_t* key, wchar_t* buffer,
                            int bufferSize) {
    if (buffer == nullptr || bufferSize <= 0) return FALSE;
    buffer[0] = 0;
    if (path.empty()) return FALSE;
    GetPrivateProfileStringW(section, key, L"", buffer, static_cast<DWORD>(bufferSize),
                             path.c_str());
    return buffer[0] != 0;
}

bool IniHandler::CanRead() const {
    return !path.empty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

LintraIni::LintraIni() : IniHandler(GetUserDataDir(), MainSettingsFile) {}

BOOL ReadIniInt(IniHandler& ini, const wchar_t* section, const wchar_t* key, int& value) {
    std::wstring text;
    if (!ReadIniText(ini, section, key, text)) return FALSE;
    if (auto parsed = Lnt4Text::ParseInt(text)) value = *parsed;
    return TRUE;
}

BOOL WriteIniInt(IniHandler& ini, const wchar_t* section, const wchar_t* key, int value) {
    return WriteIniText(ini, section, key, Lnt4Text::FormatW(L"%d", value));
}

BOOL ReadIniUInt(IniHandler& ini, const wchar_t* section, const wchar_t* key, unsigned& value) {
    std::wstring text;
    if (!ReadIniText(ini, section, key, text)) return FALSE;
    if (auto parsed = Lnt4Text::ParseUInt(text)) value = *parsed;
    return TRUE;
}

BOOL WriteIniUInt(IniHandler& ini, const wchar_t* section, const wchar_t* key, unsigned value) {
    return WriteIniText(ini, section, key, Lnt4Text::FormatW(L"%u", value));
}

BOOL ReadIniUIntPair(IniHandler& ini, const wchar_t* section, const wchar_t* key, unsigned& first,
                     unsigned& second) {
    std::wstring text;
    if (!ReadIniText(ini, section, key, text)) return FALSE;
    std::wstring_view rest = text;
    const auto a = Lnt4Text::ScanUInt(rest);
    const auto b = a ? Lnt4Text::ScanUInt(rest) : std::nullopt;
    if (a && b) first = *a, second = *b;
    return TRUE;
}

BOOL WriteIniUIntPair(IniHandler& ini, const wchar_t* section, const wchar_t* key, unsigned first,
                      unsigned second) {
    return WriteIniText(ini, section, key, Lnt4Text::FormatW(L"%u %u", first, second));
}

BOOL ReadIniFloat(IniHandler& ini, const wchar_t* section, const wchar_t* key, float& value) {
    std::wstring text;
    if (!ReadIniText(ini, section, key, text)) return FALSE;
    if (auto parsed = Lnt4Text::ParseFloat(text)) value = *parsed;
    return TRUE;
}

BOOL WriteIniFloat(IniHandler& ini, const wchar_t* section, const wchar_t* key, float value) {
    return WriteIniText(ini, section, key, Lnt4Text::FormatW(L"%f", static_cast<double>(value)));
}

BOOL ReadIniColor(IniHandler& ini, const wchar_t* section, const wchar_t* key, Color& value) {
    std::wstring text;
    if (!ReadIniText(ini, section, key, text)) return FALSE;
    std::wstring_view rest = text;
    const auto r = Lnt4Text::ScanFloat(rest);
    const auto g = r ? Lnt4Text::ScanFloat(rest) : std::nullopt;
    const auto b = g ? Lnt4Text::ScanFloat(rest) : std::nullopt;
    if (r && g && b) value = Color(*r, *g, *b);
    return TRUE;
}

BOOL WriteIniColor(IniHandler& ini, const wchar_t* section, const wchar_t* key,
                   const Color& value) {
    return WriteIniText(
        ini, section, key,
        Lnt4Text::FormatW(L"%f %f %f", static_cast<double>(value.r), static_cast<double>(value.g),
                          static_cast<double>(value.b)));
}

BOOL WriteIniNodeName(IniHandler& ini, const wchar_t* section, const wchar_t* key, INode* node) {
    if (node == nullptr) return TRUE;
    const wchar_t* name = node->GetName();
    return WriteIniText(ini, section, key, name != nullptr ? name : L"");
}

BOOL ReadIniString(IniHandler& ini, const wchar_t* section, const wchar_t* key, wchar_t* buffer,
                   int bufferSize) {
    return ini.ReadString(section, key, buffer, bufferSize);
}

BOOL WriteIniString(IniHandler& ini, const wchar_t* section, const wchar_t* key,
                    const wchar_t* value) {
    return ini.WriteString(section, key, value);
}
