#pragma once
// Keyboard focus, mouse capture, the cursor position and the keyboard state. Nobody types
// or moves a mouse here, so tests set the cursor and the keys, and the focus and capture
// owners change only through these calls. A destroyed window loses the focus and the
// capture without messages.

#include "host/base/win_types.h"
#include "host/win/rect.h"
#include "host/win/window.h"

using SHORT = std::int16_t;

// Virtual keys.
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;
constexpr int VK_LMENU = 0xA4;
constexpr int VK_RMENU = 0xA5;

// Sends WM_KILLFOCUS to the old focus (wParam: the new one), then WM_SETFOCUS to the new
// one (wParam: the old one). Answers the previous focus; null and no change for a window
// that is not live. Null takes the focus away.
HWND SetFocus(HWND window);
HWND GetFocus();

// Sends WM_CAPTURECHANGED (lParam: the new owner) to the previous owner when it changes.
// Answers the previous owner; null and no change for a window that is not live.
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();

// Screen coordinates.
BOOL GetCursorPos(LPPOINT point);
BOOL SetCursorPos(int x, int y);

// The high bit (a negative answer) when the key is down. VK_SHIFT, VK_CONTROL and VK_MENU
// are down when either of their left and right keys is.
SHORT GetKeyState(int virtualKey);
SHORT GetAsyncKeyState(int virtualKey);

namespace host {

// Test settings.
void SetKeyDown(int virtualKey, bool down);
// Releases every key, clears focus and capture and puts the cursor at (0, 0).
void ResetInputState();
// Called when a window is retired: it loses the focus and the capture.
void ForgetInputWindow(HWND window);

}  // namespace host
