#pragma once
// The plug-in's host actions: one table of the menu's commands, the callback that runs
// them, and their checked and enabled states. Menus, toolbars and shortcuts name a command
// by (table id, command id), so both ids are stored by the host and never change.

#include <actiontable.h>

class ClassDesc;

constexpr ActionTableId LintraActionTableId = 0x4F007204;
constexpr ActionContextId LintraActionContextId = 0x3E2F5B3B;

// Command ids; there is no 2. Each command's text is string 19000 + id - 1.
enum class MenuCommand : int {
    About = 1,
    Website = 3,
    DisplayVextrol = 4,
    ShaderSetup = 5,
    Spreadsheet = 6,
    Language = 7,
    AutoSelect = 8,
    English = 9,
    Japanese = 10,
    Manual = 11,
    SampleFiles = 12,
};

// The language setting a language command stores (0: follow the host); false for the
// other commands.
bool LanguageOfCommand(int cmdId, LANGID& language);

namespace LintraActionManager {

class LintraActionTable : public ActionTable {
public:
    LintraActionTable();
    // The language commands are checked when they name the stored language setting.
    BOOL IsChecked(int cmdId) override;
    // Display Vextrol needs the utility installed; a checked language cannot be chosen again.
    BOOL IsEnabled(int cmdId) override;
};

class LintraActionCallback : public ActionCallback {
public:
    // Makes the table and hands it to the host's action manager, which owns it from then on.
    LintraActionCallback();
    // Touches nothing of the host: at unload the host has already dropped the table, and
    // at process exit the host's own state may be gone before this object.
    ~LintraActionCallback() override = default;
    LintraActionCallback(const LintraActionCallback&) = delete;
    LintraActionCallback& operator=(const LintraActionCallback&) = delete;

    // 1 for the menu's commands (Language itself only holds a submenu), else the host's
    // answer.
    BOOL ExecuteAction(int id) override;
    // Null when the host refused the table (another table has its id).
    LintraActionTable* GetTable() const { return table; }

private:
    LintraActionTable* table;  // the host's action manager deletes it
};

}  // namespace LintraActionManager

// The process's callback, made (with its table) on first use. When the host has lost the
// table (its actions were reset), a new callback and table are made.
LintraActionManager::LintraActionCallback* GetActionManager();

// The host's descriptor of the maker's separate utility plug-in, or null when it is not
// installed.
ClassDesc* FindExternalUtilityClass();
