#pragma once
// The file output effect's "Lintra 4 File Output" rollout (dialog 9147): the file type
// combo box, the destination path and its "Files..." and "Clear" buttons. One procedure
// serves every effect's rollout and lives as long as the module.

#include <string>

#include <iparamm2.h>
#include <windows.h>

class FileOutDlgProc : public ParamMap2UserDlgProc {
public:
    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    void Update(TimeValue t) override;
    void DeleteThis() override {}
};

// The module's one procedure.
FileOutDlgProc* GetFileOutDlgProc();

// Shows "fileName" (or "Not specified.") and selects "fileType" in the rollout.
void UpdateFileOutDialog(TimeValue t, IParamMap2* map, HWND hWnd);
// The host's save-file dialog for the map's file: the chosen full path, or empty when the
// user cancels.
std::wstring ShowFileOutSaveDialog(HWND hWnd, IParamMap2* map);
