#pragma once
// The highlight shape editor's edits of a node list: inserting nodes in angle order,
// deleting them (never below three, and never leaving a gap of more than half a turn),
// switching node types with automatic handles, and keeping Bezier handles from crossing a
// neighbour's ray. They work on the nodes as values; the editor reads them from its
// ZWPolygonCtrl and writes them back in one undo step.

#include <span>
#include <utility>
#include <vector>

#include "engine/geometry.h"
#include "material/zw_polygon_ctrl.h"

// One node per entry, with its stored handles: handle0 the first (incoming) handle, handle1
// the second (used as the outgoing one by Bezier corner nodes only; a smooth node's outgoing
// handle mirrors its first).
using PolygonNodes = std::vector<PolygonNode>;
// One flag per node.
using NodeSelection = std::vector<bool>;

// The unit direction of an angle (0 up, clockwise on screen, y down) and a node's position.
Lnt4Lib::Point2 NodeDirection(float angle);
Lnt4Lib::Point2 NodePosition(const PolygonNode& node);
// The handles a node's outline segments use: (0, 0) for a corner node, the mirrored first
// handle as a Bezier smooth node's outgoing one.
Lnt4Lib::Point2 EffectiveIncomingHandle(const PolygonNode& node);
Lnt4Lib::Point2 EffectiveOutgoingHandle(const PolygonNode& node);
// How far handle v from point p may reach before it meets the ray of direction d: the factor
// that puts p + v on the ray, or 100000 when v runs parallel to it.
float HandleReach(Lnt4Lib::Point2 d, Lnt4Lib::Point2 p, Lnt4Lib::Point2 v);

// New nodes (angle in radians, radius) of one type, each inserted where its angle falls
// between two neighbours and selected alone with the others; then every node's handles are
// kept off its neighbours' rays.
void InsertNodes(PolygonNodes& nodes, NodeSelection& selection,
                 std::span<const std::pair<float, float>> values, int type);
// Deletes the listed nodes (strictly increasing indices); a corner node of radius 0.0001 then fills
// the middle of every gap of more than half a turn. False, changing nothing, when fewer
// than three nodes would remain or an index is out of order or range. The selection is
// cleared.
bool DeleteNodes(PolygonNodes& nodes, NodeSelection& selection, std::span<const int> indices);
// Gives every selected node the type (0 to 2; others are ignored); Bezier types also get
// automatic handles perpendicular to the bisector of the directions to the neighbours.
void SetNodesType(PolygonNodes& nodes, const NodeSelection& selection, int type);
// Shortens Bezier handles that would reach past the previous or next node's ray.
void ClampHandlesToNeighbours(PolygonNodes& nodes);
