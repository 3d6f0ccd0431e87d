#pragma once
// What the connection pass produces: strokes, chains of detected edge pieces, per line set
// half and brush slot. A stroke does not own its edges; it is valid only while the
// detection result it was built from lives.

#include <array>
#include <vector>

#include "engine/chunk_array.h"
#include "engine/connection_settings.h"
#include "engine/detection_result.h"
#include "engine/geometry.h"

namespace Lnt4Lib {

struct StrokeRecord {
    float length = 0.0f;    // sum of its edges' screen lengths
    bool closed = false;    // the chain returns to its first edge
    EdgeLink first;         // the first edge and the end at which the stroke starts
    EdgeLink last;          // the last edge and the end at which it stops
    Point2 startDirection;  // unit, pointing into the stroke
    Point2 endDirection;    // unit, pointing into the stroke
};

struct LineSetStrokes {
    std::array<ChunkArray<StrokeRecord>, BrushSlotCount> visible;  // by brush slot
    std::array<ChunkArray<StrokeRecord>, BrushSlotCount> hidden;
};

struct LineConnectionResult {
    std::vector<LineSetStrokes> lineSets;  // one per line set
};

}  // namespace Lnt4Lib
