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
    IActionManager actions;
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

// ---- actions ----

BOOL IActionManager::RegisterActionContext(ActionContextId id, const wchar_t* name) {
    if (IsContextRegistered(id)) return FALSE;
    contexts.push_back({id, name ? name : L""});
    return TRUE;
}

BOOL IActionManager::IsContextRegistered(ActionContextId id) const {
    return std::any_of(contexts.begin(), contexts.end(),
                       [&](const Context& c) { return c.id == id; });
}

BOOL IActionManager::RegisterActionTable(ActionTable* table) {
    if (!table || FindTable(table->GetId())) return FALSE;
    tables.emplace_back(table);
    return TRUE;
}

BOOL IActionManager::ActivateActionTable(ActionCallback* callback, ActionTableId id) {
    ActionTable* table = FindTable(id);
    if (!table) return FALSE;
    table->SetCallback(callback);
    return TRUE;
}

BOOL IActionManager::DeactivateActionTable(ActionCallback* callback, ActionTableId id) {
    ActionTable* table = FindTable(id);
    if (!table || table->GetCallback() != callback) return FALSE;
    table->SetCallback(nullptr);
    return TRUE;
}

ActionTable* IActionManager::GetTable(int index) const {
    return index >= 0 && index < NumActionTables() ? tables[static_cast<std::size_t>(index)].get()
                                                   : nullptr;
}

ActionTable* IActionManager::FindTable(ActionTableId id) const {
    for (const auto& t : tables)
        if (t->GetId() == id) return t.get();
    return nullptr;
}

void IActionManager::RemoveModuleTables(HINSTANCE module) {
    std::erase_if(tables, [&](const auto& t) { return module && t->GetInstance() == module; });
}

void IActionManager::Reset() {
    contexts.clear();
    tables.clear();
}

IActionManager* host::CoreInterface::GetActionManager() {
    EnsureHostTable();
    return &TheActionsState().actions;
}

namespace host {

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
