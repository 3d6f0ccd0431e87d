#pragma once
// The host's render state on the core interface: the scene's render effect list, the
// render settings the plug-in reads, the render-abort request and the host's cancel
// state. The Interface members are declared in host/core/interface.h.

#include "host/base/win_types.h"

class Effect;

// Render time output types, as GetRendTimeType answers them.
inline constexpr int REND_TIMESINGLE = 1;   // the current frame only
inline constexpr int REND_TIMESEGMENT = 2;  // the active time segment
inline constexpr int REND_TIMERANGE = 3;    // a range of frames
inline constexpr int REND_TIMEPICKUP = 4;   // a list of frames

namespace host {

// Refused (false, nothing changes) outside REND_TIMESINGLE..REND_TIMEPICKUP.
bool SetRendTimeType(int type);
// Refused (false) unless aspect is a finite number above 0.
bool SetRendImageAspect(float aspect);
void SetCancel(bool cancel);
// Whether someone asked the host to abort the current render; the render loop clears it
// when a render starts.
bool RenderAbortRequested();
void ClearRenderAbort();

// Empties the effect list (effects nothing else holds are deleted) and the render
// element manager, and restores the defaults: single frame, aspect 4:3, no abort, not
// cancelled.
void ResetRenderState();

}  // namespace host
