#pragma once
// Bitmaps and icons from a module's resources (host/res: ResourceTable::bitmaps, icons),
// named by id (MAKEINTRESOURCEW). A loaded bitmap is an ordinary 32-bit bitmap the caller
// deletes with DeleteObject; an icon is the stand-in's pixel image with a transparency
// mask, destroyed with DestroyIcon unless it was loaded shared (LR_SHARED), in which case
// the module keeps one copy for the process and DestroyIcon leaves it alone.

#include <vector>

#include "host/base/win_types.h"
#include "host/gdi/gdi_types.h"
#include "host/win/rect.h"

constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_DEFAULTSIZE = 0x0040;
constexpr UINT LR_SHARED = 0x8000;

// Null for a null module, a name that is not an id, or a missing resource.
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
// cx, cy 0: the resource's own size; otherwise scaled (nearest neighbour). Answers an
// HBITMAP or an HICON by type; null for another type.
HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags);
// FALSE for an unknown icon; TRUE (and nothing happens) for a shared one.
BOOL DestroyIcon(HICON icon);

namespace host {

// The icon's size and pixels (rows top to bottom, 0x00BBGGRR); empty for an unknown icon.
SIZE IconSize(HICON icon);
std::vector<COLORREF> IconPixels(HICON icon);
// Whether the pixel is see-through; false outside the icon.
bool IconPixelTransparent(HICON icon, int x, int y);
// Icons loaded and not destroyed, shared ones left out.
int LiveIconCount();

}  // namespace host
