#pragma once
// Chaining of detected edge pieces into strokes: the first phase joins coincident ends of
// one object's pieces, the second the ends of one object pair's intersection pieces that
// lie within a tolerance. Finished chains are emitted as strokes, split at corners that
// turn more than the brush's split angle.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/chunk_array.h"
#include "engine/connection_result.h"
#include "engine/connection_settings.h"
#include "engine/detection_result.h"
#include "engine/edge_kind.h"
#include "engine/geometry.h"
#include "engine/scene_view.h"
#include "engine/thread_manager.h"

namespace Lnt4Lib {

// Strokes shorter than this (pixels) are never split, and no split leaves a shorter piece.
constexpr float MinSplitLength = 3.0f;

// Scratch of one interior vertex of a chain being split.
struct CornerEntry {
    Point2 forward;      // unit, from the vertex along the chain
    Point2 backward;     // unit, from the vertex back along the chain
    float score = 0.0f;  // -(forward . backward): 1 straight, lower the sharper the turn
};

enum class StrokeWalk : int { Next = 0, Previous = 1 };

// cos of the split angle, in single precision as the brush settings give it.
float SplitCosine(float strokeSplitAngleDeg);

// The unit vector from from's end to the point the given distance along the chain, walking
// the next or previous links; (1, 0) when the two points coincide.
Point2 DirectionAlongStroke(const EdgeLink& from, StrokeWalk towards, float distance);

void SetStrokeEndDirections(StrokeRecord& chain);

// Parts of a chain find their split corner by walking from their start to their end; a long
// zigzag split at every other corner so cost the square of its length. Once the walks of
// one chain have taken this many steps beyond twice its corners, the rest of its parts find
// their corner through an index. Chains that split a few times never build it.
constexpr std::int64_t IndexedSplitSteps = 512;

// Appends the open chain as strokes, split at the corners (one per interior vertex, in chain
// order, as EmitStroke computes them) that turn more than splitCosine allows. indexAfter:
// the steps walked before the index is built (-1: IndexedSplitSteps beyond twice the
// corners). steps, when given, gains the edges walked.
void SplitStrokeAtCorners(std::vector<StrokeRecord>& strokes, const StrokeRecord& whole,
                          float splitCosine, const std::vector<CornerEntry>& corners,
                          std::int64_t indexAfter = -1, std::int64_t* steps = nullptr);

// Appends the linked chain (length, closed, first and last set) as one or more strokes.
// Job outputs are plain vectors: most jobs emit a handful of strokes, and a 256-stroke
// chunk per job would cost far more memory than the strokes.
void EmitStroke(std::vector<StrokeRecord>& strokes, StrokeRecord chain, float splitCosine,
                std::vector<CornerEntry>& corners);

// First phase: chains the pieces of the kinds in kindMask of one object for one brush.
void ChainObjectEdges(std::vector<StrokeRecord>& strokes, ObjectEdges& edgesByKind,
                      const BrushLinkSettings& brushLinks,
                      const std::array<bool, EdgeKindCount>& kindMask,
                      const ThreadProcessInfo& info);

// Second phase: chains one half of one pair's intersection pieces and makes every piece of
// a chain name the object that carries most of the chain first. splitCosines has one entry
// per line set; a piece naming another line set is invalid input.
void ChainIntersectionEdges(std::vector<StrokeRecord>& strokes, ChunkArray<IntersectionEdge>& edges,
                            const SceneView& view, std::int32_t objectA, std::int32_t objectB,
                            std::vector<float> splitCosines, const ThreadProcessInfo& info);

}  // namespace Lnt4Lib
