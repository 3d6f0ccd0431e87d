#pragma once
// The host's macro recorder. Plug-in code switches it off around writes that must not
// be echoed as script; switching nests, so it records again only after as many Enable
// calls as there were Disable calls. It emits no script lines here.

#include "host/base/win_types.h"

class MacroRecorder {
public:
    MacroRecorder(const MacroRecorder&) = delete;
    MacroRecorder& operator=(const MacroRecorder&) = delete;
    virtual ~MacroRecorder() = default;

    virtual void Disable() = 0;
    // An Enable without a matching Disable changes nothing.
    virtual void Enable() = 0;
    virtual BOOL Enabled() = 0;

protected:
    MacroRecorder() = default;
};

// The host's one recorder (host::HostMacroRecorder), as scripts reach it.
extern MacroRecorder* macroRecorder;

namespace host {

bool MacroRecorderEnabled();
// How many Disable calls are not yet matched by an Enable.
int MacroRecorderDisableDepth();
// Back to enabled (ResetCore).
void ResetMacroRecorder();

}  // namespace host
