#pragma once
// The per-window objects behind the custom control classes. Each class keeps its objects
// in one registry that owns them: made on WM_NCCREATE, dropped on WM_NCDESTROY. Windows
// torn down by host::ResetWindows get no messages, so lookups also drop entries whose
// window is gone (handles are never reused, so a stale entry never names a new window).
// A dropped control is kept, not freed: a parent may destroy the control while handling the
// control's own notification, with the control's method still on the stack.

#include <charconv>
#include <map>
#include <memory>
#include <string>
#include <string_view>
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

// A number typed into a control: parsed in the C locale, blanks around it allowed; false for
// anything else.
template <class T>
bool ParseNumber(std::wstring_view text, T& out) {
    std::string narrow;
    for (wchar_t c : text) {
        if (c > 0x7F) return false;
        narrow.push_back(static_cast<char>(c));
    }
    const auto first = narrow.find_first_not_of(" \t");
    if (first == std::string::npos) return false;
    const auto last = narrow.find_last_not_of(" \t");
    const char* begin = narrow.data() + first;
    const char* end = narrow.data() + last + 1;
    if (*begin == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, out);
    return ec == std::errc() && ptr == end;
}

// The control id a parent sees in its notifications.
inline WORD ControlId(HWND window) {
    return static_cast<WORD>(GetDlgCtrlID(window));
}

// The spinner whose field the edit is (LinkToEdit), or null.
SpinnerControl* SpinnerLinkedTo(HWND edit);

// Registers a class of the stand-in's own with the given procedure (idempotent per name).
void RegisterControlClass(const wchar_t* className, WNDPROC procedure);

}  // namespace host::ui_internal
