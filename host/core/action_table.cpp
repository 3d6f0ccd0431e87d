#include "host/core/action_table.h"

#include "host/res/resource_loader.h"

namespace host {

BOOL TableActionItem::ExecuteAction() {
    ActionCallback* cb = table ? table->GetCallback() : nullptr;
    return cb ? cb->ExecuteAction(GetId()) : FALSE;
}

MSTR TableActionItem::Text(int id) const {
    wchar_t buffer[512] = {};
    if (table) LoadStringW(table->GetInstance(), static_cast<UINT>(id), buffer, 512);
    return buffer;
}

void TableActionItem::GetDescriptionText(MSTR& descText) {
    descText = Text(description.mDescriptionResourceID);
}

void TableActionItem::GetButtonText(MSTR& buttonText) {
    buttonText = Text(description.mShortNameResourceID);
}

void TableActionItem::GetCategoryText(MSTR& catText) {
    catText = Text(description.mCategoryResourceID);
}

BOOL TableActionItem::IsChecked() {
    return table ? table->IsChecked(GetId()) : FALSE;
}

BOOL TableActionItem::IsEnabled() {
    return table ? table->IsEnabled(GetId()) : FALSE;
}

}  // namespace host

ActionTable::ActionTable(ActionTableId id, ActionContextId contextId, const MSTR& name,
                         HACCEL /*hDefaults*/, int numIds, const ActionDescription* pOps,
                         HINSTANCE hInst)
    : id(id), contextId(contextId), name(name), instance(hInst) {
    for (int i = 0; pOps && i < numIds; ++i)
        items.emplace_back(this, pOps[i]);
}

ActionItem* ActionTable::operator[](int i) {
    return i >= 0 && i < Count() ? &items[static_cast<std::size_t>(i)] : nullptr;
}

ActionItem* ActionTable::GetAction(int cmdId) {
    for (host::TableActionItem& item : items)
        if (item.GetId() == cmdId) return &item;
    return nullptr;
}
