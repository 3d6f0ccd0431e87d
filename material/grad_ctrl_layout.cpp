/*
 * Builds the control's rectangles from one client rect and answers hit tests against a
 * GradCtrlState passed in each time, so a layout holds nothing beyond its rectangles. Edges are
 * addressed either by zone and side or by slot: 2 × zone for a posMin edge and 2 × zone + 1 for a
 * posMax edge. Slots are how the selection bracket finds its two ends. Hit tests return their
 * results through reference parameters and reset them first, so a miss leaves index at -1.
 */
#include "material/grad_ctrl_layout.h"

#include <cmath>
#include <cstdlib>

namespace {

// Half-open like Windows rects: the right and bottom edges are outside.
bool Contains(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

RECT GrownUpDown(RECT r, int by) {
    r.top -= by;
    r.bottom += by;
    return r;
}

bool ValidZone(const GradCtrlState& s, int i) {
    return i >= 0 && i < s.Count();
}

}  // namespace

// Example with client 0,0,230,120: frame 13..217 × 28..76, bar 15..215 × 30..74 (2 px inside the
// frame), zone hit area 15..215 × 30..76 and marker strip 10..220 × 76..120. The strip's 5 px
// extra on each side is half a marker's width.
GradCtrlLayout::GradCtrlLayout(const RECT& c) : client(c) {
    hint = {c.left + 13, c.top + 1, c.right - 13, c.top + 28};
    frame = {c.left + 13, c.top + 28, c.right - 13, c.bottom - 44};
    bar = {c.left + 15, c.top + 30, c.right - 15, c.bottom - 46};
    zoneHitArea = {bar.left, bar.top, bar.right, c.bottom - 44};
    markerStrip = {bar.left - 5, bar.bottom + 2, bar.right + 5, c.bottom};
}

// Example with client right 230: left 15, span 202, so x = 116 gives 101 × 100 / 202 = 50 %.
// PercentToPixel(50) gives 101 + 15 = 116 again.
float GradCtrlLayout::PixelToPercent(int x) const {
    const int left = client.left + 15;
    const int span = std::abs((client.right - 15) - left) + 2;
    return static_cast<float>(x - left) * 100.0f / static_cast<float>(span);
}

int GradCtrlLayout::PercentToPixel(float p) const {
    const int left = client.left + 15;
    const int span = std::abs((client.right - 15) - left) + 2;
    return static_cast<int>(static_cast<float>(span) * p * 0.01f + static_cast<float>(left));
}

// The +0.5 rounds to the nearest column. With bar 15..215 and p = 50: 201 × 0.5 + 0.5 = 101, so x
// = 116 and the marker covers 111..121.
RECT GradCtrlLayout::EdgeMarkerRect(float p) const {
    const int x =
        bar.left +
        static_cast<int>(static_cast<float>(std::abs(bar.right - bar.left) + 1) * p * 0.01f + 0.5f);
    const LONG top = bar.bottom + 2;
    return {x - 5, top, x + 5, top + 20};
}

RECT GradCtrlLayout::EdgeMarkerRect(const GradCtrlState& s, int zone, bool isMax) const {
    if (!ValidZone(s, zone)) return {};
    return EdgeMarkerRect(isMax ? s.posMax[zone] : s.posMin[zone]);
}

// Returns an empty rect when no edge or only one edge is selected (firstSlot equals lastSlot).
// Otherwise the rect spans the first selected marker's left to the last one's right, in the bottom
// 10..2 px of the client.
RECT GradCtrlLayout::SelectionBracketRect(const GradCtrlState& s) const {
    GradSelectionRange range;
    if (!FindSelectionRange(s, range) || range.firstSlot >= range.lastSlot) return {};
    const RECT first = EdgeMarkerRect(s, range.firstSlot / 2, range.firstSlot % 2 == 1);
    const RECT last = EdgeMarkerRect(s, range.lastSlot / 2, range.lastSlot % 2 == 1);
    return {first.left, client.bottom - 10, last.right, client.bottom - 2};
}

bool GradCtrlLayout::OutsideDragLimit(POINT p) const {
    const RECT limit = {client.left - 96, client.top - 32, client.right + 96, client.bottom + 26};
    return !Contains(limit, p);
}

bool GradCtrlLayout::HitEdgeMarker(const GradCtrlState& s, POINT p, bool preferCurrent, int& index,
                                   bool& takesMin, bool& takesMax) const {
    // Outputs are reset before any test, so callers see index -1 and no side on a miss or with no
    // zones.
    index = -1;
    takesMin = takesMax = false;
    const int n = s.Count();
    if (n == 0) return false;
    auto hit = [&](int zone, bool isMax) {
        if (!Contains(EdgeMarkerRect(s, zone, isMax), p)) return false;
        index = zone;
        takesMin = !isMax;
        takesMax = isMax;
        return true;
    };
    const bool currentValid = ValidZone(s, s.current);
    // For the current zone, the first two tries accept only selected edges and the last two accept
    // any edge. A non-last zone tries max before min; the last zone tries min first because its
    // max is the outer edge at 100.
    if (preferCurrent && currentValid) {
        const int c = s.current;
        const bool last = c == n - 1;
        for (int k = 0; k < 4; ++k) {
            const bool isMax = last ? (k % 2 == 1) : (k % 2 == 0);
            const std::uint32_t bit = isMax ? GradMaxSelected : GradMinSelected;
            if (k < 2 && (s.flags[c] & bit) == 0) continue;
            if (hit(c, isMax)) return true;
        }
    }
    // A cyclic walk over the inner markers, posMin of zone j to posMax of zone j - 1 and
    // posMax of zone j to posMin of zone j, starting behind a selected edge.
    int zone = currentValid ? s.current : 0;
    bool isMax = false;
    // When the start zone's min edge is selected, the walk begins at the previous zone's max edge
    // instead of at that selected edge. A cyclic wrap to n - 1 covers zone 0.
    if (s.flags[zone] & GradMinSelected) {
        zone = zone == 0 ? n - 1 : zone - 1;
        isMax = true;
    }
    auto isOuter = [&](int z, bool mx) { return (z == 0 && !mx) || (z == n - 1 && mx); };
    const int startZone = zone;
    const bool startMax = isMax;
    // Every marker is visited at most once per walk: 2n steps bound it.
    for (int step = 0; step < 2 * n + 1; ++step) {
        if (!isOuter(zone, isMax) && hit(zone, isMax)) return true;
        if (isMax) {
            isMax = false;
        } else {
            zone = zone == 0 ? n - 1 : zone - 1;
            isMax = true;
        }
        if (zone == startZone && isMax == startMax) break;
    }
    // The outer markers are tried only after every inner one, so an inner edge stacked on 0 or 100
    // can still be grabbed.
    return hit(0, false) || hit(n - 1, true);
}

// Searches from the current zone onwards, so where two zones share a boundary position the current
// one wins. Example: zone 20..60 with the pointer at 30 % gives fraction 0.25. A zero-width zone
// gives 0 rather than dividing by zero.
bool GradCtrlLayout::HitZoneBar(const GradCtrlState& s, POINT p, int& index,
                                float& fraction) const {
    index = -1;
    fraction = 0.0f;
    const int n = s.Count();
    if (n == 0 || !Contains(zoneHitArea, p)) return false;
    const float percent = PixelToPercent(p.x);
    const int start = ValidZone(s, s.current) ? s.current : 0;
    for (int k = 0; k < n; ++k) {
        const int i = (start + k) % n;
        if (s.posMin[i] <= percent && percent <= s.posMax[i]) {
            index = i;
            const float width = s.posMax[i] - s.posMin[i];
            fraction = width != 0.0f ? (percent - s.posMin[i]) / width : 0.0f;
            return true;
        }
    }
    return false;
}

bool GradCtrlLayout::HitSelectionBracket(const GradCtrlState& s, POINT p) const {
    const RECT r = SelectionBracketRect(s);
    return r.right > r.left && Contains(GrownUpDown(r, 2), p);
}

// The right end is tested first, so when the bracket is under 20 px wide and its end boxes
// overlap, the right end wins. Both boxes are grown 2 px up and down like the whole-bracket test.
bool GradCtrlLayout::HitSelectionBracketEnd(const GradCtrlState& s, POINT p, int& side) const {
    const RECT r = SelectionBracketRect(s);
    if (r.right <= r.left) return false;
    const RECT right = GrownUpDown({r.right - 10, r.top, r.right, r.bottom}, 2);
    const RECT left = GrownUpDown({r.left, r.top, r.left + 10, r.bottom}, 2);
    if (Contains(right, p)) {
        side = 1;
        return true;
    }
    if (Contains(left, p)) {
        side = 0;
        return true;
    }
    return false;
}

bool RectsMeet(const RECT& a, const RECT& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}
