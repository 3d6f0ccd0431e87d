#pragma once
// An ini file held in memory: ordered sections of ordered key and value pairs, read
// from its file once and written back as a whole. The form of preset lists and line
// settings files. Unlike the file-backed handler it compares names exactly (letter case
// included), so "Soft" and "soft" are two presets.

#include <optional>
#include <string>
#include <vector>

#include "frame/ini_handler.h"

struct IniEntry {
    std::wstring key;
    std::optional<std::wstring> value;  // absent only until the first write
};

struct IniSection {
    std::wstring name;
    std::vector<IniEntry> entries;  // in the order read or first written
};

class MemIniHandler : public IniHandler {
public:
    MemIniHandler() = default;
    // The path is the folder followed directly by the file name, as for IniHandler.
    MemIniHandler(const wchar_t* folder, const wchar_t* fileName);

    // Finds or appends the section and the entry, then stores a copy of the value (null
    // counts as empty). Always answers 1.
    BOOL WriteString(const wchar_t* section, const wchar_t* key, const wchar_t* value) override;
    // Copies an existing, non-empty value (cut to bufferSize - 1) and answers 1; else
    // empties the buffer and answers 0.
    BOOL ReadString(const wchar_t* section, const wchar_t* key, wchar_t* buffer,
                    int bufferSize) override;
    // The entries are in memory.
    bool CanRead() const override { return true; }

    // Replaces the sections by the file's: each "[name]" line (the name is the text
    // between the first "[" and the last "]") starts a section, and each later line
    // "key = value" until the next header is one of its entries, with the blanks around
    // key and value removed (an empty value is kept). Lines may end with LF or CR LF.
    // A missing file leaves the handler empty. False, with nothing changed, for an empty
    // or too long path, and for a file that cannot be read (a folder, a FIFO or device, an
    // unreadable file or one over SettingsFileMaxBytes).
    bool LoadFromFile(const wchar_t* path);
    // Writes every section as a line "[name]" followed by a line "key = value" per
    // entry, in the 8-bit code page with CR LF line ends, whole or not at all
    // (WriteWholeTextFile). False when the path is empty or too long, the file cannot be
    // written, or a line has no 8-bit form; the file there is then left untouched.
    bool SaveToFile(const wchar_t* path) const;
    // The same, saying why it failed.
    bool SaveToFile(const wchar_t* path, std::string& why) const;

    void Clear() { sections.clear(); }
    void ClearSections() { Clear(); }
    // 1 when a section of exactly that name existed and was removed, else 0.
    BOOL DeleteSection(const wchar_t* name);

    // The first section of that name, appended when missing.
    IniSection& GetOrAddSection(const wchar_t* name);
    // The first entry of that key in the section, appended (without a value) when missing.
    IniEntry& GetOrAddKey(IniSection& section, const wchar_t* key);
    // The first entry of that key in the first section of that name, or null.
    const IniEntry* FindKey(const wchar_t* section, const wchar_t* key) const;

    const std::vector<IniSection>& Sections() const { return sections; }

private:
    std::vector<IniSection> sections;
};

// A handler on the folder (null counts as empty) and file name, filled from that file; a
// file that cannot be read leaves it empty, and a later save writes it anew.
MemIniHandler ReadMemIniFile(const wchar_t* folder, const wchar_t* fileName);
