#include "host/win/input_state.h"

#include <array>

#include "host/win/messages.h"

namespace host {
namespace {

struct InputState {
    HWND focus = nullptr;
    HWND capture = nullptr;
    POINT cursor;
    std::array<bool, 256> keys{};
};

InputState& TheInputState() {
    static InputState state;
    return state;
}

bool Down(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 0xFF) return false;
    const auto& keys = TheInputState().keys;
    switch (virtualKey) {
        case VK_SHIFT:
            return keys[VK_SHIFT] || keys[VK_LSHIFT] || keys[VK_RSHIFT];
        case VK_CONTROL:
            return keys[VK_CONTROL] || keys[VK_LCONTROL] || keys[VK_RCONTROL];
        case VK_MENU:
            return keys[VK_MENU] || keys[VK_LMENU] || keys[VK_RMENU];
        default:
            return keys[static_cast<std::size_t>(virtualKey)];
    }
}

}  // namespace

void SetKeyDown(int virtualKey, bool down) {
    if (virtualKey >= 0 && virtualKey <= 0xFF)
        TheInputState().keys[static_cast<std::size_t>(virtualKey)] = down;
}

void ResetInputState() {
    TheInputState() = InputState();
}

void ForgetInputWindow(HWND window) {
    InputState& s = TheInputState();
    if (s.focus == window) s.focus = nullptr;
    if (s.capture == window) s.capture = nullptr;
}

}  // namespace host

HWND SetFocus(HWND window) {
    host::InputState& s = host::TheInputState();
    if (window != nullptr && !IsWindow(window)) return nullptr;
    const HWND previous = s.focus;
    if (previous == window) return previous;
    if (previous != nullptr)
        SendMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    // The old focus's handler may have moved the focus itself; this call still wins.
    s.focus = window;
    if (window != nullptr && IsWindow(window))
        SendMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

HWND GetFocus() {
    return host::TheInputState().focus;
}

HWND SetCapture(HWND window) {
    host::InputState& s = host::TheInputState();
    if (!IsWindow(window)) return nullptr;
    const HWND previous = s.capture;
    s.capture = window;
    if (previous != nullptr && previous != window)
        SendMessageW(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    return previous;
}

BOOL ReleaseCapture() {
    host::InputState& s = host::TheInputState();
    const HWND previous = s.capture;
    s.capture = nullptr;
    if (previous != nullptr) SendMessageW(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() {
    return host::TheInputState().capture;
}

BOOL GetCursorPos(LPPOINT point) {
    if (point == nullptr) return FALSE;
    *point = host::TheInputState().cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    host::TheInputState().cursor = POINT{x, y};
    return TRUE;
}

SHORT GetKeyState(int virtualKey) {
    return host::Down(virtualKey) ? static_cast<SHORT>(0x8000) : 0;
}

SHORT GetAsyncKeyState(int virtualKey) {
    return GetKeyState(virtualKey);
}
