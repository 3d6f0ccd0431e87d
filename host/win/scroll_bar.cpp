#include "host/win/scroll_bar.h"

#include <algorithm>
#include <map>
#include <utility>

#include "host/base/strings.h"
#include "host/win/messages.h"

namespace host {
namespace {

struct Bar {
    int minPos = 0;
    int maxPos = 100;
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;
    bool enabled = true;
};

// Keyed by window and bar; handles are never reused, so records of dead windows are inert.
std::map<std::pair<HWND, int>, Bar>& Bars() {
    static std::map<std::pair<HWND, int>, Bar> bars;
    return bars;
}

Bar* FindBar(HWND window, int bar) {
    if (!IsWindow(window) || bar < SB_HORZ || bar > SB_CTL) return nullptr;
    if (bar == SB_CTL && !EqualsNoCase(window->ClassName(), L"ScrollBar")) return nullptr;
    return &Bars()[{window, bar}];
}

int Clamped(const Bar& b, int pos) {
    const int span = std::max(0, b.maxPos - b.minPos + 1);
    const int page = static_cast<int>(std::min<UINT>(b.page, static_cast<UINT>(span)));
    const int last = std::max(b.minPos, b.maxPos - std::max(page - 1, 0));
    return std::clamp(pos, b.minPos, last);
}

LRESULT CALLBACK ScrollBarProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case SBM_SETPOS:
            return SetScrollPos(w, SB_CTL, static_cast<int>(wParam), static_cast<BOOL>(lParam));
        case SBM_GETPOS:
            return GetScrollPos(w, SB_CTL);
        case SBM_SETRANGE: {
            const int previous = GetScrollPos(w, SB_CTL);
            SetScrollRange(w, SB_CTL, static_cast<int>(wParam), static_cast<int>(lParam), FALSE);
            return previous;
        }
        case SBM_GETRANGE:
            GetScrollRange(w, SB_CTL, reinterpret_cast<int*>(wParam),
                           reinterpret_cast<int*>(lParam));
            return 0;
        case SBM_SETSCROLLINFO:
            return SetScrollInfo(w, SB_CTL, reinterpret_cast<const SCROLLINFO*>(lParam),
                                 static_cast<BOOL>(wParam));
        case SBM_GETSCROLLINFO:
            return GetScrollInfo(w, SB_CTL, reinterpret_cast<SCROLLINFO*>(lParam));
        case WM_NCDESTROY:
            Bars().erase({w, SB_CTL});
            return 0;
        default:
            return DefWindowProcW(w, message, wParam, lParam);
    }
}

}  // namespace

void RegisterScrollBarClass() {
    static const bool registered = [] {
        WNDCLASSEXW wc;
        wc.cbSize = sizeof(wc);
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = ScrollBarProc;
        wc.lpszClassName = L"ScrollBar";
        return RegisterHostClass(wc) != 0;
    }();
    (void)registered;
}

bool IsScrollBarEnabled(HWND window, int bar) {
    const Bar* b = FindBar(window, bar);
    return b != nullptr && b->enabled;
}

bool ScrollBarRequest(HWND scrollBar, WORD code, int thumbPos) {
    Bar* b = FindBar(scrollBar, SB_CTL);
    if (b == nullptr || !b->enabled || !IsWindowEnabled(scrollBar)) return false;
    if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) b->trackPos = Clamped(*b, thumbPos);
    const int trackPos = b->trackPos;
    const UINT message = (scrollBar->Style() & SBS_VERT) != 0 ? WM_VSCROLL : WM_HSCROLL;
    const WORD high = code == SB_THUMBTRACK || code == SB_THUMBPOSITION
                          ? static_cast<WORD>(trackPos & 0xFFFF)
                          : 0;
    SendMessageW(GetParent(scrollBar), message, MAKEWPARAM(code, high),
                 reinterpret_cast<LPARAM>(scrollBar));
    return true;
}

}  // namespace host

int SetScrollInfo(HWND window, int bar, LPCSCROLLINFO info, BOOL /*redraw*/) {
    host::Bar* b = host::FindBar(window, bar);
    if (b == nullptr || info == nullptr || info->cbSize != sizeof(SCROLLINFO)) return 0;
    if ((info->fMask & SIF_RANGE) != 0) {
        b->minPos = info->nMin;
        b->maxPos = std::max(info->nMin, info->nMax);
    }
    if ((info->fMask & SIF_PAGE) != 0)
        b->page = std::min<UINT>(info->nPage, static_cast<UINT>(b->maxPos - b->minPos + 1));
    if ((info->fMask & SIF_POS) != 0) b->pos = info->nPos;
    b->pos = host::Clamped(*b, b->pos);
    return b->pos;
}

BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info) {
    const host::Bar* b = host::FindBar(window, bar);
    if (b == nullptr || info == nullptr || info->cbSize != sizeof(SCROLLINFO)) return FALSE;
    if ((info->fMask & SIF_RANGE) != 0) {
        info->nMin = b->minPos;
        info->nMax = b->maxPos;
    }
    if ((info->fMask & SIF_PAGE) != 0) info->nPage = b->page;
    if ((info->fMask & SIF_POS) != 0) info->nPos = b->pos;
    if ((info->fMask & SIF_TRACKPOS) != 0) info->nTrackPos = b->trackPos;
    return TRUE;
}

int SetScrollPos(HWND window, int bar, int pos, BOOL /*redraw*/) {
    host::Bar* b = host::FindBar(window, bar);
    if (b == nullptr) return 0;
    const int previous = b->pos;
    b->pos = host::Clamped(*b, pos);
    return previous;
}

int GetScrollPos(HWND window, int bar) {
    const host::Bar* b = host::FindBar(window, bar);
    return b != nullptr ? b->pos : 0;
}

BOOL SetScrollRange(HWND window, int bar, int minPos, int maxPos, BOOL /*redraw*/) {
    host::Bar* b = host::FindBar(window, bar);
    if (b == nullptr) return FALSE;
    b->minPos = minPos;
    b->maxPos = std::max(minPos, maxPos);
    b->page = std::min<UINT>(b->page, static_cast<UINT>(b->maxPos - b->minPos + 1));
    b->pos = host::Clamped(*b, b->pos);
    return TRUE;
}

BOOL GetScrollRange(HWND window, int bar, int* minPos, int* maxPos) {
    const host::Bar* b = host::FindBar(window, bar);
    if (b == nullptr || minPos == nullptr || maxPos == nullptr) return FALSE;
    *minPos = b->minPos;
    *maxPos = b->maxPos;
    return TRUE;
}

BOOL EnableScrollBar(HWND window, int bar, UINT arrows) {
    host::Bar* b = host::FindBar(window, bar);
    if (b == nullptr) return FALSE;
    b->enabled = arrows != ESB_DISABLE_BOTH;
    return TRUE;
}
