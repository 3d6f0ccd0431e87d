#pragma once
// The system's save-file dialog as plug-in code calls it. It answers from the scripted file
// dialogs (host/ui/file_dialog.h), which record what it was opened with.

#include "host/base/win_types.h"

// Ask before an existing file is overwritten. The scripted answer stands for a path the user
// has already confirmed.
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;

// The fields the plug-in fills; the rest of the system's structure is not used.
struct OPENFILENAMEW {
    DWORD lStructSize = sizeof(OPENFILENAMEW);
    HWND hwndOwner = nullptr;
    // "description\0pattern\0" pairs ending with an extra NUL; an empty description ends
    // the list, as the system reads it.
    LPCWSTR lpstrFilter = nullptr;
    LPWSTR lpstrFile = nullptr;       // in: the name shown at the start; out: the full path
    DWORD nMaxFile = 0;               // characters in lpstrFile, the terminator included
    LPWSTR lpstrFileTitle = nullptr;  // out: the chosen name without its folder; optional
    DWORD nMaxFileTitle = 0;
    LPCWSTR lpstrTitle = nullptr;  // the caption; null for the system's own
    DWORD Flags = 0;
    LPCWSTR lpstrDefExt = nullptr;  // appended, with a dot, to a name typed without one
};
using LPOPENFILENAMEW = OPENFILENAMEW*;

// Runs the save dialog. TRUE with the chosen path in lpstrFile (and its name, cut to fit, in
// lpstrFileTitle when given); FALSE when the user cancels, and also without opening when
// the structure has no file buffer or its initial name has no terminator within nMaxFile.
// A chosen path that does not fit nMaxFile answers FALSE as the system's dialog does, and
// the buffers keep what they held. An empty scripted path counts as a cancel.
BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn);
