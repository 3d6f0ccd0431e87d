#pragma once
// The display override: values an outside plug-in of the host may publish to replace the
// toon colours in viewports and renders. Module-wide; its reader refreshes it before each
// render, so render threads only read it.

#include <array>

#include "host/base/geom.h"

struct DisplayOverride {
    int viewportSwitch = 0;
    int renderSwitch = 0;  // non-zero: renders outside the material editor use the colours
    std::array<Color, 4> zoneColors{};  // zones beyond the fourth take the fourth
    Color hiColor;
};

// All off until an outside interface publishes values.
const DisplayOverride& GetDisplayOverride();
void SetDisplayOverride(const DisplayOverride& values);
