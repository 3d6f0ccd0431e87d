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

#include "host/base/str_class.h"
#include "host/base/win_types.h"

class ActionItem;
class IMenu;

using MenuContextId = int;
const MenuContextId kMainMenuBar = 1;

enum MenuContextType { kMenuContextMenuBar = 0, kMenuContextQuadMenu, kMenuContextPopupMenu };

// What menus and items share: the title.
class IMenuElement {
public:
    virtual ~IMenuElement() = default;
    virtual void SetTitle(const MCHAR* customTitle) = 0;
    virtual const MSTR& GetTitle() = 0;
};

class IMenuItem : public IMenuElement {
public:
    virtual void ActAsSeparator() = 0;
    virtual bool IsSeparator() const = 0;
    virtual void SetActionItem(ActionItem* pActionItem) = 0;
    virtual ActionItem* GetActionItem() const = 0;
    virtual void SetSubMenu(IMenu* menu) = 0;
    virtual IMenu* GetSubMenu() = 0;
};

class IMenu : public IMenuElement {
public:
    virtual int NumItems() const = 0;
    // Null out of range.
    virtual IMenuItem* GetItem(int position) = 0;
    // At `position` (-1 or beyond the end: at the end). A null item, or one already in the
    // menu, is not added.
    virtual void AddItem(IMenuItem* item, int position = -1) = 0;
    // Removes the item at the position (or the item itself); nothing when absent.
    virtual void RemoveItem(int position) = 0;
    virtual void RemoveItem(IMenuItem* item) = 0;
};

class IMenuContext {
public:
    virtual ~IMenuContext() = default;
    virtual MenuContextId GetId() = 0;
    virtual MenuContextType GetType() = 0;
    virtual MSTR& GetName() = 0;
};

class IMenuBarContext : public IMenuContext {
public:
    virtual void SetMenu(IMenu* pMenu) = 0;
    virtual IMenu* GetMenu() = 0;
    // Shows the menu in a window menu bar; the stand-in only marks it so.
    virtual HMENU CreateWindowsMenu() = 0;
};

class IMenuManager {
public:
    virtual ~IMenuManager() = default;
    // false for null or a menu registered already.
    virtual bool RegisterMenu(IMenu* pMenu, DWORD flags = 0) = 0;
    virtual bool UnRegisterMenu(IMenu* pMenu) = 0;
    // The first registered menu with that title, or null.
    virtual IMenu* FindMenu(const MCHAR* pTitle) = 0;
    // A context that exists already keeps its name and menu; answers false then.
    virtual bool RegisterMenuBarContext(MenuContextId contextId, const MCHAR* pName) = 0;
    // Null for an unknown id (and for the main menu bar before start-up).
    virtual IMenuContext* GetContext(MenuContextId contextId) = 0;
    // Redraws the menu bar; counted for tests (host::MenuBarUpdates).
    virtual void UpdateMenuBar() = 0;
    virtual int NumMenus() = 0;
    virtual IMenu* GetMenu(int index) = 0;
};

// A new empty menu or item, owned by the host.
IMenu* GetIMenu();
IMenuItem* GetIMenuItem();

namespace host {

// Whether a menu-bar context's menu was put into a window menu bar (CreateWindowsMenu).
bool HasWindowsMenu(IMenuBarContext& context);
// How often the menu bar was redrawn since the last reset.
int MenuBarUpdates();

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
