#pragma once
// Image lists: a row of equally sized images, each with an optional mask, drawn onto a
// device context. Colour depth flags are accepted; storage is always 32-bit.

#include "host/gdi/gdi_types.h"

constexpr UINT ILC_MASK = 0x00000001;
constexpr UINT ILC_COLOR = 0x00000000;
constexpr UINT ILC_COLOR4 = 0x00000004;
constexpr UINT ILC_COLOR8 = 0x00000008;
constexpr UINT ILC_COLOR16 = 0x00000010;
constexpr UINT ILC_COLOR24 = 0x00000018;
constexpr UINT ILC_COLOR32 = 0x00000020;

constexpr UINT ILD_NORMAL = 0x00000000;
constexpr UINT ILD_TRANSPARENT = 0x00000001;

// Null for a size below 1 or above 32768.
HIMAGELIST ImageList_Create(int width, int height, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
// Adds image.width / width images cut from the image's top left, left to right. With
// ILC_MASK, mask pixels that are not black make the image transparent there (a list
// without ILC_MASK ignores the mask). Answers the index of the first new image, or -1
// for an unknown list or bitmap, or an image smaller than one cell.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* width, int* height);
// Copies the image's opaque pixels to (x, y); ILD_NORMAL and ILD_TRANSPARENT draw alike
// because the list's background colour is always CLR_NONE.
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
