#include "host/win/standard_controls.h"

#include "host/win/button.h"
#include "host/win/combo_box.h"
#include "host/win/dialog.h"
#include "host/win/edit.h"
#include "host/win/list_box.h"
#include "host/win/progress_bar.h"
#include "host/win/scroll_bar.h"
#include "host/win/static_control.h"
#include "host/win/tab_control.h"
#include "host/win/tooltip.h"

namespace host {

void RegisterStandardControls() {
    static const bool registered = [] {
        RegisterDialogClass();
        RegisterStaticClass();
        RegisterButtonClass();
        RegisterEditClass();
        RegisterListBoxClass();
        RegisterComboBoxClass();
        RegisterProgressBarClass();
        RegisterScrollBarClass();
        RegisterTooltipClass();
        RegisterTabControlClass();
        return true;
    }();
    (void)registered;
}

}  // namespace host
