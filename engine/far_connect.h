#pragma once
// Far connect: joins the ends of one list's strokes across gaps up to the brush's link
// length and emits the joined chains again, split at sharp corners.

#include <cstdint>
#include <span>

#include "engine/chunk_array.h"
#include "engine/connection_result.h"
#include "engine/connection_settings.h"
#include "engine/thread_manager.h"

namespace Lnt4Lib {

// Appends s to the chain being built (reversed: s is walked from its last edge to its
// first, and its edges' links are turned around first).
void AppendStroke(StrokeRecord& chain, const StrokeRecord& s, bool reversed);

// Appends the far-connected strokes of in to out. fromIntersections has one flag per
// stroke of in (or is empty): set for strokes of intersection pieces, whose end pieces also
// belong to their second object.
void FarConnectStrokes(ChunkArray<StrokeRecord>& out, const ChunkArray<StrokeRecord>& in,
                       std::span<const std::uint8_t> fromIntersections,
                       const BrushLinkSettings& brushLinks, bool weld,
                       const ThreadProcessInfo& info);

}  // namespace Lnt4Lib
