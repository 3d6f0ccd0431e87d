#include "lintra-host/host_menus.h"

#include <cstdio>

#include "host/base/strings.h"
#include "host/core/action_manager.h"
#include "host/core/action_table.h"
#include "host/core/interface.h"
#include "host/core/menu_manager.h"

namespace {

std::string ItemLine(IMenuItem& item) {
    if (item.IsSeparator()) return "----";
    std::string line = host::ToUtf8(item.GetTitle().data());
    if (ActionItem* action = item.GetActionItem()) {
        const bool checked = action->IsChecked();
        const bool disabled = !action->IsEnabled();
        if (checked || disabled)
            line += std::string("  (") + (checked ? "checked" : "") +
                    (checked && disabled ? ", " : "") + (disabled ? "disabled" : "") + ")";
    }
    return line;
}

void DescribeMenu(IMenu& menu, int depth, std::string& out) {
    for (int i = 0; i < menu.NumItems(); ++i) {
        IMenuItem& item = *menu.GetItem(i);
        out += std::string(2 * depth, ' ') + ItemLine(item) + "\n";
        // Depth-limited: a menu that holds itself must not loop for ever.
        if (item.GetSubMenu() && depth < 8) DescribeMenu(*item.GetSubMenu(), depth + 1, out);
    }
}

std::string Hex(unsigned long v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", v);
    return text;
}

void DescribeTable(ActionTable& table, std::string& out) {
    out += "actions: table " + Hex(table.GetId()) + " \"" + host::ToUtf8(table.GetName().data()) +
           "\", " + std::to_string(table.Count()) + " commands\n";
    for (int i = 0; i < table.Count(); ++i) {
        ActionItem& action = *table[i];
        MSTR text, category;
        action.GetMenuText(text);
        action.GetCategoryText(category);
        char id[16];
        std::snprintf(id, sizeof id, "%3d", action.GetId());
        out += std::string(id) + "  " + host::ToUtf8(text.data()) + "  [" +
               host::ToUtf8(category.data()) + "]\n";
    }
}

}  // namespace

std::string DescribeHostMenus(HINSTANCE module) {
    std::string out;
    auto* bar = static_cast<IMenuBarContext*>(
        GetCOREInterface()->GetMenuManager()->GetContext(kMainMenuBar));
    if (!bar || !bar->GetMenu() || bar->GetMenu()->NumItems() == 0) {
        out += "menu bar: empty\n";
    } else {
        out += "menu bar:\n";
        DescribeMenu(*bar->GetMenu(), 1, out);
    }
    IActionManager* actions = GetCOREInterface()->GetActionManager();
    for (int i = 0; i < actions->NumActionTables(); ++i) {
        ActionTable* table = actions->GetTable(i);
        if (table->GetInstance() == module) DescribeTable(*table, out);
    }
    return out;
}
