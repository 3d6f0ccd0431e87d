#pragma once
// The product menu "Lintra 4" in the host's main menu bar, every item an action of the
// plug-in's table (frame/action_manager.h).

#include <span>

#include <iMenuMan.h>

struct NotifyInfo;

constexpr const wchar_t* LintraMenuTitle = L"Lintra 4";
constexpr MenuContextId LintraMenuContextId = 280630;
constexpr int MenuSeparator = -1;

// Builds or refills the menu and puts it into the main menu bar once; nothing in quiet
// mode. When the host's menu bar does not exist yet, it builds itself at the host's
// start-up notification instead.
void BuildMenu();
// Empties the menu and fills it with the table's actions of `commandIds` in order
// (MenuSeparator for a separator); ids the table does not have are left out.
void FillMenu(IMenu* menu, std::span<const int> commandIds);
// Notification 80 (system start-up): builds the menu that had to wait.
void OnSystemStartupBuildMenu(void* param, NotifyInfo* info);
