#pragma once
// What every custom control of the host (button, spinner, edit, colour swatch) offers a
// plug-in, and the stand-in's common part of their implementations: each control is a window
// of the stand-in's own class, enabled and disabled as a window, with a tooltip text.

#include <string>

#include "host/base/win_types.h"
#include "host/win/window.h"

class ICustomControl {
public:
    virtual ~ICustomControl() = default;
    virtual HWND GetHwnd() = 0;
    virtual void Enable(BOOL onOff = TRUE) = 0;
    virtual void Disable() = 0;
    virtual BOOL IsEnabled() = 0;
    // With bEnable off, or a null text, the control shows no tooltip.
    virtual void SetTooltip(bool bEnable, const MCHAR* text) = 0;
};

namespace host {

// The members of ICustomControl for a control interface `Base` derived from it.
template <class Base>
class CustomControl : public Base {
public:
    explicit CustomControl(HWND window) : window(window) {}

    HWND GetHwnd() override { return window; }
    void Enable(BOOL onOff = TRUE) override { EnableWindow(window, onOff); }
    void Disable() override { this->Enable(FALSE); }
    BOOL IsEnabled() override { return IsWindowEnabled(window); }
    void SetTooltip(bool bEnable, const MCHAR* text) override {
        tooltip = bEnable && text != nullptr ? text : L"";
    }

    // The tooltip text, or empty while the tooltip is off.
    const std::wstring& Tooltip() const { return tooltip; }

protected:
    HWND window;

private:
    std::wstring tooltip;
};

}  // namespace host
