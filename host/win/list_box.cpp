#include "host/win/list_box.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/base/strings.h"
#include "host/win/messages.h"
#include "host/win/scroll_codes.h"

namespace host {
namespace {

struct ListBoxItem {
    std::wstring text;
    LPARAM data = 0;
    bool selected = false;
};

struct ListBoxData {
    std::vector<ListBoxItem> items;
    int caret = 0;   // the focus row
    int anchor = 0;  // start of shift-click ranges
    int top = 0;     // first visible row
};

enum class SelectionMode { Single, Multiple, Extended, None };

// Per-window data, keyed by handle; handles are never reused, so a record left behind by
// a reset without WM_NCDESTROY is harmless.
std::unordered_map<HWND, std::unique_ptr<ListBoxData>>& TheListBoxRegistry() {
    static std::unordered_map<HWND, std::unique_ptr<ListBoxData>> registry;
    return registry;
}

ListBoxData& ListBoxDataOf(HWND w) {
    auto& slot = TheListBoxRegistry()[w];
    if (!slot) slot = std::make_unique<ListBoxData>();
    return *slot;
}

SelectionMode ModeOf(HWND w) {
    const DWORD style = w->Style();
    if ((style & LBS_NOSEL) != 0) return SelectionMode::None;
    if ((style & LBS_EXTENDEDSEL) != 0) return SelectionMode::Extended;
    if ((style & LBS_MULTIPLESEL) != 0) return SelectionMode::Multiple;
    return SelectionMode::Single;
}

bool IsMulti(HWND w) {
    const SelectionMode m = ModeOf(w);
    return m == SelectionMode::Multiple || m == SelectionMode::Extended;
}

int ListCount(const ListBoxData& d) {
    return static_cast<int>(d.items.size());
}

bool ListInRange(const ListBoxData& d, WPARAM index) {
    return static_cast<std::intptr_t>(index) >= 0 &&
           static_cast<std::intptr_t>(index) < static_cast<std::intptr_t>(d.items.size());
}

int VisibleRows(HWND w) {
    const RECT& r = w->Rect();
    return std::max(1, static_cast<int>(r.bottom - r.top) / ListBoxItemHeight);
}

void ClampTop(HWND w, ListBoxData& d) {
    d.top = std::clamp(d.top, 0, std::max(0, ListCount(d) - VisibleRows(w)));
}

void EnsureVisible(HWND w, ListBoxData& d, int index) {
    if (index < d.top) d.top = index;
    const int rows = VisibleRows(w);
    if (index >= d.top + rows) d.top = index - rows + 1;
    ClampTop(w, d);
}

void NotifyIfAsked(HWND w, WORD code) {
    if ((w->Style() & LBS_NOTIFY) == 0) return;
    SendMessageW(GetParent(w), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->Id()), code),
                 reinterpret_cast<LPARAM>(w));
}

LRESULT ListInsert(HWND w, ListBoxData& d, int index, const wchar_t* text) {
    ListBoxItem item;
    item.text = text != nullptr ? text : L"";
    const bool hadItems = !d.items.empty();
    d.items.insert(d.items.begin() + index, std::move(item));
    if (hadItems && d.caret >= index) ++d.caret;
    if (hadItems && d.anchor >= index) ++d.anchor;
    if (d.top > index) ++d.top;
    ClampTop(w, d);
    return index;
}

int SortedPosition(const ListBoxData& d, const wchar_t* text) {
    const std::wstring key = FoldCase(text != nullptr ? text : L"");
    int i = 0;
    while (i < ListCount(d) && FoldCase(d.items[i].text) <= key)
        ++i;
    return i;
}

LRESULT Delete(HWND w, ListBoxData& d, WPARAM index) {
    if (!ListInRange(d, index)) return LB_ERR;
    const int i = static_cast<int>(index);
    d.items.erase(d.items.begin() + i);
    const int last = std::max(0, ListCount(d) - 1);
    if (d.caret > i) --d.caret;
    if (d.anchor > i) --d.anchor;
    d.caret = std::min(d.caret, last);
    d.anchor = std::min(d.anchor, last);
    if (d.top > i) --d.top;
    ClampTop(w, d);
    return ListCount(d);
}

// Case-insensitive search after `start` (-1: from the first row), wrapping once.
LRESULT ListFind(const ListBoxData& d, WPARAM start, const wchar_t* text, bool exact) {
    if (text == nullptr || d.items.empty()) return LB_ERR;
    const std::wstring key = FoldCase(text);
    const int n = ListCount(d);
    const int from = ListInRange(d, start) ? static_cast<int>(start) + 1 : 0;
    for (int k = 0; k < n; ++k) {
        const int i = (from + k) % n;
        const std::wstring folded = FoldCase(d.items[i].text);
        if (exact ? folded == key : folded.starts_with(key)) return i;
    }
    return LB_ERR;
}

void ClearSelection(ListBoxData& d) {
    for (ListBoxItem& item : d.items)
        item.selected = false;
}

int SingleSelection(const ListBoxData& d) {
    for (int i = 0; i < ListCount(d); ++i)
        if (d.items[i].selected) return i;
    return -1;
}

// The user's click on a row; answers whether the selection rules apply (not a no-selection
// list box).
bool UserSelect(HWND w, ListBoxData& d, int index, WPARAM keys) {
    d.caret = index;
    switch (ModeOf(w)) {
        case SelectionMode::None:
            return false;
        case SelectionMode::Single:
            ClearSelection(d);
            d.items[index].selected = true;
            d.anchor = index;
            return true;
        case SelectionMode::Multiple:
            d.items[index].selected = !d.items[index].selected;
            d.anchor = index;
            return true;
        case SelectionMode::Extended:
            if ((keys & MK_SHIFT) != 0) {
                if ((keys & MK_CONTROL) == 0) ClearSelection(d);
                const int lo = std::min(d.anchor, index);
                const int hi = std::max(d.anchor, index);
                for (int i = lo; i <= hi && i < ListCount(d); ++i)
                    d.items[i].selected = true;
            } else if ((keys & MK_CONTROL) != 0) {
                d.items[index].selected = !d.items[index].selected;
                d.anchor = index;
            } else {
                ClearSelection(d);
                d.items[index].selected = true;
                d.anchor = index;
            }
            return true;
    }
    return false;
}

LRESULT Scroll(HWND w, ListBoxData& d, WPARAM wParam) {
    const int rows = VisibleRows(w);
    switch (LOWORD(wParam)) {
        case SB_LINEUP:
            --d.top;
            break;
        case SB_LINEDOWN:
            ++d.top;
            break;
        case SB_PAGEUP:
            d.top -= rows;
            break;
        case SB_PAGEDOWN:
            d.top += rows;
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            d.top = HIWORD(wParam);
            break;
        case SB_TOP:
            d.top = 0;
            break;
        case SB_BOTTOM:
            d.top = ListCount(d);
            break;
        default:
            break;
    }
    ClampTop(w, d);
    return 0;
}

LRESULT CALLBACK ListBoxProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE:
            ListBoxDataOf(w);
            return DefWindowProcW(w, message, wParam, lParam);
        case WM_NCDESTROY:
            TheListBoxRegistry().erase(w);
            return 0;
        default:
            break;
    }
    ListBoxData& d = ListBoxDataOf(w);
    const auto* text = reinterpret_cast<const wchar_t*>(lParam);
    switch (message) {
        case LB_ADDSTRING: {
            const bool sorted = (w->Style() & LBS_SORT) != 0;
            return ListInsert(w, d, sorted ? SortedPosition(d, text) : ListCount(d), text);
        }
        case LB_INSERTSTRING: {
            const auto index = static_cast<std::intptr_t>(wParam);
            if (index < -1 || index > ListCount(d)) return LB_ERR;
            return ListInsert(w, d, index == -1 ? ListCount(d) : static_cast<int>(index), text);
        }
        case LB_DELETESTRING:
            return Delete(w, d, wParam);
        case LB_RESETCONTENT:
            d = ListBoxData();
            return 0;
        case LB_GETCOUNT:
            return ListCount(d);
        case LB_GETTEXT: {
            if (!ListInRange(d, wParam)) return LB_ERR;
            const std::wstring& t = d.items[wParam].text;
            auto* buffer = reinterpret_cast<wchar_t*>(lParam);
            if (buffer != nullptr) {
                t.copy(buffer, t.size());
                buffer[t.size()] = L'\0';
            }
            return static_cast<LRESULT>(t.size());
        }
        case LB_GETTEXTLEN:
            return ListInRange(d, wParam) ? static_cast<LRESULT>(d.items[wParam].text.size())
                                          : LB_ERR;
        case LB_GETITEMDATA:
            return ListInRange(d, wParam) ? d.items[wParam].data : LB_ERR;
        case LB_SETITEMDATA:
            if (static_cast<std::intptr_t>(wParam) == -1) {
                for (ListBoxItem& item : d.items)
                    item.data = lParam;
                return d.items.empty() ? LB_ERR : LB_OKAY;
            }
            if (!ListInRange(d, wParam)) return LB_ERR;
            d.items[wParam].data = lParam;
            return LB_OKAY;
        case LB_FINDSTRING:
        case LB_FINDSTRINGEXACT:
            return ListFind(d, wParam, text, message == LB_FINDSTRINGEXACT);
        case LB_SETSEL: {
            if (!IsMulti(w)) return LB_ERR;
            const auto index = static_cast<std::intptr_t>(lParam);
            if (index == -1) {
                for (ListBoxItem& item : d.items)
                    item.selected = wParam != FALSE;
                return LB_OKAY;
            }
            if (!ListInRange(d, static_cast<WPARAM>(lParam))) return LB_ERR;
            d.items[index].selected = wParam != FALSE;
            return LB_OKAY;
        }
        case LB_GETSEL:
            return ListInRange(d, wParam) ? (d.items[wParam].selected ? 1 : 0) : LB_ERR;
        case LB_GETSELCOUNT: {
            if (!IsMulti(w)) return LB_ERR;
            return std::count_if(d.items.begin(), d.items.end(),
                                 [](const ListBoxItem& item) { return item.selected; });
        }
        case LB_GETSELITEMS: {
            if (!IsMulti(w)) return LB_ERR;
            auto* out = reinterpret_cast<int*>(lParam);
            if (out == nullptr) return LB_ERR;
            int n = 0;
            for (int i = 0; i < ListCount(d) && n < static_cast<int>(wParam); ++i)
                if (d.items[i].selected) out[n++] = i;
            return n;
        }
        case LB_SETCURSEL: {
            if (ModeOf(w) != SelectionMode::Single) return LB_ERR;
            ClearSelection(d);
            // -1 clears the selection and still answers LB_ERR, as documented.
            if (!ListInRange(d, wParam)) return LB_ERR;
            d.items[wParam].selected = true;
            d.caret = d.anchor = static_cast<int>(wParam);
            EnsureVisible(w, d, d.caret);
            return static_cast<LRESULT>(wParam);
        }
        case LB_GETCURSEL:
            if (d.items.empty()) return LB_ERR;
            if (IsMulti(w)) return d.caret;
            {
                const int sel = SingleSelection(d);
                return sel >= 0 ? sel : LB_ERR;
            }
        case LB_SETCARETINDEX:
            if (!ListInRange(d, wParam)) return LB_ERR;
            d.caret = static_cast<int>(wParam);
            EnsureVisible(w, d, d.caret);
            return LB_OKAY;
        case LB_GETCARETINDEX:
            return d.caret;
        case LB_SETTOPINDEX:
            if (!ListInRange(d, wParam) && !(wParam == 0 && d.items.empty())) return LB_ERR;
            d.top = static_cast<int>(wParam);
            ClampTop(w, d);
            return LB_OKAY;
        case LB_GETTOPINDEX:
            return d.top;
        case LB_GETITEMHEIGHT:
            return ListBoxItemHeight;
        case LB_GETITEMRECT: {
            auto* rect = reinterpret_cast<RECT*>(lParam);
            if (!ListInRange(d, wParam) || rect == nullptr) return LB_ERR;
            const LONG y = (static_cast<LONG>(wParam) - d.top) * ListBoxItemHeight;
            *rect = RECT{0, y, w->Rect().right - w->Rect().left, y + ListBoxItemHeight};
            return LB_OKAY;
        }
        case LB_ITEMFROMPOINT: {
            const int y = GET_Y_LPARAM(lParam);
            int index = d.top + (y >= 0 ? y / ListBoxItemHeight : -1);
            const bool outside = y < 0 || index >= ListCount(d) ||
                                 y >= static_cast<int>(w->Rect().bottom - w->Rect().top);
            index = std::clamp(index, 0, std::max(0, ListCount(d) - 1));
            return MAKELONG(static_cast<WORD>(index), outside ? 1 : 0);
        }
        case WM_LBUTTONDOWN: {
            const int y = GET_Y_LPARAM(lParam);
            const int index = d.top + (y >= 0 ? y / ListBoxItemHeight : -1);
            if (y < 0 || index >= ListCount(d)) return 0;
            EnsureVisible(w, d, index);
            // `d` is not used after the parent has run.
            if (UserSelect(w, d, index, wParam)) NotifyIfAsked(w, LBN_SELCHANGE);
            return 0;
        }
        case WM_LBUTTONDBLCLK:
            NotifyIfAsked(w, LBN_DBLCLK);
            return 0;
        case WM_MOUSEWHEEL: {
            const int delta = static_cast<short>(HIWORD(wParam));
            d.top -= delta / 120 * 3;
            ClampTop(w, d);
            return 0;
        }
        case WM_VSCROLL:
            return Scroll(w, d, wParam);
        case WM_SIZE:
            ClampTop(w, d);
            return 0;
        case WM_SETREDRAW:
            return 0;
        case WM_SETFOCUS:
            NotifyIfAsked(w, LBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            NotifyIfAsked(w, LBN_KILLFOCUS);
            return 0;
        default:
            return DefWindowProcW(w, message, wParam, lParam);
    }
}

}  // namespace

void RegisterListBoxClass() {
    static const bool registered = [] {
        WNDCLASSEXW wc;
        wc.cbSize = sizeof(wc);
        wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
        wc.lpfnWndProc = ListBoxProc;
        wc.lpszClassName = L"ListBox";
        return RegisterHostClass(wc) != 0;
    }();
    (void)registered;
}

bool ClickListBoxItem(HWND listBox, int index, WPARAM keys) {
    if (!IsWindow(listBox)) return false;
    const auto count = SendMessageW(listBox, LB_GETCOUNT, 0, 0);
    if (index < 0 || index >= count) return false;
    ListBoxData& d = ListBoxDataOf(listBox);
    EnsureVisible(listBox, d, index);
    const LPARAM point = MAKELPARAM(2, static_cast<WORD>((index - d.top) * ListBoxItemHeight + 1));
    SendMessageW(listBox, WM_LBUTTONDOWN, keys | MK_LBUTTON, point);
    SendMessageW(listBox, WM_LBUTTONUP, keys, point);
    return true;
}

}  // namespace host
