#pragma once
// The stand-in's tab control class "SysTabControl32": items with a text and a value, and a
// current tab. TCM_SETCURSEL is quiet; a user's click on a tab (host::SelectTab) asks the
// parent with TCN_SELCHANGING (TRUE keeps the old tab) and then reports TCN_SELCHANGE, both
// as WM_NOTIFY.

#include "host/base/win_types.h"
#include "host/win/messages.h"
#include "host/win/window.h"

constexpr UINT TCM_GETITEMCOUNT = 0x1304;
constexpr UINT TCM_DELETEITEM = 0x1308;
constexpr UINT TCM_DELETEALLITEMS = 0x1309;
constexpr UINT TCM_GETCURSEL = 0x130B;
constexpr UINT TCM_SETCURSEL = 0x130C;
constexpr UINT TCM_GETITEMW = 0x133C;
constexpr UINT TCM_SETITEMW = 0x133D;
constexpr UINT TCM_INSERTITEMW = 0x133E;

constexpr UINT TCIF_TEXT = 0x0001;
constexpr UINT TCIF_IMAGE = 0x0002;
constexpr UINT TCIF_PARAM = 0x0008;

constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);
constexpr UINT TCN_SELCHANGING = static_cast<UINT>(-552);

struct TCITEMW {
    UINT mask = 0;
    DWORD dwState = 0;
    DWORD dwStateMask = 0;
    LPWSTR pszText = nullptr;
    int cchTextMax = 0;
    int iImage = -1;
    LPARAM lParam = 0;
};

namespace host {

// Registers the class (idempotent); RegisterStandardControls calls it.
void RegisterTabControlClass();

// A user's click on tab `index`; answers false when the tab does not exist or the parent
// refused the change.
bool SelectTab(HWND tab, int index);

}  // namespace host
