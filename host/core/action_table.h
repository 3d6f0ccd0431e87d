#pragma once
// Host actions: commands a plug-in offers in tables, which menus, toolbars and shortcuts
// name by (table id, command id). A table's texts are string resources of its module.
// Executing an action asks the callback the table was activated with.

#include <string>
#include <vector>

#include "host/base/str_class.h"
#include "host/base/win_types.h"

// Keyboard shortcut tables; the stand-in has none, so only null is ever passed.
struct HACCEL__;
using HACCEL = HACCEL__*;

using ActionTableId = DWORD;
using ActionContextId = DWORD;

class ActionTable;

// One row of a table: the command and the ids of its texts.
struct ActionDescription {
    int mCmdID = 0;
    int mDescriptionResourceID = 0;
    int mShortNameResourceID = 0;
    int mCategoryResourceID = 0;
};

// What runs a table's commands; the activating code owns it.
class ActionCallback {
public:
    virtual ~ActionCallback() = default;
    // TRUE when the command was handled.
    virtual BOOL ExecuteAction(int /*id*/) { return FALSE; }
};

// One operation of a table, as menus and shortcuts reach it; the table's own items are the
// host's (host::TableActionItem).
class ActionItem {
public:
    virtual ~ActionItem() = default;

    virtual int GetId() = 0;
    // Asks the table's callback; FALSE without one.
    virtual BOOL ExecuteAction() = 0;
    // Runs the action as the user's command does (through ExecuteAction).
    BOOL Execute() { return ExecuteAction(); }
    virtual void GetButtonText(MSTR& buttonText) = 0;  // the short name
    // The text a menu shows for the action (its description).
    virtual void GetMenuText(MSTR& menuText) = 0;
    virtual void GetDescriptionText(MSTR& descText) = 0;
    virtual void GetCategoryText(MSTR& catText) = 0;
    virtual BOOL IsChecked() = 0;
    virtual BOOL IsEnabled() = 0;
    // The table holding the action.
    virtual ActionTable* GetTable() = 0;
};

namespace host {

// An item of a table built from descriptions: its texts are string resources of the
// table's module, its states the table's.
class TableActionItem final : public ActionItem {
public:
    TableActionItem(ActionTable* table, const ActionDescription& description)
        : table(table), description(description) {}

    int GetId() override { return description.mCmdID; }
    BOOL ExecuteAction() override;
    void GetButtonText(MSTR& buttonText) override;
    void GetMenuText(MSTR& menuText) override { GetDescriptionText(menuText); }
    void GetDescriptionText(MSTR& descText) override;
    void GetCategoryText(MSTR& catText) override;
    BOOL IsChecked() override;
    BOOL IsEnabled() override;
    ActionTable* GetTable() override { return table; }

private:
    MSTR Text(int id) const;

    ActionTable* table;
    ActionDescription description;
};

}  // namespace host

class ActionTable {
public:
    // One action per row; `defaultShortcuts` is kept but nothing reads it here.
    ActionTable(ActionTableId id, ActionContextId contextId, const MSTR& name, HACCEL hDefaults,
                int numIds, const ActionDescription* pOps, HINSTANCE hInst);
    ActionTable(const ActionTable&) = delete;
    ActionTable& operator=(const ActionTable&) = delete;
    virtual ~ActionTable() = default;

    virtual ActionTableId GetId() { return id; }
    virtual ActionContextId GetContextId() { return contextId; }
    virtual MSTR& GetName() { return name; }
    HINSTANCE GetInstance() const { return instance; }
    virtual int Count() { return static_cast<int>(items.size()); }
    // Null out of range.
    virtual ActionItem* operator[](int i);
    // The action of a command id, or null.
    virtual ActionItem* GetAction(int cmdId);

    virtual BOOL IsChecked(int /*cmdId*/) { return FALSE; }
    virtual BOOL IsEnabled(int /*cmdId*/) { return TRUE; }

    // Set when the table is activated (IActionManager::ActivateActionTable).
    virtual ActionCallback* GetCallback() { return callback; }
    virtual void SetCallback(ActionCallback* pCallback) { callback = pCallback; }

private:
    ActionTableId id;
    ActionContextId contextId;
    MSTR name;
    HINSTANCE instance;
    std::vector<host::TableActionItem> items;
    ActionCallback* callback = nullptr;
};
