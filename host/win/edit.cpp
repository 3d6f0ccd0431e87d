#include "host/win/edit.h"

#include <algorithm>
#include <string>

#include "host/base/strings.h"
#include "host/win/messages.h"
#include "host/win/standard_controls.h"

namespace host {
namespace {

constexpr int LimitSlot = 0;  // extra slot; 0 = the default limit
constexpr LONG_PTR DefaultLimit = 30000;

LONG_PTR LimitOf(HWND w) {
    const LONG_PTR limit = GetWindowLongPtrW(w, LimitSlot);
    return limit > 0 ? limit : DefaultLimit;
}

LRESULT CALLBACK EditProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETTEXT: {
            const LRESULT result = DefWindowProcW(w, message, wParam, lParam);
            NotifyParent(w, EN_UPDATE);
            NotifyParent(w, EN_CHANGE);
            return result;
        }
        case WM_SETFOCUS:
            NotifyParent(w, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            NotifyParent(w, EN_KILLFOCUS);
            return 0;
        case EM_LIMITTEXT:
            SetWindowLongPtrW(w, LimitSlot,
                              static_cast<LONG_PTR>(std::min<WPARAM>(wParam, 0x7FFFFFFE)));
            return 0;
        case EM_GETLIMITTEXT:
            return LimitOf(w);
        case EM_SETREADONLY: {
            const DWORD style =
                wParam != FALSE ? (w->Style() | ES_READONLY) : (w->Style() & ~ES_READONLY);
            SetWindowLongPtrW(w, GWL_STYLE, static_cast<LONG_PTR>(style));
            return TRUE;
        }
        default:
            return DefWindowProcW(w, message, wParam, lParam);
    }
}

}  // namespace

void RegisterEditClass() {
    static const bool registered = [] {
        WNDCLASSEXW wc;
        wc.cbSize = sizeof(wc);
        wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
        wc.lpfnWndProc = EditProc;
        wc.cbWndExtra = 8;
        wc.lpszClassName = L"Edit";
        return RegisterHostClass(wc) != 0;
    }();
    (void)registered;
}

bool TypeEditText(HWND edit, std::wstring_view text) {
    if (!IsWindow(edit) || !IsWindowEnabled(edit) || (edit->Style() & ES_READONLY) != 0)
        return false;
    const auto limit = static_cast<std::size_t>(LimitOf(edit));
    std::size_t n = 0;
    while (n < text.size() && Utf16Length(text.substr(0, n + 1)) <= limit)
        ++n;
    // The typed text reaches the window as WM_SETTEXT would, so EN_CHANGE follows.
    const std::wstring typed(text.substr(0, n));
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()));
    return true;
}

}  // namespace host
