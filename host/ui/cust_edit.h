#pragma once
// The host's custom edit: a one-line text field. When the user presses Enter in it
// (host::TypeCustEditText) the parent gets WM_CUSTEDIT_ENTER (wParam: control id, lParam: the
// edit window).

#include <string_view>

#include "host/base/win_types.h"
#include "host/win/window.h"

constexpr UINT WM_CUSTEDIT_ENTER = 0x0C01;

class ICustEdit {
public:
    explicit ICustEdit(HWND window) : window(window) {}

    // Copies at most min(size - 1, MaxText) characters and a terminator.
    void GetText(wchar_t* buffer, int size) const;
    void SetText(const wchar_t* text);
    void SetText(int value);
    // The text as a number; *valid says whether it was one.
    int GetInt(BOOL* valid = nullptr) const;
    float GetFloat(BOOL* valid = nullptr) const;
    void Enable(BOOL enable = TRUE) { EnableWindow(window, enable); }
    void Disable() { Enable(FALSE); }
    BOOL IsEnabled() const { return IsWindowEnabled(window); }

    static constexpr int MaxText = 255;

private:
    HWND window;
};

// Null for a window that is not a custom edit. The window owns the interface.
ICustEdit* GetICustEdit(HWND window);
void ReleaseICustEdit(ICustEdit* edit);

namespace host {

void RegisterCustEditClass();

// The user replaces the text by typing `text`; with pressEnter the parent is told, or, for a
// spinner's linked edit, the spinner takes the value (see host::TypeSpinnerValue). False for
// a window that is not a live, enabled custom edit.
bool TypeCustEditText(HWND edit, std::wstring_view text, bool pressEnter = true);

}  // namespace host
