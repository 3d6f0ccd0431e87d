#pragma once
// What the detection pass finds: screen-space edge pieces per line set half, render object
// and edge kind, and the intersection lines of the object pairs that have any. The connection
// pass links the pieces into chains in place, so strokes point into this result.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/chunk_array.h"
#include "engine/edge_kind.h"
#include "engine/geometry.h"

namespace Lnt4Lib {

struct DetectedEdge;

// One end of an edge piece: the piece and end 0 (start) or 1 (end). Empty when edge is
// null.
struct EdgeLink {
    DetectedEdge* edge = nullptr;
    std::int32_t end = 0;
    bool operator==(const EdgeLink&) const = default;
};

struct DetectedEdge {
    EdgeKind kind = EdgeKind::Outline;
    Point2 start;           // image pixels
    Point2 end;
    float startDepth = 0.0f;  // camera-space z after near/far clipping
    float endDepth = 0.0f;
    std::int32_t objectIndex = 0;
    std::int32_t faceIndex = 0;    // the face that decided the piece's line set
    float length = 0.0f;           // screen length, pixels
    Point2 direction{1.0f, 0.0f};  // unit, start to end; (1, 0) for length 0
    EdgeLink next;                 // written by the connection pass
    EdgeLink previous;
};

// A piece of an intersection line (kind 2).
struct IntersectionEdge : DetectedEdge {
    std::int32_t side = 0;  // 1: measured on the second object's face
    std::int32_t lineSet = 0;
    std::int32_t otherObject = -1;  // -1 when none
    std::int32_t otherFace = 0;     // meaningful only with otherObject
};

// The intersection lines of one object pair. Only pairs that found lines keep one, in the
// order of their objects: thousands of stacked copies pair with each other, and a record
// for each would cost memory by the square of their number.
struct IntersectionRecord {
    std::int32_t firstObject = 0;
    std::int32_t secondObject = 0;  // equal to firstObject for self-intersection
    ChunkArray<IntersectionEdge> visibleEdges;
    ChunkArray<IntersectionEdge> hiddenEdges;
};

struct ObjectEdges {
    std::array<ChunkArray<DetectedEdge>, EdgeKindCount> edges;  // by EdgeKind
};

struct LineSetEdges {
    std::vector<ObjectEdges> visible;  // one per render object
    std::vector<ObjectEdges> hidden;
};

// Not copyable: the links between its pieces point into this very result.
struct LineDetectionResult {
    std::vector<LineSetEdges> lineSets;             // one per line set
    std::vector<IntersectionRecord> intersections;  // by firstObject, then secondObject

    LineDetectionResult() = default;
    LineDetectionResult(const LineDetectionResult&) = delete;
    LineDetectionResult& operator=(const LineDetectionResult&) = delete;
    LineDetectionResult(LineDetectionResult&&) = default;
    LineDetectionResult& operator=(LineDetectionResult&&) = default;
};

}  // namespace Lnt4Lib
