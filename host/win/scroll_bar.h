#pragma once
// Scroll bars: the "ScrollBar" control (SB_CTL) and the bars of windows with WS_HSCROLL or
// WS_VSCROLL, all with a range, a page and a position clamped to them. As on the host
// platform a bar never moves by itself: a user request (host::ScrollBarRequest) is sent to
// the owner as WM_HSCROLL or WM_VSCROLL, and the owner sets the new position.

#include "host/base/win_types.h"
#include "host/win/scroll_codes.h"
#include "host/win/window.h"

constexpr DWORD SBS_HORZ = 0x0000;
constexpr DWORD SBS_VERT = 0x0001;

constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;

constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
constexpr UINT SIF_TRACKPOS = 0x0010;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

constexpr UINT SBM_SETPOS = 0x00E0;
constexpr UINT SBM_GETPOS = 0x00E1;
constexpr UINT SBM_SETRANGE = 0x00E2;
constexpr UINT SBM_GETRANGE = 0x00E3;
constexpr UINT SBM_SETSCROLLINFO = 0x00E9;
constexpr UINT SBM_GETSCROLLINFO = 0x00EA;

constexpr UINT ESB_ENABLE_BOTH = 0x0000;
constexpr UINT ESB_DISABLE_BOTH = 0x0003;

struct SCROLLINFO {
    UINT cbSize = sizeof(SCROLLINFO);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};
using LPCSCROLLINFO = const SCROLLINFO*;

// Answer the new position; 0 for a missing window or a wrong cbSize.
int SetScrollInfo(HWND window, int bar, LPCSCROLLINFO info, BOOL redraw);
BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info);
// Answers the previous position.
int SetScrollPos(HWND window, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND window, int bar);
BOOL SetScrollRange(HWND window, int bar, int minPos, int maxPos, BOOL redraw);
BOOL GetScrollRange(HWND window, int bar, int* minPos, int* maxPos);
// ESB_DISABLE_BOTH disables the bar, ESB_ENABLE_BOTH enables it again.
BOOL EnableScrollBar(HWND window, int bar, UINT arrows);

namespace host {

// Registers the class (idempotent); RegisterStandardControls calls it.
void RegisterScrollBarClass();

// Whether EnableScrollBar left the bar enabled.
bool IsScrollBarEnabled(HWND window, int bar);

// The user's request on a scroll-bar control: WM_HSCROLL or WM_VSCROLL (by the control's
// SBS_VERT style) to its parent, with `code` and, for SB_THUMBTRACK and SB_THUMBPOSITION,
// `thumbPos` in the high word (also kept as the track position). Answers false for a window
// that is not a live, enabled scroll-bar control.
bool ScrollBarRequest(HWND scrollBar, WORD code, int thumbPos = 0);

}  // namespace host
