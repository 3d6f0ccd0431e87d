#include "host/win/combo_box.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/base/strings.h"
#include "host/win/messages.h"
#include "host/win/standard_controls.h"

namespace host {
namespace {

struct ComboItem {
    std::wstring text;
    LPARAM data = 0;
};

struct ComboData {
    std::vector<ComboItem> items;
    int current = -1;
    std::wstring editText;           // the edit part, or the selected row's text
    std::size_t limit = 0x7FFFFFFE;  // UTF-16 units the user may type
    bool dropped = false;
};

std::unordered_map<HWND, std::unique_ptr<ComboData>>& TheComboRegistry() {
    static std::unordered_map<HWND, std::unique_ptr<ComboData>> registry;
    return registry;
}

ComboData& ComboDataOf(HWND w) {
    auto& slot = TheComboRegistry()[w];
    if (!slot) slot = std::make_unique<ComboData>();
    return *slot;
}

bool IsDropDownList(HWND w) {
    return (w->Style() & 0x3) == CBS_DROPDOWNLIST;
}

int ComboCount(const ComboData& d) {
    return static_cast<int>(d.items.size());
}

bool ComboInRange(const ComboData& d, WPARAM index) {
    return static_cast<std::intptr_t>(index) >= 0 &&
           static_cast<std::intptr_t>(index) < static_cast<std::intptr_t>(d.items.size());
}

LRESULT ComboFind(const ComboData& d, WPARAM start, const wchar_t* text, bool exact) {
    if (text == nullptr || d.items.empty()) return CB_ERR;
    const std::wstring key = FoldCase(text);
    const int n = ComboCount(d);
    const int from = ComboInRange(d, start) ? static_cast<int>(start) + 1 : 0;
    for (int k = 0; k < n; ++k) {
        const int i = (from + k) % n;
        const std::wstring folded = FoldCase(d.items[i].text);
        if (exact ? folded == key : folded.starts_with(key)) return i;
    }
    return CB_ERR;
}

void Select(ComboData& d, int index) {
    d.current = index;
    d.editText = index >= 0 ? d.items[index].text : std::wstring();
}

LRESULT CopyText(const std::wstring& text, LPARAM lParam) {
    auto* buffer = reinterpret_cast<wchar_t*>(lParam);
    if (buffer != nullptr) {
        text.copy(buffer, text.size());
        buffer[text.size()] = L'\0';
    }
    return static_cast<LRESULT>(text.size());
}

LRESULT ComboInsert(ComboData& d, int index, const wchar_t* text) {
    d.items.insert(d.items.begin() + index, ComboItem{text != nullptr ? text : L"", 0});
    if (d.current >= index) ++d.current;
    return index;
}

LRESULT CALLBACK ComboBoxProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE:
            ComboDataOf(w);
            return TRUE;  // the window name is not the combo box's text
        case WM_NCDESTROY:
            TheComboRegistry().erase(w);
            return 0;
        default:
            break;
    }
    ComboData& d = ComboDataOf(w);
    const auto* text = reinterpret_cast<const wchar_t*>(lParam);
    switch (message) {
        case CB_ADDSTRING: {
            int index = ComboCount(d);
            if ((w->Style() & CBS_SORT) != 0) {
                const std::wstring key = FoldCase(text != nullptr ? text : L"");
                index = 0;
                while (index < ComboCount(d) && FoldCase(d.items[index].text) <= key)
                    ++index;
            }
            return ComboInsert(d, index, text);
        }
        case CB_INSERTSTRING: {
            const auto index = static_cast<std::intptr_t>(wParam);
            if (index < -1 || index > ComboCount(d)) return CB_ERR;
            return ComboInsert(d, index == -1 ? ComboCount(d) : static_cast<int>(index), text);
        }
        case CB_DELETESTRING: {
            if (!ComboInRange(d, wParam)) return CB_ERR;
            const int index = static_cast<int>(wParam);
            d.items.erase(d.items.begin() + index);
            if (d.current == index)
                Select(d, -1);
            else if (d.current > index)
                --d.current;
            return ComboCount(d);
        }
        case CB_RESETCONTENT:
            d.items.clear();
            d.current = -1;
            if (IsDropDownList(w)) d.editText.clear();
            return CB_OKAY;
        case CB_GETCOUNT:
            return ComboCount(d);
        case CB_SETCURSEL:
            // -1 clears the selection and the text, and answers CB_ERR as documented.
            if (!ComboInRange(d, wParam)) {
                Select(d, -1);
                return CB_ERR;
            }
            Select(d, static_cast<int>(wParam));
            return d.current;
        case CB_GETCURSEL:
            return d.current;
        case CB_GETLBTEXT:
            return ComboInRange(d, wParam) ? CopyText(d.items[wParam].text, lParam) : CB_ERR;
        case CB_GETLBTEXTLEN:
            return ComboInRange(d, wParam) ? static_cast<LRESULT>(d.items[wParam].text.size())
                                           : CB_ERR;
        case CB_GETITEMDATA:
            return ComboInRange(d, wParam) ? d.items[wParam].data : CB_ERR;
        case CB_SETITEMDATA:
            if (!ComboInRange(d, wParam)) return CB_ERR;
            d.items[wParam].data = lParam;
            return CB_OKAY;
        case CB_FINDSTRING:
        case CB_FINDSTRINGEXACT:
            return ComboFind(d, wParam, text, message == CB_FINDSTRINGEXACT);
        case CB_SELECTSTRING: {
            const LRESULT index = ComboFind(d, wParam, text, false);
            if (index != CB_ERR) Select(d, static_cast<int>(index));
            return index;
        }
        case CB_LIMITTEXT:
            d.limit = wParam == 0 ? 0x7FFFFFFE : static_cast<std::size_t>(wParam);
            return TRUE;
        case CB_SHOWDROPDOWN:
            d.dropped = wParam != FALSE;
            return TRUE;
        case CB_GETDROPPEDSTATE:
            return d.dropped ? TRUE : FALSE;
        case CB_GETITEMHEIGHT:
            return 16;
        case WM_SETTEXT: {
            if (!IsDropDownList(w)) {
                d.editText = text != nullptr ? text : L"";
                return TRUE;
            }
            // A drop-down list shows only its rows: the text selects the matching row.
            const LRESULT index = ComboFind(d, static_cast<WPARAM>(-1), text, true);
            if (index == CB_ERR) return CB_ERR;
            Select(d, static_cast<int>(index));
            return TRUE;
        }
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<wchar_t*>(lParam);
            if (buffer == nullptr || wParam == 0) return 0;
            const std::size_t n = std::min<std::size_t>(d.editText.size(), wParam - 1);
            d.editText.copy(buffer, n);
            buffer[n] = L'\0';
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(d.editText.size());
        case WM_SETFOCUS:
            NotifyParent(w, CBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            NotifyParent(w, CBN_KILLFOCUS);
            return 0;
        default:
            return DefWindowProcW(w, message, wParam, lParam);
    }
}

}  // namespace

void RegisterComboBoxClass() {
    static const bool registered = [] {
        WNDCLASSEXW wc;
        wc.cbSize = sizeof(wc);
        wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
        wc.lpfnWndProc = ComboBoxProc;
        wc.lpszClassName = L"ComboBox";
        return RegisterHostClass(wc) != 0;
    }();
    (void)registered;
}

bool SelectComboItem(HWND combo, int index) {
    if (!IsWindow(combo)) return false;
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    NotifyParent(combo, CBN_DROPDOWN);
    if (!IsWindow(combo)) return false;
    const bool exists = index >= 0 && index < SendMessageW(combo, CB_GETCOUNT, 0, 0);
    if (exists) {
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        NotifyParent(combo, CBN_SELCHANGE);
        NotifyParent(combo, CBN_SELENDOK);
    }
    if (!IsWindow(combo)) return exists;
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    NotifyParent(combo, CBN_CLOSEUP);
    return exists;
}

bool TypeComboText(HWND combo, std::wstring_view text) {
    if (!IsWindow(combo) || IsDropDownList(combo)) return false;
    ComboData& d = ComboDataOf(combo);
    // The limit counts UTF-16 units, as the host's edit controls do.
    std::size_t n = 0;
    while (n < text.size() && Utf16Length(text.substr(0, n + 1)) <= d.limit)
        ++n;
    d.editText.assign(text.substr(0, n));
    NotifyParent(combo, CBN_EDITUPDATE);
    NotifyParent(combo, CBN_EDITCHANGE);
    return true;
}

}  // namespace host
