#include "host/win/static_control.h"

#include <cwchar>

#include "host/gdi/gdi_object.h"
#include "host/gdi/image_resource.h"
#include "host/win/messages.h"

namespace host {
namespace {

constexpr int ImageSlot = 0;   // extra slot: the handle STM_SETIMAGE set
constexpr int LoadedSlot = 8;  // extra slot: the bitmap the control loaded itself

// A bitmap static named "#<id>" in its template shows that bitmap resource of its module
// and takes the bitmap's size, as the platform's does; it frees the bitmap it loaded.
void LoadOwnBitmap(HWND w, const CREATESTRUCTW& cs) {
    if ((w->Style() & SS_TYPEMASK) != SS_BITMAP || !cs.lpszName || cs.lpszName[0] != L'#') return;
    wchar_t* end = nullptr;
    const unsigned long id = std::wcstoul(cs.lpszName + 1, &end, 10);
    if (end == cs.lpszName + 1 || *end != 0 || id > 0xFFFF) return;
    HBITMAP bitmap =
        LoadBitmapW(cs.hInstance, reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(id)));
    if (!bitmap) return;
    SetWindowLongPtrW(w, ImageSlot, reinterpret_cast<LONG_PTR>(bitmap));
    SetWindowLongPtrW(w, LoadedSlot, reinterpret_cast<LONG_PTR>(bitmap));
    const SIZE size = BitmapSize(bitmap);
    SetWindowPos(w, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
}

LRESULT CALLBACK StaticProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            LoadOwnBitmap(w, *reinterpret_cast<const CREATESTRUCTW*>(lParam));
            return 0;
        case WM_DESTROY:
            if (auto loaded = reinterpret_cast<HGDIOBJ>(GetWindowLongPtrW(w, LoadedSlot)))
                DeleteObject(loaded);
            return 0;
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
        wc.cbWndExtra = 16;
        wc.lpszClassName = L"Static";
        return RegisterHostClass(wc) != 0;
    }();
    (void)registered;
}

}  // namespace host
