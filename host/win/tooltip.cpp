#include "host/win/tooltip.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "host/base/strings.h"

namespace host {
namespace {

constexpr int CellWidth = 8;    // pixels, the fixed font
constexpr int CellHeight = 16;  // pixels

struct Tool {
    UINT flags = 0;
    HWND owner = nullptr;
    UINT_PTR id = 0;
    std::wstring text;
};

struct TooltipData {
    std::vector<Tool> tools;
    int maxWidth = -1;  // -1: no limit
    bool active = true;
    bool tracking = false;
    POINT trackPos;
};

std::unordered_map<HWND, std::unique_ptr<TooltipData>>& TheTooltipRegistry() {
    static std::unordered_map<HWND, std::unique_ptr<TooltipData>> registry;
    return registry;
}

TooltipData& TooltipDataOf(HWND w) {
    auto& slot = TheTooltipRegistry()[w];
    if (!slot) slot = std::make_unique<TooltipData>();
    return *slot;
}

Tool* FindTool(TooltipData& d, const TOOLINFOW* info) {
    if (info == nullptr) return nullptr;
    for (Tool& t : d.tools)
        if (t.owner == info->hwnd && t.id == info->uId) return &t;
    return nullptr;
}

std::wstring TextOf(const TOOLINFOW& info) {
    if (info.lpszText == nullptr || info.lpszText == LPSTR_TEXTCALLBACKW()) return {};
    // A text below 0x10000 is a string resource id; the stand-in does not resolve them here.
    if (reinterpret_cast<std::uintptr_t>(info.lpszText) < 0x10000) return {};
    return info.lpszText;
}

// Shows, sizes or hides the tip after a change of text, position or tracking.
void Layout(HWND w, TooltipData& d) {
    const Tool* tool = d.tools.empty() ? nullptr : &d.tools.front();
    const bool show = d.tracking && d.active && tool != nullptr;
    if (!show) {
        ShowWindow(w, SW_HIDE);
        return;
    }
    const SIZE size = TooltipSize(tool->text, d.maxWidth);
    MoveWindow(w, d.trackPos.x, d.trackPos.y, size.cx, size.cy, FALSE);
    ShowWindow(w, SW_SHOWNA);
}

LRESULT CALLBACK TooltipProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE:
            TooltipDataOf(w);
            return DefWindowProcW(w, message, wParam, lParam);
        case WM_NCDESTROY:
            TheTooltipRegistry().erase(w);
            return 0;
        default:
            break;
    }
    TooltipData& d = TooltipDataOf(w);
    const auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
    switch (message) {
        case TTM_ADDTOOLW: {
            if (info == nullptr || info->cbSize < sizeof(TOOLINFOW) - sizeof(void*)) return FALSE;
            if (FindTool(d, info) != nullptr) return FALSE;
            d.tools.push_back({info->uFlags, info->hwnd, info->uId, TextOf(*info)});
            return TRUE;
        }
        case TTM_DELTOOLW:
            if (Tool* t = FindTool(d, info)) {
                d.tools.erase(d.tools.begin() + (t - d.tools.data()));
                Layout(w, d);
            }
            return 0;
        case TTM_UPDATETIPTEXTW:
            if (Tool* t = FindTool(d, info)) {
                t->text = TextOf(*info);
                if (d.tracking) Layout(w, d);
            }
            return 0;
        case TTM_GETTEXTW: {
            Tool* t = FindTool(d, info);
            if (t == nullptr || info->lpszText == nullptr) return 0;
            const std::size_t n =
                std::min<std::size_t>(t->text.size(), wParam > 0 ? wParam - 1 : 0);
            t->text.copy(info->lpszText, n);
            if (wParam > 0) info->lpszText[n] = L'\0';
            return static_cast<LRESULT>(n);
        }
        case TTM_GETTOOLCOUNT:
            return static_cast<LRESULT>(d.tools.size());
        case TTM_SETMAXTIPWIDTH: {
            const int previous = d.maxWidth;
            d.maxWidth = static_cast<int>(lParam);
            if (d.tracking) Layout(w, d);
            return previous;
        }
        case TTM_TRACKPOSITION:
            d.trackPos = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (d.tracking) Layout(w, d);
            return 0;
        case TTM_TRACKACTIVATE:
            d.tracking = wParam != FALSE && FindTool(d, info) != nullptr;
            Layout(w, d);
            return 0;
        case TTM_ACTIVATE:
            d.active = wParam != FALSE;
            Layout(w, d);
            return 0;
        default:
            return DefWindowProcW(w, message, wParam, lParam);
    }
}

}  // namespace

SIZE TooltipSize(std::wstring_view text, int maxWidth) {
    if (text.empty()) return SIZE{0, 0};
    if (text.back() == L'\n') text.remove_suffix(1);
    const int maxCells = maxWidth > 0 ? std::max(1, maxWidth / CellWidth) : 0;
    long lines = 0;
    long widest = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(L'\n', start);
        std::wstring_view line =
            text.substr(start, end == std::wstring_view::npos ? text.npos : end - start);
        if (!line.empty() && line.back() == L'\r') line.remove_suffix(1);
        const long cells = static_cast<long>(Utf16Length(line));
        if (maxCells > 0 && cells > maxCells) {
            lines += (cells + maxCells - 1) / maxCells;
            widest = std::max<long>(widest, maxCells);
        } else {
            lines += 1;
            widest = std::max(widest, cells);
        }
        if (end == std::wstring_view::npos) break;
        start = end + 1;
    }
    return SIZE{static_cast<LONG>(widest * CellWidth + 2 * TooltipMargin),
                static_cast<LONG>(lines * CellHeight + 2 * TooltipMargin)};
}

void RegisterTooltipClass() {
    static const bool registered = [] {
        WNDCLASSEXW wc;
        wc.cbSize = sizeof(wc);
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = TooltipProc;
        wc.lpszClassName = L"tooltips_class32";
        return RegisterHostClass(wc) != 0;
    }();
    (void)registered;
}

}  // namespace host
