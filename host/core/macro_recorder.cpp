#include "host/core/macro_recorder.h"

namespace {
int disableDepth = 0;  // user-interface thread only
}  // namespace

MacroRecorder& HostMacroRecorder() {
    static MacroRecorder recorder;
    return recorder;
}

MacroRecorder* const macroRecorder = &HostMacroRecorder();

void MacroRecorder::Disable() {
    ++disableDepth;
}

void MacroRecorder::Enable() {
    if (disableDepth > 0) --disableDepth;
}

BOOL MacroRecorder::Enabled() {
    return disableDepth == 0 ? TRUE : FALSE;
}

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
