// The gradation control's painting: a back buffer redrawn only when the shown state changed,
// then copied to the window.

#include <algorithm>
#include <cmath>
#include <set>

#include <gamma.h>
#include <windows.h>
#include <winutil.h>

#include "frame/icons_and_colors.h"
#include "frame/language.h"
#include "material/grad_ctrl.h"

namespace {

// Empty or inverted rectangles are skipped. Each call creates and deletes its own brush.
void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
    if (right <= left || bottom <= top) return;
    const RECT r = {left, top, right, bottom};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// A span of one row, both ends included.
void Row(HDC dc, int y, int x0, int x1, COLORREF colour) {
    Fill(dc, x0, y, x1 + 1, y + 1, colour);
}

// The channel is clamped to 0..1 and rounded to 0..255 (0.5 gives 128). With display gamma on,
// that value indexes the gamma manager's display table.
int To8Bit(float c) {
    const int v = static_cast<int>(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f);
    return gammaMgr.enable ? gammaMgr.dispGammaTable[static_cast<std::size_t>(v)] : v;
}

COLORREF ToColorRef(const Color& c) {
    return RGB(To8Bit(c.r), To8Bit(c.g), To8Bit(c.b));
}

// Each channel becomes (wa × a + wb × b + round) / div. For example (7, 3, 5, 10) is a rounded
// 70/30 blend. Mix(window, window, 3, 0, 2, 4) darkens to three quarters, so 255 becomes 191.
COLORREF Mix(COLORREF a, COLORREF b, int wa, int wb, int round, int div) {
    auto ch = [&](BYTE x, BYTE y) { return (wa * x + wb * y + round) / div; };
    return RGB(ch(GetRValue(a), GetRValue(b)), ch(GetGValue(a), GetGValue(b)),
               ch(GetBValue(a), GetBValue(b)));
}

// The ease of the gradient's ramps; g(1 - v) = 1 - g(v).
float Ease(float v) {
    // Maps 0 to 0, 0.5 to 0.5 and 1 to 1, flattening the ends of a linear ramp.
    return 0.5f - (v + 0.5f) * (v - 0.5f) * (v - 1.5f) * 1.3333334f;
}

// Draws one edge marker: a triangle pointing up at the edge's column, a swatch of the zone's
// colour below it and, for the current zone, a diamond over the bar's lower border.
struct MarkerPainter {
    HDC dc;
    const GradCtrlState& s;
    const GradCtrlLayout& layout;
    COLORREF window;
    COLORREF shade;
    std::set<int> tips;  // tip columns already softened this paint

    // Blends a pixel 70 % its own colour and 30 % the window colour. Pixels that GetPixel cannot
    // read are left alone.
    void Soften(int x, int y) {
        const COLORREF p = GetPixel(dc, x, y);
        if (p != CLR_INVALID) SetPixelV(dc, x, y, Mix(p, window, 7, 3, 5, 10));
    }

    // The triangle has 9 rows from r.top + 1 to r.top + 9, with half-width h rising 1, 2, 2, 3, 3,
    // 4, 4, 5, 5, so rows are 3 to 11 px wide. An unselected marker has its inside refilled with
    // the window colour, leaving only the outline.
    void Draw(int zone, bool isMax, bool selected, bool dimmed) {
        const RECT r = layout.EdgeMarkerRect(s, zone, isMax);
        const int cx = (r.left + r.right) / 2;
        // The set's insert succeeds only for the first marker in a column. Stacked markers
        // therefore soften their outline once, not once per marker, which would wash the pixels
        // further towards the window colour.
        const bool soften = tips.insert(cx).second;
        const COLORREF ink = dimmed ? shade : RGB(0, 0, 0);
        for (int y = r.top + 1; y <= r.bottom - 11; ++y) {
            const int h = (4 * (y - r.top - 1) + 4) / 8 + 1;
            if (soften) {
                Soften(cx - h - 1, y);
                Soften(cx + h + 1, y);
                if (y == r.top + 1)
                    for (int x = cx - h; x <= cx + h; ++x)
                        Soften(x, y - 1);
            }
            Row(dc, y, cx - h, cx + h, ink);
            if (!selected) Row(dc, y, cx - h + 1, cx + h - 1, window);
        }
        COLORREF colour = ToColorRef(s.colors[zone]);
        // A dimmed swatch is three quarters window colour and one quarter zone colour.
        if (dimmed) colour = Mix(window, colour, 3, 1, 2, 4);
        Fill(dc, r.left, r.bottom - 10, r.right, r.bottom, ink);
        Fill(dc, r.left + 1, r.bottom - 9, r.right - 1, r.bottom - 1, colour);
        // The diamond's rows run from 6 px above the bar's bottom to 1 px below it, with
        // half-widths 0 to 4 and back. Rows 1 to 6 get a white inside.
        if (zone == s.current) {
            static constexpr int halfWidths[8] = {0, 1, 2, 3, 4, 3, 2, 1};
            for (int k = 0; k < 8; ++k) {
                const int y = layout.bar.bottom - 6 + k;
                Row(dc, y, cx - halfWidths[k], cx + halfWidths[k], RGB(0, 0, 0));
                if (k >= 1 && k <= 6)
                    Row(dc, y, cx - halfWidths[k] + 1, cx + halfWidths[k] - 1, RGB(255, 255, 255));
            }
        }
    }
};

// Each column's position in percent is x × 100 / w, using the gradient's span w. A zone weighs 1
// inside [posMin, posMax). In the gap to a neighbour its weight falls from 1 at its own edge to 0
// at the neighbour's edge. For example, with posMax[i] 40 and posMin[i + 1] 60, column 50 gives t
// = 0.5 and weight Ease(Ease(0.5)) = 0.5 for each of the two zones.
void DrawGradient(HDC dc, const GradCtrlState& s, const RECT& bar) {
    const int w = std::abs(bar.right - bar.left);
    const int n = s.Count();
    for (int x = 0; x < w; ++x) {
        const float p = static_cast<float>(x) * 100.0f * (1.0f / static_cast<float>(w));
        Color sum(0.0f, 0.0f, 0.0f);
        float weights = 0.0f;
        for (int i = 0; i < n; ++i) {
            float weight = 0.0f;
            if (s.posMin[i] <= p && p < s.posMax[i]) {
                weight = 1.0f;
            } else {
                // Zone 0 ramps back to 0 and the last zone ramps on towards 100.01, so its ramp
                // never ends within the bar.
                const float a = i > 0 ? s.posMax[i - 1] : 0.0f;
                const float b = i + 1 < n ? s.posMin[i + 1] : 100.01f;
                float t = 0.0f;
                if (a < p && p < s.posMin[i])
                    t = (s.posMin[i] - p) / (s.posMin[i] - a);
                else if (s.posMax[i] <= p && p < b)
                    t = (p - s.posMax[i]) / (b - s.posMax[i]);
                else
                    continue;
                weight = Ease(Ease(1.0f - t));
            }
            if (weight == 0.0f) continue;
            sum.r += weight * s.colors[i].r;
            sum.g += weight * s.colors[i].g;
            sum.b += weight * s.colors[i].b;
            weights += weight;
        }
        if (weights == 0.0f) continue;  // the column keeps the window colour
        // Only sums above 1 are normalised. A column where the weights total less than 1 keeps the
        // scaled-down sum.
        if (weights > 1.0f) sum = Color(sum.r / weights, sum.g / weights, sum.b / weights);
        Fill(dc, bar.left + x, bar.top, bar.left + x + 1, bar.bottom, ToColorRef(sum));
    }
}

}  // namespace

// Painting runs from the bottom up: background, frame, the hint text (only when focused and a hint
// is set), the gradient, unselected markers, selected markers, the bracket and finally the rubber
// band. Each layer lies over the ones before it.
void GradCtrl::DrawState(HDC dc, const GradCtrlState& s, const GradCtrlLayout& layout,
                         bool focused) {
    const COLORREF window = GetWindowColor();
    const COLORREF shade = Mix(window, window, 3, 0, 2, 4);
    const RECT& c = layout.client;
    // Fills one pixel past the client size, matching the back buffer's size.
    Fill(dc, c.left, c.top, c.right + 1, c.bottom + 1, window);
    WhiteRect3D(dc, layout.frame, 1);
    if (focused && s.hint != 0) {
        HGDIOBJ oldFont = SelectObject(dc, GetFixedFont());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ::GetTextColor());
        RECT hint = layout.hint;
        DrawTextW(dc, GetString(s.hint), -1, &hint, DT_NOCLIP | DT_BOTTOM);
        if (oldFont) SelectObject(dc, oldFont);
    }
    DrawGradient(dc, s, layout.bar);

    // Zones in order with the current one last, so its markers lie on top.
    std::vector<int> zones;
    for (int i = 0; i < s.Count(); ++i)
        if (i != s.current) zones.push_back(i);
    if (s.current >= 0 && s.current < s.Count()) zones.push_back(s.current);
    const bool anySelected = s.AnySelected();
    MarkerPainter markers{dc, s, layout, window, shade, {}};
    // Unselected markers are drawn in the first pass and selected ones in the second, so selected
    // markers lie on top of stacked ones.
    for (const bool selectedPass : {false, true}) {
        for (const int i : zones) {
            for (const bool isMax : {false, true}) {
                // In the swap preview a marker counts as selected by its zone's flag, so both
                // edges of a selected zone show as selected.
                const std::uint32_t bits = s.preview == GradPreview::Swap
                                               ? GradZoneSelected
                                               : (isMax ? GradMaxSelected : GradMinSelected);
                const bool selected = (s.flags[i] & bits) != 0;
                if (selected != selectedPass) continue;
                // An edge is dimmed only while some flag is set somewhere and this edge is not
                // selected.
                markers.Draw(i, isMax, selected, !selected && anySelected);
            }
        }
    }

    const RECT bracket = layout.SelectionBracketRect(s);
    if (bracket.right > bracket.left) {
        // The bracket is a 4 px black bar with a 10 px white-filled box at each end, the same
        // boxes HitSelectionBracketEnd tests.
        Fill(dc, bracket.left, bracket.top + 2, bracket.right, bracket.bottom - 2, RGB(0, 0, 0));
        for (const int left :
             {static_cast<int>(bracket.left), static_cast<int>(bracket.right) - 10}) {
            Fill(dc, left, bracket.top, left + 10, bracket.bottom, RGB(0, 0, 0));
            Fill(dc, left + 1, bracket.top + 1, left + 9, bracket.bottom - 1, RGB(255, 255, 255));
        }
    }

    if (dragMode == GradDragMode::RubberBand) {
        // The rubber band's corners are clamped into the client area. The dotted XOR pen keeps it
        // visible on any background.
        const auto clampX = [&](LONG x) { return std::clamp<LONG>(x, 0, c.right - 1); };
        const auto clampY = [&](LONG y) { return std::clamp<LONG>(y, 0, c.bottom - 1); };
        const POINT a = {clampX(downPoint.x), clampY(downPoint.y)};
        const POINT b = {clampX(curPoint.x), clampY(curPoint.y)};
        HPEN pen = CreatePen(PS_DOT, 1, RGB(0x80, 0x80, 0x80));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        const int oldMode = SetROP2(dc, R2_XORPEN);
        Rectangle(dc, std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1,
                  std::max(a.y, b.y) + 1);
        SetROP2(dc, oldMode);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    }
}

// The back buffer is created at the first paint, one pixel larger than the client area. It is
// redrawn only when it is new or the state differs from the one last drawn; otherwise its old
// contents are copied as they are.
void GradCtrl::Paint() {
    if (!hwnd) return;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    if (!dc) return;
    RECT c;
    GetClientRect(hwnd, &c);
    bool fresh = false;
    if (!backBuffer) {
        backBuffer = CreateCompatibleBitmap(dc, c.right - c.left + 1, c.bottom - c.top + 1);
        fresh = backBuffer != nullptr;
    }
    HDC memory = backBuffer ? CreateCompatibleDC(dc) : nullptr;
    if (!memory) {
        EndPaint(hwnd, &paint);
        return;
    }
    HGDIOBJ old = SelectObject(memory, backBuffer);
    GradCtrlState s;
    bool redraw = false;
    {
        std::lock_guard lock(mutex);
        // The state is copied under the lock so that drawing runs without holding it. That same
        // copy is recorded as drawn at the end.
        s = state;
        redraw = fresh || !(s == drawn);
    }
    if (redraw) {
        GradCtrlState shown = s;
        // Delete and Duplicate previews draw the layout the commit would produce. Duplicate is
        // called with apply false, so the selection stays on one half of each split zone.
        if (s.preview == GradPreview::Delete) shown = DeleteLayout(s);
        if (s.preview == GradPreview::Duplicate) shown = DuplicateLayout(s, false);
        DrawState(memory, shown, GradCtrlLayout(c), GetFocus() == hwnd);
    }
    BitBlt(dc, 0, 0, c.right - c.left, c.bottom - c.top, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    EndPaint(hwnd, &paint);
    std::lock_guard lock(mutex);
    drawn = s;
}
