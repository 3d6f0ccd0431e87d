#pragma once
// Mouse cursors: the system's standard cursors as fixed handles, and the current cursor
// that SetCursor changes and tests read back with GetCursor. Nothing is drawn.

#include "host/base/win_types.h"

// Standard cursor names (ids given as names, as MAKEINTRESOURCE makes them).
inline LPCWSTR IDC_ARROW = reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(32512));
inline LPCWSTR IDC_IBEAM = reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(32513));
inline LPCWSTR IDC_WAIT = reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(32514));
inline LPCWSTR IDC_CROSS = reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(32515));
inline LPCWSTR IDC_SIZENWSE = reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(32642));
inline LPCWSTR IDC_SIZENESW = reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(32643));
inline LPCWSTR IDC_SIZEWE = reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(32644));
inline LPCWSTR IDC_SIZENS = reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(32645));
inline LPCWSTR IDC_SIZEALL = reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(32646));
inline LPCWSTR IDC_NO = reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(32648));
inline LPCWSTR IDC_HAND = reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(32649));

// A standard cursor (instance null); the same handle every time. Modules have no cursor
// resources here, so any other request answers null.
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
// Answers the previous cursor.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

namespace host {

// The standard cursor id (32512 for the arrow, ...) of a handle, or 0.
WORD CursorId(HCURSOR cursor);
// Back to the arrow.
void ResetCursor();

}  // namespace host
