#pragma once
// Device contexts of windows. There is no screen: each window paints into its own surface,
// a bitmap of its client size that host/gdi keeps per window. The surface is made black on
// first use and follows later changes of the client size (keeping the pixels that still
// fit) whenever no context holds it. Invalidation and WM_PAINT belong to the window module;
// BeginPaint asks it, through the paint hook, what to paint.

#include "host/gdi/gdi_types.h"

// A context on the window's surface; null for a window that does not exist. A null window
// gives a context on a 1x1 surface (the "screen").
HDC GetDC(HWND window);
// Answers 1 when the context came from GetDC for that window.
int ReleaseDC(HWND window, HDC dc);
// Fills the paint record (by default: the whole client area, no erase) and answers a
// context on the window's surface; null for a window that does not exist.
HDC BeginPaint(HWND window, LPPAINTSTRUCT paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

namespace host {

// The window's surface, made on first use; null for a window that does not exist. Its
// pixels are read with host::BitmapPixels.
HBITMAP WindowBitmap(HWND window);

// Called by BeginPaint after the default paint record is filled, so the window module
// can narrow rcPaint, set fErase and validate the window. Null removes the hook.
using PaintHook = void (*)(HWND window, PAINTSTRUCT& paint);
void SetPaintHook(PaintHook hook);

}  // namespace host
