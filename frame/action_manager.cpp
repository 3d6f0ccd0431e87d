#include "frame/action_manager.h"

#include <array>
#include <memory>

#include <actiontable.h>
#include <maxapi.h>
#include <plugapi.h>

#include "frame/language.h"
#include "frame/menu_commands.h"
#include "frame/module_entry.h"

namespace {

// The maker's separate utility plug-in, a utility class the host may know.
constexpr Class_ID DisplayVextrolClassId(0x58BE6864, 0x373456EB);
constexpr int CategoryStringId = 2;  // "Lintra 4", below the mapped ids
constexpr int TableNameStringId = 2;
constexpr int FirstCommandStringId = 19000;

constexpr std::array AllCommands = {
    MenuCommand::About,       MenuCommand::Website,     MenuCommand::DisplayVextrol,
    MenuCommand::ShaderSetup, MenuCommand::Spreadsheet, MenuCommand::Language,
    MenuCommand::AutoSelect,  MenuCommand::English,     MenuCommand::Japanese,
    MenuCommand::Manual,      MenuCommand::SampleFiles,
};

// Built at first use rather than at load: the language is settled for the process at its
// first use either way, so the ids are the same, and nothing reads settings before the
// host has set up its folders.
std::array<ActionDescription, AllCommands.size()> MakeDescriptions() {
    std::array<ActionDescription, AllCommands.size()> rows;
    for (std::size_t i = 0; i < AllCommands.size(); ++i) {
        const int id = static_cast<int>(AllCommands[i]);
        const int textId = LocalizedStringID(FirstCommandStringId + id - 1);
        rows[i] = {id, textId, textId, CategoryStringId};
    }
    return rows;
}

std::unique_ptr<LintraActionManager::LintraActionCallback> theCallback;

}  // namespace

bool LanguageOfCommand(int cmdId, LANGID& language) {
    switch (static_cast<MenuCommand>(cmdId)) {
        case MenuCommand::AutoSelect:
            language = 0;
            return true;
        case MenuCommand::English:
            language = 1033;
            return true;
        case MenuCommand::Japanese:
            language = 1041;
            return true;
        default:
            return false;
    }
}

namespace LintraActionManager {

LintraActionTable::LintraActionTable()
    : ActionTable(LintraActionTableId, LintraActionContextId,
                  MSTR(StringOrEmpty(TableNameStringId).c_str()), nullptr,
                  static_cast<int>(AllCommands.size()), MakeDescriptions().data(),
                  ModuleInstanceHandle) {}

BOOL LintraActionTable::IsChecked(int cmdId) {
    LANGID language = 0;
    if (LanguageOfCommand(cmdId, language)) return ReadLanguageSetting() == language;
    return ActionTable::IsChecked(cmdId);
}

BOOL LintraActionTable::IsEnabled(int cmdId) {
    LANGID language = 0;
    if (LanguageOfCommand(cmdId, language)) return !IsChecked(cmdId);
    if (cmdId == static_cast<int>(MenuCommand::DisplayVextrol))
        return FindExternalUtilityClass() != nullptr;
    return ActionTable::IsEnabled(cmdId);
}

LintraActionCallback::LintraActionCallback() : table(new LintraActionTable()) {
    IActionManager* actions = GetCOREInterface()->GetActionManager();
    actions->RegisterActionContext(LintraActionContextId, table->GetName().data());
    actions->RegisterActionTable(table);
    if (actions->FindTable(LintraActionTableId) != table) {
        // Another table holds the id; a refused table stays ours, and the menu stays empty.
        delete table;
        table = nullptr;
        return;
    }
    actions->ActivateActionTable(this, LintraActionTableId);
}

BOOL LintraActionCallback::ExecuteAction(int id) {
    if (RunMenuCommand(id)) return TRUE;
    return ActionCallback::ExecuteAction(id);
}

}  // namespace LintraActionManager

LintraActionManager::LintraActionCallback* GetActionManager() {
    if (theCallback &&
        GetCOREInterface()->GetActionManager()->FindTable(LintraActionTableId) == nullptr)
        theCallback.reset();
    if (!theCallback) theCallback = std::make_unique<LintraActionManager::LintraActionCallback>();
    return theCallback.get();
}

ClassDesc* FindExternalUtilityClass() {
    return GetCOREInterface()->GetDllDir().ClassDir().FindClass(UTILITY_CLASS_ID,
                                                                DisplayVextrolClassId);
}
