#pragma once
// What the custom-control tests share: a parent window that records the notifications its
// controls send, and the fixture that resets the windows after each test.

#include <gtest/gtest.h>

#include <vector>

#include "host/base/win_types.h"
#include "host/ui/color_swatch.h"
#include "host/win/dialog.h"
#include "host/win/window.h"

HINSTANCE UiTestModuleImage();

struct Notice {
    UINT message = 0;
    WORD id = 0;
    WORD code = 0;  // high word of wParam
    HWND from = nullptr;
    bool operator==(const Notice&) const = default;
};

inline std::vector<Notice>& Notices() {
    static std::vector<Notice> notices;
    return notices;
}

inline LRESULT CALLBACK RecordingParentProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_COMMAND || (m >= 0x400 && m < 0x8000))
        Notices().push_back({m, LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp)});
    return DefWindowProcW(w, m, wp, lp);
}

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        Notices().clear();
        WNDCLASSEXW wc;
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = RecordingParentProc;
        wc.lpszClassName = L"UiTestParent";
        RegisterClassExW(&wc);
        parent = CreateWindowExW(0, L"UiTestParent", L"", WS_POPUP, 0, 0, 400, 400, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
    }
    void TearDown() override {
        EXPECT_EQ(host::UnconsumedColorPickerScripts(), 0u);
        host::ClearColorPickerScripts();
        host::ClearDialogScripts();
        host::ResetWindows();
    }

    // A control of a custom class as a child of the recording parent.
    HWND Make(const wchar_t* className, int id) const {
        return CreateWindowExW(0, className, L"", WS_CHILD | WS_VISIBLE, 0, 0, 80, 20, parent,
                               reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr,
                               nullptr);
    }

    HWND parent = nullptr;
};
