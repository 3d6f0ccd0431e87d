#include "frame/about_dialog.h"

#include <string>

#include <maxapi.h>
#include <windows.h>
#include <winutil.h>

#include "frame/language.h"
#include "frame/lnt4_version.h"
#include "frame/module_entry.h"

namespace {

// A child's rectangle in its dialog's client coordinates.
RECT ClientRectOf(HWND dialog, HWND control) {
    RECT rect;
    GetWindowRect(control, &rect);
    POINT topLeft{rect.left, rect.top};
    POINT bottomRight{rect.right, rect.bottom};
    ScreenToClient(dialog, &topLeft);
    ScreenToClient(dialog, &bottomRight);
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

// Centres the logo across the notice line, and vertically on the middle it would have if
// it were scaled to the notice line's width with its top kept.
void PlaceLogo(HWND dialog) {
    HWND logo = GetDlgItem(dialog, AboutLogoControlId);
    HWND notice = GetDlgItem(dialog, AboutNoticeControlId);
    if (!logo || !notice) return;
    const RECT line = ClientRectOf(dialog, notice);
    const RECT picture = ClientRectOf(dialog, logo);
    const int width = picture.right - picture.left;
    const int height = picture.bottom - picture.top;
    if (width <= 0) return;
    const int left = (line.left + 1 + line.right) / 2 - (width + 1) / 2;
    const int top =
        picture.top + ((line.right - line.left) * height) / (2 * width) - (height + 1) / 2;
    SetWindowPos(logo, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    InvalidateRect(logo, nullptr, TRUE);
}

}  // namespace

void ShowAboutDialog() {
    DialogBoxParamW(ModuleInstanceHandle, MAKEINTRESOURCEW(LocalizedDialogOrdinal(AboutDialogId)),
                    GetCOREInterface()->GetMAXHWnd(), AboutDlgProc, 0);
}

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    switch (message) {
        case WM_INITDIALOG:
            CenterWindow(dialog, GetParent(dialog));
            PlaceLogo(dialog);
            SetDlgItemTextW(dialog, AboutVersionControlId, GetVersionString());
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, 1);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

const wchar_t* GetVersionString() {
    static const std::wstring text = L"Version " + std::to_wstring(Lnt4VersionMajor) + L"." +
                                     std::to_wstring(Lnt4VersionMinor) + L"." +
                                     std::to_wstring(Lnt4VersionRevision);
    return text.c_str();
}
