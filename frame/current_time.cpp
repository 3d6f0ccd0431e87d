#include "frame/current_time.h"

#include "host/core/interface.h"

TimeValue CurrentTime() {
    Interface* core = GetCOREInterface();
    return core != nullptr ? core->GetTime() : 0;
}
