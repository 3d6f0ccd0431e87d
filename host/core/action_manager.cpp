#include "host/core/action_manager.h"

#include <algorithm>

#include "host/core/core_interface.h"
#include "host/core/interface.h"

namespace {

// The host's own spreadsheet command; running it only records that it ran.
class HostCallback : public ActionCallback {
public:
    BOOL ExecuteAction(int id) override;
};

struct ActionsState {
    host::ActionManager actions;
    HostCallback hostCallback;
    std::vector<std::pair<ActionTableId, int>> executed;
    bool hostTableMade = false;
};

ActionsState& TheActionsState() {
    static ActionsState s;
    return s;
}

BOOL HostCallback::ExecuteAction(int id) {
    TheActionsState().executed.emplace_back(HostSpreadsheetTableId, id);
    return TRUE;
}

void EnsureHostTable() {
    ActionsState& s = TheActionsState();
    if (s.hostTableMade) return;
    s.hostTableMade = true;
    static const ActionDescription spreadsheet{HostSpreadsheetCommandId, 0, 0, 0};
    auto* table =
        new ActionTable(HostSpreadsheetTableId, 0, L"Spreadsheet", nullptr, 1, &spreadsheet,
                        nullptr);  // owned by the action manager
    s.actions.RegisterActionTable(table);
    s.actions.ActivateActionTable(&s.hostCallback, HostSpreadsheetTableId);
}

}  // namespace

namespace host {

BOOL ActionManager::RegisterActionContext(ActionContextId contextId, const MCHAR* pName) {
    if (IsContextRegistered(contextId)) return FALSE;
    contexts.push_back({contextId, pName ? pName : L""});
    return TRUE;
}

bool ActionManager::IsContextRegistered(ActionContextId id) const {
    return std::any_of(contexts.begin(), contexts.end(),
                       [&](const Context& c) { return c.id == id; });
}

void ActionManager::RegisterActionTable(ActionTable* pTable) {
    if (!pTable || FindTable(pTable->GetId())) return;
    tables.emplace_back(pTable);
}

int ActionManager::ActivateActionTable(ActionCallback* pCallback, ActionTableId id) {
    ActionTable* table = FindTable(id);
    if (!table) return FALSE;
    table->SetCallback(pCallback);
    return TRUE;
}

int ActionManager::DeactivateActionTable(ActionCallback* pCallback, ActionTableId id) {
    ActionTable* table = FindTable(id);
    if (!table || table->GetCallback() != pCallback) return FALSE;
    table->SetCallback(nullptr);
    return TRUE;
}

ActionTable* ActionManager::GetTable(int i) {
    return i >= 0 && i < NumActionTables() ? tables[static_cast<std::size_t>(i)].get() : nullptr;
}

ActionTable* ActionManager::FindTable(ActionTableId id) {
    for (const auto& t : tables)
        if (t->GetId() == id) return t.get();
    return nullptr;
}

void ActionManager::RemoveModuleTables(HINSTANCE module) {
    std::erase_if(tables, [&](const auto& t) { return module && t->GetInstance() == module; });
}

void ActionManager::Reset() {
    contexts.clear();
    tables.clear();
}

ActionManager& Actions() {
    EnsureHostTable();
    return TheActionsState().actions;
}

IActionManager* CoreInterface::GetActionManager() {
    return &Actions();
}

std::vector<std::pair<ActionTableId, int>> ExecutedHostActions() {
    return TheActionsState().executed;
}

void ResetActions() {
    ActionsState& s = TheActionsState();
    s.actions.Reset();
    s.executed.clear();
    s.hostTableMade = false;
}

}  // namespace host
