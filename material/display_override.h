#pragma once
// The display override: values an outside plug-in of the host may publish to replace the
// toon colours in viewports and renders. Module-wide; its reader refreshes it before each
// render, so render threads only read it.

#include <array>

#include <geom.h>
#include <maxtypes.h>

struct NotifyInfo;

struct DisplayOverride {
    int viewportSwitch = 0;
    int renderSwitch = 0;  // non-zero: renders outside the material editor use the colours
    std::array<Color, 4> zoneColors{};  // zones beyond the fourth take the fourth
    Color hiColor;
};

// The outside interface that publishes the values: function 0 the viewport switch, 1 the
// render switch, 2 (zone colour number 0 to 3) a zone colour, 3 the highlight colour.
inline constexpr Interface_ID DisplayOverrideInterfaceId{0x61847EBF, 0x782705D5};

// The module's record; read through GetDisplayOverride, written by the functions below.
extern DisplayOverride DisplayOverrideRecord;

// All off until an outside interface publishes values. Inline: the toon shading reads the
// render switch for every sample.
inline const DisplayOverride& GetDisplayOverride() {
    return DisplayOverrideRecord;
}
void SetDisplayOverride(const DisplayOverride& values);

// The handler of host notification 20 (pre render), also run at every viewport shader
// manager request: each value the outside interface answers with success replaces the
// record's. The interface is looked up once, at the first call, and kept (also when the
// host has none); without it the record keeps its values.
void ReadViewportOverrideInterface(void* param, NotifyInfo* info);
