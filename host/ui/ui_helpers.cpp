#include "host/ui/ui_helpers.h"

#include "host/gdi/device_context.h"
#include "host/gdi/gdi_object.h"
#include "host/ui/color_manager.h"
#include "host/win/monitor.h"
#include "host/win/window.h"

BOOL CenterWindow(HWND window, HWND parent) {
    if (!IsWindow(window)) return FALSE;
    RECT area;
    if (IsWindow(parent)) {
        GetWindowRect(parent, &area);
    } else {
        area = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    RECT own;
    GetWindowRect(window, &own);
    const int width = own.right - own.left;
    const int height = own.bottom - own.top;
    POINT topLeft{(area.left + area.right - width) / 2, (area.top + area.bottom - height) / 2};
    // A child is placed in its parent's client coordinates.
    if ((GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) != 0)
        ScreenToClient(GetParent(window), &topLeft);
    return MoveWindow(window, topLeft.x, topLeft.y, width, height, TRUE);
}

HFONT GetFixedFont() {
    return static_cast<HFONT>(GetStockObject(ANSI_FIXED_FONT));
}

void WhiteRect3D(HDC dc, RECT r, BOOL in) {
    if (r.right - r.left < 1 || r.bottom - r.top < 1) return;
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    HBRUSH shadow = CreateSolidBrush(GetColorManager()->GetColor(116));
    HBRUSH topLeft = in ? shadow : white;
    HBRUSH bottomRight = in ? white : shadow;
    const RECT top{r.left, r.top, r.right, r.top + 1};
    const RECT left{r.left, r.top, r.left + 1, r.bottom};
    const RECT bottom{r.left, r.bottom - 1, r.right, r.bottom};
    const RECT right{r.right - 1, r.top, r.right, r.bottom};
    FillRect(dc, &bottom, bottomRight);
    FillRect(dc, &right, bottomRight);
    // The corners shared by both colours go to the top and left edges.
    FillRect(dc, &top, topLeft);
    FillRect(dc, &left, topLeft);
    DeleteObject(white);
    DeleteObject(shadow);
}
