#pragma once
// What the detection pass is asked to find: margins of the detection area, the edge kinds
// of every line set half, per-object line-set membership and masking, and clip planes.
// Equality decides whether a cached detection result is reused.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/edge_kind.h"

namespace Lnt4Lib {

// One half (visible or hidden) of a line set.
struct EdgeKindFlags {
    std::array<bool, EdgeKindCount> kindEnabled{};  // kinds 8 and 9 stay false
    bool openEdgeOutline = true;
    bool groupOutline = true;
    bool openEdgeObject = true;
    bool selfIsect = true;
    float cosNormalMin = -1.0f;  // cosine of the minimum normal angle
    float cosNormalMax = -1.0f;

    // Options of a switched-off kind never make two halves differ.
    bool operator==(const EdgeKindFlags& other) const;
};

// Default: nothing detected, which is also what a disabled line set contributes.
struct LineSetEdgeFlags {
    EdgeKindFlags visible;
    EdgeKindFlags hidden;
    bool maskHiddenLinesOfOtherLinesets = false;

    bool operator==(const LineSetEdgeFlags& other) const;
};

struct NodeMaskEntry {
    bool wholeNode = false;         // the whole render object is a target
    std::vector<bool> materialIds;  // by material id of that object
    bool operator==(const NodeMaskEntry&) const = default;
};

// One per render object, in scene order.
struct ObjectDetectionSettings {
    std::int32_t lineSetIndex = -1;              // lowest owning line set, -1 when none
    std::vector<std::int32_t> materialLineSets;  // by material slot; empty when unused
    std::vector<bool> isectDisabled;             // by material slot
    std::vector<bool> maskingDisabled;           // by material slot
    std::vector<std::vector<NodeMaskEntry>> maskingOffTargets;       // slot, then object
    std::vector<std::vector<NodeMaskEntry>> maskHiddenLinesTargets;  // slot, then object
    std::int32_t groupId = -1;  // same for objects under one outermost group head

    bool operator==(const ObjectDetectionSettings&) const = default;
};

// A clip plane a x + b y + c z + d of a reflection/refraction map render.
struct ClipPlane {
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;

    bool operator==(const ClipPlane& other) const;
};

struct LineDetectionSettings {
    // The detection area extends this many pixels beyond each side of the image.
    float marginXMin = 0.0f;
    float marginXMax = 0.0f;
    float marginYMin = 0.0f;
    float marginYMax = 0.0f;
    std::vector<LineSetEdgeFlags> lineSetEdgeFlags;       // one per line set
    std::vector<ObjectDetectionSettings> objectSettings;  // exactly one per scene object
    std::vector<ClipPlane> clipPlanes;                    // empty unless a map render

    bool operator==(const LineDetectionSettings& other) const;
};

}  // namespace Lnt4Lib
