/*
 * Keeps, per window, one pending update rectangle and an erase flag in a process-wide map, and
 * counts the WM_PAINT messages each window is sent. InvalidateRect clips the given rectangle to
 * the client area and grows the stored one to the bounding box of both, while ValidateRect and the
 * paint hook remove it. Paint sends WM_ERASEBKGND when an erase was asked for, then WM_PAINT, and
 * drops the entry afterwards. UpdateWindow, RedrawWindow and PaintInvalidWindows all paint through
 * Paint. The first InvalidateRect installs the hook through which BeginPaint receives the
 * rectangle.
 */
#include "host/win/update_region.h"

#include <algorithm>
#include <map>

#include "host/gdi/gdi_types.h"
#include "host/gdi/window_paint.h"
#include "host/win/messages.h"

namespace {

struct Region {
    RECT rect;
    bool erase = false;
    // Empty when the width or height is zero or negative, e.g. {10,10,10,50}.
    bool Empty() const { return rect.right <= rect.left || rect.bottom <= rect.top; }
};

struct RegionState {
    // InvalidateRect removes any entry left empty, so an entry here normally means there is
    // something to paint.
    std::map<HWND, Region> regions;
    // Neither DropUpdateRegion nor ResetUpdateRegions clears these counts.
    std::map<HWND, int> paints;
};

RegionState& TheRegionState() {
    static RegionState s;
    return s;
}

RECT ClientRect(HWND window) {
    RECT r;
    GetClientRect(window, &r);
    return r;
}

// Rectangles that do not overlap give an inverted result, e.g. {0,0,10,10} and {20,20,30,30} give
// {20,20,10,10}; callers test this with the right <= left check.
RECT Intersect(const RECT& a, const RECT& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// BeginPaint paints the region and validates it.
void PaintHook(HWND window, PAINTSTRUCT& paint) {
    // An unknown or empty region gives the painter no erase request and leaves rcPaint untouched.
    auto& regions = TheRegionState().regions;
    auto it = regions.find(window);
    if (it == regions.end() || it->second.Empty()) {
        paint.fErase = FALSE;
        return;
    }
    paint.rcPaint = it->second.rect;
    paint.fErase = it->second.erase ? TRUE : FALSE;
    // Removing the entry is what validates the window, so a later Paint finds nothing to do.
    regions.erase(it);
}

// Installs the hook once per process, on the first invalidation.
void InstallHook() {
    static bool installed = false;
    if (installed) return;
    host::SetPaintHook(PaintHook);
    installed = true;
}

void Paint(HWND window) {
    auto& regions = TheRegionState().regions;
    auto it = regions.find(window);
    if (it == regions.end()) return;
    if (it->second.erase) {
        HDC dc = GetDC(window);
        // Answered nonzero: the background is done and the paint need not erase it.
        if (SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0) {
            // Looked up again because the WM_ERASEBKGND handler may have validated the window,
            // erasing the entry `it` named.
            auto again = regions.find(window);
            if (again != regions.end()) again->second.erase = false;
        }
        ReleaseDC(window, dc);
    }
    // Counted before sending, so a painter already sees its own paint in PaintCount.
    ++TheRegionState().paints[window];
    SendMessageW(window, WM_PAINT, 0, 0);
    // A painter that never called BeginPaint must not keep the pump busy.
    regions.erase(window);
}

}  // namespace

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    if (!IsWindow(window)) return FALSE;
    InstallHook();
    const RECT client = ClientRect(window);
    // Example: client {0,0,100,80} and rect {50,60,200,200} give {50,60,100,80}.
    const RECT r = rect ? Intersect(*rect, client) : client;
    // operator[] creates an empty entry when none exists; it is removed again below if nothing was
    // added.
    Region& region = TheRegionState().regions[window];
    const bool wasEmpty = region.Empty();
    if (!(r.right <= r.left || r.bottom <= r.top)) {
        // The union is kept as a bounding box: {0,0,10,10} then {20,20,30,30} is stored as
        // {0,0,30,30}.
        region.rect =
            wasEmpty ? r
                     : RECT{std::min(region.rect.left, r.left), std::min(region.rect.top, r.top),
                            std::max(region.rect.right, r.right),
                            std::max(region.rect.bottom, r.bottom)};
    }
    // An erase request stays until the paint, even when a later call passes FALSE.
    if (erase) region.erase = true;
    if (region.Empty()) TheRegionState().regions.erase(window);
    return TRUE;
}

BOOL ValidateRect(HWND window, const RECT* rect) {
    if (!IsWindow(window)) return FALSE;
    auto& regions = TheRegionState().regions;
    auto it = regions.find(window);
    if (it == regions.end()) return TRUE;
    const RECT& r = it->second.rect;
    // Only a rectangle covering the whole bounding box validates; a partial one leaves the region
    // and its erase flag unchanged.
    if (!rect || (rect->left <= r.left && rect->top <= r.top && rect->right >= r.right &&
                  rect->bottom >= r.bottom))
        regions.erase(it);
    return TRUE;
}

BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL /*erase*/) {
    auto& regions = TheRegionState().regions;
    auto it = IsWindow(window) ? regions.find(window) : regions.end();
    const bool any = it != regions.end() && !it->second.Empty();
    if (rect) *rect = any ? it->second.rect : RECT{};
    return any ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND window) {
    if (!IsWindow(window)) return FALSE;
    Paint(window);
    return TRUE;
}

BOOL RedrawWindow(HWND window, const RECT* rect, void* region, UINT flags) {
    if (!IsWindow(window) || region) return FALSE;
    // Breadth-first walk over all descendants: the vector grows while it is scanned, so an index
    // is used, since push_back would invalidate iterators.
    std::vector<HWND> windows{window};
    if (flags & RDW_ALLCHILDREN)
        for (std::size_t k = 0; k < windows.size(); ++k)
            for (HWND child : windows[k]->Children())
                windows.push_back(child);
    for (HWND w : windows) {
        // Only the named window takes rect; its descendants are invalidated or validated whole.
        const RECT* r = w == window ? rect : nullptr;
        if (flags & RDW_INVALIDATE) InvalidateRect(w, r, (flags & RDW_ERASE) ? TRUE : FALSE);
        if (flags & RDW_VALIDATE) ValidateRect(w, r);
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW))
        for (HWND w : windows)
            if (IsWindow(w)) Paint(w);
    return TRUE;
}

namespace host {

HWND FirstWindowToPaint(HWND under) {
    for (HWND w : LiveWindows()) {
        if (!IsWindow(w) || !TheRegionState().regions.count(w)) continue;
        // Example: with `under` a dialog, a grandchild of it with a region is returned and an
        // unrelated top-level window is skipped.
        if (!under || w == under || IsChild(under, w)) return w;
    }
    return nullptr;
}

int PaintInvalidWindows() {
    int painted = 0;
    for (HWND w : LiveWindows()) {
        if (!IsWindow(w) || !TheRegionState().regions.count(w)) continue;
        // LiveWindows is a copy taken before painting, so a window created by a painter waits for
        // a later call.
        Paint(w);
        ++painted;
    }
    return painted;
}

int PaintCount(HWND window) {
    auto it = TheRegionState().paints.find(window);
    return it == TheRegionState().paints.end() ? 0 : it->second;
}

void DropUpdateRegion(HWND window) {
    TheRegionState().regions.erase(window);
}

void ResetUpdateRegions() {
    TheRegionState().regions.clear();
}

}  // namespace host
