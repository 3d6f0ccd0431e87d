#pragma once
// The host's action manager (reached through Interface::GetActionManager): action contexts,
// the registered tables it owns, and which callback runs each table. It always has the
// host's own table HostSpreadsheetTableId with the spreadsheet command; executing that is
// recorded (host::ExecutedHostActions).

#include <memory>
#include <string>
#include <vector>

#include "host/core/action_table.h"

constexpr ActionTableId HostSpreadsheetTableId = 24040;
constexpr int HostSpreadsheetCommandId = 24040;

class IActionManager {
public:
    // FALSE when the id is registered already (the first name stays).
    BOOL RegisterActionContext(ActionContextId id, const wchar_t* name);
    BOOL IsContextRegistered(ActionContextId id) const;
    // Takes ownership of the table; FALSE (and the caller keeps it) for null or an id that
    // is registered already.
    BOOL RegisterActionTable(ActionTable* table);
    // Binds the callback to the registered table; FALSE for an unknown table.
    BOOL ActivateActionTable(ActionCallback* callback, ActionTableId id);
    BOOL DeactivateActionTable(ActionCallback* callback, ActionTableId id);
    int NumActionTables() const { return static_cast<int>(tables.size()); }
    // Null out of range.
    ActionTable* GetTable(int index) const;
    ActionTable* FindTable(ActionTableId id) const;

    // Host internals.
    void Reset();
    // Deletes the tables whose texts come from the module (its library is being unloaded).
    void RemoveModuleTables(HINSTANCE module);

private:
    struct Context {
        ActionContextId id;
        std::wstring name;
    };
    std::vector<Context> contexts;
    std::vector<std::unique_ptr<ActionTable>> tables;
};

namespace host {

// Commands of the host's own tables executed since the last reset, as (table, command).
std::vector<std::pair<ActionTableId, int>> ExecutedHostActions();
// Deletes every registered table (the host's own is made again on next use) and context.
void ResetActions();

}  // namespace host
