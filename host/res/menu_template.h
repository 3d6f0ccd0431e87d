#pragma once
// Menu templates as the resource compiler lays them out: a tree of constant items linked
// into the module that owns them.

#include <cstddef>
#include <span>

#include "host/base/win_types.h"

namespace host {

enum class MenuItemKind : int { Command = 0, Separator = 1, Popup = 2 };

struct MenuItem {
    MenuItemKind kind = MenuItemKind::Command;
    UINT id = 0;                // command id; 0 for separators and popups
    const wchar_t* text = L"";  // never null; empty for separators
    bool checked = false;
    bool grayed = false;
    // A popup's own items. Pointer and count, because a span of an incomplete type
    // cannot be a member.
    const MenuItem* children = nullptr;
    std::size_t childCount = 0;

    std::span<const MenuItem> Children() const { return {children, childCount}; }
};

struct MenuTemplate {
    WORD id = 0;
    LANGID language = 0;  // 0 = language-neutral
    std::span<const MenuItem> items;
};

}  // namespace host
