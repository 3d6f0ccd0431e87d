#include "host/ui/file_dialog.h"

#include <deque>

#include "host/win/dialog.h"

namespace host {
namespace {

struct FileDialogScripts {
    std::deque<std::optional<std::wstring>> answers;
    std::optional<FileDialogRequest> last;
};

FileDialogScripts& TheFileDialogScripts() {
    static FileDialogScripts s;
    return s;
}

}  // namespace

void ScriptFileDialog(std::optional<std::wstring> path) {
    TheFileDialogScripts().answers.push_back(std::move(path));
}

std::size_t UnconsumedFileDialogScripts() {
    return TheFileDialogScripts().answers.size();
}

void ClearFileDialogScripts() {
    TheFileDialogScripts() = FileDialogScripts{};
}

std::optional<FileDialogRequest> LastFileDialog() {
    return TheFileDialogScripts().last;
}

std::optional<std::wstring> RunFileDialog(HWND parent, const FileDialogRequest& request) {
    FileDialogScripts& s = TheFileDialogScripts();
    s.last = request;
    s.last->owner = parent;
    if (s.answers.empty())
        FailUnscriptedDialog(request.save ? "file save dialog without a script"
                                          : "file open dialog without a script");
    std::optional<std::wstring> answer = std::move(s.answers.front());
    s.answers.pop_front();
    return answer;
}

}  // namespace host
