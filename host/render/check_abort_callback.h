#pragma once
// The abort callback the host hands to render effects: asked whether to stop, told the
// progress and a title. Scripts reach the same three calls through the function-published
// mixin (functions "check", "progress" and "setTitle").

#include <mutex>
#include <string>
#include <vector>

#include "host/base/win_types.h"
#include "host/pb2/function_publishing.h"

inline constexpr Interface_ID CHECK_ABORT_CALLBACK_INTERFACE{0x5CA1AB07, 0x1B2E4D60};

class CheckAbortCallback : public FPMixinInterface {
public:
    virtual BOOL Check() = 0;
    // Answers TRUE when the render should stop.
    virtual BOOL Progress(int done, int total) = 0;
    virtual void SetTitle(const MCHAR* title) = 0;

    FPInterfaceDesc* GetDesc() override;

    enum : FunctionID { CheckFunction = 0, ProgressFunction = 1, SetTitleFunction = 2 };
    // check () -> bool, progress (done, total) -> bool, setTitle (text).
    BEGIN_FUNCTION_MAP
    FN_0(CheckFunction, TYPE_BOOL, Check)
    FN_2(ProgressFunction, TYPE_BOOL, Progress, TYPE_INT, TYPE_INT)
    VFN_1(SetTitleFunction, SetTitle, TYPE_STRING)
    END_FUNCTION_MAP
};

namespace host {

// The host's own abort callback, scriptable in tests: it aborts at the k-th Check (counting
// from 1) and from then on, or whenever the host's cancel state is set, and it records
// every progress and title call. Calls may come from several threads.
class ScriptedAbortCallback : public CheckAbortCallback {
public:
    struct ProgressCall {
        int done = 0;
        int total = 0;
        bool operator==(const ProgressCall&) const = default;
    };

    // 0 never aborts on its own.
    void AbortAtCheck(int k);
    int CheckCount() const;
    std::vector<ProgressCall> ProgressCalls() const;
    std::vector<std::wstring> Titles() const;

    BOOL Check() override;
    BOOL Progress(int done, int total) override;
    void SetTitle(const MCHAR* title) override;

private:
    mutable std::mutex mutex;  // guards everything below
    int abortAt = 0;
    int checks = 0;
    std::vector<ProgressCall> progress;
    std::vector<std::wstring> titles;
};

}  // namespace host
