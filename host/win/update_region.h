#pragma once
// Update regions: the part of a window that needs painting. InvalidateRect adds to it,
// BeginPaint (through the paint hook) hands it to the painter and validates it, and the
// message pump paints every window with a non-empty region once the posted messages are
// done and before timers, as a real message loop does. A region is kept as the bounding
// rectangle of what was invalidated, in client coordinates, clipped to the client area.

#include <vector>

#include "host/base/win_types.h"
#include "host/win/rect.h"
#include "host/win/window.h"

// Null rect: the whole client area. erase asks for WM_ERASEBKGND before the paint. FALSE
// for a window that does not exist.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
// Null rect: the whole region. A rectangle that does not cover the region leaves it.
BOOL ValidateRect(HWND window, const RECT* rect);
// The region's bounding rectangle (empty when there is none); answers whether there is one.
BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL erase);
// Paints the window now (WM_ERASEBKGND when asked for, then WM_PAINT) when its region is
// not empty.
BOOL UpdateWindow(HWND window);

constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;
constexpr UINT RDW_FRAME = 0x0400;
// Invalidates or validates (with the children for RDW_ALLCHILDREN) and paints at once for
// RDW_UPDATENOW or RDW_ERASENOW. The region argument is not supported and must be null.
BOOL RedrawWindow(HWND window, const RECT* rect, void* region, UINT flags);

namespace host {

// The first live window, in creation order, that is `under` or one of its descendants (any
// window when null) and has a region to paint; null when there is none.
HWND FirstWindowToPaint(HWND under);
// Paints every live window whose region is not empty, in creation order; a window whose
// WM_PAINT did not validate it is validated afterwards, so a pump always ends. Answers
// how many windows were painted.
int PaintInvalidWindows();
// How many WM_PAINT messages the window has been sent since it was made.
int PaintCount(HWND window);
// Drops the window's region (destroyed windows, resets).
void DropUpdateRegion(HWND window);
void ResetUpdateRegions();

}  // namespace host
