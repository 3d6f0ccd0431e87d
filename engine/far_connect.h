#pragma once
// Far connect: joins the ends of one list's strokes across gaps up to the brush's link
// length and emits the joined chains again, split at sharp corners.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/chunk_array.h"
#include "engine/connection_result.h"
#include "engine/connection_settings.h"
#include "engine/thread_manager.h"

namespace Lnt4Lib {

// Appends s to the chain being built (reversed: s is walked from its last edge to its
// first, and its edges' links are turned around first).
void AppendStroke(StrokeRecord& chain, const StrokeRecord& s, bool reversed);

// The chains far connect makes of one list's strokes, before any edge link changes: chain c
// is the strokes steps[chainStart[c]] to steps[chainStart[c + 1] - 1] in order, each as
// stroke * 2, plus 1 when walked from its last edge.
struct FarConnectPlan {
    std::vector<std::int32_t> steps;
    std::vector<std::int32_t> chainStart{0};
    std::vector<std::uint8_t> closed;  // per chain, it returns to its first stroke

    std::int32_t ChainCount() const { return static_cast<std::int32_t>(closed.size()); }
};

// Matches the ends of in and fills the plan (arguments as for FarConnectStrokes). The plan
// stays incomplete when the process is aborted.
void PlanFarConnect(FarConnectPlan& plan, const ChunkArray<StrokeRecord>& in,
                    std::span<const std::uint8_t> fromIntersections,
                    const BrushLinkSettings& brushLinks, bool weld, const ThreadProcessInfo& info);

// Joins chains first to last - 1 of the plan, writing their edges' links, and appends them
// as strokes split at sharp corners. Chains share no stroke, so ranges may run apart.
void JoinFarChains(std::vector<StrokeRecord>& out, const FarConnectPlan& plan,
                   const ChunkArray<StrokeRecord>& in, std::int32_t first, std::int32_t last,
                   float splitCosine);

// Appends the far-connected strokes of in to out. fromIntersections has one flag per
// stroke of in (or is empty): set for strokes of intersection pieces, whose end pieces also
// belong to their second object.
void FarConnectStrokes(ChunkArray<StrokeRecord>& out, const ChunkArray<StrokeRecord>& in,
                       std::span<const std::uint8_t> fromIntersections,
                       const BrushLinkSettings& brushLinks, bool weld,
                       const ThreadProcessInfo& info);

}  // namespace Lnt4Lib
