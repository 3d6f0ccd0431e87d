#include "host/core/macro_recorder.h"

#include "host/ref/hold.h"

namespace {
int disableDepth = 0;  // user-interface thread only
}  // namespace

namespace host {

class HostMacroRecorder final : public MacroRecorder {
public:
    void Disable() override { ++disableDepth; }
    void Enable() override {
        if (disableDepth > 0) --disableDepth;
    }
    BOOL Enabled() override { return disableDepth == 0 ? TRUE : FALSE; }
};

}  // namespace host

namespace {

MacroRecorder& TheMacroRecorder() {
    static host::HostMacroRecorder recorder;
    return recorder;
}

}  // namespace

MacroRecorder* macroRecorder = &TheMacroRecorder();

namespace {

// SuspendAll lives in the reference layer, below the core, so it reaches the recorder
// through a hook installed when the host library loads.
void SuspendRecorder(bool suspend) {
    if (suspend)
        macroRecorder->Disable();
    else
        macroRecorder->Enable();
}

[[maybe_unused]] const bool suspendHookInstalled =
    (host::SetMacroRecorderSuspendHook(&SuspendRecorder), true);

}  // namespace

namespace host {

bool MacroRecorderEnabled() {
    return disableDepth == 0;
}
int MacroRecorderDisableDepth() {
    return disableDepth;
}
void ResetMacroRecorder() {
    disableDepth = 0;
}

}  // namespace host
