#pragma once
// The compiled resources of one module, and the choice among the language variants of an id.

#include <span>

#include "host/base/win_types.h"
#include "host/res/dialog_template.h"
#include "host/res/menu_template.h"

namespace host {

struct StringResource {
    WORD id = 0;
    LANGID language = 0;        // 0 = language-neutral
    const wchar_t* text = L"";  // never null
};

// A bitmap or icon: width x height pixels, rows top to bottom, 0x00BBGGRR. An icon's mask
// (same layout, one byte per pixel, nonzero = transparent) may be null for an opaque icon.
struct ImageResource {
    WORD id = 0;
    LANGID language = 0;
    int width = 0;
    int height = 0;
    const COLORREF* pixels = nullptr;     // width * height entries
    const unsigned char* mask = nullptr;  // icons only; width * height entries or null
};

// Each span is sorted by id and then by language; the resource compiler guarantees it and
// refuses two entries of one kind with the same id and language.
struct ResourceTable {
    std::span<const StringResource> strings;
    std::span<const DialogTemplate> dialogs;
    std::span<const MenuTemplate> menus;
    std::span<const ImageResource> bitmaps{};
    std::span<const ImageResource> icons{};
};

// The variant of `id` for `language`: the same language id, else the same primary language
// (low 10 bits), else the neutral variant, else English, else the first one. Null when the id
// does not exist. Most ids have one variant, which every language gets.
const StringResource* FindString(const ResourceTable& table, UINT id, LANGID language);
const DialogTemplate* FindDialog(const ResourceTable& table, UINT id, LANGID language);
const MenuTemplate* FindMenu(const ResourceTable& table, UINT id, LANGID language);
const ImageResource* FindBitmap(const ResourceTable& table, UINT id, LANGID language);
const ImageResource* FindIcon(const ResourceTable& table, UINT id, LANGID language);

}  // namespace host
