#pragma once
// Small conveniences over a dialog's items.

#include "host/win/win_api.h"

// Enables or disables the dialog's item `id` (nothing for an id the dialog lacks).
inline void EnableDlgItem(HWND dialog, int id, bool on) {
    EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE);
}
