#include "frame/mem_ini_handler.h"

#include <string_view>

#include <windows.h>

#include "frame/settings_file.h"
#include "frame/text_format.h"

namespace {

std::wstring_view OrEmpty(const wchar_t* text) {
    return text != nullptr ? text : L"";
}

bool UsablePath(const wchar_t* path) {
    return path != nullptr && *path != 0 && Lnt4Text::Utf16Length(path) <= IniPathMaxLength;
}

// The file's lines as wide text, without their LF or CR LF ends.
std::vector<std::wstring> SplitLines(const std::string& bytes) {
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string_view line(bytes.data() + start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(Lnt4Text::FromUtf8(line));
        start = end + 1;
    }
    return lines;
}

// Parses the file's lines into sections. Lines before the first header, and lines
// without an equals sign (never written), belong to no entry.
std::vector<IniSection> ParseSections(const std::vector<std::wstring>& lines) {
    std::vector<IniSection> sections;
    for (const std::wstring& line : lines) {
        const std::wstring_view trimmed = Lnt4Text::TrimBlanks(line);
        if (trimmed.empty()) continue;
        if (trimmed.front() == L'[') {
            const std::size_t open = line.find(L'[');
            const std::size_t close = line.rfind(L']');
            const std::size_t nameEnd =
                close != std::wstring::npos && close > open ? close : line.size();
            sections.push_back(IniSection{line.substr(open + 1, nameEnd - open - 1), {}});
            continue;
        }
        if (sections.empty()) continue;
        const std::size_t equals = trimmed.find(L'=');
        if (equals == std::wstring_view::npos) continue;
        sections.back().entries.push_back(
            IniEntry{std::wstring(Lnt4Text::TrimBlanks(trimmed.substr(0, equals))),
                     std::wstring(Lnt4Text::TrimBlanks(trimmed.substr(equals + 1)))});
    }
    return sections;
}

}  // namespace

MemIniHandler::MemIniHandler(const wchar_t* folder, const wchar_t* fileName)
    : IniHandler(folder, fileName) {}

BOOL MemIniHandler::WriteString(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
    IniEntry& entry = GetOrAddKey(GetOrAddSection(section), key);
    entry.value = std::wstring(OrEmpty(value));
    return TRUE;
}

BOOL MemIniHandler::ReadString(const wchar_t* section, const wchar_t* key, wchar_t* buffer,
                               int bufferSize) {
    if (buffer == nullptr || bufferSize <= 0) return FALSE;
    buffer[0] = 0;
    const IniEntry* entry = FindKey(section, key);
    if (entry == nullptr || !entry->value || entry->value->empty()) return FALSE;
    const std::size_t length =
        std::min(entry->value->size(), static_cast<std::size_t>(bufferSize - 1));
    entry->value->copy(buffer, length);
    buffer[length] = 0;
    return TRUE;
}

bool MemIniHandler::LoadFromFile(const wchar_t* path) {
    if (!UsablePath(path)) return false;
    // Drop the system's cached copy, so profile reads of this file see it fresh.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, path);
    std::string bytes;
    switch (ReadSettingsFile(path, bytes)) {
        case SettingsFileRead::Missing:
            sections.clear();
            return true;
        case SettingsFileRead::Failed:
            return false;
        case SettingsFileRead::Read:
            break;
    }
    sections = ParseSections(SplitLines(bytes));
    return true;
}

bool MemIniHandler::SaveToFile(const wchar_t* path) const {
    std::string why;
    return SaveToFile(path, why);
}

bool MemIniHandler::SaveToFile(const wchar_t* path, std::string& why) const {
    if (!UsablePath(path)) {
        why = "the path is empty or too long";
        return false;
    }
    // Convert everything first: a line without an 8-bit form must not cost the file.
    std::string text;
    auto addLine = [&text](const std::wstring& line) {
        std::string bytes;
        if (!Lnt4Text::WideToAnsi(line, bytes)) return false;
        text += bytes;
        text += '\n';
        return true;
    };
    for (const IniSection& section : sections) {
        bool converted = addLine(L"[" + section.name + L"]");
        for (const IniEntry& entry : section.entries)
            converted = converted && addLine(entry.key + L" = " + entry.value.value_or(L""));
        if (!converted) {
            why = "a line has no form in the 8-bit code page";
            return false;
        }
    }
    return WriteWholeTextFile(path, text, why) == WholeFileWrite::Written;
}

BOOL MemIniHandler::DeleteSection(const wchar_t* name) {
    const std::wstring_view wanted = OrEmpty(name);
    for (auto it = sections.begin(); it != sections.end(); ++it) {
        if (it->name == wanted) {
            sections.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

IniSection& MemIniHandler::GetOrAddSection(const wchar_t* name) {
    const std::wstring_view wanted = OrEmpty(name);
    for (IniSection& section : sections) {
        if (section.name == wanted) return section;
    }
    return sections.emplace_back(IniSection{std::wstring(wanted), {}});
}

IniEntry& MemIniHandler::GetOrAddKey(IniSection& section, const wchar_t* key) {
    const std::wstring_view wanted = OrEmpty(key);
    for (IniEntry& entry : section.entries) {
        if (entry.key == wanted) return entry;
    }
    return section.entries.emplace_back(IniEntry{std::wstring(wanted), std::nullopt});
}

const IniEntry* MemIniHandler::FindKey(const wchar_t* section, const wchar_t* key) const {
    const std::wstring_view wantedSection = OrEmpty(section);
    const std::wstring_view wantedKey = OrEmpty(key);
    for (const IniSection& s : sections) {
        if (s.name != wantedSection) continue;
        for (const IniEntry& entry : s.entries) {
            if (entry.key == wantedKey) return &entry;
        }
        return nullptr;
    }
    return nullptr;
}

MemIniHandler ReadMemIniFile(const wchar_t* folder, const wchar_t* fileName) {
    MemIniHandler ini(folder ? folder : L"", fileName);
    if (!ini.LoadFromFile(ini.GetPath())) ini.Clear();
    return ini;
}
