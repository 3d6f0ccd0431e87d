#pragma once
// Menus: popup menus built in code or loaded from a module's menu templates, and their
// tracking. Nobody picks from a menu here, so TrackPopupMenu answers from a test script
// (host::ScriptPopupMenu) and records what it offered; a menu tracked without a script
// throws host::UnscriptedMenuError instead of waiting, as modal dialogs do.
//
// A handle (HMENU) is the address of its host::Menu. Destroyed menus stay as inert records,
// so a stale handle never names a newer menu.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/base/win_types.h"
#include "host/win/rect.h"
#include "host/win/window.h"

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;

constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

HMENU CreatePopupMenu();
HMENU CreateMenu();
// MF_POPUP takes the submenu's handle as `idNewItem`; the menu then owns it.
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCWSTR text);
// Destroys the menu and the submenus it owns.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// The menu bar of template `name` (an id), each popup of the template a submenu.
HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name);
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuItemCount(HMENU menu);
// 0xFFFFFFFF for a submenu or a missing item.
UINT GetMenuItemID(HMENU menu, int position);
// The item's MF_ flags, or 0xFFFFFFFF for a missing item. By command, submenus are searched.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// Answer the previous MF_CHECKED or MF_GRAYED | MF_DISABLED state, or 0xFFFFFFFF.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
UINT EnableMenuItem(HMENU menu, UINT item, UINT enable);
// With TPM_RETURNCMD answers the scripted command (0 when the script dismisses the menu);
// otherwise posts it to `owner` as WM_COMMAND (not with TPM_NONOTIFY) and answers TRUE.
// A scripted command that is not an enabled item of the menu throws too.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                    const RECT* rect);

namespace host {

class Menu {
public:
    struct Item {
        UINT flags = 0;  // MF_ flags
        UINT id = 0;
        std::wstring text;
        HMENU popup = nullptr;  // owned submenu
    };

    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    bool Alive() const { return alive; }
    const std::vector<Item>& Items() const { return items; }

private:
    friend struct MenuAccess;
    Menu() = default;

    std::vector<Item> items;
    bool alive = true;
    bool owned = false;  // a submenu another menu destroys
};

class UnscriptedMenuError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What TrackPopupMenu offered.
struct TrackedMenu {
    std::vector<Menu::Item> items;
    POINT point;
    UINT flags = 0;
    HWND owner = nullptr;
};

// Queues the command the next tracked menu answers; 0 dismisses it.
void ScriptPopupMenu(UINT command);
std::size_t UnconsumedPopupMenuScripts();
std::vector<TrackedMenu> TrackedMenus();
// Drops scripts and records.
void ClearPopupMenus();
// Live top-level menus (not owned by another menu); a fixture expects 0 after a test.
int LiveMenuCount();

}  // namespace host
