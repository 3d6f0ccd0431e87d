#pragma once
// Host actions: commands a plug-in offers in tables, which menus, toolbars and shortcuts
// name by (table id, command id). A table's texts are string resources of its module.
// Executing an action asks the callback the table was activated with.

#include <string>
#include <vector>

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

class ActionItem {
public:
    ActionItem(ActionTable* table, const ActionDescription& description)
        : table(table), description(description) {}

    int GetId() const { return description.mCmdID; }
    ActionTable* GetTable() const { return table; }
    // Asks the table's callback; FALSE without one.
    BOOL Execute();
    void GetDescriptionText(std::wstring& text) const;
    void GetButtonText(std::wstring& text) const;  // the short name
    void GetCategoryText(std::wstring& text) const;
    // The text a menu shows for the action (its description).
    void GetMenuText(std::wstring& text) const { GetDescriptionText(text); }
    BOOL IsChecked() const;
    BOOL IsEnabled() const;

private:
    std::wstring Text(int id) const;

    ActionTable* table;
    ActionDescription description;
};

class ActionTable {
public:
    // One action per row; `defaultShortcuts` is kept but nothing reads it here.
    ActionTable(ActionTableId id, ActionContextId contextId, const std::wstring& name,
                HACCEL defaultShortcuts, int numIds, const ActionDescription* descriptions,
                HINSTANCE instance);
    ActionTable(const ActionTable&) = delete;
    ActionTable& operator=(const ActionTable&) = delete;
    virtual ~ActionTable() = default;

    ActionTableId GetId() const { return id; }
    ActionContextId GetContextId() const { return contextId; }
    const std::wstring& GetName() const { return name; }
    HINSTANCE GetInstance() const { return instance; }
    int Count() const { return static_cast<int>(items.size()); }
    // Null out of range.
    ActionItem* operator[](int index);
    // The action of a command id, or null.
    ActionItem* GetAction(int cmdId);

    virtual BOOL IsChecked(int /*cmdId*/) { return FALSE; }
    virtual BOOL IsEnabled(int /*cmdId*/) { return TRUE; }

    // Set when the table is activated (IActionManager::ActivateActionTable).
    ActionCallback* GetCallback() const { return callback; }
    void SetCallback(ActionCallback* cb) { callback = cb; }

private:
    ActionTableId id;
    ActionContextId contextId;
    std::wstring name;
    HINSTANCE instance;
    std::vector<ActionItem> items;
    ActionCallback* callback = nullptr;
};
