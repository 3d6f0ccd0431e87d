#pragma once
// Small conveniences over a dialog's items.

#include <string>

#include <windows.h>

// Enables or disables the dialog's item `id` (nothing for an id the dialog lacks).
inline void EnableDlgItem(HWND dialog, int id, bool on) {
    EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE);
}

// The whole text of the dialog's item `id`, however long (empty for an id the dialog lacks).
inline std::wstring DlgItemText(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    const int length = item ? GetWindowTextLengthW(item) : 0;
    if (length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int read = GetWindowTextW(item, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(read > 0 ? read : 0));
    return text;
}
