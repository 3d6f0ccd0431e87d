#pragma once
// The advanced settings' values for one frame, as the material's update caches them for
// the toon shading (percentages as fractions). The light strength table and its built
// flag stay with the advanced settings material, because render threads build them.

#include <array>

#include <geom.h>

class ZWPolygonCtrl;

struct MtlExValues {
    float gradOffsetAmount = 1.0f;
    int gradOffsetEnable = 0;  // off with amount 0 or no map
    float gradOffsetMapOffset = -0.5f;
    int sblendEnable = 0;
    Color sblendColor;
    float sblendMapOpacity = 1.0f;
    int sblendMapEnable = 0;
    int sblendMode = 0;  // blend mode number 0..15; -1 (blends nothing) for a stored number outside
    float sblendAmount = 1.0f;
    int lightColEnable = 0;
    int lightColBlend = 0;  // blend mode number 0..15; -1 as sblendMode
    float lightcolAmount = 1.0f;
    std::array<int, 8> lightcolZoneIDs{1, 1, 1, 1, 1, 1, 1, 1};  // switch per zone ID 1..8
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

    bool operator==(const MtlExValues&) const = default;
};

// What the toon material shades with when its advanced settings slot holds none: every
// field zero, so no shadow blend, gradation offset, light colour, design or zone
// anti-aliasing.
constexpr MtlExValues ZeroMtlExValues() {
    MtlExValues v;
    v.gradOffsetAmount = 0.0f;
    v.gradOffsetMapOffset = 0.0f;
    v.sblendMapOpacity = 0.0f;
    v.sblendAmount = 0.0f;
    v.lightcolAmount = 0.0f;
    v.lightcolZoneIDs = {};
    v.lightColReplaceAmount = 0.0f;
    v.hiDesignAngle = 0.0f;
    v.zoneAntiIntensity = 0.0f;
    return v;
}
