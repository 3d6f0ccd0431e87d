#include "frame/menu.h"

#include <array>

#include <iMenuMan.h>
#include <maxapi.h>

#include "frame/action_manager.h"
#include "frame/message_box.h"
#include "frame/notification_registration.h"

namespace {

constexpr int C(MenuCommand command) {
    return static_cast<int>(command);
}

constexpr std::array MainItems = {
    C(MenuCommand::Spreadsheet),
    C(MenuCommand::DisplayVextrol),
    C(MenuCommand::ShaderSetup),
    C(MenuCommand::Language),
    MenuSeparator,
    C(MenuCommand::Manual),
    C(MenuCommand::SampleFiles),
    C(MenuCommand::About),
    MenuSeparator,
    C(MenuCommand::Website),
};
constexpr int LanguageItemPosition = 3;
constexpr std::array LanguageItems = {C(MenuCommand::AutoSelect), C(MenuCommand::English),
                                      C(MenuCommand::Japanese)};

// Registered once, when the menu bar was first found missing; undone at unload.
void WaitForStartup() {
    static const NotificationRegistration startup(OnSystemStartupBuildMenu, NOTIFY_SYSTEM_STARTUP);
}

// The menu the host kept from an earlier run, else a new one in its own menu-bar context.
IMenu* LintraMenu(IMenuManager& menus) {
    if (IMenu* kept = menus.FindMenu(LintraMenuTitle)) return kept;
    IMenu* menu = GetIMenu();
    menu->SetTitle(LintraMenuTitle);
    menus.RegisterMenu(menu, 0);
    // The context was registered as a menu-bar context, so the host's answer is one.
    auto* context = static_cast<IMenuBarContext*>(menus.GetContext(LintraMenuContextId));
    if (context) {
        context->SetMenu(menu);
        context->CreateWindowsMenu();
    }
    return menu;
}

// The language commands as the submenu of the Language item; a new submenu every time.
void AttachLanguageMenu(IMenu* menu) {
    IMenuItem* languageItem = menu->GetItem(LanguageItemPosition);
    IMenu* subMenu = GetIMenu();
    if (!languageItem || !subMenu) return;
    FillMenu(subMenu, LanguageItems);
    subMenu->SetTitle(languageItem->GetTitle().data());
    languageItem->SetSubMenu(subMenu);
}

// The main menu bar gets one item carrying the menu, however often this runs.
void PutIntoMenuBar(IMenu* bar, IMenu* menu) {
    for (int i = 0; i < bar->NumItems(); ++i)
        if (bar->GetItem(i)->GetSubMenu() == menu) return;
    IMenuItem* item = GetIMenuItem();
    item->SetSubMenu(menu);
    bar->AddItem(item, -1);
}

}  // namespace

void BuildMenu() {
    if (IsQuietMode()) return;
    IMenuManager* menus = GetCOREInterface()->GetMenuManager();
    auto* mainBar = static_cast<IMenuBarContext*>(menus->GetContext(kMainMenuBar));
    if (!mainBar || !mainBar->GetMenu()) {
        WaitForStartup();
        return;
    }
    menus->RegisterMenuBarContext(LintraMenuContextId, LintraMenuTitle);
    IMenu* menu = LintraMenu(*menus);
    FillMenu(menu, MainItems);
    AttachLanguageMenu(menu);
    PutIntoMenuBar(mainBar->GetMenu(), menu);
}

void FillMenu(IMenu* menu, std::span<const int> commandIds) {
    LintraActionManager::LintraActionTable* table = GetActionManager()->GetTable();
    if (!menu) return;
    while (menu->NumItems() > 0)
        menu->RemoveItem(0);
    for (int id : commandIds) {
        IMenuItem* item = nullptr;
        if (id == MenuSeparator) {
            item = GetIMenuItem();
            item->ActAsSeparator();
        } else if (ActionItem* action = table ? table->GetAction(id) : nullptr) {
            item = GetIMenuItem();
            item->SetActionItem(action);
        }
        if (item) menu->AddItem(item, -1);
    }
}

void OnSystemStartupBuildMenu(void* /*param*/, NotifyInfo* /*info*/) {
    BuildMenu();
}
