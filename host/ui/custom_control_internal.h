#pragma once
// The per-window objects behind the custom control classes. Each class keeps its objects
// in one registry that owns them: made on WM_NCCREATE, dropped on WM_NCDESTROY. Windows
// torn down by host::ResetWindows get no messages, so lookups also drop entries whose
// window is gone (handles are never reused, so a stale entry never names a new window).
// A dropped control is kept, not freed: a parent may destroy the control while handling the
// control's own notification, with the control's method still on the stack.

#include <map>
#include <memory>
#include <vector>

#include "host/win/window.h"

namespace host {
class SpinnerControl;
}

namespace host::ui_internal {

template <class Control>
class ControlRegistry {
public:
    Control* Make(HWND window) {
        auto& slot = controls[window];
        slot = std::make_unique<Control>(window);
        return slot.get();
    }
    void Drop(HWND window) {
        auto it = controls.find(window);
        if (it == controls.end()) return;
        retired.push_back(std::move(it->second));
        controls.erase(it);
    }
    Control* Find(HWND window) {
        auto it = controls.find(window);
        if (it == controls.end()) return nullptr;
        if (!IsWindow(window)) {
            Drop(window);
            return nullptr;
        }
        return it->second.get();
    }

private:
    std::map<HWND, std::unique_ptr<Control>> controls;
    std::vector<std::unique_ptr<Control>> retired;  // see the comment at the top
};

// The control id a parent sees in its notifications.
inline WORD ControlId(HWND window) {
    return static_cast<WORD>(GetDlgCtrlID(window));
}

// The spinner whose field the edit is (LinkToEdit), or null.
SpinnerControl* SpinnerLinkedTo(HWND edit);

// Registers a class of the stand-in's own with the given procedure (idempotent per name).
void RegisterControlClass(const wchar_t* className, WNDPROC procedure);

}  // namespace host::ui_internal
