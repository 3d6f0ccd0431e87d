#pragma once
// An image list's picture as a test reads it back: drawn transparently over white in a
// memory bitmap of the image's size.

#include "host/gdi/gdi_api.h"
#include "host/gdi/gdi_types.h"
#include "host/gdi/image_list.h"

namespace host {

// The colour of pixel (x, y) of image `index` of `list` over white; CLR_INVALID when the
// list draws nothing.
inline COLORREF ImageListPixel(HIMAGELIST list, int index, int width, int height, int x, int y) {
    if (!list) return CLR_INVALID;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP canvas = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ previous = SelectObject(dc, canvas);
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    const RECT all{0, 0, width, height};
    FillRect(dc, &all, white);
    DeleteObject(white);
    const bool drawn = ImageList_Draw(list, index, dc, 0, 0, ILD_TRANSPARENT);
    const COLORREF pixel = drawn ? GetPixel(dc, x, y) : CLR_INVALID;
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(canvas);
    ReleaseDC(nullptr, screen);
    return pixel;
}

}  // namespace host
