#include "host/win/static_control.h"

#include "host/win/messages.h"

namespace host {
namespace {

constexpr int ImageSlot = 0;  // extra slot: the handle STM_SETIMAGE set

LRESULT CALLBACK StaticProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case STM_SETIMAGE:
            return SetWindowLongPtrW(w, ImageSlot, lParam);
        case STM_GETIMAGE:
            return GetWindowLongPtrW(w, ImageSlot);
        case WM_LBUTTONUP:
            if ((w->Style() & SS_NOTIFY) != 0)
                SendMessageW(GetParent(w), WM_COMMAND,
                             MAKEWPARAM(static_cast<WORD>(w->Id()), STN_CLICKED),
                             reinterpret_cast<LPARAM>(w));
            return 0;
        default:
            return DefWindowProcW(w, message, wParam, lParam);
    }
}

}  // namespace

void RegisterStaticClass() {
    static const bool registered = [] {
        WNDCLASSEXW wc;
        wc.cbSize = sizeof(wc);
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = StaticProc;
        wc.cbWndExtra = 8;
        wc.lpszClassName = L"Static";
        return RegisterHostClass(wc) != 0;
    }();
    (void)registered;
}

}  // namespace host
