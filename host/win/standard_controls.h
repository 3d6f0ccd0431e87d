#pragma once
// The window classes the stand-in itself provides: the dialog class and the standard
// controls ("Static", "Button", "Edit", "ListBox", "ComboBox", "msctls_progress32",
// "ScrollBar", "tooltips_class32", "SysTabControl32"). They are registered on first use of a window
// class, are visible to every module and survive host::ResetWindows.

#include "host/base/win_types.h"

namespace host {

// Idempotent and cheap after the first call.
void RegisterStandardControls();

// Sends a control's notification code to its parent as WM_COMMAND.
void NotifyParent(HWND control, WORD code);

}  // namespace host
