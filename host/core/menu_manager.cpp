#include "host/core/menu_manager.h"

#include <algorithm>
#include <memory>

#include "host/core/action_manager.h"
#include "host/core/action_table.h"
#include "host/core/core_interface.h"
#include "host/core/interface.h"
#include "host/notify/notify.h"

namespace {

struct MenusState {
    IMenuManager menus;
    std::vector<std::unique_ptr<IMenu>> menuPool;
    std::vector<std::unique_ptr<IMenuItem>> itemPool;
    std::vector<std::unique_ptr<IMenuBarContext>> contextPool;
    bool menuBarReady = true;
};

MenusState& TheMenusState() {
    static MenusState s;
    return s;
}

}  // namespace

struct MenuManagerAccess {
    static std::vector<IMenuBarContext*>& Contexts(IMenuManager& m) { return m.contexts; }
    static std::vector<IMenu*>& Menus(IMenuManager& m) { return m.menus; }
    static void MakeMainMenuBar() {
        MenusState& s = TheMenusState();
        if (std::any_of(s.menus.contexts.begin(), s.menus.contexts.end(),
                        [](IMenuBarContext* c) { return c->GetId() == kMainMenuBar; }))
            return;
        s.contextPool.push_back(std::make_unique<IMenuBarContext>(kMainMenuBar, L"Main Menu Bar"));
        IMenuBarContext* bar = s.contextPool.back().get();
        IMenu* menu = GetIMenu();
        menu->SetTitle(L"Main Menu Bar");
        bar->SetMenu(menu);
        s.menus.contexts.push_back(bar);
    }
};

// ---- menus ----

std::wstring IMenuItem::GetTitle() const {
    if (!title.empty()) return title;
    std::wstring text;
    if (action) action->GetMenuText(text);
    if (text.empty() && subMenu) text = subMenu->GetTitle();
    return text;
}

IMenuItem* IMenu::GetItem(int position) const {
    return position >= 0 && position < NumItems() ? items[static_cast<std::size_t>(position)]
                                                  : nullptr;
}

bool IMenu::AddItem(IMenuItem* item, int position) {
    if (!item || std::find(items.begin(), items.end(), item) != items.end()) return false;
    if (position < 0 || position > NumItems())
        items.push_back(item);
    else
        items.insert(items.begin() + position, item);
    return true;
}

bool IMenu::RemoveItem(int position) {
    if (position < 0 || position >= NumItems()) return false;
    items.erase(items.begin() + position);
    return true;
}

bool IMenu::RemoveItem(IMenuItem* item) {
    const auto it = std::find(items.begin(), items.end(), item);
    if (it == items.end()) return false;
    items.erase(it);
    return true;
}

BOOL IMenuManager::RegisterMenuBarContext(MenuContextId id, const wchar_t* name) {
    for (IMenuBarContext* c : contexts)
        if (c->GetId() == id) return FALSE;
    TheMenusState().contextPool.push_back(std::make_unique<IMenuBarContext>(id, name ? name : L""));
    contexts.push_back(TheMenusState().contextPool.back().get());
    return TRUE;
}

IMenuBarContext* IMenuManager::GetContext(MenuContextId id) {
    for (IMenuBarContext* c : contexts)
        if (c->GetId() == id) return c;
    return nullptr;
}

BOOL IMenuManager::RegisterMenu(IMenu* menu, int) {
    if (!menu || std::find(menus.begin(), menus.end(), menu) != menus.end()) return FALSE;
    menus.push_back(menu);
    return TRUE;
}

BOOL IMenuManager::UnRegisterMenu(IMenu* menu) {
    const auto it = std::find(menus.begin(), menus.end(), menu);
    if (it == menus.end()) return FALSE;
    menus.erase(it);
    return TRUE;
}

IMenu* IMenuManager::FindMenu(const wchar_t* title) const {
    if (!title) return nullptr;
    for (IMenu* m : menus)
        if (m->GetTitle() == title) return m;
    return nullptr;
}

IMenu* IMenuManager::GetMenu(int index) const {
    return index >= 0 && index < NumMenus() ? menus[static_cast<std::size_t>(index)] : nullptr;
}

IMenu* GetIMenu() {
    TheMenusState().menuPool.push_back(std::make_unique<IMenu>());
    return TheMenusState().menuPool.back().get();
}

IMenuItem* GetIMenuItem() {
    TheMenusState().itemPool.push_back(std::make_unique<IMenuItem>());
    return TheMenusState().itemPool.back().get();
}

// ---- the core interface's side ----

IMenuManager* host::CoreInterface::GetMenuManager() {
    if (TheMenusState().menuBarReady) MenuManagerAccess::MakeMainMenuBar();
    return &TheMenusState().menus;
}

namespace host {

void SetMenuBarReady(bool ready) {
    MenusState& s = TheMenusState();
    s.menuBarReady = ready;
    if (ready) return;
    auto& contexts = MenuManagerAccess::Contexts(s.menus);
    std::erase_if(contexts, [](IMenuBarContext* c) { return c->GetId() == kMainMenuBar; });
}

void SimulateStartup() {
    TheMenusState().menuBarReady = true;
    MenuManagerAccess::MakeMainMenuBar();
    BroadcastNotification(NOTIFY_SYSTEM_STARTUP);
}

void ReleaseModuleActions(HINSTANCE module) {
    if (!module) return;
    MenusState& s = TheMenusState();
    auto ofModule = [&](const IMenuItem* item) {
        const ActionItem* action = item->GetActionItem();
        return action && action->GetTable() && action->GetTable()->GetInstance() == module;
    };
    for (const auto& menu : s.menuPool)
        for (int position = menu->NumItems() - 1; position >= 0; --position)
            if (ofModule(menu->GetItem(position))) menu->RemoveItem(position);
    for (const auto& item : s.itemPool)
        if (ofModule(item.get())) item->SetActionItem(nullptr);
    GetCOREInterface()->GetActionManager()->RemoveModuleTables(module);
}

void ResetActionsAndMenus() {
    ResetActions();
    MenusState& s = TheMenusState();
    MenuManagerAccess::Contexts(s.menus).clear();
    MenuManagerAccess::Menus(s.menus).clear();
    s.menuPool.clear();
    s.itemPool.clear();
    s.contextPool.clear();
    s.menuBarReady = true;
}

}  // namespace host
