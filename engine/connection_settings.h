#pragma once
// How detected edges are chained into strokes: the brush slot of every edge kind and the
// split angle and link length of every brush slot, per line set half. Equality decides
// whether a cached connection result is reused.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/edge_kind.h"

namespace Lnt4Lib {

constexpr int BrushSlotCount = 10;

struct BrushLinkSettings {
    float strokeSplitAngle = 90.0f;  // degrees
    float linkLength = 2.0f;         // pixels

    bool operator==(const BrushLinkSettings& other) const;
};

// Brush slots number a half's distinct brushes 0, 1, 2, ... in order of first use over
// kinds 0 to 9; a kind without a brush keeps slot 0.
struct LineSetConnectSettings {
    std::array<std::int32_t, EdgeKindCount> visibleBrushIndex{};  // by EdgeKind
    std::array<std::int32_t, EdgeKindCount> hiddenBrushIndex{};
    std::array<BrushLinkSettings, BrushSlotCount> visibleBrushLinks{};  // by brush slot
    std::array<BrushLinkSettings, BrushSlotCount> hiddenBrushLinks{};
    bool weldEdgesBetweenObjects = false;

    bool operator==(const LineSetConnectSettings& other) const;
};

// One entry per line set.
struct LineConnectionSettings {
    std::vector<LineSetConnectSettings> lineSets;

    bool operator==(const LineConnectionSettings&) const = default;
};

// Multiplies every link length by the factor (relative line sizes); angles stay.
void ScaleLineConnectionSettings(LineConnectionSettings& settings, float factor);

}  // namespace Lnt4Lib
