#pragma once
// The stand-in's "Edit" class (single line). WM_SETTEXT sends EN_UPDATE and EN_CHANGE to
// the parent, as the host platform's single-line edits do; the user's typing, simulated by
// host::TypeEditText, is cut to the EM_LIMITTEXT limit (which does not apply to WM_SETTEXT).

#include <string_view>

#include "host/base/win_types.h"
#include "host/win/window.h"

constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_NUMBER = 0x2000;

constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;

constexpr WORD EN_SETFOCUS = 0x0100;
constexpr WORD EN_KILLFOCUS = 0x0200;
constexpr WORD EN_CHANGE = 0x0300;
constexpr WORD EN_UPDATE = 0x0400;

namespace host {

// Registers the class (idempotent); RegisterStandardControls calls it.
void RegisterEditClass();

// The user replaces the edit's text by typing `text`: it is cut to the limit (in UTF-16
// units), set, and EN_UPDATE and EN_CHANGE follow. Answers false for a window that is not
// live, disabled or read-only.
bool TypeEditText(HWND edit, std::wstring_view text);

}  // namespace host
