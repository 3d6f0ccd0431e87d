#pragma once
// The About box: the product logo, the version line and the maker's notice.

#include <windows.h>

constexpr int AboutDialogId = 9142;
constexpr int AboutLogoControlId = 1063;
constexpr int AboutVersionControlId = 1049;
constexpr int AboutNoticeControlId = 1048;

// Modal, owned by the host's main window.
void ShowAboutDialog();
INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// "Version 4.0.0"; the text lives until unload.
const wchar_t* GetVersionString();
