#pragma once
// A list box's rows and selection, as a test reads them back from the control.

#include <cstddef>
#include <string>
#include <vector>

#include "host/win/list_box.h"
#include "host/win/win_api.h"

namespace host {

inline std::vector<std::wstring> ListBoxRows(HWND list) {
    std::vector<std::wstring> rows;
    const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        const auto length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
        // The control writes the text and its terminator.
        std::vector<wchar_t> buffer(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, L'\0');
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(buffer.data()));
        rows.emplace_back(buffer.data());
    }
    return rows;
}

// The selected rows of a multiple-selection list box, top to bottom.
inline std::vector<int> ListBoxSelectedRows(HWND list) {
    std::vector<int> rows;
    const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int row = 0; row < count; ++row)
        if (SendMessageW(list, LB_GETSEL, static_cast<WPARAM>(row), 0) > 0) rows.push_back(row);
    return rows;
}

}  // namespace host
