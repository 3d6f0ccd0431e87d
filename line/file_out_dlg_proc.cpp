#include "line/file_out_dlg_proc.h"

FileOutDlgProc* GetFileOutDlgProc() {
    static FileOutDlgProc proc;
    return &proc;
}

INT_PTR FileOutDlgProc::DlgProc(TimeValue /*t*/, IParamMap2* /*map*/, HWND /*hWnd*/, UINT /*msg*/,
                                WPARAM /*wParam*/, LPARAM /*lParam*/) {
    return FALSE;
}

void FileOutDlgProc::Update(TimeValue /*t*/) {}

void UpdateFileOutDialog(TimeValue /*t*/, IParamMap2* /*map*/, HWND /*hWnd*/) {}

std::wstring ShowFileOutSaveDialog(HWND /*hWnd*/, IParamMap2* /*map*/) {
    return {};
}
