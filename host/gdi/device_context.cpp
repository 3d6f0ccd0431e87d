#include "host/gdi/device_context.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "host/gdi/gdi_internal.h"

using namespace host;

namespace {

constexpr COLORREF ColorMask = 0xFFFFFF;

// Truth tables index the operands as bit (P << 2 | S << 1 | D) for ternary operations and
// (P << 1 | D) for the pen modes, which follow from their codes.
COLORREF Rop3(BYTE table, COLORREF p, COLORREF s, COLORREF d) {
    COLORREF result = 0;
    for (int i = 0; i < 8; ++i) {
        if ((table & (1 << i)) == 0) continue;
        const COLORREF pp = (i & 4) ? p : ~p;
        const COLORREF ss = (i & 2) ? s : ~s;
        const COLORREF dd = (i & 1) ? d : ~d;
        result |= pp & ss & dd;
    }
    return result & ColorMask;
}

COLORREF Rop2(int mode, COLORREF p, COLORREF d) {
    const int table = mode - 1;
    COLORREF result = 0;
    if (table & 8) result |= p & d;
    if (table & 4) result |= p & ~d;
    if (table & 2) result |= ~p & d;
    if (table & 1) result |= ~p & ~d;
    return result & ColorMask;
}

bool RopUsesSource(DWORD rop) {
    const BYTE t = static_cast<BYTE>(rop >> 16);
    return ((t >> 2) & 0x33) != (t & 0x33);
}

void PlotMode(GdiBitmap& b, int x, int y, int mode, COLORREF color) {
    if (!b.Contains(x, y)) return;
    COLORREF& d = b.At(x, y);
    d = Rop2(mode, color, d);
}

// Fills [left, right) x [top, bottom) clipped to the surface.
template <typename F>
void ForEachInRect(GdiBitmap& b, long long left, long long top, long long right, long long bottom,
                   F f) {
    const int x0 = static_cast<int>(std::max(left, 0LL));
    const int y0 = static_cast<int>(std::max(top, 0LL));
    const int x1 = static_cast<int>(std::min<long long>(right, b.width));
    const int y1 = static_cast<int>(std::min<long long>(bottom, b.height));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            f(x, y);
}

void FillSolid(GdiBitmap& b, long long left, long long top, long long right, long long bottom,
               COLORREF color) {
    ForEachInRect(b, left, top, right, bottom, [&](int x, int y) { b.At(x, y) = color; });
}

struct DashPattern {
    int on = 0;
    int off = 0;
};

DashPattern PatternOf(const Pen& pen) {
    switch (pen.style) {
        case PS_DOT:
            return {3, 3};
        case PS_DASH:
            return {18, 6};
        default:
            return {};
    }
}

// One pixel of the pen at (x, y), advancing the dash pattern.
void PenPixel(DeviceContext& dc, int x, int y) {
    const Pen& pen = *dc.pen;
    if (pen.style == PS_NULL) return;
    GdiBitmap& b = *dc.bitmap;
    const DashPattern dash = PatternOf(pen);
    if (dash.on > 0) {
        const bool on = dc.stylePhase % (dash.on + dash.off) < dash.on;
        ++dc.stylePhase;
        if (on)
            PlotMode(b, x, y, dc.rop2, pen.color);
        else if (dc.bkMode == OPAQUE)
            PlotMode(b, x, y, dc.rop2, dc.bkColor);
        return;
    }
    if (pen.width == 1) {
        PlotMode(b, x, y, dc.rop2, pen.color);
        return;
    }
    const int x0 = x - pen.width / 2;
    const int y0 = y - pen.width / 2;
    ForEachInRect(b, x0, y0, x0 + pen.width, y0 + pen.width,
                  [&](int px, int py) { PlotMode(b, px, py, dc.rop2, pen.color); });
}

// Bresenham from (x0, y0) towards (x1, y1); the end point itself is not drawn.
void DrawLine(DeviceContext& dc, int x0, int y0, int x1, int y1) {
    const int dx = std::abs(x1 - x0);
    const int dy = std::abs(y1 - y0);
    const int sx = x1 >= x0 ? 1 : -1;
    const int sy = y1 >= y0 ? 1 : -1;
    int x = x0;
    int y = y0;
    if (dx >= dy) {
        long long err = 0;
        for (int i = 0; i < dx; ++i) {
            PenPixel(dc, x, y);
            x += sx;
            err += 2LL * dy;
            if (err > dx) {
                y += sy;
                err -= 2LL * dx;
            }
        }
    } else {
        long long err = 0;
        for (int i = 0; i < dy; ++i) {
            PenPixel(dc, x, y);
            y += sy;
            err += 2LL * dx;
            if (err > dy) {
                x += sx;
                err -= 2LL * dy;
            }
        }
    }
}

void DrawPolyline(DeviceContext& dc, const std::vector<POINT>& points) {
    dc.stylePhase = 0;
    for (std::size_t i = 1; i < points.size(); ++i)
        DrawLine(dc, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
}

// The pattern of a blit: the selected brush, black for the null brush.
COLORREF PatternColor(const DeviceContext& dc) {
    return dc.brush && !dc.brush->hollow ? dc.brush->color : RGB(0, 0, 0);
}

}  // namespace

HDC CreateCompatibleDC(HDC dc) {
    if (dc && !FindDc(dc)) return nullptr;
    return AddDc(MakeDc(nullptr));
}

BOOL DeleteDC(HDC dc) {
    DeviceContext* d = FindDc(dc);
    if (!d || d->borrowed) return FALSE;
    RemoveDc(dc);
    return TRUE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    DeviceContext* d = FindDc(dc);
    GdiObject* o = FindObject(object);
    if (!d || !o) return nullptr;
    GdiObject* previous = nullptr;
    switch (o->kind) {
        case GdiKind::Bitmap:
            if (d->borrowed || FindWindowSurface(o)) return nullptr;
            if (o != d->bitmap && o->selectCount > 0) return nullptr;
            previous = d->bitmap;
            d->bitmap = static_cast<GdiBitmap*>(o);
            break;
        case GdiKind::Brush:
            previous = d->brush;
            d->brush = static_cast<Brush*>(o);
            break;
        case GdiKind::Pen:
            previous = d->pen;
            d->pen = static_cast<Pen*>(o);
            break;
        case GdiKind::Font:
            previous = d->font;
            d->font = static_cast<Font*>(o);
            break;
    }
    --previous->selectCount;
    ++o->selectCount;
    return previous;
}

int SetROP2(HDC dc, int mode) {
    DeviceContext* d = FindDc(dc);
    if (!d || mode < R2_BLACK || mode > R2_WHITE) return 0;
    return std::exchange(d->rop2, mode);
}

int GetROP2(HDC dc) {
    DeviceContext* d = FindDc(dc);
    return d ? d->rop2 : 0;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
    DeviceContext* d = FindDc(dc);
    if (!d) return CLR_INVALID;
    return std::exchange(d->bkColor, color & ColorMask);
}

int SetBkMode(HDC dc, int mode) {
    DeviceContext* d = FindDc(dc);
    if (!d || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    return std::exchange(d->bkMode, mode);
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
    DeviceContext* d = FindDc(dc);
    if (!d) return CLR_INVALID;
    return std::exchange(d->textColor, color & ColorMask);
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    DeviceContext* d = FindDc(dc);
    COLORREF color = 0;
    bool hollow = false;
    if (!d || !rect || !ResolveBrush(brush, color, hollow)) return 0;
    if (!hollow) FillSolid(*d->bitmap, rect->left, rect->top, rect->right, rect->bottom, color);
    return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
    DeviceContext* d = FindDc(dc);
    COLORREF color = 0;
    bool hollow = false;
    if (!d || !rect || !ResolveBrush(brush, color, hollow)) return 0;
    const RECT r = *rect;
    if (hollow || r.right <= r.left || r.bottom <= r.top) return 1;
    GdiBitmap& b = *d->bitmap;
    FillSolid(b, r.left, r.top, r.right, r.top + 1, color);
    FillSolid(b, r.left, r.bottom - 1, r.right, r.bottom, color);
    FillSolid(b, r.left, r.top, r.left + 1, r.bottom, color);
    FillSolid(b, r.right - 1, r.top, r.right, r.bottom, color);
    return 1;
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    DeviceContext* d = FindDc(dc);
    if (!d || RopUsesSource(rop)) return FALSE;
    long long left = x, top = y, right = 1LL * x + width, bottom = 1LL * y + height;
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    GdiBitmap& b = *d->bitmap;
    const BYTE table = static_cast<BYTE>(rop >> 16);
    const COLORREF pattern = PatternColor(*d);
    ForEachInRect(b, left, top, right, bottom,
                  [&](int px, int py) { b.At(px, py) = Rop3(table, pattern, 0, b.At(px, py)); });
    return TRUE;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
    DeviceContext* d = FindDc(dc);
    if (!d || !d->bitmap->Contains(x, y)) return CLR_INVALID;
    d->bitmap->At(x, y) = color & ColorMask;
    return color & ColorMask;
}

BOOL SetPixelV(HDC dc, int x, int y, COLORREF color) {
    return SetPixel(dc, x, y, color) != CLR_INVALID;
}

COLORREF GetPixel(HDC dc, int x, int y) {
    DeviceContext* d = FindDc(dc);
    if (!d || !d->bitmap->Contains(x, y)) return CLR_INVALID;
    return d->bitmap->At(x, y);
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop) {
    return StretchBlt(dest, x, y, width, height, source, sourceX, sourceY, width, height, rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop) {
    DeviceContext* d = FindDc(dest);
    if (!d || width < 0 || height < 0 || sourceWidth < 0 || sourceHeight < 0) return FALSE;
    const bool usesSource = RopUsesSource(rop);
    DeviceContext* s = usesSource ? FindDc(source) : nullptr;
    if (usesSource && !s) return FALSE;
    if (usesSource && (sourceWidth == 0 || sourceHeight == 0)) return TRUE;
    GdiBitmap& target = *d->bitmap;
    const int left = static_cast<int>(std::max<long long>(x, 0));
    const int top = static_cast<int>(std::max<long long>(y, 0));
    const int right = static_cast<int>(std::min<long long>(1LL * x + width, target.width));
    const int bottom = static_cast<int>(std::min<long long>(1LL * y + height, target.height));
    if (top >= bottom || left >= right) return TRUE;
    const std::size_t areaWidth = static_cast<std::size_t>(right - left);
    const std::size_t area = areaWidth * static_cast<std::size_t>(bottom - top);
    auto index = [&](int px, int py) {
        return static_cast<std::size_t>(py - top) * areaWidth + static_cast<std::size_t>(px - left);
    };
    // Read the whole source area before writing: it may be the destination surface itself.
    std::vector<COLORREF> sourcePixels;
    std::vector<char> valid;
    if (usesSource) {
        sourcePixels.assign(area, 0);
        valid.assign(area, 0);
        GdiBitmap& src = *s->bitmap;
        for (int py = top; py < bottom; ++py) {
            const long long sy = sourceY + (2LL * (py - y) + 1) * sourceHeight / (2LL * height);
            for (int px = left; px < right; ++px) {
                const long long sx = sourceX + (2LL * (px - x) + 1) * sourceWidth / (2LL * width);
                if (sx < 0 || sy < 0 || sx >= src.width || sy >= src.height) continue;
                sourcePixels[index(px, py)] = src.At(static_cast<int>(sx), static_cast<int>(sy));
                valid[index(px, py)] = 1;
            }
        }
    }
    const BYTE table = static_cast<BYTE>(rop >> 16);
    const COLORREF pattern = PatternColor(*d);
    for (int py = top; py < bottom; ++py)
        for (int px = left; px < right; ++px) {
            const std::size_t k = index(px, py);
            if (usesSource && !valid[k]) continue;
            COLORREF& dst = target.At(px, py);
            dst = Rop3(table, pattern, usesSource ? sourcePixels[k] : 0, dst);
        }
    return TRUE;
}

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous) {
    DeviceContext* d = FindDc(dc);
    if (!d) return FALSE;
    if (previous) *previous = d->position;
    d->position = {x, y};
    d->stylePhase = 0;
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
    DeviceContext* d = FindDc(dc);
    if (!d) return FALSE;
    DrawLine(*d, d->position.x, d->position.y, x, y);
    d->position = {x, y};
    return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
    DeviceContext* d = FindDc(dc);
    if (!d || !points || count < 2) return FALSE;
    DrawPolyline(*d, std::vector<POINT>(points, points + count));
    return TRUE;
}

BOOL PolyBezier(HDC dc, const POINT* points, DWORD count) {
    constexpr int Steps = 16;
    DeviceContext* d = FindDc(dc);
    if (!d || !points || count < 4 || (count - 1) % 3 != 0) return FALSE;
    std::vector<POINT> flat{points[0]};
    for (DWORD i = 0; i + 3 < count; i += 3) {
        const POINT* p = points + i;
        for (int step = 1; step <= Steps; ++step) {
            const double t = static_cast<double>(step) / Steps;
            const double u = 1.0 - t;
            const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, e = t * t * t;
            const double fx = a * p[0].x + b * p[1].x + c * p[2].x + e * p[3].x;
            const double fy = a * p[0].y + b * p[1].y + c * p[2].y + e * p[3].y;
            flat.push_back(
                {static_cast<LONG>(std::floor(fx + 0.5)), static_cast<LONG>(std::floor(fy + 0.5))});
        }
    }
    DrawPolyline(*d, flat);
    return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    DeviceContext* d = FindDc(dc);
    if (!d) return FALSE;
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    GdiBitmap& b = *d->bitmap;
    const bool nullPen = d->pen->style == PS_NULL;
    if (!d->brush->hollow) {
        const int inset = nullPen ? 0 : 1;
        ForEachInRect(b, left + inset, top + inset, right - 1, bottom - 1,
                      [&](int x, int y) { PlotMode(b, x, y, d->rop2, d->brush->color); });
    }
    if (!nullPen && right > left && bottom > top) {
        const int r = right - 1;
        const int btm = bottom - 1;
        DrawPolyline(*d, {{left, top}, {r, top}, {r, btm}, {left, btm}, {left, top}});
    }
    return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
    DeviceContext* d = FindDc(dc);
    if (!d) return FALSE;
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    const double cx = (left + right) / 2.0;
    const double cy = (top + bottom) / 2.0;
    const double rx = (right - left) / 2.0;
    const double ry = (bottom - top) / 2.0;
    if (rx <= 0 || ry <= 0) return TRUE;
    auto inside = [&](int x, int y) {
        const double u = (x + 0.5 - cx) / rx;
        const double v = (y + 0.5 - cy) / ry;
        return u * u + v * v <= 1.0;
    };
    GdiBitmap& b = *d->bitmap;
    const bool nullPen = d->pen->style == PS_NULL;
    ForEachInRect(b, left, top, right, bottom, [&](int x, int y) {
        if (!inside(x, y)) return;
        const bool edge =
            !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
        if (edge && !nullPen)
            PlotMode(b, x, y, d->rop2, d->pen->color);
        else if (!d->brush->hollow)
            PlotMode(b, x, y, d->rop2, d->brush->color);
    });
    return TRUE;
}
