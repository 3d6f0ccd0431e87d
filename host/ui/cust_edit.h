#pragma once
// The host's custom edit: a one-line text field. When the user presses Enter in it
// (host::TypeCustEditText) the parent gets WM_CUSTEDIT_ENTER (wParam: control id, lParam: the
// edit window).

#include <string_view>

#include "host/base/win_types.h"
#include "host/ui/custom_control.h"
#include "host/win/window.h"

constexpr UINT WM_CUSTEDIT_ENTER = 0x0C01;

class ICustEdit : public ICustomControl {
public:
    // Copies at most min(ct - 1, host::CustEdit::MaxText) characters and a terminator.
    virtual void GetText(MCHAR* text, int ct) = 0;
    virtual void SetText(const MCHAR* text) = 0;
    virtual void SetText(int i) = 0;
    // The text as a number; *valid says whether it was one.
    virtual int GetInt(BOOL* valid = nullptr) = 0;
    virtual float GetFloat(BOOL* valid = nullptr) = 0;
};

namespace host {

// The stand-in's custom edit, one per window of the class "CustEdit".
class CustEdit final : public CustomControl<ICustEdit> {
public:
    static constexpr int MaxText = 255;

    using CustomControl::CustomControl;

    void GetText(MCHAR* text, int ct) override;
    void SetText(const MCHAR* text) override;
    void SetText(int i) override;
    int GetInt(BOOL* valid = nullptr) override;
    float GetFloat(BOOL* valid = nullptr) override;
};

}  // namespace host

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
