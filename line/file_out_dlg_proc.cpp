/*
 * Runs the file output rollout: the dialog procedure fills the file type combo box when the dialog
 * is created, refreshes the shown path and the selected type when the rollout is shown or updated,
 * and writes button and combo changes straight into the parameter block. UpdateFileOutDialog reads
 * both the shown path and the combo selection back from the block, so the block is the only state.
 * The save dialog helper builds its filters and default extension from the stored file type.
 */
#include "line/file_out_dlg_proc.h"

#include <algorithm>
#include <array>

#include <commdlg.h>
#include <iparamb2.h>
#include <maxapi.h>
#include <windows.h>

#include "frame/language.h"
#include "line/lnt4_fileout.h"

namespace {

// Control identifiers of the rollout, used with the dialog item calls below.
constexpr int FileTypeComboId = 1735;
constexpr int PathTextId = 1711;
constexpr int FilesButtonId = 1709;
constexpr int ClearButtonId = 1715;

constexpr int AIEPSTypeStringId = 3080;
constexpr int EPSTypeStringId = 3081;
constexpr int NotSpecifiedStringId = 13090;
constexpr int AllFilesStringId = 13091;

constexpr DWORD FileBufferSize = MAX_PATH;  // characters, the terminator included

// The description of a file type in the combo box and the dialog's filters; empty for a
// type without one.
std::wstring FileTypeDescription(int fileType) {
    // An unknown type gets an empty description, which ShowFileOutSaveDialog pairs with an empty
    // pattern.
    switch (fileType) {
        case FileOutAIEPS:
            return StringOrEmpty(AIEPSTypeStringId);
        case FileOutEPS:
            return StringOrEmpty(EPSTypeStringId);
        default:
            return {};
    }
}

IParamBlock2* BlockOfMap(IParamMap2* map) {
    return map ? map->GetParamBlock() : nullptr;
}

std::wstring FileNameOf(IParamBlock2* block) {
    const wchar_t* name = block->GetStr(fileout_fileName, 0);
    return name ? name : L"";
}

void ShowPath(HWND hWnd, const std::wstring& path) {
    SetDlgItemTextW(hWnd, PathTextId,
                    path.empty() ? StringOrEmpty(NotSpecifiedStringId).c_str() : path.c_str());
}

}  // namespace

// Function-local static: it is built on the first call and shared by every rollout, and since
// DeleteThis does nothing the host never frees it.
FileOutDlgProc* GetFileOutDlgProc() {
    static FileOutDlgProc proc;
    return &proc;
}

INT_PTR FileOutDlgProc::DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                                LPARAM /*lParam*/) {
    IParamBlock2* block = BlockOfMap(map);
    // Without a parameter block there is nothing to show or store; every message, handled or not,
    // returns FALSE.
    if (!block) return FALSE;
    switch (msg) {
        case WM_INITDIALOG:
            // The combo's positions must follow the file type values, because the selected index
            // is stored as fileType and fileType is later passed back as the index to select.
            for (int fileType : {FileOutAIEPS, FileOutEPS})
                SendDlgItemMessageW(
                    hWnd, FileTypeComboId, CB_ADDSTRING, 0,
                    reinterpret_cast<LPARAM>(FileTypeDescription(fileType).c_str()));
            UpdateFileOutDialog(t, map, hWnd);
            break;
        case WM_SHOWWINDOW:
            // wParam is nonzero only when the window is being shown, so hiding it causes no
            // refresh.
            if (wParam) UpdateFileOutDialog(t, map, hWnd);
            break;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case FilesButtonId: {
                    const std::wstring path = ShowFileOutSaveDialog(hWnd, map);
                    // An empty path means the dialog was cancelled or failed, and the stored name
                    // stays unchanged.
                    if (path.empty()) break;
                    block->SetValue(fileout_fileName, 0, path.c_str());
                    ShowPath(hWnd, path);
                    break;
                }
                case ClearButtonId:
                    block->SetValue(fileout_fileName, 0, L"");
                    ShowPath(hWnd, L"");
                    break;
                case FileTypeComboId:
                    if (HIWORD(wParam) == CBN_SELCHANGE)
                        block->SetValue(fileout_fileType, 0,
                                        static_cast<int>(SendDlgItemMessageW(hWnd, FileTypeComboId,
                                                                             CB_GETCURSEL, 0, 0)));
                    break;
            }
            break;
    }
    return FALSE;
}

void FileOutDlgProc::Update(TimeValue t) {
    ParamBlockDesc2* desc = GetLnt4FileoutBlockDescs()[0];
    if (IParamMap2* map = desc->GetMap(0)) UpdateFileOutDialog(t, map, map->GetHWnd());
}

void UpdateFileOutDialog(TimeValue t, IParamMap2* map, HWND hWnd) {
    IParamBlock2* block = BlockOfMap(map);
    if (!block || !hWnd) return;
    // The path comes from the block at time 0 (FileNameOf), while the type is read at t.
    ShowPath(hWnd, FileNameOf(block));
    SendDlgItemMessageW(hWnd, FileTypeComboId, CB_SETCURSEL,
                        static_cast<WPARAM>(block->GetInt(fileout_fileType, t)), 0);
}

std::wstring ShowFileOutSaveDialog(HWND hWnd, IParamMap2* map) {
    IParamBlock2* block = BlockOfMap(map);
    if (!block) return {};
    const int fileType = block->GetInt(fileout_fileType, 0);
    const bool known = fileType == FileOutAIEPS || fileType == FileOutEPS;

    // Description and pattern pairs: the stored type with *.eps (an empty pattern for an unknown
    // type), then all files with *.*.
    FilterList filters;
    filters.Append(FileTypeDescription(fileType).c_str());
    filters.Append(known ? L"*.eps" : L"");
    filters.Append(StringOrEmpty(AllFilesStringId).c_str());
    filters.Append(L"*.*");

    // At most one character less than the buffer, so the dialog finds the name's end.
    std::array<wchar_t, FileBufferSize> file{};
    const std::wstring name = FileNameOf(block);
    // A stored name longer than the buffer is cut to its first MAX_PATH − 1 characters, which
    // keeps the zero at the end.
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), file.size() - 1), file.begin());
    std::array<wchar_t, FileBufferSize> title{};

    OPENFILENAMEW ofn;
    ofn.hwndOwner = hWnd;
    ofn.lpstrFilter = filters;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = FileBufferSize;
    ofn.lpstrFileTitle = title.data();
    ofn.nMaxFileTitle = FileBufferSize;
    ofn.Flags = OFN_OVERWRITEPROMPT;
    // For a known type the dialog appends .eps when the typed name has no extension.
    ofn.lpstrDefExt = known ? L"eps" : nullptr;
    if (!GetSaveFileNameW(&ofn)) return {};
    // The dialog writes the chosen full path into the same buffer; the title buffer receives only
    // the file name and is not returned.
    return file.data();
}
