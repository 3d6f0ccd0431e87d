#include "host/ui/file_dialog.h"

#include <deque>

#include "host/win/dialog.h"

namespace host {
namespace {

struct FileDialogScripts {
    std::deque<std::optional<std::wstring>> answers;
    std::optional<FileDialogRequest> last;
};

FileDialogScripts& Scripts() {
    static FileDialogScripts s;
    return s;
}

}  // namespace

void ScriptFileDialog(std::optional<std::wstring> path) {
    Scripts().answers.push_back(std::move(path));
}

std::size_t UnconsumedFileDialogScripts() {
    return Scripts().answers.size();
}

void ClearFileDialogScripts() {
    Scripts() = FileDialogScripts{};
}

std::optional<FileDialogRequest> LastFileDialog() {
    return Scripts().last;
}

std::optional<std::wstring> RunFileDialog(HWND /*parent*/, const FileDialogRequest& request) {
    FileDialogScripts& s = Scripts();
    s.last = request;
    if (s.answers.empty())
        FailUnscriptedDialog(request.save ? "file save dialog without a script"
                                          : "file open dialog without a script");
    std::optional<std::wstring> answer = std::move(s.answers.front());
    s.answers.pop_front();
    return answer;
}

}  // namespace host
