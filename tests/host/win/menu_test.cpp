/*
 * Checks menus built with AppendMenuW and loaded from a resource, and popups tracked against
 * scripted answers. host::ScriptPopupMenu queues the command that each later TrackPopupMenu will
 * return, in order; 0 means the menu is dismissed. host::TrackedMenus records each popup's items
 * and position. TearDown requires every script to be used up and every menu destroyed, so each
 * test must destroy its own menus and consume its own scripts.
 */
#include "host/win/menu.h"

#include <gtest/gtest.h>

#include "host/win/dialog.h"
#include "host/win/message_pump.h"
#include "tests/host/win/test_module.h"
#include "tests/host/win/test_parent.h"

namespace {

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Drops any popup scripts or records left from earlier, so this test's expectations start
        // from nothing.
        host::ClearPopupMenus();
        owner = MakeTestParent();
        ASSERT_NE(owner, nullptr);
    }
    void TearDown() override {
        // Fails a test that left a scripted answer unused or a menu alive.
        EXPECT_EQ(host::UnconsumedPopupMenuScripts(), 0u);
        EXPECT_EQ(host::LiveMenuCount(), 0);
        host::ClearPopupMenus();
        host::ResetWindows();
    }
    HWND owner = nullptr;
};

TEST_F(MenuTest, BuiltPopupAnswersTheScriptedCommand) {
    HMENU menu = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuW(menu, MF_STRING, 1, L"Copy"));
    ASSERT_TRUE(AppendMenuW(menu, MF_STRING | MF_GRAYED, 2, L"Paste"));
    ASSERT_TRUE(AppendMenuW(menu, MF_SEPARATOR, 0, nullptr));
    ASSERT_TRUE(AppendMenuW(menu, MF_STRING, 3, L"Clear"));
    // The separator counts as an item, giving four.
    EXPECT_EQ(GetMenuItemCount(menu), 4);

    host::ScriptPopupMenu(3);
    host::ScriptPopupMenu(0);
    const UINT flags = TPM_RETURNCMD | TPM_NONOTIFY;
    EXPECT_EQ(TrackPopupMenu(menu, flags, 30, 40, 0, owner, nullptr), 3);
    // The second script, 0, is answered as a dismissal.
    EXPECT_EQ(TrackPopupMenu(menu, flags, 30, 40, 0, owner, nullptr), 0);  // dismissed
    ASSERT_EQ(host::TrackedMenus().size(), 2u);
    EXPECT_EQ(host::TrackedMenus()[0].items[1].text, L"Paste");
    EXPECT_EQ(host::TrackedMenus()[0].point, (POINT{30, 40}));
    EXPECT_TRUE(Commands().empty());

    // Grayed items cannot be picked; an unscripted menu fails instead of waiting.
    host::ScriptPopupMenu(2);
    EXPECT_THROW(TrackPopupMenu(menu, flags, 0, 0, 0, owner, nullptr), host::UnscriptedMenuError);
    // Picking a grayed item fails, and the script for it is used up anyway. The second call
    // therefore finds no script, and TearDown finds none left over.
    EXPECT_THROW(TrackPopupMenu(menu, flags, 0, 0, 0, owner, nullptr), host::UnscriptedMenuError);

    // Without TPM_RETURNCMD the command reaches the owner through the queue.
    host::ScriptPopupMenu(1);
    // Without TPM_RETURNCMD, the call returns TRUE and the chosen command reaches the owner only
    // once the queue is pumped.
    EXPECT_TRUE(TrackPopupMenu(menu, 0, 0, 0, 0, owner, nullptr));
    host::PumpMessages();
    ASSERT_EQ(Commands().size(), 1u);
    EXPECT_EQ(Commands()[0].id, 1);
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(IsMenu(menu));
}

TEST_F(MenuTest, LoadedMenuKeepsTemplateStatesAndChecks) {
    HMENU bar = LoadMenuW(WinTestModuleImage(), MAKEINTRESOURCEW(200));
    ASSERT_NE(bar, nullptr);
    HMENU popup = GetSubMenu(bar, 0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(GetMenuItemCount(popup), 4);
    EXPECT_EQ(GetMenuItemID(popup, 0), 60001u);
    // A submenu entry has no command id, so GetMenuItemID returns all bits set.
    EXPECT_EQ(GetMenuItemID(popup, 3), 0xFFFFFFFFu);  // a submenu
    EXPECT_EQ(GetMenuState(popup, 60001, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_EQ(GetMenuState(popup, 60002, MF_BYCOMMAND), MF_GRAYED);
    // CheckMenuItem returns the item's previous state, here unchecked.
    EXPECT_EQ(CheckMenuItem(popup, 60003, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(GetMenuState(GetSubMenu(popup, 3), 0, MF_BYPOSITION), MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(popup, 60001, MF_UNCHECKED), MF_CHECKED);
    // An unknown command id gives all bits set instead of a state.
    EXPECT_EQ(CheckMenuItem(popup, 4242, MF_CHECKED), 0xFFFFFFFFu);
    EXPECT_EQ(EnableMenuItem(popup, 60002, MF_ENABLED), MF_GRAYED);
    // This resource id yields no menu.
    EXPECT_EQ(LoadMenuW(WinTestModuleImage(), MAKEINTRESOURCEW(201)), nullptr);
    EXPECT_TRUE(DestroyMenu(bar));
    // Destroying the bar also destroys the submenus it holds, which keeps LiveMenuCount at zero
    // for TearDown.
    EXPECT_FALSE(IsMenu(popup));  // owned submenus go with it
}

}  // namespace
