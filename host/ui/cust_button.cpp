#include "host/ui/cust_button.h"

#include "host/ui/custom_control_internal.h"
#include "host/ui/custom_controls.h"
#include "host/win/button.h"

namespace {

host::ui_internal::ControlRegistry<host::CustButton>& Buttons() {
    static host::ui_internal::ControlRegistry<host::CustButton> registry;
    return registry;
}

LRESULT CALLBACK CustButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) Buttons().Make(window);
    if (message == WM_NCDESTROY) Buttons().Drop(window);
    return DefWindowProcW(window, message, wParam, lParam);
}

void SendCommand(HWND window, WORD code) {
    if (HWND parent = GetParent(window))
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(host::ui_internal::ControlId(window), code),
                     reinterpret_cast<LPARAM>(window));
}

}  // namespace

namespace host {

void CustButton::SetText(const MCHAR* text) {
    SetWindowTextW(window, text != nullptr ? text : L"");
}

void CustButton::GetText(MCHAR* text, int ct) {
    GetWindowTextW(window, text, ct);
}

void CustButton::SetImage(HIMAGELIST hImage, int iOutEn, int iInEn, int iOutDis, int iInDis, int w,
                          int h) {
    images = hImage;
    imageIndex[0] = iOutEn;
    imageIndex[1] = iInEn;
    imageIndex[2] = iOutDis;
    imageIndex[3] = iInDis;
    imageWidth = w;
    imageHeight = h;
}

int CustButton::CurrentImage() {
    if (images == nullptr) return -1;
    return imageIndex[(IsEnabled() ? 0 : 2) + (pressed ? 1 : 0)];
}

void CustButton::UserClick() {
    if (checkType) pressed = !pressed;
    SendCommand(window, BN_CLICKED);
}

bool CustButton::UserRightClick() {
    if (!rightClick) return false;
    SendCommand(window, BN_RIGHTCLICK);
    return true;
}

}  // namespace host

ICustButton* GetICustButton(HWND window) {
    host::RegisterCustomControls();
    return Buttons().Find(window);
}

void ReleaseICustButton(ICustButton*) {}

namespace host {

void RegisterCustButtonClass() {
    ui_internal::RegisterControlClass(L"CustButton", CustButtonProc);
}

bool ClickCustButton(HWND button) {
    CustButton* b = AsCustButton(GetICustButton(button));
    if (b == nullptr || !b->IsEnabled()) return false;
    b->UserClick();
    return true;
}

bool RightClickCustButton(HWND button) {
    CustButton* b = AsCustButton(GetICustButton(button));
    if (b == nullptr || !b->IsEnabled()) return false;
    return b->UserRightClick();
}

bool Drag(HWND fromButton, HWND toButton, POINT point) {
    ICustButton* from = GetICustButton(fromButton);
    ICustButton* to = GetICustButton(toButton);
    if (from == nullptr || to == nullptr || !to->IsEnabled()) return false;
    DADMgr* source = from->GetDADMgr();
    DADMgr* target = to->GetDADMgr();
    if (source == nullptr || target == nullptr) return false;
    const SClass_ID type = source->GetDragType(fromButton, point);
    ReferenceTarget* object = source->GetInstance(fromButton, point, type);
    if (object == nullptr) return false;
    const BOOL isNew = source->IsNew(fromButton, point, type);
    if (!target->OkToDrop(object, fromButton, toButton, point, type, isNew)) return false;
    if (target == source && target->LocalDragAndDrop()) {
        target->LocalDragAndDrop(fromButton, toButton, point);
        return true;
    }
    // The source is asked again: the drag may have changed what it holds.
    object = source->GetInstance(fromButton, point, type);
    if (object == nullptr) return false;
    target->Drop(object, toButton, point, type, source, FALSE);
    return true;
}

}  // namespace host
