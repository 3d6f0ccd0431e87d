#include "host/ui/spinner_control.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <string>

#include "host/ui/custom_control_internal.h"
#include "host/ui/custom_controls.h"

namespace {

host::ui_internal::ControlRegistry<host::SpinnerControl>& Spinners() {
    static host::ui_internal::ControlRegistry<host::SpinnerControl> registry;
    return registry;
}

// Linked edit -> spinner; checked against the spinner on lookup, as links change.
std::map<HWND, HWND>& Links() {
    static std::map<HWND, HWND> links;
    return links;
}

LRESULT CALLBACK SpinnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) Spinners().Make(window);
    if (message == WM_NCDESTROY) Spinners().Drop(window);
    return DefWindowProcW(window, message, wParam, lParam);
}

// A typed value must also be finite.
bool ParseValue(std::wstring_view text, double& out) {
    return host::ui_internal::ParseNumber(text, out) && std::isfinite(out);
}

std::wstring FormatNumber(double v, bool isInt) {
    char buffer[64];
    auto [ptr, ec] =
        isInt
            ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(std::lround(v)))
            : std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 3);
    if (ec != std::errc()) return L"";
    return std::wstring(buffer, ptr);
}

}  // namespace

namespace host {

void SpinnerControl::SetLimits(float min, float max, int limitCurValue) {
    minValue = std::min(min, max);
    maxValue = std::max(min, max);
    if (limitCurValue) Store(Clamp(value));
}

void SpinnerControl::SetLimits(int min, int max, int limitCurValue) {
    minValue = std::min(min, max);
    maxValue = std::max(min, max);
    if (limitCurValue) Store(Clamp(value));
}

void SpinnerControl::SetScale(float s) {
    scale = s;
}

void SpinnerControl::SetValue(float v, int notify) {
    if (!std::isfinite(v)) return;
    Store(Clamp(v));
    if (notify) Notify(CC_SPINNER_CHANGE, FALSE);
}

void SpinnerControl::SetValue(int v, int notify) {
    Store(Clamp(v));
    if (notify) Notify(CC_SPINNER_CHANGE, FALSE);
}

float SpinnerControl::GetFVal() {
    return static_cast<float>(value);
}

int SpinnerControl::GetIVal() {
    return static_cast<int>(std::lround(value));
}

void SpinnerControl::LinkToEdit(HWND hEdit, EditSpinnerType type) {
    edit = IsWindow(hEdit) ? hEdit : nullptr;
    if (edit != nullptr) Links()[edit] = window;
    isInt = type == EDITTYPE_INT || type == EDITTYPE_POS_INT;
    Store(Clamp(value));
}

void SpinnerControl::Enable(BOOL onOff) {
    EnableWindow(window, onOff);
    if (IsWindow(edit)) EnableWindow(edit, onOff);
}

void SpinnerControl::UserDrag(int steps) {
    Notify(CC_SPINNER_BUTTONDOWN, 0);
    const int direction = steps < 0 ? -1 : 1;
    // An int spinner moves at least one unit per step, however small its scale.
    const double step = isInt ? std::max(1.0, std::round(std::fabs(scale))) : std::fabs(scale);
    for (int i = 0; i != steps; i += direction) {
        if (!IsWindow(window)) return;  // the parent closed the spinner while it was dragged
        const double next = Clamp(value + direction * step);
        if (next == value) continue;
        Store(next);
        Notify(CC_SPINNER_CHANGE, TRUE);
    }
    if (IsWindow(window)) Notify(CC_SPINNER_BUTTONUP, TRUE);
}

bool SpinnerControl::UserType(std::wstring_view text) {
    double parsed = 0.0;
    if (!ParseValue(text, parsed)) {
        ShowInEdit();  // the field goes back to the value it had
        return false;
    }
    Store(Clamp(parsed));
    Notify(CC_SPINNER_CHANGE, FALSE);
    return true;
}

double SpinnerControl::Clamp(double v) const {
    return std::clamp(v, minValue, maxValue);
}

void SpinnerControl::Store(double v) {
    value = isInt ? std::round(v) : v;
    ShowInEdit();
}

void SpinnerControl::ShowInEdit() const {
    if (IsWindow(edit)) SetWindowTextW(edit, FormatNumber(value, isInt).c_str());
}

void SpinnerControl::Notify(UINT message, WORD high) const {
    HWND parent = GetParent(window);
    if (parent == nullptr) return;
    SendMessageW(parent, message, MAKEWPARAM(ui_internal::ControlId(window), high),
                 reinterpret_cast<LPARAM>(window));
}

}  // namespace host

ISpinnerControl* GetISpinner(HWND window) {
    host::RegisterCustomControls();
    return Spinners().Find(window);
}

void ReleaseISpinner(ISpinnerControl*) {}

namespace host {

namespace ui_internal {

SpinnerControl* SpinnerLinkedTo(HWND edit) {
    auto it = Links().find(edit);
    if (it == Links().end()) return nullptr;
    SpinnerControl* s = AsSpinnerControl(GetISpinner(it->second));
    if (s == nullptr || s->LinkedEdit() != edit) {
        Links().erase(it);
        return nullptr;
    }
    return s;
}

}  // namespace ui_internal

void RegisterSpinnerClass() {
    ui_internal::RegisterControlClass(L"SpinnerControl", SpinnerProc);
}

bool DragSpinner(HWND spinner, int steps) {
    SpinnerControl* s = AsSpinnerControl(GetISpinner(spinner));
    if (s == nullptr || !s->IsEnabled()) return false;
    s->UserDrag(steps);
    return true;
}

bool TypeSpinnerValue(HWND spinner, std::wstring_view text) {
    SpinnerControl* s = AsSpinnerControl(GetISpinner(spinner));
    if (s == nullptr || !s->IsEnabled()) return false;
    return s->UserType(text);
}

}  // namespace host
