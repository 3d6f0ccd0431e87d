#pragma once
// The host's colour swatch. Clicking it (host::ClickColorSwatch) or EditThis opens the colour
// picker, which answers from the test's script (host::ScriptColorPicker). A picked colour is
// stored and reported to the parent with CC_COLOR_CHANGE (wParam low word: control id, high
// word: TRUE for a final change; lParam: the swatch window).

#include <cstddef>
#include <optional>

#include "host/base/win_types.h"
#include "host/win/window.h"

constexpr UINT CC_COLOR_CHANGE = 0x65B;

class IColorSwatch {
public:
    explicit IColorSwatch(HWND window) : window(window) {}

    // Answers the previous colour; with notify, CC_COLOR_CHANGE goes to the parent.
    COLORREF SetColor(COLORREF c, BOOL notify = FALSE);
    COLORREF GetColor() const { return color; }
    // Opens the picker on the current colour. Throws host::UnscriptedDialogError when the
    // test scripted no answer.
    void EditThis(BOOL propagate = TRUE);
    void Enable(BOOL enable = TRUE) { EnableWindow(window, enable); }
    void Disable() { Enable(FALSE); }
    BOOL IsEnabled() const { return IsWindowEnabled(window); }

private:
    HWND window;
    COLORREF color = 0;
};

// Null for a window that is not a colour swatch. The window owns the interface.
IColorSwatch* GetIColorSwatch(HWND window);
void ReleaseIColorSwatch(IColorSwatch* swatch);

namespace host {

void RegisterColorSwatchClass();

// Queues the answer of the next colour picker: a colour, or std::nullopt for cancel.
void ScriptColorPicker(std::optional<COLORREF> answer);
std::size_t UnconsumedColorPickerScripts();
void ClearColorPickerScripts();
// The user clicks the swatch: EditThis. False for a window that is not a live, enabled swatch.
bool ClickColorSwatch(HWND swatch);

}  // namespace host
