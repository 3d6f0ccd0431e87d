#pragma once
// The stand-in's "ComboBox" class (simple, drop-down and drop-down list). Program changes
// (CB_SETCURSEL, CB_SELECTSTRING, WM_SETTEXT) never notify the parent; the user's actions,
// simulated by host::SelectComboItem and host::TypeComboText, send the notifications a user
// change sends, as WM_COMMAND to the parent.

#include <string_view>

#include "host/base/win_types.h"
#include "host/win/window.h"

constexpr DWORD CBS_SIMPLE = 0x0001;
constexpr DWORD CBS_DROPDOWN = 0x0002;
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD CBS_AUTOHSCROLL = 0x0040;
constexpr DWORD CBS_SORT = 0x0100;
constexpr DWORD CBS_HASSTRINGS = 0x0200;

constexpr UINT CB_LIMITTEXT = 0x0141;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_FINDSTRING = 0x014C;
constexpr UINT CB_SELECTSTRING = 0x014D;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_SHOWDROPDOWN = 0x014F;
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
constexpr UINT CB_GETITEMHEIGHT = 0x0154;
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;

constexpr LRESULT CB_OKAY = 0;
constexpr LRESULT CB_ERR = -1;

constexpr WORD CBN_SELCHANGE = 1;
constexpr WORD CBN_DBLCLK = 2;
constexpr WORD CBN_SETFOCUS = 3;
constexpr WORD CBN_KILLFOCUS = 4;
constexpr WORD CBN_EDITCHANGE = 5;
constexpr WORD CBN_EDITUPDATE = 6;
constexpr WORD CBN_DROPDOWN = 7;
constexpr WORD CBN_CLOSEUP = 8;
constexpr WORD CBN_SELENDOK = 9;

namespace host {

// Registers the class (idempotent); RegisterStandardControls calls it.
void RegisterComboBoxClass();

// The user opens the list and picks row `index`: CBN_DROPDOWN (its handler may refill the
// list), then the selection changes and CBN_SELCHANGE, CBN_SELENDOK and CBN_CLOSEUP follow.
// Answers false when the row does not exist after the drop-down.
bool SelectComboItem(HWND combo, int index);
// The user types `text` into the edit part of a simple or drop-down combo box: the text is
// cut to the CB_LIMITTEXT limit, then CBN_EDITUPDATE and CBN_EDITCHANGE are sent. Answers
// false for a drop-down list, which has no edit part.
bool TypeComboText(HWND combo, std::wstring_view text);

}  // namespace host
