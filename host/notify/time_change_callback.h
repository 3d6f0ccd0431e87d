#pragma once
// Time-change callbacks: told whenever the host's current time changes.

#include <cstddef>

#include "host/base/max_types.h"

class TimeChangeCallback {
public:
    virtual ~TimeChangeCallback() = default;
    virtual void TimeChanged(TimeValue t) = 0;
};

namespace host {
// The core interface forwards its Register/UnRegisterTimeChangeCallback here.
// A callback is registered at most once; unregistering an unknown one does nothing.
void RegisterTimeChangeCallback(TimeChangeCallback* cb);
void UnRegisterTimeChangeCallback(TimeChangeCallback* cb);
// Called by the host's set-time operation; delivery is in registration order and
// tolerates (un)registration from inside a callback.
void BroadcastTimeChange(TimeValue t);
std::size_t TimeChangeCallbackCount();
}  // namespace host
