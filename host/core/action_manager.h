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

// The host's action manager, as plug-ins reach it (Interface::GetActionManager): every
// member is the host's own, implemented by host::ActionManager.
class IActionManager {
public:
    virtual ~IActionManager() = default;
    // Takes ownership of the table. A null table or one whose id is registered already is
    // refused and stays the caller's; FindTable then does not answer it.
    virtual void RegisterActionTable(ActionTable* pTable) = 0;
    virtual int NumActionTables() = 0;
    // Null out of range.
    virtual ActionTable* GetTable(int i) = 0;
    // Binds the callback to the registered table; FALSE for an unknown table.
    virtual int ActivateActionTable(ActionCallback* pCallback, ActionTableId id) = 0;
    virtual int DeactivateActionTable(ActionCallback* pCallback, ActionTableId id) = 0;
    virtual ActionTable* FindTable(ActionTableId id) = 0;
    // FALSE when the id is registered already (the first name stays).
    virtual BOOL RegisterActionContext(ActionContextId contextId, const MCHAR* pName) = 0;
};

namespace host {

// The stand-in's action manager: action contexts, the registered tables it owns, and which
// callback runs each table.
class ActionManager final : public IActionManager {
public:
    void RegisterActionTable(ActionTable* pTable) override;
    int NumActionTables() override { return static_cast<int>(tables.size()); }
    ActionTable* GetTable(int i) override;
    int ActivateActionTable(ActionCallback* pCallback, ActionTableId id) override;
    int DeactivateActionTable(ActionCallback* pCallback, ActionTableId id) override;
    ActionTable* FindTable(ActionTableId id) override;
    BOOL RegisterActionContext(ActionContextId contextId, const MCHAR* pName) override;

    bool IsContextRegistered(ActionContextId id) const;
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

// The one action manager (the host's own table made on first use, as through
// Interface::GetActionManager).
ActionManager& Actions();

}  // namespace host

namespace host {

// Commands of the host's own tables executed since the last reset, as (table, command).
std::vector<std::pair<ActionTableId, int>> ExecutedHostActions();
// Deletes every registered table (the host's own is made again on next use) and context.
void ResetActions();

}  // namespace host
