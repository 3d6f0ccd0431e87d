#include "host/win/button.h"

#include "host/base/strings.h"
#include "host/win/messages.h"

namespace host {
namespace {

// The check state lives in the first extra slot, the pushed flag in the second.
constexpr int CheckSlot = 0;
constexpr int StateSlot = 8;

DWORD TypeOf(HWND w) {
    return w->Style() & BS_TYPEMASK;
}

bool IsAutoRadio(HWND w) {
    return w->Alive() && EqualsNoCase(w->ClassName(), L"Button") && TypeOf(w) == BS_AUTORADIOBUTTON;
}

// Unchecks the other automatic radio buttons of the clicked one's group: the siblings
// from the nearest WS_GROUP at or before it up to the next WS_GROUP.
void UncheckGroup(HWND button) {
    HWND parent = GetParent(button);
    if (parent == nullptr) return;
    const std::vector<HWND> siblings = parent->Children();
    std::size_t at = 0;
    while (at < siblings.size() && siblings[at] != button)
        ++at;
    if (at == siblings.size()) return;
    std::size_t first = at;
    while (first > 0 && (siblings[first]->Style() & WS_GROUP) == 0)
        --first;
    for (std::size_t i = first; i < siblings.size(); ++i) {
        if (i > first && (siblings[i]->Style() & WS_GROUP) != 0) break;
        if (siblings[i] != button && IsAutoRadio(siblings[i]))
            SendMessageW(siblings[i], BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

LRESULT CALLBACK ButtonProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case BM_GETCHECK:
            return GetWindowLongPtrW(w, CheckSlot);
        case BM_SETCHECK: {
            const DWORD type = TypeOf(w);
            if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_GROUPBOX) return 0;
            UINT state = static_cast<UINT>(wParam);
            if (state == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE)
                state = BST_CHECKED;
            SetWindowLongPtrW(w, CheckSlot, state > BST_INDETERMINATE ? BST_UNCHECKED : state);
            return 0;
        }
        case BM_GETSTATE:
            return GetWindowLongPtrW(w, CheckSlot) | GetWindowLongPtrW(w, StateSlot);
        case BM_SETSTATE:
            SetWindowLongPtrW(w, StateSlot, wParam != FALSE ? BST_PUSHED : 0);
            return 0;
        case BM_SETSTYLE:
            SetWindowLongPtrW(w, GWL_STYLE,
                              static_cast<LONG_PTR>((w->Style() & ~0xFFFFu) | (wParam & 0xFFFF)));
            return 0;
        case BM_CLICK: {
            if (!IsWindowEnabled(w) || TypeOf(w) == BS_GROUPBOX) return 0;
            const auto check = GetWindowLongPtrW(w, CheckSlot);
            switch (TypeOf(w)) {
                case BS_AUTOCHECKBOX:
                    SendMessageW(w, BM_SETCHECK, check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED,
                                 0);
                    break;
                case BS_AUTO3STATE:
                    SendMessageW(w, BM_SETCHECK, (check + 1) % 3, 0);
                    break;
                case BS_AUTORADIOBUTTON:
                    SendMessageW(w, BM_SETCHECK, BST_CHECKED, 0);
                    UncheckGroup(w);
                    break;
                default:
                    break;
            }
            SendMessageW(GetParent(w), WM_COMMAND,
                         MAKEWPARAM(static_cast<WORD>(w->Id()), BN_CLICKED),
                         reinterpret_cast<LPARAM>(w));
            return 0;
        }
        case WM_LBUTTONUP:
            return SendMessageW(w, BM_CLICK, 0, 0);
        default:
            return DefWindowProcW(w, message, wParam, lParam);
    }
}

}  // namespace

void RegisterButtonClass() {
    static const bool registered = [] {
        WNDCLASSEXW wc;
        wc.cbSize = sizeof(wc);
        wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
        wc.lpfnWndProc = ButtonProc;
        wc.cbWndExtra = 16;
        wc.lpszClassName = L"Button";
        return RegisterHostClass(wc) != 0;
    }();
    (void)registered;
}

bool ClickButton(HWND button) {
    if (!IsWindow(button) || !IsWindowEnabled(button)) return false;
    SendMessageW(button, BM_CLICK, 0, 0);
    return true;
}

}  // namespace host
