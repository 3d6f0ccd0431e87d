#include "line/lineset_rollouts.h"

LinesetRolloutMaps CreateLinesetRollouts(IRendParams* /*ip*/, Lnt4Lineset* /*lineset*/,
                                         LinesetRolloutOwner* /*owner*/) {
    return {};
}

void DestroyLinesetRollouts(LinesetRolloutMaps& maps) {
    maps = {};
}

void UpdateLinesetRolloutHalf(const LinesetRolloutMaps& /*maps*/) {}
