#pragma once
// The host's spinner: a float or int value with limits and a drag scale, optionally shown in
// a linked edit. A change made by the user (host::DragSpinner, host::TypeSpinnerValue) sends
// the parent CC_SPINNER_CHANGE; changes made by code notify only when asked to.
//
// Messages to the parent (lParam is the spinner window):
//   CC_SPINNER_BUTTONDOWN  wParam low word: control id                (drag starts)
//   CC_SPINNER_CHANGE      wParam low word: control id, high word: TRUE while dragging
//   CC_SPINNER_BUTTONUP    wParam low word: control id, high word: TRUE when accepted

#include <string_view>

#include "host/base/win_types.h"
#include "host/ui/custom_control.h"
#include "host/win/window.h"

constexpr UINT CC_SPINNER_CHANGE = 0x658;
constexpr UINT CC_SPINNER_BUTTONDOWN = 0x659;
constexpr UINT CC_SPINNER_BUTTONUP = 0x65A;

// Kinds of value a spinner and its edit hold.
enum EditSpinnerType {
    EDITTYPE_INT = 1,
    EDITTYPE_FLOAT = 2,
    EDITTYPE_UNIVERSE = 3,  // world units, a float
    EDITTYPE_POS_INT = 4,
    EDITTYPE_POS_FLOAT = 5,
    EDITTYPE_POS_UNIVERSE = 6,
};

class ISpinnerControl : public ICustomControl {
public:
    virtual float GetFVal() = 0;
    virtual int GetIVal() = 0;  // rounded to the nearest
    // The value change of one drag step.
    virtual void SetScale(float s) = 0;
    // Clamped to the limits; with notify, CC_SPINNER_CHANGE goes to the parent.
    virtual void SetValue(float v, int notify) = 0;
    virtual void SetValue(int v, int notify) = 0;
    // Limits; with limitCurValue the current value is clamped into them (without notice).
    virtual void SetLimits(int min, int max, int limitCurValue = TRUE) = 0;
    virtual void SetLimits(float min, float max, int limitCurValue = TRUE) = 0;
    // The edit shows the value from now on; type also says whether the spinner is int.
    virtual void LinkToEdit(HWND hEdit, EditSpinnerType type) = 0;
    // Brackets around the value: the parameter has a key at the current time.
    virtual void SetKeyBrackets(BOOL onOff) = 0;
};

namespace host {

// The stand-in's spinner, one per window of the class "SpinnerControl".
class SpinnerControl final : public CustomControl<ISpinnerControl> {
public:
    using CustomControl::CustomControl;

    float GetFVal() override;
    int GetIVal() override;
    void SetScale(float s) override;
    void SetValue(float v, int notify) override;
    void SetValue(int v, int notify) override;
    void SetLimits(int min, int max, int limitCurValue = TRUE) override;
    void SetLimits(float min, float max, int limitCurValue = TRUE) override;
    void LinkToEdit(HWND hEdit, EditSpinnerType type) override;
    void SetKeyBrackets(BOOL onOff) override { keyBrackets = onOff != FALSE; }
    // The linked edit goes with the spinner.
    void Enable(BOOL onOff = TRUE) override;

    BOOL IsKeyBrackets() const { return keyBrackets; }
    HWND LinkedEdit() const { return edit; }
    bool IsInt() const { return isInt; }

    // The user's side (see host::DragSpinner and host::TypeSpinnerValue).
    void UserDrag(int steps);
    bool UserType(std::wstring_view text);

private:
    double Clamp(double v) const;
    void Store(double v);
    void ShowInEdit() const;
    void Notify(UINT message, WORD high) const;

    HWND edit = nullptr;
    bool isInt = false;
    bool keyBrackets = false;
    double value = 0.0;
    double minValue = 0.0;
    double maxValue = 100.0;
    double scale = 0.1;
};

// Every spinner of the stand-in is its own; null stays null.
inline SpinnerControl* AsSpinnerControl(ISpinnerControl* spinner) {
    return static_cast<SpinnerControl*>(spinner);
}

}  // namespace host

// The spinner behind a window of the spinner class; null for any other window. The window
// owns the interface; ReleaseISpinner only ends the borrow.
ISpinnerControl* GetISpinner(HWND window);
void ReleaseISpinner(ISpinnerControl* spinner);

namespace host {

void RegisterSpinnerClass();

// The user drags the spinner by `steps` scale steps (negative: down): button down, one
// change message per step that changes the value, button up. False for a window that is
// not a live, enabled spinner.
bool DragSpinner(HWND spinner, int steps);
// The user types `text` into the spinner's field and presses Enter: the value is parsed,
// clamped and reported with one change message. False when the window is not a live,
// enabled spinner or the text is not a number (the value then stays). Typing into the linked
// custom edit and pressing Enter (host::TypeCustEditText) does the same.
bool TypeSpinnerValue(HWND spinner, std::wstring_view text);

}  // namespace host
