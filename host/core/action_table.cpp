#include "host/core/action_table.h"

#include "host/res/resource_loader.h"

BOOL ActionItem::Execute() {
    ActionCallback* cb = table ? table->GetCallback() : nullptr;
    return cb ? cb->ExecuteAction(GetId()) : FALSE;
}

std::wstring ActionItem::Text(int id) const {
    wchar_t buffer[512] = {};
    if (table) LoadStringW(table->GetInstance(), static_cast<UINT>(id), buffer, 512);
    return buffer;
}

void ActionItem::GetDescriptionText(std::wstring& text) const {
    text = Text(description.mDescriptionResourceID);
}

void ActionItem::GetButtonText(std::wstring& text) const {
    text = Text(description.mShortNameResourceID);
}

void ActionItem::GetCategoryText(std::wstring& text) const {
    text = Text(description.mCategoryResourceID);
}

BOOL ActionItem::IsChecked() const {
    return table ? table->IsChecked(GetId()) : FALSE;
}

BOOL ActionItem::IsEnabled() const {
    return table ? table->IsEnabled(GetId()) : FALSE;
}

ActionTable::ActionTable(ActionTableId id, ActionContextId contextId, const std::wstring& name,
                         HACCEL /*defaultShortcuts*/, int numIds,
                         const ActionDescription* descriptions, HINSTANCE instance)
    : id(id), contextId(contextId), name(name), instance(instance) {
    for (int i = 0; descriptions && i < numIds; ++i)
        items.emplace_back(this, descriptions[i]);
}

ActionItem* ActionTable::operator[](int index) {
    return index >= 0 && index < Count() ? &items[static_cast<std::size_t>(index)] : nullptr;
}

ActionItem* ActionTable::GetAction(int cmdId) {
    for (ActionItem& item : items)
        if (item.GetId() == cmdId) return &item;
    return nullptr;
}
