#include "host/ui/host_dialogs.h"

#include <deque>

#include "host/core/core_interface.h"
#include "host/core/interface.h"
#include "host/win/dialog.h"

namespace {

struct BrowserAnswer {
    std::optional<MtlBase*> pick;
    bool isNew = true;
};

struct DialogScripts {
    std::deque<std::optional<std::vector<INode*>>> selectByName;
    std::deque<BrowserAnswer> browser;
    DWORD lastBrowseFlags = 0;
};

DialogScripts& TheDialogScripts() {
    static DialogScripts s;
    return s;
}

}  // namespace

namespace host {

void ScriptSelectByName(std::optional<std::vector<INode*>> chosen) {
    TheDialogScripts().selectByName.push_back(std::move(chosen));
}

void ScriptMaterialBrowser(std::optional<MtlBase*> pick, bool isNew) {
    TheDialogScripts().browser.push_back({pick, isNew});
}

std::size_t UnconsumedHostDialogScripts() {
    return TheDialogScripts().selectByName.size() + TheDialogScripts().browser.size();
}

void ClearHostDialogScripts() {
    TheDialogScripts() = DialogScripts{};
}

DWORD LastBrowseFlags() {
    return TheDialogScripts().lastBrowseFlags;
}

BOOL RunSelectByName(HitByNameDlgCallback* callback) {
    if (!callback) return FALSE;
    auto& queue = TheDialogScripts().selectByName;
    if (queue.empty()) FailUnscriptedDialog("select-by-name dialog without a script");
    std::optional<std::vector<INode*>> answer = std::move(queue.front());
    queue.pop_front();
    if (!answer) return FALSE;
    INodeTab chosen;
    for (INode* node : *answer) {
        if (!node || (callback->useFilter() && !callback->filter(node))) continue;
        chosen.Append(1, &node);
        if (callback->singleSelect()) break;
    }
    if (callback->useProc()) callback->proc(chosen);
    return TRUE;
}

MtlBase* RunMaterialBrowser(HWND /*parent*/, DWORD flags, BOOL& newMat, BOOL& cancel) {
    TheDialogScripts().lastBrowseFlags = flags;
    auto& queue = TheDialogScripts().browser;
    if (queue.empty()) FailUnscriptedDialog("material browser without a script");
    const BrowserAnswer answer = queue.front();
    queue.pop_front();
    cancel = answer.pick ? FALSE : TRUE;
    newMat = answer.pick && *answer.pick && answer.isNew ? TRUE : FALSE;
    return answer.pick ? *answer.pick : nullptr;
}

}  // namespace host

BOOL host::CoreInterface::DoHitByNameDialog(HitByNameDlgCallback* callback) {
    return host::RunSelectByName(callback);
}

MtlBase* host::CoreInterface::DoMaterialBrowseDlg(HWND parent, DWORD flags, BOOL& newMat,
                                                  BOOL& cancel) {
    return host::RunMaterialBrowser(parent, flags, newMat, cancel);
}
