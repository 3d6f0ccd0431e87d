#include "host/core/menu_manager.h"

#include <algorithm>
#include <memory>

#include "host/core/action_manager.h"
#include "host/core/action_table.h"
#include "host/core/core_interface.h"
#include "host/core/interface.h"
#include "host/notify/notify.h"

namespace host {

class HostMenuItem final : public IMenuItem {
public:
    void SetTitle(const MCHAR* customTitle) override { title = customTitle; }
    // The title set, else the action's menu text, else the submenu's title.
    const MSTR& GetTitle() override;
    void ActAsSeparator() override { separator = true; }
    bool IsSeparator() const override { return separator; }
    void SetActionItem(ActionItem* pActionItem) override { action = pActionItem; }
    ActionItem* GetActionItem() const override { return action; }
    void SetSubMenu(IMenu* menu) override { subMenu = menu; }
    IMenu* GetSubMenu() override { return subMenu; }

private:
    ActionItem* action = nullptr;
    IMenu* subMenu = nullptr;
    bool separator = false;
    MSTR title;
    MSTR shownTitle;  // what GetTitle last answered
};

class HostMenu final : public IMenu {
public:
    void SetTitle(const MCHAR* customTitle) override { title = customTitle; }
    const MSTR& GetTitle() override { return title; }
    int NumItems() const override { return static_cast<int>(items.size()); }
    IMenuItem* GetItem(int position) override;
    void AddItem(IMenuItem* item, int position = -1) override;
    void RemoveItem(int position) override;
    void RemoveItem(IMenuItem* item) override;

private:
    MSTR title;
    std::vector<IMenuItem*> items;  // the host's pool owns them
};

class MenuBarContext final : public IMenuBarContext {
public:
    MenuBarContext(MenuContextId id, const MCHAR* name) : id(id), name(name) {}
    MenuContextId GetId() override { return id; }
    MenuContextType GetType() override { return kMenuContextMenuBar; }
    MSTR& GetName() override { return name; }
    void SetMenu(IMenu* pMenu) override { menu = pMenu; }
    IMenu* GetMenu() override { return menu; }
    HMENU CreateWindowsMenu() override {
        windowsMenu = true;
        return nullptr;
    }
    bool HasWindowsMenu() const { return windowsMenu; }

private:
    MenuContextId id;
    MSTR name;
    IMenu* menu = nullptr;
    bool windowsMenu = false;
};

class MenuManager final : public IMenuManager {
public:
    bool RegisterMenu(IMenu* pMenu, DWORD flags = 0) override;
    bool UnRegisterMenu(IMenu* pMenu) override;
    IMenu* FindMenu(const MCHAR* pTitle) override;
    bool RegisterMenuBarContext(MenuContextId contextId, const MCHAR* pName) override;
    IMenuContext* GetContext(MenuContextId contextId) override;
    void UpdateMenuBar() override { ++menuBarUpdates; }
    int NumMenus() override { return static_cast<int>(menus.size()); }
    IMenu* GetMenu(int index) override;

    MenuBarContext* FindContext(MenuContextId id);
    std::vector<IMenu*> menus;
    std::vector<MenuBarContext*> contexts;
    int menuBarUpdates = 0;
};

}  // namespace host

namespace {

struct MenusState {
    host::MenuManager menus;
    std::vector<std::unique_ptr<IMenu>> menuPool;
    std::vector<std::unique_ptr<IMenuItem>> itemPool;
    std::vector<std::unique_ptr<host::MenuBarContext>> contextPool;
    bool menuBarReady = true;
};

MenusState& TheMenusState() {
    static MenusState s;
    return s;
}

void MakeMainMenuBar() {
    MenusState& s = TheMenusState();
    if (s.menus.FindContext(kMainMenuBar)) return;
    s.contextPool.push_back(std::make_unique<host::MenuBarContext>(kMainMenuBar, L"Main Menu Bar"));
    host::MenuBarContext* bar = s.contextPool.back().get();
    IMenu* menu = GetIMenu();
    menu->SetTitle(L"Main Menu Bar");
    bar->SetMenu(menu);
    s.menus.contexts.push_back(bar);
}

}  // namespace

namespace host {

const MSTR& HostMenuItem::GetTitle() {
    shownTitle = title;
    if (shownTitle.isNull() && action) action->GetMenuText(shownTitle);
    if (shownTitle.isNull() && subMenu) shownTitle = subMenu->GetTitle();
    return shownTitle;
}

IMenuItem* HostMenu::GetItem(int position) {
    return position >= 0 && position < NumItems() ? items[static_cast<std::size_t>(position)]
                                                  : nullptr;
}

void HostMenu::AddItem(IMenuItem* item, int position) {
    if (!item || std::find(items.begin(), items.end(), item) != items.end()) return;
    if (position < 0 || position > NumItems())
        items.push_back(item);
    else
        items.insert(items.begin() + position, item);
}

void HostMenu::RemoveItem(int position) {
    if (position >= 0 && position < NumItems()) items.erase(items.begin() + position);
}

void HostMenu::RemoveItem(IMenuItem* item) {
    const auto it = std::find(items.begin(), items.end(), item);
    if (it != items.end()) items.erase(it);
}

MenuBarContext* MenuManager::FindContext(MenuContextId id) {
    for (MenuBarContext* c : contexts)
        if (c->GetId() == id) return c;
    return nullptr;
}

bool MenuManager::RegisterMenuBarContext(MenuContextId contextId, const MCHAR* pName) {
    if (FindContext(contextId)) return false;
    TheMenusState().contextPool.push_back(
        std::make_unique<MenuBarContext>(contextId, pName ? pName : L""));
    contexts.push_back(TheMenusState().contextPool.back().get());
    return true;
}

IMenuContext* MenuManager::GetContext(MenuContextId contextId) {
    return FindContext(contextId);
}

bool MenuManager::RegisterMenu(IMenu* pMenu, DWORD /*flags*/) {
    if (!pMenu || std::find(menus.begin(), menus.end(), pMenu) != menus.end()) return false;
    menus.push_back(pMenu);
    return true;
}

bool MenuManager::UnRegisterMenu(IMenu* pMenu) {
    const auto it = std::find(menus.begin(), menus.end(), pMenu);
    if (it == menus.end()) return false;
    menus.erase(it);
    return true;
}

IMenu* MenuManager::FindMenu(const MCHAR* pTitle) {
    if (!pTitle) return nullptr;
    for (IMenu* m : menus)
        if (m->GetTitle() == pTitle) return m;
    return nullptr;
}

IMenu* MenuManager::GetMenu(int index) {
    return index >= 0 && index < NumMenus() ? menus[static_cast<std::size_t>(index)] : nullptr;
}

IMenuManager* CoreInterface::GetMenuManager() {
    if (TheMenusState().menuBarReady) MakeMainMenuBar();
    return &TheMenusState().menus;
}

bool HasWindowsMenu(IMenuBarContext& context) {
    auto* bar = dynamic_cast<MenuBarContext*>(&context);
    return bar != nullptr && bar->HasWindowsMenu();
}

int MenuBarUpdates() {
    return TheMenusState().menus.menuBarUpdates;
}

}  // namespace host

IMenu* GetIMenu() {
    TheMenusState().menuPool.push_back(std::make_unique<host::HostMenu>());
    return TheMenusState().menuPool.back().get();
}

IMenuItem* GetIMenuItem() {
    TheMenusState().itemPool.push_back(std::make_unique<host::HostMenuItem>());
    return TheMenusState().itemPool.back().get();
}

namespace host {

void SetMenuBarReady(bool ready) {
    MenusState& s = TheMenusState();
    s.menuBarReady = ready;
    if (ready) return;
    std::erase_if(s.menus.contexts,
                  [](host::MenuBarContext* c) { return c->GetId() == kMainMenuBar; });
}

void SimulateStartup() {
    TheMenusState().menuBarReady = true;
    MakeMainMenuBar();
    BroadcastNotification(NOTIFY_SYSTEM_STARTUP);
}

void ReleaseModuleActions(HINSTANCE module) {
    if (!module) return;
    MenusState& s = TheMenusState();
    auto ofModule = [&](const IMenuItem* item) {
        ActionItem* action = item->GetActionItem();
        return action && action->GetTable() && action->GetTable()->GetInstance() == module;
    };
    for (const auto& menu : s.menuPool)
        for (int position = menu->NumItems() - 1; position >= 0; --position)
            if (ofModule(menu->GetItem(position))) menu->RemoveItem(position);
    for (const auto& item : s.itemPool)
        if (ofModule(item.get())) item->SetActionItem(nullptr);
    host::Actions().RemoveModuleTables(module);
}

void ResetActionsAndMenus() {
    ResetActions();
    MenusState& s = TheMenusState();
    s.menus.contexts.clear();
    s.menus.menus.clear();
    s.menus.menuBarUpdates = 0;
    s.menuPool.clear();
    s.itemPool.clear();
    s.contextPool.clear();
    s.menuBarReady = true;
}

}  // namespace host
