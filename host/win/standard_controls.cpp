#include "host/win/standard_controls.h"

#include "host/win/button.h"
#include "host/win/combo_box.h"
#include "host/win/dialog.h"
#include "host/win/edit.h"
#include "host/win/list_box.h"
#include "host/win/messages.h"
#include "host/win/progress_bar.h"
#include "host/win/scroll_bar.h"
#include "host/win/static_control.h"
#include "host/win/tab_control.h"
#include "host/win/tooltip.h"
#include "host/win/window.h"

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

void NotifyParent(HWND control, WORD code) {
    SendMessageW(GetParent(control), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(control->Id()), code),
                 reinterpret_cast<LPARAM>(control));
}

}  // namespace host
