#pragma once
// Small host helpers of dialog code.

#include "host/base/win_types.h"
#include "host/gdi/gdi_types.h"
#include "host/win/rect.h"

// Centres the window over `parent` (over the primary screen when parent is null) without
// resizing it. FALSE for a window that does not exist.
BOOL CenterWindow(HWND window, HWND parent);
// A one-pixel 3D frame just inside the rectangle: sunken (in) has the shadow colour (colour
// id 116) on the top and left edges and white on the bottom and right; raised is the reverse.
void WhiteRect3D(HDC dc, RECT rect, BOOL in);
// The host's fixed-pitch interface font (a stock object: never deleted).
HFONT GetFixedFont();
