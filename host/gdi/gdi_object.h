#pragma once
// Drawing objects: bitmaps, brushes, pens and the stock objects, plus the test surface of
// the drawing module (pixels of a bitmap, the leak count, the reset). Everything here runs
// on the user-interface thread.

#include <span>

#include "host/gdi/gdi_types.h"

// Stock objects are never deleted; DeleteObject on one answers TRUE and does nothing.
HGDIOBJ GetStockObject(int index);
// Colours of the stand-in's fixed light theme; 0 for an unknown index.
DWORD GetSysColor(int index);
// A stock brush of the system colour; null for an unknown index.
HBRUSH GetSysColorBrush(int index);

HBRUSH CreateSolidBrush(COLORREF color);
// A width below 1 gives 1. PS_DOT and PS_DASH stay cosmetic one-pixel pens whatever the width.
HPEN CreatePen(int style, int width, COLORREF color);

// A 32-bit bitmap whose pixels start black. Every device is 32-bit colour here, so a
// memory context's compatible bitmap is colour too. Null for a size below 1 or above
// 32768 on a side, or for an unknown context.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// Only 24 and 32 bits per pixel are made; bits (rows top to bottom, 0x00BBGGRR per
// pixel for both depths) may be null for a black bitmap.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);

// FALSE for an unknown handle and for an object still selected into a device context
// (deleting it would leave the context drawing with a freed object).
BOOL DeleteObject(HGDIOBJ object);
// Bitmaps only: fills a BITMAP and answers the bytes written, or the size needed when
// buffer is null; 0 for anything else or a buffer that is too small.
int GetObjectW(HANDLE object, int size, LPVOID buffer);
inline int GetObject(HANDLE object, int size, LPVOID buffer) {
    return GetObjectW(object, size, buffer);
}

namespace host {

// The pixels of a live bitmap, rows top to bottom, 0x00BBGGRR; empty for an unknown
// handle. Tests read and write them directly.
std::span<COLORREF> BitmapPixels(HBITMAP bitmap);
SIZE BitmapSize(HBITMAP bitmap);
// CLR_INVALID outside the bitmap or for an unknown handle.
COLORREF BitmapPixel(HBITMAP bitmap, int x, int y);

// Bitmaps, brushes, pens, fonts, memory and window device contexts and image lists made
// and not yet freed. Stock objects and windows' surfaces are not counted.
int LiveGdiObjectCount();
// Frees every object, context, image list and window surface, and clears the text records.
void ResetGdi();

}  // namespace host
