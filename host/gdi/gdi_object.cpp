#include "host/gdi/gdi_object.h"

#include <array>
#include <unordered_map>

#include "host/gdi/gdi_internal.h"

namespace host {

GdiBitmap::GdiBitmap(int width, int height, int bitsPerPixel, COLORREF fill)
    : GdiObject(GdiKind::Bitmap),
      width(width),
      height(height),
      bitsPerPixel(bitsPerPixel),
      pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

namespace {

constexpr int StockCount = 18;
constexpr int SysColorCount = 31;

struct GdiState {
    std::unordered_map<const void*, std::unique_ptr<GdiObject>> objects;
    std::unordered_map<const void*, std::unique_ptr<DeviceContext>> dcs;
    std::array<std::unique_ptr<GdiObject>, StockCount> stock;
    std::array<std::unique_ptr<GdiObject>, SysColorCount> sysBrushes;
    std::unique_ptr<GdiBitmap> defaultBitmap;  // what a new memory context draws into
};

template <typename T, typename... Args>
std::unique_ptr<GdiObject> MakeStock(Args&&... args) {
    auto object = std::make_unique<T>(std::forward<Args>(args)...);
    object->stock = true;
    return object;
}

GdiState& TheGdiState() {
    static GdiState state = [] {
        GdiState s;
        s.stock[WHITE_BRUSH] = MakeStock<Brush>(RGB(255, 255, 255), false);
        s.stock[LTGRAY_BRUSH] = MakeStock<Brush>(RGB(192, 192, 192), false);
        s.stock[GRAY_BRUSH] = MakeStock<Brush>(RGB(128, 128, 128), false);
        s.stock[DKGRAY_BRUSH] = MakeStock<Brush>(RGB(64, 64, 64), false);
        s.stock[BLACK_BRUSH] = MakeStock<Brush>(RGB(0, 0, 0), false);
        s.stock[NULL_BRUSH] = MakeStock<Brush>(RGB(0, 0, 0), true);
        s.stock[WHITE_PEN] = MakeStock<Pen>(PS_SOLID, 1, RGB(255, 255, 255));
        s.stock[BLACK_PEN] = MakeStock<Pen>(PS_SOLID, 1, RGB(0, 0, 0));
        s.stock[NULL_PEN] = MakeStock<Pen>(PS_NULL, 1, RGB(0, 0, 0));
        for (int font : {OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT,
                         DEVICE_DEFAULT_FONT, SYSTEM_FIXED_FONT, DEFAULT_GUI_FONT})
            s.stock[font] = MakeStock<Font>(FontCellHeight, L"MS UI Gothic");
        s.defaultBitmap = std::make_unique<GdiBitmap>(1, 1, 32, RGB(0, 0, 0));
        s.defaultBitmap->stock = true;
        return s;
    }();
    return state;
}

template <typename T>
T* FindOf(const void* handle, GdiKind kind) {
    GdiObject* object = FindObject(const_cast<void*>(handle));
    return object && object->kind == kind ? static_cast<T*>(object) : nullptr;
}

}  // namespace

GdiObject* FindObject(HGDIOBJ handle) {
    if (handle == nullptr) return nullptr;
    GdiState& s = TheGdiState();
    if (auto it = s.objects.find(handle); it != s.objects.end()) return it->second.get();
    for (auto& object : s.stock)
        if (object.get() == handle) return object.get();
    for (auto& object : s.sysBrushes)
        if (object.get() == handle) return object.get();
    if (handle == s.defaultBitmap.get()) return s.defaultBitmap.get();
    return FindWindowSurface(handle);
}

GdiBitmap* FindBitmap(HBITMAP handle) {
    return FindOf<GdiBitmap>(handle, GdiKind::Bitmap);
}
Brush* FindBrush(HBRUSH handle) {
    return FindOf<Brush>(handle, GdiKind::Brush);
}
Pen* FindPen(HPEN handle) {
    return FindOf<Pen>(handle, GdiKind::Pen);
}
Font* FindFont(HFONT handle) {
    return FindOf<Font>(handle, GdiKind::Font);
}

DeviceContext* FindDc(HDC handle) {
    auto& dcs = TheGdiState().dcs;
    auto it = dcs.find(handle);
    return it == dcs.end() ? nullptr : it->second.get();
}

GdiObject* StockObject(int index) {
    if (index < 0 || index >= StockCount) return nullptr;
    return TheGdiState().stock[static_cast<std::size_t>(index)].get();
}

GdiObject* AddObject(std::unique_ptr<GdiObject> object) {
    GdiObject* raw = object.get();
    TheGdiState().objects.emplace(raw, std::move(object));
    return raw;
}

HDC AddDc(std::unique_ptr<DeviceContext> dc) {
    HDC raw = dc.get();
    TheGdiState().dcs.emplace(raw, std::move(dc));
    return raw;
}

std::unique_ptr<DeviceContext> MakeDc(GdiBitmap* surface) {
    auto dc = std::make_unique<DeviceContext>();
    dc->bitmap = surface ? surface : TheGdiState().defaultBitmap.get();
    dc->brush = static_cast<Brush*>(StockObject(WHITE_BRUSH));
    dc->pen = static_cast<Pen*>(StockObject(BLACK_PEN));
    dc->font = static_cast<Font*>(StockObject(SYSTEM_FONT));
    for (GdiObject* o : {static_cast<GdiObject*>(dc->bitmap), static_cast<GdiObject*>(dc->brush),
                         static_cast<GdiObject*>(dc->pen), static_cast<GdiObject*>(dc->font)})
        ++o->selectCount;
    return dc;
}

void RemoveDc(HDC handle) {
    auto& dcs = TheGdiState().dcs;
    auto it = dcs.find(handle);
    if (it == dcs.end()) return;
    DeviceContext& dc = *it->second;
    for (GdiObject* o : {static_cast<GdiObject*>(dc.bitmap), static_cast<GdiObject*>(dc.brush),
                         static_cast<GdiObject*>(dc.pen), static_cast<GdiObject*>(dc.font)})
        if (o) --o->selectCount;
    dcs.erase(it);
}

bool ResolveBrush(HBRUSH brush, COLORREF& color, bool& hollow) {
    const auto value = reinterpret_cast<std::uintptr_t>(brush);
    if (value >= 1 && value <= SysColorCount) {
        color = GetSysColor(static_cast<int>(value - 1));
        hollow = false;
        return true;
    }
    const Brush* b = FindBrush(brush);
    if (!b) return false;
    color = b->color;
    hollow = b->hollow;
    return true;
}

std::span<COLORREF> BitmapPixels(HBITMAP bitmap) {
    GdiBitmap* b = FindBitmap(bitmap);
    if (!b) return {};
    return b->pixels;
}

SIZE BitmapSize(HBITMAP bitmap) {
    const GdiBitmap* b = FindBitmap(bitmap);
    if (!b) return {};
    return {b->width, b->height};
}

COLORREF BitmapPixel(HBITMAP bitmap, int x, int y) {
    GdiBitmap* b = FindBitmap(bitmap);
    if (!b || !b->Contains(x, y)) return CLR_INVALID;
    return b->At(x, y);
}

int LiveGdiObjectCount() {
    const GdiState& s = TheGdiState();
    return static_cast<int>(s.objects.size() + s.dcs.size()) + LiveImageListCount();
}

void ResetGdi() {
    GdiState& s = TheGdiState();
    s.dcs.clear();
    s.objects.clear();
    for (auto& o : s.stock)
        if (o) o->selectCount = 0;
    for (auto& o : s.sysBrushes)
        if (o) o->selectCount = 0;
    s.defaultBitmap->selectCount = 0;
    ResetWindowSurfaces();
    ResetImageLists();
    ResetTextRecords();
}

}  // namespace host

using namespace host;

HGDIOBJ GetStockObject(int index) {
    return StockObject(index);
}

DWORD GetSysColor(int index) {
    switch (index) {
        case COLOR_SCROLLBAR:
            return RGB(200, 200, 200);
        case COLOR_BACKGROUND:
            return RGB(0, 0, 0);
        case COLOR_WINDOW:
            return RGB(255, 255, 255);
        case COLOR_WINDOWFRAME:
            return RGB(100, 100, 100);
        case COLOR_WINDOWTEXT:
            return RGB(0, 0, 0);
        case COLOR_HIGHLIGHT:
            return RGB(0, 120, 215);
        case COLOR_HIGHLIGHTTEXT:
            return RGB(255, 255, 255);
        case COLOR_BTNFACE:
            return RGB(240, 240, 240);
        case COLOR_BTNSHADOW:
            return RGB(160, 160, 160);
        case COLOR_GRAYTEXT:
            return RGB(109, 109, 109);
        case COLOR_BTNTEXT:
            return RGB(0, 0, 0);
        case COLOR_BTNHIGHLIGHT:
            return RGB(255, 255, 255);
        case COLOR_3DDKSHADOW:
            return RGB(105, 105, 105);
        case COLOR_3DLIGHT:
            return RGB(227, 227, 227);
        case COLOR_INFOTEXT:
            return RGB(0, 0, 0);
        case COLOR_INFOBK:
            return RGB(255, 255, 225);
        default:
            return 0;
    }
}

HBRUSH GetSysColorBrush(int index) {
    if (index < 0 || index >= SysColorCount) return nullptr;
    auto& slot = TheGdiState().sysBrushes[static_cast<std::size_t>(index)];
    if (!slot) slot = MakeStock<Brush>(GetSysColor(index), false);
    return static_cast<Brush*>(slot.get());
}

HBRUSH CreateSolidBrush(COLORREF color) {
    return static_cast<Brush*>(AddObject(std::make_unique<Brush>(color & 0xFFFFFF, false)));
}

HPEN CreatePen(int style, int width, COLORREF color) {
    if (style != PS_SOLID && style != PS_DASH && style != PS_DOT && style != PS_NULL)
        return nullptr;
    if (width < 1 || style == PS_DOT || style == PS_DASH) width = 1;
    return static_cast<Pen*>(AddObject(std::make_unique<Pen>(style, width, color & 0xFFFFFF)));
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    if (!FindDc(dc)) return nullptr;
    return CreateBitmap(width, height, 1, 32, nullptr);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    if (width < 1 || height < 1 || width > MaxBitmapSide || height > MaxBitmapSide) return nullptr;
    if (planes != 1 || (bitsPerPixel != 24 && bitsPerPixel != 32)) return nullptr;
    auto bitmap =
        std::make_unique<GdiBitmap>(width, height, static_cast<int>(bitsPerPixel), RGB(0, 0, 0));
    if (bits) {
        const auto* source = static_cast<const COLORREF*>(bits);
        for (std::size_t i = 0; i < bitmap->pixels.size(); ++i)
            bitmap->pixels[i] = source[i] & 0xFFFFFF;
    }
    return static_cast<GdiBitmap*>(AddObject(std::move(bitmap)));
}

BOOL DeleteObject(HGDIOBJ object) {
    GdiObject* o = FindObject(object);
    if (!o) return FALSE;
    if (o->stock) return TRUE;
    if (o->selectCount > 0) return FALSE;
    TheGdiState().objects.erase(object);
    return TRUE;
}

int GetObjectW(HANDLE object, int size, LPVOID buffer) {
    GdiObject* o = FindObject(object);
    if (!o) return 0;
    if (o->kind != GdiKind::Bitmap) return 0;
    const auto* b = static_cast<const GdiBitmap*>(o);
    if (!buffer) return static_cast<int>(sizeof(BITMAP));
    if (size < static_cast<int>(sizeof(BITMAP))) return 0;
    BITMAP info;
    info.bmWidth = b->width;
    info.bmHeight = b->height;
    info.bmWidthBytes = (b->width * b->bitsPerPixel + 31) / 32 * 4;
    info.bmPlanes = 1;
    info.bmBitsPixel = static_cast<WORD>(b->bitsPerPixel);
    *static_cast<BITMAP*>(buffer) = info;
    return static_cast<int>(sizeof(BITMAP));
}
