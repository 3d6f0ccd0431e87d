#include "host/gdi/window_paint.h"

#include <algorithm>
#include <map>
#include <memory>

#include "host/gdi/gdi_internal.h"
#include "host/win/window.h"

namespace host {
namespace {

struct SurfaceState {
    std::map<HWND, std::unique_ptr<GdiBitmap>> surfaces;
    PaintHook hook = nullptr;
};

SurfaceState& TheSurfaceState() {
    static SurfaceState state;
    return state;
}

// Resizes in place so the handle stays valid; pixels that still fit are kept.
void FitToClient(GdiBitmap& b, HWND window) {
    RECT client;
    GetClientRect(window, &client);
    const int width = std::clamp<int>(client.right - client.left, 0, MaxBitmapSide);
    const int height = std::clamp<int>(client.bottom - client.top, 0, MaxBitmapSide);
    if (width == b.width && height == b.height) return;
    std::vector<COLORREF> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                                 RGB(0, 0, 0));
    for (int y = 0; y < std::min(height, b.height); ++y)
        for (int x = 0; x < std::min(width, b.width); ++x)
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)] = b.At(x, y);
    b.pixels = std::move(pixels);
    b.width = width;
    b.height = height;
}

// Drops the surfaces of destroyed windows that no context holds.
void DropDeadSurfaces() {
    auto& surfaces = TheSurfaceState().surfaces;
    for (auto it = surfaces.begin(); it != surfaces.end();) {
        if (!IsWindow(it->first) && it->second->selectCount == 0)
            it = surfaces.erase(it);
        else
            ++it;
    }
}

GdiBitmap* Surface(HWND window) {
    DropDeadSurfaces();
    if (!IsWindow(window)) return nullptr;
    auto& slot = TheSurfaceState().surfaces[window];
    if (!slot) {
        slot = std::make_unique<GdiBitmap>(0, 0, 32, RGB(0, 0, 0));
        slot->stock = true;
    }
    if (slot->selectCount == 0) FitToClient(*slot, window);
    return slot.get();
}

HDC MakeWindowDc(HWND window, bool paint) {
    GdiBitmap* surface = nullptr;
    if (window) {
        surface = Surface(window);
        if (!surface) return nullptr;
    }
    auto dc = MakeDc(surface);
    dc->window = window;
    dc->borrowed = true;
    dc->paint = paint;
    return AddDc(std::move(dc));
}

}  // namespace

GdiBitmap* FindWindowSurface(const void* handle) {
    for (auto& [window, surface] : TheSurfaceState().surfaces)
        if (surface.get() == handle) return surface.get();
    return nullptr;
}

void ResetWindowSurfaces() {
    TheSurfaceState().surfaces.clear();  // the paint hook belongs to the window module and stays
}

HBITMAP WindowBitmap(HWND window) {
    return Surface(window);
}

void SetPaintHook(PaintHook hook) {
    TheSurfaceState().hook = hook;
}

}  // namespace host

using namespace host;

HDC GetDC(HWND window) {
    return MakeWindowDc(window, false);
}

int ReleaseDC(HWND window, HDC dc) {
    DeviceContext* d = FindDc(dc);
    if (!d || !d->borrowed || d->paint || d->window != window) return 0;
    RemoveDc(dc);
    return 1;
}

HDC BeginPaint(HWND window, LPPAINTSTRUCT paint) {
    if (!paint || !window) return nullptr;
    HDC dc = MakeWindowDc(window, true);
    if (!dc) return nullptr;
    PAINTSTRUCT ps;
    ps.hdc = dc;
    GetClientRect(window, &ps.rcPaint);
    if (TheSurfaceState().hook) TheSurfaceState().hook(window, ps);
    ps.hdc = dc;
    *paint = ps;
    return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
    if (!paint) return FALSE;
    DeviceContext* d = FindDc(paint->hdc);
    if (!d || !d->paint || d->window != window) return FALSE;
    RemoveDc(paint->hdc);
    return TRUE;
}
