#include "frame/current_time.h"

#include <maxapi.h>

TimeValue CurrentTime() {
    Interface* core = GetCOREInterface();
    return core != nullptr ? core->GetTime() : 0;
}
