#pragma once
// What a line-functions material asks of the lines of the surfaces it is assigned to,
// resolved against the current frame render info: intersection lines off, hidden lines
// shown through the material (for every object or only for listed targets), hidden lines
// of listed targets masked, and line colours replaced per edge kind.

#include <vector>

#include <maxtypes.h>

#include "engine/detection_settings.h"
#include "engine/draw_settings.h"

class Lnt4MtlLine;

struct LineFunctionInfo {
    bool isectDisable = false;
    bool maskingDisable = false;
    // By render object of the current frame render info; empty when no listed target
    // meets a render object in this frame.
    std::vector<Lnt4Lib::NodeMaskEntry> maskingOffTargets;
    std::vector<Lnt4Lib::NodeMaskEntry> maskHiddenLinesTargets;
    // Colours and amounts (0 to 1) by edge kind; amount 0 where the kind's switch is off.
    Lnt4Lib::LineFunctionColors colors;
};

// Fills info from the material at t; without a material info keeps its defaults.
void GetLineFunctionInfo(Lnt4MtlLine* mtl, LineFunctionInfo& info, TimeValue t);
