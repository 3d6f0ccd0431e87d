#pragma once
// The host's drawing of the scene into a viewport: every shown node's evaluated object draws
// itself, then each modifier that the command panel edits draws over its node (how an
// edited modifier shows its gizmo or path), and the same parts make up a node's box.

#include "host/base/box3.h"
#include "host/base/max_types.h"

class INode;
class ViewExp;

namespace host {

// Draws every node of the scene at t, hidden ones aside, into the viewport's graphics window.
void DrawViewport(ViewExp& vpt, TimeValue t);
// What the node shows at t, in world space: its object's box extended by its edited
// modifiers; empty for a null node.
Box3 NodeWorldBox(INode* node, TimeValue t, ViewExp& vpt);

}  // namespace host
