#pragma once
// The resource compiler's model of a module's resources, as read from the text files.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace rescomp {

// Windows language ids of the files; 0 marks a language-neutral file.
constexpr std::uint16_t LanguageNeutral = 0x0000;
constexpr std::uint16_t LanguageEnglish = 0x0409;
constexpr std::uint16_t LanguageJapanese = 0x0411;

struct SourceLocation {
    std::string file;
    int line = 0;  // 1-based
};

// Every problem in the input, reported as "file:line: error: message".
class ResourceError : public std::runtime_error {
public:
    ResourceError(const SourceLocation& where, const std::string& message);
};

struct StringEntry {
    int id = 0;
    std::uint16_t language = LanguageNeutral;
    std::u32string text;
    // Declared printf conversions, normalised ("%s", "%d", ...); unset when not declared.
    std::optional<std::vector<std::string>> format;
    SourceLocation where;
};

struct Rect {
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
};

struct ControlEntry {
    std::u32string className;
    int id = 0;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    Rect rect;
    std::u32string text;
};

struct DialogEntry {
    int id = 0;
    std::uint16_t language = LanguageNeutral;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::u32string fontName = U"MS UI Gothic";
    int pointSize = 9;
    std::u32string title;
    Rect rect;
    std::vector<ControlEntry> controls;
    SourceLocation where;
};

enum class MenuItemKind { Command, Separator, Popup };

struct MenuItemEntry {
    MenuItemKind kind = MenuItemKind::Command;
    int id = 0;
    std::u32string text;
    bool checked = false;
    bool grayed = false;
    std::vector<MenuItemEntry> children;
};

struct MenuEntry {
    int id = 0;
    std::uint16_t language = LanguageNeutral;
    std::vector<MenuItemEntry> items;
    SourceLocation where;
};

// A bitmap or an icon drawn in the resource text: pixels row by row from the top, as
// Windows colour values (0x00BBGGRR). Only icons have a mask (nonzero = see-through); it
// stays empty when every pixel is opaque.
struct ImageEntry {
    int id = 0;
    std::uint16_t language = LanguageNeutral;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::vector<std::uint8_t> mask;
    SourceLocation where;
};

struct ResourceSet {
    std::vector<StringEntry> strings;
    std::vector<DialogEntry> dialogs;
    std::vector<MenuEntry> menus;
    std::vector<ImageEntry> bitmaps;
    std::vector<ImageEntry> icons;
};

// Sorts each kind by id and language and checks what needs the whole set: one entry per
// (kind, id, language), and the declared printf formats of strings and of their twins in
// the other language. Throws ResourceError at the first problem.
void CheckAndSort(ResourceSet& set);

}  // namespace rescomp
