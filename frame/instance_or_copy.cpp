#include "frame/instance_or_copy.h"

#include <windows.h>
#include <winutil.h>

#include "frame/language.h"
#include "frame/module_entry.h"

namespace {

INT_PTR CALLBACK InstanceOrCopyDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            auto* record = reinterpret_cast<InstanceOrCopyRecord*>(lParam);
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            SetWindowTextW(dialog, record->title.c_str());
            CheckDlgButton(dialog, record->choice != 0 ? CopyButtonId : InstanceButtonId,
                           BST_CHECKED);
            CenterWindow(dialog, GetParent(dialog));
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                EndDialog(dialog, IsDlgButtonChecked(dialog, InstanceButtonId) ? 0 : 1);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, -1);
                return TRUE;
            }
            break;
        default:
            break;
    }
    return FALSE;
}

}  // namespace

int AskInstanceOrCopy(InstanceOrCopyRecord& record, HWND parent, const wchar_t* title) {
    record.title = title ? title : L"";
    const INT_PTR answer = DialogBoxParamW(
        ModuleInstanceHandle, MAKEINTRESOURCEW(LocalizedDialogOrdinal(InstanceOrCopyDialogId)),
        parent, InstanceOrCopyDlgProc, reinterpret_cast<LPARAM>(&record));
    if (answer != 0 && answer != 1) return -1;
    record.choice = static_cast<int>(answer);
    return record.choice;
}
