#pragma once
// The advanced settings' values for one frame, as the material's update caches them for
// the toon shading (percentages as fractions). The light strength table and its built
// flag stay with the advanced settings material, because render threads build them.

#include <array>

#include "host/base/geom.h"

class ZWPolygonCtrl;

struct MtlExValues {
    float gradOffsetAmount = 1.0f;
    int gradOffsetEnable = 0;  // off with amount 0 or no map
    float gradOffsetMapOffset = -0.5f;
    int sblendEnable = 0;
    Color sblendColor;
    float sblendMapOpacity = 1.0f;
    int sblendMapEnable = 0;
    int sblendMode = 0;  // blend mode number 0..15
    float sblendAmount = 1.0f;
    int lightColEnable = 0;
    int lightColBlend = 0;  // blend mode number 0..15
    float lightcolAmount = 1.0f;
    std::array<int, 8> lightcolZoneIDs{1, 1, 1, 1, 1, 1, 1, 1};  // zone IDs 1..8
    int lightColRelpaceEnable = 0;
    Color lightColRelpaceColor;
    float lightColReplaceAmount = 1.0f;
    int hiDesignEnable = 0;                  // off with amount 0
    float hiDesignAmount = 0.0f;             // 0 when the design is off
    float hiDesignAngle = 1.5707964f;        // radians, plus a quarter turn
    float zoneAntiIntensity = 0.75f;         // 0 when zone anti-aliasing is off
    ZWPolygonCtrl* hiDesignShape = nullptr;  // borrowed from the advanced settings
    int specificLightsEnable = 0;
    float specificTranspMapAmount = 0.0f;  // 0 when the map is off
};
