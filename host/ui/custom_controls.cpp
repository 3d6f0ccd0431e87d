#include "host/ui/custom_controls.h"

#include "host/ui/color_swatch.h"
#include "host/ui/cust_button.h"
#include "host/ui/cust_edit.h"
#include "host/ui/custom_control_internal.h"
#include "host/ui/rollup_window.h"
#include "host/ui/spinner_control.h"

namespace host {

namespace ui_internal {

void RegisterControlClass(const wchar_t* className, WNDPROC procedure) {
    WNDCLASSEXW wc;
    wc.cbSize = sizeof(wc);
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = procedure;
    wc.lpszClassName = className;
    RegisterHostClass(wc);  // a second registration of the same name fails harmlessly
}

}  // namespace ui_internal

void RegisterCustomControls() {
    static const bool registered = [] {
        RegisterSpinnerClass();
        RegisterColorSwatchClass();
        RegisterCustButtonClass();
        RegisterCustEditClass();
        RegisterRollupWindowClass();
        return true;
    }();
    (void)registered;
}

namespace {
// Dialog templates name these classes without calling anything first.
const bool registeredAtLoad = (RegisterCustomControls(), true);
}  // namespace

}  // namespace host
