#include "host/ui/color_swatch.h"

#include <deque>

#include "host/ui/custom_control_internal.h"
#include "host/ui/custom_controls.h"
#include "host/win/dialog.h"

namespace {

host::ui_internal::ControlRegistry<host::ColorSwatch>& Swatches() {
    static host::ui_internal::ControlRegistry<host::ColorSwatch> registry;
    return registry;
}

std::deque<std::optional<COLORREF>>& PickerScripts() {
    static std::deque<std::optional<COLORREF>> scripts;
    return scripts;
}

LRESULT CALLBACK SwatchProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) Swatches().Make(window);
    if (message == WM_NCDESTROY) Swatches().Drop(window);
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

namespace host {

COLORREF ColorSwatch::SetColor(COLORREF c, int notify) {
    const COLORREF previous = color;
    color = c & 0x00FFFFFF;
    if (notify && GetParent(window) != nullptr)
        SendMessageW(GetParent(window), CC_COLOR_CHANGE,
                     MAKEWPARAM(ui_internal::ControlId(window), TRUE),
                     reinterpret_cast<LPARAM>(window));
    return previous;
}

void ColorSwatch::EditThis(BOOL) {
    auto& scripts = PickerScripts();
    if (scripts.empty())
        throw host::UnscriptedDialogError("colour picker opened with no scripted answer");
    const std::optional<COLORREF> answer = scripts.front();
    scripts.pop_front();
    if (answer) SetColor(*answer, TRUE);
}

}  // namespace host

IColorSwatch* GetIColorSwatch(HWND window) {
    host::RegisterCustomControls();
    return Swatches().Find(window);
}

void ReleaseIColorSwatch(IColorSwatch*) {}

namespace host {

void RegisterColorSwatchClass() {
    ui_internal::RegisterControlClass(L"ColorSwatch", SwatchProc);
}

void ScriptColorPicker(std::optional<COLORREF> answer) {
    PickerScripts().push_back(answer);
}

std::size_t UnconsumedColorPickerScripts() {
    return PickerScripts().size();
}

void ClearColorPickerScripts() {
    PickerScripts().clear();
}

bool ClickColorSwatch(HWND swatch) {
    IColorSwatch* s = GetIColorSwatch(swatch);
    if (s == nullptr || !s->IsEnabled()) return false;
    s->EditThis();
    return true;
}

}  // namespace host
