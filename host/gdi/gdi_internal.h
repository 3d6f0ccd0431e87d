#pragma once
// The stand-in objects behind the drawing handles and the one registry that owns them.
// Shared by the host/gdi sources only; callers see opaque handles.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/gdi/gdi_types.h"

namespace host {

enum class GdiKind { Bitmap, Brush, Pen, Font };

class GdiObject {
public:
    explicit GdiObject(GdiKind kind) : kind(kind) {}
    virtual ~GdiObject() = default;
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    const GdiKind kind;
    bool stock = false;   // never deleted, not counted as live
    int selectCount = 0;  // device contexts that have it selected
};

class GdiBitmap : public GdiObject {
public:
    GdiBitmap(int width, int height, int bitsPerPixel, COLORREF fill);
    COLORREF& At(int x, int y) {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }

    int width = 0;
    int height = 0;
    int bitsPerPixel = 32;         // what GetObjectW reports; storage is always COLORREF
    std::vector<COLORREF> pixels;  // rows top to bottom, 0x00BBGGRR
};

class Brush : public GdiObject {
public:
    Brush(COLORREF color, bool hollow) : GdiObject(GdiKind::Brush), color(color), hollow(hollow) {}
    COLORREF color;
    bool hollow;  // NULL_BRUSH: paints nothing
};

class Pen : public GdiObject {
public:
    Pen(int style, int width, COLORREF color)
        : GdiObject(GdiKind::Pen), style(style), width(width), color(color) {}
    int style;  // PS_SOLID, PS_DASH, PS_DOT or PS_NULL
    int width;  // pixels, at least 1
    COLORREF color;
};

class Font : public GdiObject {
public:
    Font(int height, std::wstring face)
        : GdiObject(GdiKind::Font), height(height), face(std::move(face)) {}
    int height;  // as requested; every font draws with the fixed cell
    std::wstring face;
};

class DeviceContext {
public:
    DeviceContext() = default;
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    GdiBitmap* bitmap = nullptr;  // the drawing surface
    Brush* brush = nullptr;
    Pen* pen = nullptr;
    Font* font = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    POINT position;
    int stylePhase = 0;     // pixels of the pen's dash pattern used since MoveToEx
    HWND window = nullptr;  // the window of a context from GetDC or BeginPaint
    bool borrowed = false;  // from GetDC or BeginPaint: its surface cannot be replaced
    bool paint = false;     // from BeginPaint
};

// Cell of the stand-in's one font.
constexpr int FontCellWidth = 8;
constexpr int FontCellHeight = 16;

// Largest bitmap side; pixel counts are computed in 64 bits below this.
constexpr int MaxBitmapSide = 32768;

// Registry. Lookups answer null for a handle that is not live.
GdiObject* FindObject(HGDIOBJ handle);
GdiBitmap* FindBitmap(HBITMAP handle);
Brush* FindBrush(HBRUSH handle);
Pen* FindPen(HPEN handle);
Font* FindFont(HFONT handle);
DeviceContext* FindDc(HDC handle);
GdiObject* StockObject(int index);

// Adds a new object to the registry; the registry owns it until DeleteObject or ResetGdi.
GdiObject* AddObject(std::unique_ptr<GdiObject> object);
HDC AddDc(std::unique_ptr<DeviceContext> dc);
// Deselects everything and frees the context.
void RemoveDc(HDC handle);
// A new context with the default objects selected and the given surface.
std::unique_ptr<DeviceContext> MakeDc(GdiBitmap* surface);

// A brush handle may also be a system colour index + 1. Answers false for an unknown
// handle; hollow brushes answer true with hollow set.
bool ResolveBrush(HBRUSH brush, COLORREF& color, bool& hollow);

// Window surfaces (host/gdi/window_paint.cpp): bitmaps owned per window, found by
// handle like other bitmaps but never deleted through DeleteObject.
GdiBitmap* FindWindowSurface(const void* handle);
void ResetWindowSurfaces();
// Image lists (host/gdi/image_list.cpp).
int LiveImageListCount();
void ResetImageLists();
// Text records (host/gdi/text_draw.cpp).
void ResetTextRecords();

}  // namespace host
