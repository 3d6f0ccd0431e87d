#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/action_manager.h"
#include "host/core/action_table.h"
#include "host/core/interface.h"
#include "host/core/menu_manager.h"
#include "host/notify/notify.h"

HINSTANCE ActionsTestModuleImage();

namespace {

constexpr ActionTableId TableId = 0x4F007204;
constexpr ActionContextId ContextId = 0x3E2F5B3B;

const ActionDescription Rows[] = {
    {1, 19000, 19000, 2},
    {7, 19006, 19006, 2},
    {8, 19007, 19007, 2},
};

class Table : public ActionTable {
public:
    Table()
        : ActionTable(TableId, ContextId, L"Lintra 4", nullptr, 3, Rows, ActionsTestModuleImage()) {
    }
    BOOL IsChecked(int id) override { return id == 8; }
    BOOL IsEnabled(int id) override { return id != 8; }
};

class Callback : public ActionCallback {
public:
    BOOL ExecuteAction(int id) override {
        ran.push_back(id);
        return id == 1;
    }
    std::vector<int> ran;
};

class Actions : public ::testing::Test {
protected:
    void SetUp() override { host::ResetActionsAndMenus(); }
    void TearDown() override { host::ResetActionsAndMenus(); }
    IActionManager* Manager() { return GetCOREInterface()->GetActionManager(); }
    IMenuManager* Menus() { return GetCOREInterface()->GetMenuManager(); }
};

TEST_F(Actions, RegisteredTableRunsItsCommandsThroughTheActivatedCallback) {
    EXPECT_TRUE(Manager()->RegisterActionContext(ContextId, L"Lintra 4"));
    EXPECT_FALSE(Manager()->RegisterActionContext(ContextId, L"Other"));
    auto* table = new Table;  // owned by the action manager once registered
    Manager()->RegisterActionTable(table);
    ASSERT_EQ(Manager()->FindTable(TableId), table);
    Table duplicate;  // refused: the first table keeps the id, the caller keeps this one
    Manager()->RegisterActionTable(&duplicate);
    EXPECT_EQ(Manager()->FindTable(TableId), table);

    ActionItem* about = table->GetAction(1);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(table->GetAction(2), nullptr);
    EXPECT_FALSE(about->Execute());  // not activated yet

    Callback callback;
    ASSERT_TRUE(Manager()->ActivateActionTable(&callback, TableId));
    EXPECT_TRUE(about->Execute());
    EXPECT_FALSE(table->GetAction(7)->Execute());
    EXPECT_EQ(callback.ran, (std::vector<int>{1, 7}));

    MSTR text;
    about->GetDescriptionText(text);
    EXPECT_EQ(std::wstring(text.data()), L"About");
    about->GetCategoryText(text);
    EXPECT_EQ(std::wstring(text.data()), L"Lintra 4");
    EXPECT_TRUE(table->GetAction(8)->IsChecked());
    EXPECT_FALSE(table->GetAction(8)->IsEnabled());
    EXPECT_FALSE(Manager()->ActivateActionTable(&callback, 12345));
    EXPECT_TRUE(Manager()->DeactivateActionTable(&callback, TableId));
}

TEST_F(Actions, HostSpreadsheetActionIsThere) {
    ActionTable* table = Manager()->FindTable(HostSpreadsheetTableId);
    ASSERT_NE(table, nullptr);
    ActionItem* item = table->GetAction(HostSpreadsheetCommandId);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->Execute());
    EXPECT_EQ(host::ExecutedHostActions(),
              (std::vector<std::pair<ActionTableId, int>>{
                  {HostSpreadsheetTableId, HostSpreadsheetCommandId}}));
}

TEST_F(Actions, MenusHoldItemsThatFindAndRemoveLikeTheHosts) {
    auto* table = new Table;
    Manager()->RegisterActionTable(table);
    ASSERT_EQ(Manager()->FindTable(TableId), table);
    IMenu* menu = GetIMenu();
    menu->SetTitle(L"Lintra 4");
    ASSERT_TRUE(Menus()->RegisterMenu(menu));
    EXPECT_FALSE(Menus()->RegisterMenu(menu));
    EXPECT_EQ(Menus()->FindMenu(L"Lintra 4"), menu);
    EXPECT_EQ(Menus()->FindMenu(L"Other"), nullptr);

    IMenuItem* language = GetIMenuItem();
    language->SetActionItem(table->GetAction(7));
    IMenuItem* separator = GetIMenuItem();
    separator->ActAsSeparator();
    IMenuItem* about = GetIMenuItem();
    about->SetActionItem(table->GetAction(1));
    menu->AddItem(language);
    menu->AddItem(about);
    menu->AddItem(separator, 1);
    menu->AddItem(about);  // already in the menu: not added again
    menu->AddItem(nullptr);
    ASSERT_EQ(menu->NumItems(), 3);
    EXPECT_EQ(menu->GetItem(1), separator);
    EXPECT_TRUE(menu->GetItem(1)->IsSeparator());
    // An action item is titled by its action's text.
    EXPECT_EQ(std::wstring(menu->GetItem(0)->GetTitle().data()), L"Language");

    IMenu* sub = GetIMenu();
    sub->SetTitle(menu->GetItem(0)->GetTitle().data());
    language->SetSubMenu(sub);
    EXPECT_EQ(menu->GetItem(0)->GetSubMenu(), sub);

    while (menu->NumItems() > 0)
        menu->RemoveItem(0);
    EXPECT_EQ(menu->NumItems(), 0);
    menu->RemoveItem(0);  // absent: nothing happens
    menu->RemoveItem(about);
    EXPECT_EQ(menu->NumItems(), 0);
}

TEST_F(Actions, MainMenuBarAndContexts) {
    auto* bar = static_cast<IMenuBarContext*>(Menus()->GetContext(kMainMenuBar));
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->GetMenu(), nullptr);
    IMenu* main = bar->GetMenu();

    EXPECT_TRUE(Menus()->RegisterMenuBarContext(280630, L"Lintra 4"));
    EXPECT_FALSE(Menus()->RegisterMenuBarContext(280630, L"Again"));  // kept
    auto* ours = static_cast<IMenuBarContext*>(Menus()->GetContext(280630));
    ASSERT_NE(ours, nullptr);
    EXPECT_EQ(ours->GetType(), kMenuContextMenuBar);
    EXPECT_EQ(std::wstring(ours->GetName().data()), L"Lintra 4");
    IMenu* menu = GetIMenu();
    ours->SetMenu(menu);
    ours->CreateWindowsMenu();
    EXPECT_TRUE(host::HasWindowsMenu(*ours));

    IMenuItem* item = GetIMenuItem();
    item->SetSubMenu(menu);
    main->AddItem(item);
    EXPECT_EQ(main->GetItem(main->NumItems() - 1)->GetSubMenu(), menu);
}

TEST_F(Actions, ReleasingAModuleDropsItsTablesAndTheirMenuItems) {
    auto* table = new Table;  // texts from ActionsTestModuleImage
    Manager()->RegisterActionTable(table);
    ASSERT_EQ(Manager()->FindTable(TableId), table);
    IMenu* menu = GetIMenu();
    IMenuItem* separator = GetIMenuItem();
    separator->ActAsSeparator();
    IMenuItem* spreadsheet = GetIMenuItem();
    spreadsheet->SetActionItem(
        Manager()->FindTable(HostSpreadsheetTableId)->GetAction(HostSpreadsheetCommandId));
    IMenuItem* about = GetIMenuItem();
    about->SetActionItem(table->GetAction(1));
    IMenuItem* language = GetIMenuItem();
    language->SetActionItem(table->GetAction(7));
    for (IMenuItem* item : {about, separator, language, spreadsheet})
        menu->AddItem(item);

    host::ReleaseModuleActions(nullptr);  // no module: nothing goes
    EXPECT_EQ(menu->NumItems(), 4);
    host::ReleaseModuleActions(ActionsTestModuleImage());
    EXPECT_EQ(Manager()->FindTable(TableId), nullptr);
    EXPECT_NE(Manager()->FindTable(HostSpreadsheetTableId), nullptr);
    ASSERT_EQ(menu->NumItems(), 2);
    EXPECT_EQ(menu->GetItem(0), separator);
    EXPECT_EQ(menu->GetItem(1), spreadsheet);
    EXPECT_EQ(about->GetActionItem(), nullptr);  // an item held elsewhere dangles no more
}

int startups = 0;
void OnStartup(void*, NotifyInfo*) {
    ++startups;
}

TEST_F(Actions, MenuBarNotReadyUntilStartupWhichBroadcasts80) {
    host::SetMenuBarReady(false);
    EXPECT_EQ(Menus()->GetContext(kMainMenuBar), nullptr);
    startups = 0;
    RegisterNotification(OnStartup, nullptr, NOTIFY_SYSTEM_STARTUP);
    host::SimulateStartup();
    UnRegisterNotification(OnStartup, nullptr, NOTIFY_SYSTEM_STARTUP);
    EXPECT_EQ(startups, 1);
    EXPECT_NE(Menus()->GetContext(kMainMenuBar), nullptr);
}

}  // namespace
