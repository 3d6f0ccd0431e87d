#include "frame/menu.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "frame/language.h"
#include "host/core/language.h"
#include "host/notify/notify.h"
#include "tests/frame/language_reset.h"
#include "tests/frame/menu_fixture.h"

namespace menu_test {

using Titles = std::vector<std::wstring>;

const Titles EnglishMain = {L"Open Spreadsheet",
                            L"Display Vextrol",
                            L"Nitrous Shader Setup",
                            L"Language",
                            L"-",
                            L"Manual",
                            L"Sample Files",
                            L"About Lintra 4",
                            L"-",
                            L"QUOLT Website"};
const Titles EnglishLanguages = {L"Auto Select", L"English", L"Japanese"};
const Titles JapaneseMain = {L"スプレッドシートを開く",
                             L"Vextrol を表示",
                             L"Nitrous シェーダーのセットアップ",
                             L"言語",
                             L"-",
                             L"マニュアル",
                             L"サンプルファイル",
                             L"Lintra 4 について",
                             L"-",
                             L"QUOLT ウェブサイト"};
const Titles JapaneseLanguages = {L"自動選択", L"英語", L"日本語"};

class MenuTest : public MenuFixture {};

TEST_F(MenuTest, BuildsOneMenuWithItsItemsInOrderHoweverOftenItRuns) {
    BuildMenu();
    BuildMenu();
    const std::vector<IMenu*> menus = LintraMenusInBar();
    ASSERT_EQ(menus.size(), 1u);
    IMenu* menu = menus[0];
    EXPECT_EQ(ItemTitles(menu), EnglishMain);
    ASSERT_NE(menu->GetItem(3)->GetSubMenu(), nullptr);
    EXPECT_EQ(ItemTitles(menu->GetItem(3)->GetSubMenu()), EnglishLanguages);
    EXPECT_EQ(std::wstring(menu->GetItem(3)->GetSubMenu()->GetTitle().data()), L"Language");

    // Every item but the separators runs an action of the plug-in's table.
    for (int i = 0; i < menu->NumItems(); ++i) {
        const IMenuItem* item = menu->GetItem(i);
        if (item->IsSeparator()) continue;
        ASSERT_NE(item->GetActionItem(), nullptr) << i;
        EXPECT_EQ(item->GetActionItem()->GetTable(), GetActionManager()->GetTable());
    }
    IMenuManager* manager = GetCOREInterface()->GetMenuManager();
    EXPECT_EQ(manager->FindMenu(LintraMenuTitle), menu);
    auto* context = static_cast<IMenuBarContext*>(manager->GetContext(LintraMenuContextId));
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(std::wstring(context->GetName().data()), L"Lintra 4");
    EXPECT_EQ(context->GetMenu(), menu);
    EXPECT_TRUE(host::HasWindowsMenu(*context));
}

TEST_F(MenuTest, TextsFollowTheUserInterfaceLanguage) {
    struct Case {
        LANGID host;
        const Titles* main;
        const Titles* languages;
    };
    for (const Case& c : {Case{1033, &EnglishMain, &EnglishLanguages},
                          Case{1041, &JapaneseMain, &JapaneseLanguages}}) {
        SCOPED_TRACE(c.host);
        host::ResetActionsAndMenus();
        ResetLanguageForTesting();
        host::SetHostLanguage(c.host);
        BuildMenu();
        const std::vector<IMenu*> menus = LintraMenusInBar();
        ASSERT_EQ(menus.size(), 1u);
        EXPECT_EQ(ItemTitles(menus[0]), *c.main);
        EXPECT_EQ(ItemTitles(menus[0]->GetItem(3)->GetSubMenu()), *c.languages);
    }
}

TEST_F(MenuTest, MenuKeptByTheHostIsRefilledInPlace) {
    IMenuManager* manager = GetCOREInterface()->GetMenuManager();
    IMenu* kept = GetIMenu();
    kept->SetTitle(LintraMenuTitle);
    manager->RegisterMenu(kept);
    for (int i = 0; i < 3; ++i) {
        IMenuItem* stale = GetIMenuItem();
        stale->SetTitle(L"stale");
        kept->AddItem(stale);
    }
    BuildMenu();
    EXPECT_EQ(manager->FindMenu(LintraMenuTitle), kept);
    EXPECT_EQ(manager->NumMenus(), 1);
    EXPECT_EQ(ItemTitles(kept), EnglishMain);
    EXPECT_EQ(LintraMenusInBar(), std::vector<IMenu*>{kept});
}

TEST_F(MenuTest, QuietModeBuildsNothing) {
    host::SetQuietMode(true);
    BuildMenu();
    EXPECT_TRUE(LintraMenusInBar().empty());
    EXPECT_EQ(GetCOREInterface()->GetMenuManager()->FindMenu(LintraMenuTitle), nullptr);
}

TEST_F(MenuTest, WithoutAMenuBarItWaitsForStartupAndIsThenBuiltOnce) {
    host::SetMenuBarReady(false);
    BuildMenu();
    BuildMenu();
    EXPECT_EQ(GetCOREInterface()->GetMenuManager()->FindMenu(LintraMenuTitle), nullptr);
    host::SimulateStartup();
    const std::vector<IMenu*> menus = LintraMenusInBar();
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(ItemTitles(menus[0]), EnglishMain);
}

TEST_F(MenuTest, FillLeavesOutIdsTheTableLacksAndEmptiesTheMenuFirst) {
    IMenu* menu = GetIMenu();
    FillMenu(menu, std::array{static_cast<int>(MenuCommand::Manual), 2, 99});
    FillMenu(menu, std::array{2, MenuSeparator, static_cast<int>(MenuCommand::About), 0, 13,
                              MenuSeparator});
    EXPECT_EQ(ItemTitles(menu), (Titles{L"-", L"About Lintra 4", L"-"}));
}

}  // namespace menu_test
