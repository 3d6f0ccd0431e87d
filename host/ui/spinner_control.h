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
#include "host/win/window.h"

constexpr UINT CC_SPINNER_CHANGE = 0x658;
constexpr UINT CC_SPINNER_BUTTONDOWN = 0x659;
constexpr UINT CC_SPINNER_BUTTONUP = 0x65A;

// Kinds of value a spinner and its edit hold.
constexpr int EDITTYPE_INT = 1;
constexpr int EDITTYPE_FLOAT = 2;
constexpr int EDITTYPE_UNIVERSE = 3;  // world units, a float
constexpr int EDITTYPE_POS_INT = 4;
constexpr int EDITTYPE_POS_FLOAT = 5;
constexpr int EDITTYPE_POS_UNIVERSE = 6;

class ISpinnerControl {
public:
    explicit ISpinnerControl(HWND window) : window(window) {}

    // Limits; with limitCurValue the current value is clamped into them (without notice).
    void SetLimits(float minValue, float maxValue, BOOL limitCurValue = TRUE);
    void SetLimits(int minValue, int maxValue, BOOL limitCurValue = TRUE);
    // The value change of one drag step.
    void SetScale(float scale);
    // Clamped to the limits; with notify, CC_SPINNER_CHANGE goes to the parent.
    void SetValue(float value, BOOL notify);
    void SetValue(int value, BOOL notify);
    float GetFVal() const;
    int GetIVal() const;  // rounded to the nearest
    // The edit shows the value from now on; editType also says whether the spinner is int.
    void LinkToEdit(HWND edit, int editType);
    // Brackets around the value: the parameter has a key at the current time.
    void SetKeyBrackets(BOOL onOff) { keyBrackets = onOff != FALSE; }
    BOOL IsKeyBrackets() const { return keyBrackets; }
    void Enable(BOOL enable = TRUE);
    void Disable() { Enable(FALSE); }
    BOOL IsEnabled() const;

    HWND Window() const { return window; }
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

    HWND window;
    HWND edit = nullptr;
    bool isInt = false;
    bool keyBrackets = false;
    double value = 0.0;
    double minValue = 0.0;
    double maxValue = 100.0;
    double scale = 0.1;
};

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
