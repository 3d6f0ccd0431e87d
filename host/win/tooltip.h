#pragma once
// The stand-in's tooltip class "tooltips_class32". Tips are never shown to anyone, but a
// tracked tip is a real window: activating tracking shows it at the track position with
// the size its text takes in the fixed font (host::TooltipSize), so code can measure it.
// Tools are kept with their texts; TTF_SUBCLASS is recorded but relays nothing, since no
// mouse moves over a tool here.

#include <string>
#include <string_view>

#include "host/base/win_types.h"
#include "host/win/messages.h"
#include "host/win/rect.h"
#include "host/win/window.h"

constexpr DWORD TTS_ALWAYSTIP = 0x01;
constexpr DWORD TTS_NOPREFIX = 0x02;
constexpr DWORD TTS_NOANIMATE = 0x10;
constexpr DWORD TTS_NOFADE = 0x20;
constexpr DWORD TTS_BALLOON = 0x40;

constexpr UINT TTF_IDISHWND = 0x0001;
constexpr UINT TTF_CENTERTIP = 0x0002;
constexpr UINT TTF_SUBCLASS = 0x0010;
constexpr UINT TTF_TRACK = 0x0020;
constexpr UINT TTF_ABSOLUTE = 0x0080;
constexpr UINT TTF_TRANSPARENT = 0x0100;

constexpr UINT TTM_ACTIVATE = WM_USER + 1;
constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;
constexpr UINT TTM_TRACKACTIVATE = WM_USER + 17;
constexpr UINT TTM_TRACKPOSITION = WM_USER + 18;
constexpr UINT TTM_SETMAXTIPWIDTH = WM_USER + 24;
constexpr UINT TTM_ADDTOOLW = WM_USER + 50;
constexpr UINT TTM_DELTOOLW = WM_USER + 51;
constexpr UINT TTM_GETTEXTW = WM_USER + 56;
constexpr UINT TTM_UPDATETIPTEXTW = WM_USER + 57;

// LPSTR_TEXTCALLBACKW: the owner supplies the text on request; kept as empty text here.
inline LPWSTR LPSTR_TEXTCALLBACKW() {
    return reinterpret_cast<LPWSTR>(static_cast<std::intptr_t>(-1));
}

struct TOOLINFOW {
    UINT cbSize = sizeof(TOOLINFOW);
    UINT uFlags = 0;
    HWND hwnd = nullptr;  // the tool's owner
    UINT_PTR uId = 0;     // the tool's window with TTF_IDISHWND, else an id
    RECT rect;
    HINSTANCE hinst = nullptr;
    LPWSTR lpszText = nullptr;
    LPARAM lParam = 0;
    void* lpReserved = nullptr;
};

namespace host {

// Pixels of the frame around the text on each side.
constexpr int TooltipMargin = 3;

// The size of a tip showing `text`: 8 x 16 pixel cells, one line per line feed (a final line
// feed adds no line), lines wider than maxWidth (> 0) broken into more lines, and the margin
// around. Empty text takes no room.
SIZE TooltipSize(std::wstring_view text, int maxWidth);

// Registers the class (idempotent); RegisterStandardControls calls it.
void RegisterTooltipClass();

}  // namespace host
