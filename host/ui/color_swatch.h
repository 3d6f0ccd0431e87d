#pragma once
// The host's colour swatch. Clicking it (host::ClickColorSwatch) or EditThis opens the colour
// picker, which answers from the test's script (host::ScriptColorPicker). A picked colour is
// stored and reported to the parent with CC_COLOR_CHANGE (wParam low word: control id, high
// word: TRUE for a final change; lParam: the swatch window).

#include <cstddef>
#include <optional>

#include "host/base/win_types.h"
#include "host/ui/custom_control.h"
#include "host/win/window.h"

constexpr UINT CC_COLOR_CHANGE = 0x65B;

class IColorSwatch : public ICustomControl {
public:
    // Answers the previous colour; with notify, CC_COLOR_CHANGE goes to the parent.
    virtual COLORREF SetColor(COLORREF c, int notify = FALSE) = 0;
    virtual COLORREF GetColor() = 0;
    // Opens the picker on the current colour. Throws host::UnscriptedDialogError when the
    // test scripted no answer.
    virtual void EditThis(BOOL propagate = TRUE) = 0;
};

namespace host {

// The stand-in's colour swatch, one per window of the class "ColorSwatch".
class ColorSwatch final : public CustomControl<IColorSwatch> {
public:
    using CustomControl::CustomControl;

    COLORREF SetColor(COLORREF c, int notify = FALSE) override;
    COLORREF GetColor() override { return color; }
    void EditThis(BOOL propagate = TRUE) override;

private:
    COLORREF color = 0;
};

}  // namespace host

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
