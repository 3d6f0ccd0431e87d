#pragma once
// Fonts and text. Every font draws with the stand-in's one fixed cell of 8 x 16 pixels
// (the cell dialog units are based on), so extents and layouts are deterministic. Glyphs
// are not drawn: each call is recorded with its text, where it landed and its colour, and
// an OPAQUE background fills the text's cells with the background colour.

#include <string>
#include <vector>

#include "host/gdi/gdi_types.h"

// Only the height and face are kept; the metrics are the fixed cell's whatever is asked.
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCWSTR faceName);
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
// 8 pixels per character, 16 high; count -1 is not accepted, as on the host.
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size);
BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count);
// Lines break at "\n" (a "\r" before it is dropped) unless DT_SINGLELINE is given.
// DT_CENTER and DT_RIGHT place each line; DT_VCENTER and DT_BOTTOM act only with
// DT_SINGLELINE. DT_CALCRECT sets the right and bottom to the text's extent and draws
// nothing. Answers the text height (lines x 16), or with DT_VCENTER or DT_BOTTOM the
// offset from the rectangle's top to the text's bottom; 0 on failure. count -1 reads up
// to the NUL.
int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format);

namespace host {

struct TextRecord {
    std::wstring text;
    RECT rect;    // DrawTextW: the formatting rectangle; TextOutW: the text's cells
    RECT bounds;  // the cells the text covers, before clipping
    COLORREF color = 0;
    UINT format = 0;  // DrawTextW's format, 0 for TextOutW
    bool transparent = false;
    HBITMAP target = nullptr;  // the surface drawn into
    HWND window = nullptr;     // set when drawn through a window's context
    bool operator==(const TextRecord&) const = default;
};

// Everything drawn since the last clear (or ResetGdi), in call order.
const std::vector<TextRecord>& TextRecords();
void ClearTextRecords();

}  // namespace host
