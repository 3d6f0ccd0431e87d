#pragma once
// Device contexts and the drawing calls into their bitmaps. Coordinates are pixels of the
// context's surface (a window's context draws in client coordinates). Rectangles exclude
// their right and bottom edges, lines exclude their last pixel, and everything is clipped
// to the surface. Unknown handles make a call fail and change nothing.

#include "host/gdi/gdi_types.h"

// A memory context (the given context may be null for the screen). Its surface is a 1x1
// stock bitmap until a bitmap is selected.
HDC CreateCompatibleDC(HDC dc);
// Memory contexts only; a window's context is given back with ReleaseDC or EndPaint.
BOOL DeleteDC(HDC dc);
// Answers the object of the same kind that was selected before, null on failure. A bitmap
// can be selected into one memory context at a time; a window's context keeps its
// window's surface, and a window's surface goes into no other context.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);

// Each answers the previous value (0 or CLR_INVALID on failure).
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);
COLORREF SetTextColor(HDC dc, COLORREF color);

// Brush fills ignore the pen mode. A brush may be a system colour index + 1.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// A one-pixel border inside the rectangle, drawn with the brush.
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
// Raster operation with the selected brush as the pattern; negative sizes extend left/up.
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);

// Answers the colour written, or CLR_INVALID outside the surface. Not affected by SetROP2.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
BOOL SetPixelV(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);

// Any ternary raster operation. Pixels whose source lies outside the source surface are
// left alone. Source and destination may be the same surface.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop);
// Nearest neighbour: destination pixel i samples source pixel (2i + 1) * sourceWidth /
// (2 * width), the one under its centre. Negative sizes fail.
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop);

// Lines use Bresenham's algorithm (a tie steps the minor axis late) and the pen mode.
// PS_DOT draws 3 pixels on and 3 off, PS_DASH 18 on and 6 off; the pattern restarts at
// MoveToEx and runs on across joined lines. Gaps take the background colour when the
// background mode is OPAQUE.
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous);
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT* points, int count);
// 3n + 1 points; each curve is flattened into 16 straight pieces.
BOOL PolyBezier(HDC dc, const POINT* points, DWORD count);
// Outline with the pen on the outermost pixels, inside with the brush, both through the
// pen mode. With the null pen the filled area is one pixel smaller on the right and bottom.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
// The pixels whose centres lie in the ellipse inscribed in the rectangle; those with a
// neighbour outside it take the pen, the others the brush.
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
