#include "host/os/profile.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "host/base/strings.h"
#include "host/base/system.h"
#include "host/os/file_system.h"
#include "host/os/regular_file.h"

namespace fs = std::filesystem;

namespace {

// Blanks around names and values (space, tab, and a stray CR or LF) are not part of them.
std::wstring_view TrimBlanks(std::wstring_view text) {
    auto blank = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

constexpr std::size_t NoLine = static_cast<std::size_t>(-1);

// Reads of ini files from disk, for tests that bound them.
std::atomic<std::uint64_t> fileReads{0};

struct ReadFault {
    std::mutex mutex;
    std::wstring fileName;  // empty: no fault
};

ReadFault& TheReadFault() {
    static ReadFault fault;
    return fault;
}

void ThrowIfReadFails(const fs::path& path) {
    ReadFault& fault = TheReadFault();
    std::lock_guard lock(fault.mutex);
    if (!fault.fileName.empty() &&
        host::EqualsNoCase(host::FromUtf8(path.filename().string()), fault.fileName))
        throw std::bad_alloc();
}

enum class LineKind { Blank, Section, Entry, Text };

struct Line {
    std::string raw;  // as on disk, without its line end; rewritten only when changed
    LineKind kind = LineKind::Blank;
    std::wstring name;   // section name or key, trimmed
    std::wstring value;  // trimmed; Entry only
};

struct Section {
    std::wstring name;
    std::size_t header = 0;  // line index of "[name]"
    std::size_t end = 0;     // one past its last line
};

// The file as lines. Reads and writes go through it whole, so nothing is cached
// between calls and the next read sees exactly what is on disk.
struct IniFile {
    std::vector<Line> lines;
    std::vector<Section> sections;

    static Line Parse(std::string raw, bool first) {
        Line line;
        std::string_view bytes = raw;
        if (first && bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
        std::wstring text = host::FromUtf8(bytes);
        std::wstring_view t = TrimBlanks(text);
        line.raw = std::move(raw);
        if (t.empty()) {
            line.kind = LineKind::Blank;
        } else if (t.front() == L'[') {
            // The name runs to the last ']' of the line (or to its end without one).
            std::size_t close = t.rfind(L']');
            std::wstring_view name =
                t.substr(1, close == std::wstring_view::npos ? close : close - 1);
            line.kind = LineKind::Section;
            line.name = TrimBlanks(name);
        } else if (std::size_t eq = t.find(L'='); eq != std::wstring_view::npos) {
            line.kind = LineKind::Entry;
            line.name = TrimBlanks(t.substr(0, eq));
            line.value = TrimBlanks(t.substr(eq + 1));
        } else {
            line.kind = LineKind::Text;
            line.name = t;
        }
        return line;
    }

    void Index() {
        sections.clear();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].kind != LineKind::Section) continue;
            if (!sections.empty()) sections.back().end = i;
            sections.push_back({lines[i].name, i, lines.size()});
        }
    }

    // Missing file: empty. Answers false, with ERROR_ACCESS_DENIED, when something at the
    // path cannot be read as an ini file: a folder, a FIFO or device, an unreadable or
    // oversized file.
    bool Load(const fs::path& path) {
        ThrowIfReadFails(path);
        fileReads.fetch_add(1, std::memory_order_relaxed);
        lines.clear();
        Index();
        std::string content;
        std::string why;
        const host::FileFault fault =
            host::ReadRegularFile(path, host::ProfileFileMaxBytes, content, why);
        if (fault == host::FileFault::Missing) return true;
        if (fault != host::FileFault::None) {
            SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
        std::size_t start = 0;
        while (start < content.size()) {
            std::size_t nl = content.find('\n', start);
            std::size_t stop = nl == std::string::npos ? content.size() : nl;
            std::string raw = content.substr(start, stop - start);
            if (!raw.empty() && raw.back() == '\r') raw.pop_back();
            lines.push_back(Parse(std::move(raw), lines.empty()));
            start = stop + 1;
        }
        Index();
        return true;
    }

    bool Save(const fs::path& path) const {
        std::string content;
        for (const Line& line : lines) {
            content += line.raw;
            content += "\r\n";
        }
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.close();
        return !out.fail();
    }

    const Section* FindSection(std::wstring_view name) const {
        for (const Section& s : sections) {
            if (host::EqualsNoCase(s.name, name)) return &s;
        }
        return nullptr;
    }

    // The line index of the key's first entry, or NoLine.
    std::size_t FindKey(const Section* section, std::wstring_view key) const {
        if (!section) return NoLine;
        for (std::size_t i = section->header + 1; i < section->end; ++i) {
            if (lines[i].kind == LineKind::Entry && host::EqualsNoCase(lines[i].name, key)) {
                return i;
            }
        }
        return NoLine;
    }
};

// Builds a line from wide text; false when the text has no UTF-8 form.
bool MakeLine(std::wstring_view text, Line& line) {
    std::string raw;
    if (!host::WideToAnsi(text, raw)) return false;
    line = IniFile::Parse(std::move(raw), false);
    return true;
}

// Copies a list of NUL-terminated texts with a closing NUL. A list that does not fit
// is cut and closed with two NULs, and the answer is size - 2, the system's sign of a
// buffer too small.
DWORD CopyList(const std::vector<std::wstring>& items, LPWSTR buffer, DWORD size) {
    if (!buffer || size == 0) return 0;
    if (size < 2) {
        buffer[0] = 0;
        return 0;
    }
    std::wstring all;
    for (const std::wstring& item : items) {
        all += item;
        all += L'\0';
    }
    if (all.size() + 1 <= size) {
        all.copy(buffer, all.size());
        buffer[all.size()] = 0;
        if (all.empty()) buffer[1] = 0;
        return static_cast<DWORD>(all.size());
    }
    all.copy(buffer, size - 2);
    buffer[size - 2] = 0;
    buffer[size - 1] = 0;
    return size - 2;
}

DWORD CopyText(std::wstring_view text, LPWSTR buffer, DWORD size) {
    if (!buffer || size == 0) return 0;
    std::size_t n = std::min<std::size_t>(text.size(), size - 1);
    text.copy(buffer, n);
    buffer[n] = 0;
    return static_cast<DWORD>(n);
}

std::vector<std::wstring> SectionNames(const IniFile& file) {
    std::vector<std::wstring> names;
    // An empty name would read as the end of the list.
    for (const Section& s : file.sections) {
        if (!s.name.empty()) names.push_back(s.name);
    }
    return names;
}

std::vector<std::wstring> KeyNames(const IniFile& file, const Section& section) {
    std::vector<std::wstring> keys;
    for (std::size_t i = section.header + 1; i < section.end; ++i) {
        if (file.lines[i].kind == LineKind::Entry && !file.lines[i].name.empty()) {
            keys.push_back(file.lines[i].name);
        }
    }
    return keys;
}

}  // namespace

BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR path) {
    if (!section && !key && !value) return TRUE;  // cache flush; there is no cache
    if (!section || !path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const fs::path file = host::MapPath(path);
    IniFile ini;
    if (!ini.Load(file)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const std::wstring_view sectionName = TrimBlanks(section);
    const Section* found = ini.FindSection(sectionName);

    if (!key) {
        // Every section of that name goes, so a later read cannot find a duplicate.
        if (!found) return TRUE;
        for (std::size_t s = ini.sections.size(); s-- > 0;) {
            const Section& sec = ini.sections[s];
            if (!host::EqualsNoCase(sec.name, sectionName)) continue;
            ini.lines.erase(ini.lines.begin() + static_cast<std::ptrdiff_t>(sec.header),
                            ini.lines.begin() + static_cast<std::ptrdiff_t>(sec.end));
        }
    } else if (!value) {
        if (!found) return TRUE;
        const std::wstring_view keyName = TrimBlanks(key);
        bool removed = false;
        for (std::size_t i = found->end; i-- > found->header + 1;) {
            const Line& line = ini.lines[i];
            if (line.kind == LineKind::Entry && host::EqualsNoCase(line.name, keyName)) {
                ini.lines.erase(ini.lines.begin() + static_cast<std::ptrdiff_t>(i));
                removed = true;
            }
        }
        if (!removed) return TRUE;
    } else {
        const std::wstring_view keyName = TrimBlanks(key);
        const std::size_t at = ini.FindKey(found, keyName);
        // An existing key keeps its spelling; only its value changes.
        std::wstring text =
            (at != NoLine ? ini.lines[at].name : std::wstring(keyName)) + L"=" + value;
        Line entry;
        if (!MakeLine(text, entry)) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return FALSE;
        }
        if (at != NoLine) {
            ini.lines[at] = std::move(entry);
        } else if (found) {
            std::size_t last = found->header;
            for (std::size_t i = found->header + 1; i < found->end; ++i) {
                if (ini.lines[i].kind != LineKind::Blank) last = i;
            }
            ini.lines.insert(ini.lines.begin() + static_cast<std::ptrdiff_t>(last + 1),
                             std::move(entry));
        } else {
            Line header;
            if (!MakeLine(L"[" + std::wstring(sectionName) + L"]", header)) {
                SetLastError(ERROR_NO_UNICODE_TRANSLATION);
                return FALSE;
            }
            ini.lines.push_back(std::move(header));
            ini.lines.push_back(std::move(entry));
        }
    }
    if (!ini.Save(file)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer,
                               DWORD size, LPCWSTR path) {
    if (!buffer || size == 0) return 0;
    IniFile ini;
    if (path && *path) ini.Load(host::MapPath(path));
    if (!section) return CopyList(SectionNames(ini), buffer, size);
    const Section* found = ini.FindSection(TrimBlanks(section));
    if (!key) {
        return CopyList(found ? KeyNames(ini, *found) : std::vector<std::wstring>{}, buffer, size);
    }
    if (found) {
        if (std::size_t at = ini.FindKey(found, TrimBlanks(key)); at != NoLine) {
            return CopyText(ini.lines[at].value, buffer, size);
        }
    }
    std::wstring_view fallback = defaultValue ? defaultValue : L"";
    while (!fallback.empty() && (fallback.back() == L' ' || fallback.back() == L'\t')) {
        fallback.remove_suffix(1);
    }
    return CopyText(fallback, buffer, size);
}

namespace host {

std::uint64_t ProfileFileReads() {
    return fileReads.load(std::memory_order_relaxed);
}

void SetProfileReadThrowsFor(std::wstring_view fileName) {
    ReadFault& fault = TheReadFault();
    std::lock_guard lock(fault.mutex);
    fault.fileName = fileName;
}

}  // namespace host

DWORD GetPrivateProfileSectionNamesW(LPWSTR buffer, DWORD size, LPCWSTR path) {
    if (!buffer || size == 0) return 0;
    IniFile ini;
    if (path && *path) ini.Load(host::MapPath(path));
    return CopyList(SectionNames(ini), buffer, size);
}

DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR buffer, DWORD size, LPCWSTR path) {
    if (!buffer || size == 0) return 0;
    IniFile ini;
    if (path && *path) ini.Load(host::MapPath(path));
    std::vector<std::wstring> items;
    if (section) {
        if (const Section* found = ini.FindSection(TrimBlanks(section))) {
            for (std::size_t i = found->header + 1; i < found->end; ++i) {
                const Line& line = ini.lines[i];
                if (line.kind == LineKind::Entry) {
                    items.push_back(line.name + L"=" + line.value);
                } else if (line.kind == LineKind::Text) {
                    items.push_back(line.name);
                }
            }
        }
    }
    return CopyList(items, buffer, size);
}
