#pragma once
// The display: one monitor (1920 x 1080 pixels by default) at 96 dots per inch, both test
// settings, the desktop window that covers it, and the system metrics derived from it.

#include "host/base/win_types.h"
#include "host/win/rect.h"
#include "host/win/window.h"

namespace host {
struct Monitor;
}  // namespace host
using HMONITOR = host::Monitor*;

constexpr DWORD MONITOR_DEFAULTTONULL = 0;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
constexpr DWORD MONITORINFOF_PRIMARY = 1;

struct MONITORINFO {
    DWORD cbSize = sizeof(MONITORINFO);
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags = 0;
};
using LPMONITORINFO = MONITORINFO*;

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CXVIRTUALSCREEN = 78;
constexpr int SM_CYVIRTUALSCREEN = 79;
constexpr int SM_CMONITORS = 80;

constexpr UINT SPI_GETWORKAREA = 0x0030;

// The monitor holding the point; outside it, null for MONITOR_DEFAULTTONULL and the one
// monitor otherwise.
HMONITOR MonitorFromPoint(POINT point, DWORD flags);
HMONITOR MonitorFromWindow(HWND window, DWORD flags);
// Fails on a null monitor or info, or a wrong cbSize. The work area is the whole monitor
// (there is no task bar).
BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info);
// Unknown metrics answer 0.
int GetSystemMetrics(int index);
// SPI_GETWORKAREA only (into a RECT); other actions fail.
BOOL SystemParametersInfoW(UINT action, UINT uiParam, void* pvParam, UINT winIni);
// A window of the stand-in covering the monitor; made again after host::ResetWindows.
HWND GetDesktopWindow();
UINT GetDpiForWindow(HWND window);
UINT GetDpiForSystem();

namespace host {

constexpr int DefaultScreenDpi = 96;
constexpr int DefaultMonitorWidth = 1920;
constexpr int DefaultMonitorHeight = 1080;

// Sizes below 1 are refused (false, nothing changes).
bool SetMonitorSize(int width, int height);
bool SetScreenDpi(int dpi);
// Dots per inch in both directions; the graphics layer answers its device queries from it.
int ScreenDpi();
// Back to the defaults.
void ResetDisplay();

}  // namespace host
