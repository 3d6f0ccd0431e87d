#pragma once
// The host's custom button: text or an image, push or check type, an optional tooltip, an
// optional right-click report and an optional drag-and-drop manager.
//
// Messages to the parent (lParam: the button window):
//   WM_COMMAND  wParam MAKEWPARAM(id, BN_CLICKED)       a click
//   WM_COMMAND  wParam MAKEWPARAM(id, BN_RIGHTCLICK)    a right click, when reported

#include "host/base/win_types.h"
#include "host/gdi/gdi_types.h"
#include "host/ui/custom_control.h"
#include "host/ui/dad_mgr.h"
#include "host/win/window.h"

constexpr WORD BN_RIGHTCLICK = 8183;

// Button types.
enum CustButType { CBT_PUSH = 0, CBT_CHECK = 1 };

class ICustButton : public ICustomControl {
public:
    // Copies at most ct - 1 characters and a terminator.
    virtual void GetText(MCHAR* text, int ct) = 0;
    virtual void SetText(const MCHAR* text) = 0;
    // Images of the four states (out or in, enabled or disabled) by index in the list, each
    // w x h pixels. The list stays the caller's.
    virtual void SetImage(HIMAGELIST hImage, int iOutEn, int iInEn, int iOutDis, int iInDis, int w,
                          int h) = 0;
    virtual void SetType(CustButType type) = 0;
    virtual BOOL IsChecked() = 0;
    virtual void SetCheck(BOOL checked) = 0;
    virtual void SetRightClickNotify(BOOL notify) = 0;
    // Borrowed.
    virtual void SetDADMgr(DADMgr* dad) = 0;
    virtual DADMgr* GetDADMgr() = 0;
};

namespace host {

// The stand-in's custom button, one per window of the class "CustButton".
class CustButton final : public CustomControl<ICustButton> {
public:
    using CustomControl::CustomControl;

    void GetText(MCHAR* text, int ct) override;
    void SetText(const MCHAR* text) override;
    void SetImage(HIMAGELIST hImage, int iOutEn, int iInEn, int iOutDis, int iInDis, int w,
                  int h) override;
    void SetType(CustButType type) override { checkType = type == CBT_CHECK; }
    BOOL IsChecked() override { return pressed; }
    void SetCheck(BOOL checked) override { pressed = checked != FALSE; }
    void SetRightClickNotify(BOOL notify) override { rightClick = notify != FALSE; }
    void SetDADMgr(DADMgr* dad) override { dadMgr = dad; }
    DADMgr* GetDADMgr() override { return dadMgr; }

    HIMAGELIST GetImageList() const { return images; }
    // The image index shown in the button's current state, or -1 without images.
    int CurrentImage();

    // The user's side (see host::ClickCustButton and host::RightClickCustButton).
    void UserClick();
    bool UserRightClick();

private:
    HIMAGELIST images = nullptr;
    int imageIndex[4] = {-1, -1, -1, -1};  // out/in enabled, out/in disabled
    int imageWidth = 0;
    int imageHeight = 0;
    bool checkType = false;
    bool pressed = false;
    bool rightClick = false;
    DADMgr* dadMgr = nullptr;
};

// Every custom button of the stand-in is its own; null stays null.
inline CustButton* AsCustButton(ICustButton* button) {
    return static_cast<CustButton*>(button);
}

}  // namespace host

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
