#pragma once
// The host's macro recorder off for a scope: the many sets the plug-in makes on the user's
// behalf (a preset applied, zones moved) are not echoed as script lines.

#include <macrorec.h>

class MacroRecorderOff {
public:
    MacroRecorderOff() { macroRecorder->Disable(); }
    ~MacroRecorderOff() { macroRecorder->Enable(); }
    MacroRecorderOff(const MacroRecorderOff&) = delete;
    MacroRecorderOff& operator=(const MacroRecorderOff&) = delete;
};
