#include "host/win/menu.h"

#include <deque>
#include <memory>
#include <span>
#include <string>

#include "host/res/resource_loader.h"
#include "host/win/message_pump.h"
#include "host/win/messages.h"

namespace host {
namespace {

constexpr UINT NotFound = 0xFFFFFFFF;

struct MenuState {
    std::vector<std::unique_ptr<Menu>> records;  // every menu ever made; owns them all
    std::deque<UINT> scripts;
    std::vector<TrackedMenu> tracked;
};

MenuState& TheMenuState() {
    static MenuState state;
    return state;
}

}  // namespace

// The menu's private record is edited only here.
struct MenuAccess {
    static HMENU Make() {
        // The constructor is private to this access point, so make_unique cannot reach it.
        TheMenuState().records.push_back(std::unique_ptr<Menu>(new Menu()));
        return TheMenuState().records.back().get();
    }
    static std::vector<Menu::Item>& Items(HMENU m) { return m->items; }
    static void SetOwned(HMENU m) { m->owned = true; }
    static bool Owned(HMENU m) { return m->owned; }
    static void Destroy(HMENU m) {
        if (!m->alive) return;
        m->alive = false;
        for (Menu::Item& item : m->items)
            if (item.popup != nullptr) Destroy(item.popup);
        m->items.clear();
    }

    // The item by command (searching submenus) or by position.
    static Menu::Item* Find(HMENU m, UINT item, UINT flags) {
        if (m == nullptr || !m->alive) return nullptr;
        if ((flags & MF_BYPOSITION) != 0) return item < m->items.size() ? &m->items[item] : nullptr;
        for (Menu::Item& i : m->items) {
            if (i.popup != nullptr) {
                if (Menu::Item* found = Find(i.popup, item, flags)) return found;
            } else if ((i.flags & MF_SEPARATOR) == 0 && i.id == item) {
                return &i;
            }
        }
        return nullptr;
    }

    static void AddTemplateItems(HMENU m, std::span<const MenuItem> items) {
        for (const MenuItem& t : items) {
            Menu::Item item;
            item.text = t.text;
            switch (t.kind) {
                case MenuItemKind::Separator:
                    item.flags = MF_SEPARATOR;
                    break;
                case MenuItemKind::Popup:
                    item.flags = MF_POPUP;
                    item.popup = Make();
                    SetOwned(item.popup);
                    AddTemplateItems(item.popup, t.Children());
                    break;
                case MenuItemKind::Command:
                    item.id = t.id;
                    break;
            }
            if (t.checked) item.flags |= MF_CHECKED;
            if (t.grayed) item.flags |= MF_GRAYED;
            m->items.push_back(std::move(item));
        }
    }
};

void ScriptPopupMenu(UINT command) {
    TheMenuState().scripts.push_back(command);
}

std::size_t UnconsumedPopupMenuScripts() {
    return TheMenuState().scripts.size();
}

std::vector<TrackedMenu> TrackedMenus() {
    return TheMenuState().tracked;
}

void ClearPopupMenus() {
    TheMenuState().scripts.clear();
    TheMenuState().tracked.clear();
}

int LiveMenuCount() {
    int n = 0;
    for (const auto& m : TheMenuState().records)
        if (m->Alive() && !MenuAccess::Owned(m.get())) ++n;
    return n;
}

}  // namespace host

using host::MenuAccess;

HMENU CreatePopupMenu() {
    return MenuAccess::Make();
}

HMENU CreateMenu() {
    return MenuAccess::Make();
}

BOOL IsMenu(HMENU menu) {
    return menu != nullptr && menu->Alive() ? TRUE : FALSE;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCWSTR text) {
    if (!IsMenu(menu)) return FALSE;
    host::Menu::Item item;
    item.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
    if ((flags & MF_POPUP) != 0) {
        HMENU popup = reinterpret_cast<HMENU>(idNewItem);
        if (!IsMenu(popup) || popup == menu) return FALSE;
        item.popup = popup;
        MenuAccess::SetOwned(popup);
    } else if ((flags & MF_SEPARATOR) == 0) {
        item.id = static_cast<UINT>(idNewItem);
    }
    if ((flags & MF_SEPARATOR) == 0 && text != nullptr) item.text = text;
    MenuAccess::Items(menu).push_back(std::move(item));
    return TRUE;
}

BOOL DestroyMenu(HMENU menu) {
    if (!IsMenu(menu)) return FALSE;
    MenuAccess::Destroy(menu);
    return TRUE;
}

HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name) {
    const auto value = reinterpret_cast<std::uintptr_t>(name);
    if (name == nullptr || value >= 0x10000) return nullptr;  // only ids name templates
    const host::MenuTemplate* t = host::FindMenuTemplate(instance, static_cast<WORD>(value));
    if (t == nullptr) return nullptr;
    HMENU menu = MenuAccess::Make();
    MenuAccess::AddTemplateItems(menu, t->items);
    return menu;
}

HMENU GetSubMenu(HMENU menu, int position) {
    if (!IsMenu(menu) || position < 0) return nullptr;
    const auto& items = menu->Items();
    return static_cast<std::size_t>(position) < items.size() ? items[position].popup : nullptr;
}

int GetMenuItemCount(HMENU menu) {
    return IsMenu(menu) ? static_cast<int>(menu->Items().size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    if (!IsMenu(menu) || position < 0) return host::NotFound;
    const auto& items = menu->Items();
    if (static_cast<std::size_t>(position) >= items.size() || items[position].popup != nullptr)
        return host::NotFound;
    return items[position].id;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    const host::Menu::Item* i = MenuAccess::Find(menu, item, flags);
    return i != nullptr ? i->flags : host::NotFound;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
    host::Menu::Item* i = MenuAccess::Find(menu, item, check);
    if (i == nullptr) return host::NotFound;
    const DWORD previous = i->flags & MF_CHECKED;
    i->flags = (i->flags & ~MF_CHECKED) | (check & MF_CHECKED);
    return previous;
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT enable) {
    host::Menu::Item* i = MenuAccess::Find(menu, item, enable);
    if (i == nullptr) return host::NotFound;
    const UINT previous = i->flags & (MF_GRAYED | MF_DISABLED);
    i->flags = (i->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return previous;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int /*reserved*/, HWND owner,
                    const RECT* /*rect*/) {
    if (!IsMenu(menu) || !IsWindow(owner)) return FALSE;
    auto& state = host::TheMenuState();
    state.tracked.push_back({menu->Items(), POINT{x, y}, flags, owner});
    if (state.scripts.empty()) throw host::UnscriptedMenuError("a popup menu has no script");
    const UINT command = state.scripts.front();
    state.scripts.pop_front();
    if (command != 0) {
        const host::Menu::Item* item = MenuAccess::Find(menu, command, MF_BYCOMMAND);
        if (item == nullptr || (item->flags & (MF_GRAYED | MF_DISABLED)) != 0)
            throw host::UnscriptedMenuError("the scripted command " + std::to_string(command) +
                                            " is not an enabled item of the menu");
    }
    if ((flags & TPM_RETURNCMD) != 0) return static_cast<BOOL>(command);
    if (command != 0 && (flags & TPM_NONOTIFY) == 0)
        PostMessageW(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
    return TRUE;
}
