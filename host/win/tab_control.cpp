#include "host/win/tab_control.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace host {
namespace {

struct TabItem {
    std::wstring text;
    int image = -1;
    LPARAM data = 0;
};

struct TabData {
    std::vector<TabItem> items;
    int current = -1;
};

std::unordered_map<HWND, std::unique_ptr<TabData>>& TheTabRegistry() {
    static std::unordered_map<HWND, std::unique_ptr<TabData>> registry;
    return registry;
}

TabData& TabDataOf(HWND w) {
    auto& slot = TheTabRegistry()[w];
    if (!slot) slot = std::make_unique<TabData>();
    return *slot;
}

bool TabInRange(const TabData& d, WPARAM index) {
    return static_cast<std::intptr_t>(index) >= 0 &&
           static_cast<std::intptr_t>(index) < static_cast<std::intptr_t>(d.items.size());
}

void Apply(TabItem& item, const TCITEMW& info) {
    if ((info.mask & TCIF_TEXT) != 0) item.text = info.pszText != nullptr ? info.pszText : L"";
    if ((info.mask & TCIF_IMAGE) != 0) item.image = info.iImage;
    if ((info.mask & TCIF_PARAM) != 0) item.data = info.lParam;
}

LRESULT Notify(HWND w, UINT code) {
    NMHDR header;
    header.hwndFrom = w;
    header.idFrom = static_cast<UINT_PTR>(w->Id());
    header.code = code;
    return SendMessageW(GetParent(w), WM_NOTIFY, static_cast<WPARAM>(w->Id()),
                        reinterpret_cast<LPARAM>(&header));
}

LRESULT CALLBACK TabProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE:
            TabDataOf(w);
            return DefWindowProcW(w, message, wParam, lParam);
        case WM_NCDESTROY:
            TheTabRegistry().erase(w);
            return 0;
        default:
            break;
    }
    TabData& d = TabDataOf(w);
    auto* info = reinterpret_cast<TCITEMW*>(lParam);
    switch (message) {
        case TCM_INSERTITEMW: {
            if (info == nullptr || static_cast<std::intptr_t>(wParam) < 0) return -1;
            const int index = std::min(static_cast<int>(wParam), static_cast<int>(d.items.size()));
            TabItem item;
            Apply(item, *info);
            d.items.insert(d.items.begin() + index, std::move(item));
            if (d.current >= index) ++d.current;
            // The first tab becomes the current one, as on the host platform.
            if (d.current < 0) d.current = 0;
            return index;
        }
        case TCM_SETITEMW:
            if (info == nullptr || !TabInRange(d, wParam)) return FALSE;
            Apply(d.items[wParam], *info);
            return TRUE;
        case TCM_GETITEMW: {
            if (info == nullptr || !TabInRange(d, wParam)) return FALSE;
            const TabItem& item = d.items[wParam];
            if ((info->mask & TCIF_TEXT) != 0 && info->pszText != nullptr && info->cchTextMax > 0) {
                const std::size_t n = std::min<std::size_t>(
                    item.text.size(), static_cast<std::size_t>(info->cchTextMax - 1));
                item.text.copy(info->pszText, n);
                info->pszText[n] = L'\0';
            }
            if ((info->mask & TCIF_IMAGE) != 0) info->iImage = item.image;
            if ((info->mask & TCIF_PARAM) != 0) info->lParam = item.data;
            return TRUE;
        }
        case TCM_DELETEITEM: {
            if (!TabInRange(d, wParam)) return FALSE;
            const int index = static_cast<int>(wParam);
            d.items.erase(d.items.begin() + index);
            if (d.current == index)
                d.current = -1;
            else if (d.current > index)
                --d.current;
            return TRUE;
        }
        case TCM_DELETEALLITEMS:
            d = TabData();
            return TRUE;
        case TCM_GETITEMCOUNT:
            return static_cast<LRESULT>(d.items.size());
        case TCM_GETCURSEL:
            return d.current;
        case TCM_SETCURSEL: {
            if (!TabInRange(d, wParam)) return -1;
            const int previous = d.current;
            d.current = static_cast<int>(wParam);
            return previous;
        }
        default:
            return DefWindowProcW(w, message, wParam, lParam);
    }
}

}  // namespace

void RegisterTabControlClass() {
    static const bool registered = [] {
        WNDCLASSEXW wc;
        wc.cbSize = sizeof(wc);
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = TabProc;
        wc.lpszClassName = L"SysTabControl32";
        return RegisterHostClass(wc) != 0;
    }();
    (void)registered;
}

bool SelectTab(HWND tab, int index) {
    if (!IsWindow(tab) || !IsWindowEnabled(tab)) return false;
    if (index < 0 || index >= SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0)) return false;
    if (SendMessageW(tab, TCM_GETCURSEL, 0, 0) == index) return true;  // no change, no news
    if (Notify(tab, TCN_SELCHANGING) != FALSE || !IsWindow(tab)) return false;
    SendMessageW(tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    Notify(tab, TCN_SELCHANGE);
    return true;
}

}  // namespace host
