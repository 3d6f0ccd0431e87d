#include "host/ui/cust_edit.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "host/ui/custom_control_internal.h"
#include "host/ui/custom_controls.h"
#include "host/ui/spinner_control.h"

namespace {

host::ui_internal::ControlRegistry<host::CustEdit>& Edits() {
    static host::ui_internal::ControlRegistry<host::CustEdit> registry;
    return registry;
}

LRESULT CALLBACK CustEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) Edits().Make(window);
    if (message == WM_NCDESTROY) Edits().Drop(window);
    return DefWindowProcW(window, message, wParam, lParam);
}

// The edit's text as a number (see ui_internal::ParseNumber).
template <class T>
bool ParseText(HWND window, T& out) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return host::ui_internal::ParseNumber(text, out);
}

}  // namespace

namespace host {

void CustEdit::GetText(MCHAR* text, int ct) {
    if (text == nullptr || ct <= 0) return;
    GetWindowTextW(window, text, std::min(ct, MaxText + 1));
}

void CustEdit::SetText(const MCHAR* text) {
    SetWindowTextW(window, text != nullptr ? text : L"");
}

void CustEdit::SetText(int i) {
    SetWindowTextW(window, std::to_wstring(i).c_str());
}

int CustEdit::GetInt(BOOL* valid) {
    int value = 0;
    const bool ok = ParseText(window, value);
    if (valid != nullptr) *valid = ok;
    return ok ? value : 0;
}

float CustEdit::GetFloat(BOOL* valid) {
    float value = 0.0f;
    const bool ok = ParseText(window, value) && std::isfinite(value);
    if (valid != nullptr) *valid = ok;
    return ok ? value : 0.0f;
}

}  // namespace host

ICustEdit* GetICustEdit(HWND window) {
    host::RegisterCustomControls();
    return Edits().Find(window);
}

void ReleaseICustEdit(ICustEdit*) {}

namespace host {

void RegisterCustEditClass() {
    ui_internal::RegisterControlClass(L"CustEdit", CustEditProc);
}

bool TypeCustEditText(HWND edit, std::wstring_view text, bool pressEnter) {
    ICustEdit* e = GetICustEdit(edit);
    if (e == nullptr || !e->IsEnabled()) return false;
    SetWindowTextW(edit, std::wstring(text).c_str());
    if (!pressEnter) return true;
    // A spinner's field hands Enter to its spinner, which reports the change itself.
    if (SpinnerControl* spinner = ui_internal::SpinnerLinkedTo(edit)) {
        spinner->UserType(text);
        return true;
    }
    if (HWND parent = GetParent(edit))
        SendMessageW(parent, WM_CUSTEDIT_ENTER, ui_internal::ControlId(edit),
                     reinterpret_cast<LPARAM>(edit));
    return true;
}

}  // namespace host
