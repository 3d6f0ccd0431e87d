#pragma once
// The host's file open and save dialogs, which a parameter map's file buttons run. Nobody
// is at the keyboard, so each answers from the test's script; one that runs without a
// script is recorded as a dialog-script failure and throws host::UnscriptedDialogError, as
// an unscripted modal dialog does.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/base/win_types.h"

namespace host {

// What a file dialog was opened with.
struct FileDialogRequest {
    bool save = false;
    std::wstring title;      // the caption; empty for the system's own
    std::wstring fileTypes;  // "description|pattern|" pairs (parameter-map buttons)
    std::vector<std::pair<std::wstring, std::wstring>> filters;  // description, pattern
    std::wstring defaultExt;                                     // without the dot; empty for none
    std::wstring initialFile;  // what the file name field showed at the start
    DWORD flags = 0;           // OFN_ flags
    HWND owner = nullptr;      // recorded by RunFileDialog
    bool operator==(const FileDialogRequest&) const = default;
};

// The user picks `path` (any text, as typed into the dialog), or cancels (std::nullopt).
void ScriptFileDialog(std::optional<std::wstring> path);
std::size_t UnconsumedFileDialogScripts();
// Drops the script and the record of the last dialog.
void ClearFileDialogScripts();
// The last dialog opened, or nullopt when none was since the last clear.
std::optional<FileDialogRequest> LastFileDialog();

// Runs an open or save dialog owned by `parent`: the chosen path, or nullopt when cancelled.
std::optional<std::wstring> RunFileDialog(HWND parent, const FileDialogRequest& request);

}  // namespace host
