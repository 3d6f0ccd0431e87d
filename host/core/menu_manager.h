#pragma once
// The host's menus as data: menus with items, items bound to actions or acting as
// separators or carrying a submenu, and menu-bar contexts (1 is the main menu bar) that
// give a menu its place. Menus and items come from GetIMenu and GetIMenuItem and belong to
// the host from then on (the plug-in never deletes them); a menu keeps its items.
//
// Until the host's user interface is built (host::SetMenuBarReady(false)), the main menu
// bar context does not exist; host::SimulateStartup builds it and broadcasts
// NOTIFY_SYSTEM_STARTUP (80), as a starting host does.

#include <string>
#include <vector>

#include "host/base/win_types.h"

class ActionItem;
class IMenu;

using MenuContextId = DWORD;
constexpr MenuContextId kMainMenuBar = 1;

class IMenuItem {
public:
    void SetActionItem(ActionItem* action) { this->action = action; }
    ActionItem* GetActionItem() const { return action; }
    void ActAsSeparator() { separator = true; }
    bool IsSeparator() const { return separator; }
    void SetSubMenu(IMenu* menu) { subMenu = menu; }
    IMenu* GetSubMenu() const { return subMenu; }
    void SetTitle(const wchar_t* text) { title = text ? text : L""; }
    // The title set, else the action's menu text, else the submenu's title.
    std::wstring GetTitle() const;

private:
    ActionItem* action = nullptr;
    IMenu* subMenu = nullptr;
    bool separator = false;
    std::wstring title;
};

class IMenu {
public:
    void SetTitle(const wchar_t* text) { title = text ? text : L""; }
    const std::wstring& GetTitle() const { return title; }
    int NumItems() const { return static_cast<int>(items.size()); }
    // Null out of range.
    IMenuItem* GetItem(int position) const;
    // At `position` (-1 or beyond the end: at the end). A null item, or one already in the
    // menu, is refused.
    bool AddItem(IMenuItem* item, int position = -1);
    // Removes the item at the position (or the item itself); false when absent.
    bool RemoveItem(int position);
    bool RemoveItem(IMenuItem* item);

private:
    std::wstring title;
    std::vector<IMenuItem*> items;  // the host's pool owns them
};

class IMenuBarContext {
public:
    IMenuBarContext(MenuContextId id, std::wstring name) : id(id), name(std::move(name)) {}
    MenuContextId GetId() const { return id; }
    const std::wstring& GetName() const { return name; }
    IMenu* GetMenu() const { return menu; }
    void SetMenu(IMenu* m) { menu = m; }
    // Marks the menu as shown in a window menu bar.
    void CreateWindowsMenu() { windowsMenu = true; }
    bool HasWindowsMenu() const { return windowsMenu; }

private:
    MenuContextId id;
    std::wstring name;
    IMenu* menu = nullptr;
    bool windowsMenu = false;
};

class IMenuManager {
public:
    // A context that exists already keeps its name and menu; answers FALSE then.
    BOOL RegisterMenuBarContext(MenuContextId id, const wchar_t* name);
    // Null for an unknown id (and for the main menu bar before start-up).
    IMenuBarContext* GetContext(MenuContextId id);
    IMenuBarContext* GetMainMenuBar() { return GetContext(kMainMenuBar); }
    // FALSE for null or a menu registered already.
    BOOL RegisterMenu(IMenu* menu, int flags = 0);
    BOOL UnRegisterMenu(IMenu* menu);
    // The first registered menu with that title, or null.
    IMenu* FindMenu(const wchar_t* title) const;
    int NumMenus() const { return static_cast<int>(menus.size()); }
    IMenu* GetMenu(int index) const;
    // Redraws the menu bar; counted for tests.
    void UpdateMenuBar() { ++menuBarUpdates; }
    int MenuBarUpdates() const { return menuBarUpdates; }

private:
    friend struct MenuManagerAccess;
    std::vector<IMenu*> menus;
    std::vector<IMenuBarContext*> contexts;
    int menuBarUpdates = 0;
};

// A new empty menu or item, owned by the host.
IMenu* GetIMenu();
IMenuItem* GetIMenuItem();

namespace host {

// Whether the host's menu bar exists (true by default).
void SetMenuBarReady(bool ready);
// Builds the main menu bar (when it was not ready) and broadcasts NOTIFY_SYSTEM_STARTUP.
void SimulateStartup();
// Before a library is unloaded: takes the actions of its tables out of every menu and
// deletes those tables, which the library's code must still be mapped to delete.
void ReleaseModuleActions(HINSTANCE module);
// Forgets every menu, item, context and action table and the executed host actions; the
// main menu bar is ready again. Tables a plug-in registered are deleted: only for tests
// whose plug-in code holds no table any more.
void ResetActionsAndMenus();

}  // namespace host
