#include "host/win/monitor.h"

#include "host/win/messages.h"

namespace host {

struct Monitor {
    RECT rect{0, 0, DefaultMonitorWidth, DefaultMonitorHeight};
    int dpi = DefaultScreenDpi;
};

namespace {

Monitor& TheMonitor() {
    static Monitor monitor;
    return monitor;
}

HWND& Desktop() {
    static HWND desktop = nullptr;
    return desktop;
}

LRESULT CALLBACK DesktopProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) return 0;  // the desktop is never closed
    return DefWindowProcW(w, message, wParam, lParam);
}

bool Contains(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

void ResizeDesktop() {
    HWND desktop = Desktop();
    if (!IsWindow(desktop)) return;
    const RECT& r = TheMonitor().rect;
    MoveWindow(desktop, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
}

}  // namespace

bool SetMonitorSize(int width, int height) {
    if (width < 1 || height < 1) return false;
    TheMonitor().rect = RECT{0, 0, width, height};
    ResizeDesktop();
    return true;
}

bool SetScreenDpi(int dpi) {
    if (dpi < 1) return false;
    TheMonitor().dpi = dpi;
    return true;
}

int ScreenDpi() {
    return TheMonitor().dpi;
}

void ResetDisplay() {
    TheMonitor() = Monitor();
    ResizeDesktop();
}

}  // namespace host

HMONITOR MonitorFromPoint(POINT point, DWORD flags) {
    host::Monitor& m = host::TheMonitor();
    if (host::Contains(m.rect, point) || flags != MONITOR_DEFAULTTONULL) return &m;
    return nullptr;
}

HMONITOR MonitorFromWindow(HWND window, DWORD flags) {
    RECT r;
    if (!GetWindowRect(window, &r))
        return flags != MONITOR_DEFAULTTONULL ? &host::TheMonitor() : nullptr;
    return MonitorFromPoint(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, flags);
}

BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info) {
    if (monitor == nullptr || info == nullptr || info->cbSize != sizeof(MONITORINFO)) return FALSE;
    info->rcMonitor = monitor->rect;
    info->rcWork = monitor->rect;
    info->dwFlags = MONITORINFOF_PRIMARY;
    return TRUE;
}

int GetSystemMetrics(int index) {
    const RECT& r = host::TheMonitor().rect;
    switch (index) {
        case SM_CXSCREEN:
        case SM_CXVIRTUALSCREEN:
            return r.right - r.left;
        case SM_CYSCREEN:
        case SM_CYVIRTUALSCREEN:
            return r.bottom - r.top;
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
            return 16;
        case SM_CMONITORS:
            return 1;
        default:
            return 0;
    }
}

BOOL SystemParametersInfoW(UINT action, UINT /*uiParam*/, void* pvParam, UINT /*winIni*/) {
    if (action != SPI_GETWORKAREA || pvParam == nullptr) return FALSE;
    *static_cast<RECT*>(pvParam) = host::TheMonitor().rect;
    return TRUE;
}

HWND GetDesktopWindow() {
    HWND& desktop = host::Desktop();
    if (IsWindow(desktop)) return desktop;
    static const ATOM atom = [] {
        WNDCLASSEXW wc;
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = host::DesktopProc;
        wc.lpszClassName = L"#32769";
        return host::RegisterHostClass(wc);
    }();
    if (atom == 0) return nullptr;
    const RECT& r = host::TheMonitor().rect;
    desktop =
        CreateWindowExW(0, L"#32769", L"", WS_POPUP | WS_VISIBLE, r.left, r.top, r.right - r.left,
                        r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
    host::MarkHostWindow(desktop);
    return desktop;
}

UINT GetDpiForWindow(HWND window) {
    return IsWindow(window) ? static_cast<UINT>(host::ScreenDpi()) : 0;
}

UINT GetDpiForSystem() {
    return static_cast<UINT>(host::ScreenDpi());
}
