#pragma once
// A top-level window that records the WM_COMMAND notifications its controls send, and a
// fixture whose tests place their controls on one.

#include <gtest/gtest.h>

#include <vector>

#include "host/win/messages.h"
#include "host/win/window.h"

struct Command {
    int id = 0;
    WORD code = 0;
    HWND control = nullptr;
    bool operator==(const Command&) const = default;
};

inline std::vector<Command>& Commands() {
    static std::vector<Command> commands;
    return commands;
}

inline LRESULT CALLBACK TestParentProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_COMMAND) Commands().push_back({LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp)});
    return DefWindowProcW(w, m, wp, lp);
}

// Clears the record; the class is registered again after host::ResetWindows.
inline HWND MakeTestParent() {
    Commands().clear();
    WNDCLASSEXW wc;
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = TestParentProc;
    wc.lpszClassName = L"WinTestParent";
    RegisterClassExW(&wc);
    return CreateWindowExW(0, L"WinTestParent", L"", WS_POPUP, 0, 0, 400, 400, nullptr, nullptr,
                           nullptr, nullptr);
}

// A control of a stand-in class as a child of `parent`.
inline HWND MakeControl(HWND parent, const wchar_t* className, DWORD style, int id,
                        int height = 80) {
    return CreateWindowExW(0, className, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 100, height,
                           parent, reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr,
                           nullptr);
}

// Each test's controls go on a fresh test parent; every window goes after the test.
class TestParentFixture : public ::testing::Test {
protected:
    void SetUp() override {
        parent = MakeTestParent();
        ASSERT_NE(parent, nullptr);
    }
    void TearDown() override { host::ResetWindows(); }
    HWND parent = nullptr;
};
