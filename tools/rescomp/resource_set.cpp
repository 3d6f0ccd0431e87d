/*
 * Checks a whole resource set once all files are read. CheckAndSort orders every kind by id then
 * language and refuses a second entry with the same id and language. It then validates each
 * string's printf conversions against its own declared format and against its twin. A string with
 * id 10000 to 19999 has its twin at the same offset from 50000, and where only one of the pair
 * declares a format, the other's text must match it. Each problem is thrown as a ResourceError
 * that carries the location of the offending entry.
 */
#include "tools/rescomp/resource_set.h"

#include <algorithm>
#include <map>

#include "tools/rescomp/printf_format.h"

namespace rescomp {
namespace {

std::string Describe(const SourceLocation& where) {
    return where.file + ":" + std::to_string(where.line);
}

template <class Entry>
void SortAndRefuseDuplicates(std::vector<Entry>& entries, const char* kind) {
    // The stable sort keeps input order among equal keys, so a duplicate is reported at the later
    // entry and cites the earlier one.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.id != b.id ? a.id < b.id : a.language < b.language;
    });
    const auto twin = std::adjacent_find(
        entries.begin(), entries.end(),
        [](const Entry& a, const Entry& b) { return a.id == b.id && a.language == b.language; });
    if (twin != entries.end())
        throw ResourceError(std::next(twin)->where,
                            std::string(kind) + " " + std::to_string(twin->id) +
                                " is already defined at " + Describe(twin->where));
}

// Turns a parse failure of the text into a ResourceError at the string's own location.
std::vector<std::string> ConversionsOf(const StringEntry& s) {
    try {
        return PrintfConversions(s.text);
    } catch (const std::invalid_argument& e) {
        throw ResourceError(
            s.where, "string " + std::to_string(s.id) + " is not a valid format: " + e.what());
    }
}

void CheckFormat(const StringEntry& s, const std::vector<std::string>& expected,
                 const std::string& reason) {
    const std::vector<std::string> actual = ConversionsOf(s);
    if (actual != expected)
        throw ResourceError(s.where, "string " + std::to_string(s.id) + " takes " +
                                         DescribeConversions(actual) + " but " + reason + " " +
                                         DescribeConversions(expected));
}

constexpr int EnglishStringFirst = 10000;
constexpr int JapaneseStringFirst = 50000;
constexpr int MappedStringCount = 10000;

void CheckFormats(const std::vector<StringEntry>& strings) {
    // After sorting, emplace keeps the first entry for each id, which is the one with the lowest
    // language, so a twin lookup sees only that entry.
    std::map<int, const StringEntry*> byId;
    for (const StringEntry& s : strings)
        byId.emplace(s.id, &s);
    for (const StringEntry& s : strings) {
        // The string's text must match its own declaration before the twin is compared.
        if (s.format) CheckFormat(s, *s.format, "its 'format' declares");
        const bool english =
            s.id >= EnglishStringFirst && s.id < EnglishStringFirst + MappedStringCount;
        if (!english) continue;
        // The offset keeps the last digits, so English 10042 pairs with 50042.
        const auto found = byId.find(s.id - EnglishStringFirst + JapaneseStringFirst);
        if (found == byId.end()) continue;
        const StringEntry& japanese = *found->second;
        // A translation must take the arguments its English twin is called with.
        if (s.format && japanese.format && *s.format != *japanese.format)
            throw ResourceError(japanese.where,
                                "string " + std::to_string(japanese.id) + " declares format " +
                                    DescribeConversions(*japanese.format) + " but its twin " +
                                    std::to_string(s.id) + " (" + Describe(s.where) +
                                    ") declares " + DescribeConversions(*s.format));
        // Only one side declares a format, so the undeclared text must take exactly that one.
        if (s.format && !japanese.format)
            CheckFormat(
                japanese, *s.format,
                "its twin " + std::to_string(s.id) + " (" + Describe(s.where) + ") declares");
        if (japanese.format && !s.format)
            CheckFormat(s, *japanese.format,
                        "its twin " + std::to_string(japanese.id) + " (" +
                            Describe(japanese.where) + ") declares");
    }
}

}  // namespace

ResourceError::ResourceError(const SourceLocation& where, const std::string& message)
    : std::runtime_error(Describe(where) + ": error: " + message) {}

void CheckAndSort(ResourceSet& set) {
    SortAndRefuseDuplicates(set.strings, "string");
    SortAndRefuseDuplicates(set.dialogs, "dialog");
    SortAndRefuseDuplicates(set.menus, "menu");
    SortAndRefuseDuplicates(set.bitmaps, "bitmap");
    SortAndRefuseDuplicates(set.icons, "icon");
    CheckFormats(set.strings);
}

}  // namespace rescomp
