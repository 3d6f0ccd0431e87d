#pragma once
// The host's custom button: text or an image, push or check type, an optional tooltip, an
// optional right-click report and an optional drag-and-drop manager.
//
// Messages to the parent (lParam: the button window):
//   WM_COMMAND  wParam MAKEWPARAM(id, BN_CLICKED)       a click
//   WM_COMMAND  wParam MAKEWPARAM(id, BN_RIGHTCLICK)    a right click, when reported

#include <string>

#include "host/base/win_types.h"
#include "host/gdi/gdi_types.h"
#include "host/ui/dad_mgr.h"
#include "host/win/window.h"

constexpr WORD BN_RIGHTCLICK = 8183;

// Button types.
constexpr int CBT_PUSH = 0;
constexpr int CBT_CHECK = 1;

class ICustButton {
public:
    explicit ICustButton(HWND window) : window(window) {}

    void SetText(const wchar_t* text);
    // Copies at most size - 1 characters and a terminator.
    void GetText(wchar_t* buffer, int size) const;
    // Images of the four states (out or in, enabled or disabled) by index in the list, each
    // width x height pixels. The list stays the caller's.
    void SetImage(HIMAGELIST list, int outEnabled, int inEnabled, int outDisabled, int inDisabled,
                  int width, int height);
    HIMAGELIST GetImageList() const { return images; }
    // The image index shown in the button's current state, or -1 without images.
    int CurrentImage() const;
    void SetType(int type) { checkType = type == CBT_CHECK; }
    void SetCheck(BOOL checked) { pressed = checked != FALSE; }
    BOOL IsChecked() const { return pressed; }
    void SetTooltip(BOOL onOff, const wchar_t* text);
    // The tooltip text, or empty while the tooltip is off.
    const std::wstring& Tooltip() const { return tooltip; }
    void SetRightClickNotify(BOOL onOff) { rightClick = onOff != FALSE; }
    void SetDADMgr(DADMgr* manager) { dadMgr = manager; }  // borrowed
    DADMgr* GetDADMgr() const { return dadMgr; }
    void Enable(BOOL enable = TRUE) { EnableWindow(window, enable); }
    void Disable() { Enable(FALSE); }
    BOOL IsEnabled() const { return IsWindowEnabled(window); }
    void Redraw() { ++redraws; }
    int RedrawCount() const { return redraws; }

    // The user's side (see host::ClickCustButton and host::RightClickCustButton).
    void UserClick();
    bool UserRightClick();

private:
    HWND window;
    HIMAGELIST images = nullptr;
    int imageIndex[4] = {-1, -1, -1, -1};  // out/in enabled, out/in disabled
    int imageWidth = 0;
    int imageHeight = 0;
    bool checkType = false;
    bool pressed = false;
    bool rightClick = false;
    std::wstring tooltip;
    DADMgr* dadMgr = nullptr;
    int redraws = 0;
};

// Null for a window that is not a custom button. The window owns the interface.
ICustButton* GetICustButton(HWND window);
void ReleaseICustButton(ICustButton* button);

namespace host {

void RegisterCustButtonClass();

// A left click: a check button toggles its pressed state first. False for a window that is
// not a live, enabled custom button.
bool ClickCustButton(HWND button);
// A right click: reported only when the button asks for it; false otherwise.
bool RightClickCustButton(HWND button);
// Drags from one custom button to another, asking the managers as dad_mgr.h describes.
// Answers whether something was dropped.
bool Drag(HWND fromButton, HWND toButton, POINT point = {});

}  // namespace host
