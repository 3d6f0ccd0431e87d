#include "host/render/check_abort_callback.h"

#include "host/core/interface.h"
#include "host/core/render_state.h"
#include "host/pb2/param_block_desc2.h"

FPInterfaceDesc* CheckAbortCallback::GetDesc() {
    // Built on first use, so it registers after the registry exists; it lives until exit.
    // clang-format off
    static FPInterfaceDesc desc(
        CHECK_ABORT_CALLBACK_INTERFACE, L"CheckAbortCallback", 0, nullptr, FP_MIXIN,
        CheckFunction, L"check", 0, TYPE_BOOL, 0, 0,
        ProgressFunction, L"progress", 0, TYPE_BOOL, 0, 2,
            L"done", 0, TYPE_INT,
            L"total", 0, TYPE_INT,
        SetTitleFunction, L"setTitle", 0, TYPE_VOID, 0, 1,
            L"title", 0, TYPE_STRING,
        p_end);
    // clang-format on
    return &desc;
}

namespace host {

void ScriptedAbortCallback::AbortAtCheck(int k) {
    std::lock_guard lock(mutex);
    abortAt = k;
}

int ScriptedAbortCallback::CheckCount() const {
    std::lock_guard lock(mutex);
    return checks;
}

std::vector<ScriptedAbortCallback::ProgressCall> ScriptedAbortCallback::ProgressCalls() const {
    std::lock_guard lock(mutex);
    return progress;
}

std::vector<std::wstring> ScriptedAbortCallback::Titles() const {
    std::lock_guard lock(mutex);
    return titles;
}

BOOL ScriptedAbortCallback::Check() {
    std::lock_guard lock(mutex);
    ++checks;
    bool aborted = (abortAt > 0 && checks >= abortAt) || GetCOREInterface()->GetCancel();
    return aborted ? TRUE : FALSE;
}

BOOL ScriptedAbortCallback::Progress(int done, int total) {
    std::lock_guard lock(mutex);
    progress.push_back({done, total});
    return FALSE;
}

void ScriptedAbortCallback::SetTitle(const MCHAR* title) {
    std::lock_guard lock(mutex);
    titles.emplace_back(title ? title : L"");
}

}  // namespace host
