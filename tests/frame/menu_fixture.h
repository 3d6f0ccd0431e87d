#pragma once
// The host fixture of the plug-in menu's tests: a fresh action and menu manager per test
// (the plug-in's table is made again on first use), no shell records, and helpers that read
// the menu as the user sees it.

#include <string>
#include <vector>

#include "frame/action_manager.h"
#include "frame/ini_handler.h"
#include "frame/menu.h"
#include "host/core/action_manager.h"
#include "host/core/interface.h"
#include "host/core/menu_manager.h"
#include "host/os/shell.h"
#include "host/plugin/builtin_class_ids.h"
#include "host/plugin/class_desc.h"
#include "host/plugin/superclass_ids.h"
#include "tests/frame/settings_fixture.h"

// The maker's separate utility, as the host lists it when it is installed.
class ExternalUtilityDesc : public ClassDesc {
public:
    int IsPublic() override { return TRUE; }
    void* Create(BOOL) override { return nullptr; }
    const wchar_t* ClassName() override { return L"Vextrol"; }
    SClass_ID SuperClassID() override { return UTILITY_CLASS_ID; }
    Class_ID ClassID() override { return ExternalUtilityClassID; }
    const wchar_t* Category() override { return L""; }
};

class MenuFixture : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        host::ResetActionsAndMenus();
        host::ClearShellRecords();
    }
    void TearDown() override {
        host::ResetActionsAndMenus();
        host::ClearShellRecords();
        SettingsFixture::TearDown();
    }

    static void StoreLanguageSetting(const wchar_t* value) {
        LintraIni ini;
        ASSERT_EQ(ini.WriteString(L"General", L"Language", value), TRUE);
    }
    static LintraActionManager::LintraActionTable& Table() {
        return *GetActionManager()->GetTable();
    }
    // Runs a command as the host does for a menu item, toolbar button or shortcut.
    static BOOL Execute(MenuCommand command) {
        ActionItem* action = Table().GetAction(static_cast<int>(command));
        return action ? action->Execute() : FALSE;
    }
    // The menu bar's items that carry the "Lintra 4" menu.
    static std::vector<IMenu*> LintraMenusInBar() {
        std::vector<IMenu*> found;
        auto* bar = static_cast<IMenuBarContext*>(
            GetCOREInterface()->GetMenuManager()->GetContext(kMainMenuBar));
        if (!bar || !bar->GetMenu()) return found;
        for (int i = 0; i < bar->GetMenu()->NumItems(); ++i) {
            IMenu* sub = bar->GetMenu()->GetItem(i)->GetSubMenu();
            if (sub && sub->GetTitle() == LintraMenuTitle) found.push_back(sub);
        }
        return found;
    }
    // Item titles, "-" for a separator.
    static std::vector<std::wstring> ItemTitles(IMenu* menu) {
        std::vector<std::wstring> titles;
        for (int i = 0; menu && i < menu->NumItems(); ++i) {
            IMenuItem* item = menu->GetItem(i);
            titles.push_back(item->IsSeparator() ? L"-" : item->GetTitle().data());
        }
        return titles;
    }
};
