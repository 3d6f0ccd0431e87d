#include "host/render/check_abort_callback.h"

#include "host/core/interface.h"
#include "host/core/render_state.h"

namespace {

constexpr FunctionID CheckFunction = 0;
constexpr FunctionID ProgressFunction = 1;
constexpr FunctionID SetTitleFunction = 2;

}  // namespace

FPInterfaceDesc* CheckAbortCallback::GetDesc() {
    // Built on first use, so it registers after the registry exists; it lives until exit.
    static FPInterfaceDesc desc(
        CHECK_ABORT_CALLBACK_INTERFACE, L"CheckAbortCallback", 0, nullptr, FP_MIXIN,
        {{CheckFunction, L"check", 0, TYPE_BOOL, 0, {}},
         {ProgressFunction,
          L"progress",
          0,
          TYPE_BOOL,
          0,
          {{L"done", 0, TYPE_INT}, {L"total", 0, TYPE_INT}}},
         {SetTitleFunction, L"setTitle", 0, TYPE_VOID, 0, {{L"title", 0, TYPE_STRING}}}});
    return &desc;
}

FPStatus CheckAbortCallback::Dispatch(FunctionID fid, TimeValue /*t*/, FPValue& result,
                                      FPParams* params) {
    auto arg = [&](int i) -> const FPValue* {
        return params && i < params->params.Count() ? &params->params[i] : nullptr;
    };
    switch (fid) {
        case CheckFunction:
            result.LoadBool(Check() != FALSE);
            return FPS_OK;
        case ProgressFunction: {
            const FPValue* done = arg(0);
            const FPValue* total = arg(1);
            if (!done || !total) return FPS_FAIL;
            result.LoadBool(Progress(done->i, total->i) != FALSE);
            return FPS_OK;
        }
        case SetTitleFunction: {
            const FPValue* title = arg(0);
            if (!title) return FPS_FAIL;
            SetTitle(title->s.c_str());
            result = FPValue{};
            return FPS_OK;
        }
        default:
            return FPS_NO_SUCH_FUNCTION;
    }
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
