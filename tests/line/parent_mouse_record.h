#pragma once
// Records the mouse messages that the parent of a child dialog receives while the child is
// sent some, so that tests see what the child passes on and with which point.

#include <utility>
#include <vector>

#include "host/win/win_api.h"

namespace parent_mouse_record {

struct MouseRecord {
    static inline std::vector<std::pair<UINT, LPARAM>> messages;
    static inline WNDPROC previous = nullptr;
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN)
            messages.emplace_back(message, lParam);
        return CallWindowProcW(previous, window, message, wParam, lParam);
    }
    // Sends the three messages and a button release at (3, 4) to the window and answers what
    // its parent received.
    static std::vector<std::pair<UINT, LPARAM>> Forwarded(HWND window) {
        HWND parent = GetParent(window);
        messages.clear();
        previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
        for (UINT message : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_LBUTTONUP})
            SendMessageW(window, message, 0, MAKELPARAM(3, 4));
        SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        return messages;
    }
};

}  // namespace parent_mouse_record
