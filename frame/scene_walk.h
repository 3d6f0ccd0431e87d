#pragma once
// Walking what the host's scene and reference system hold: the nodes under a node, the
// dependents of a target and the modifiers on a node's stack, through the host's own
// enumerations.

#include <functional>
#include <vector>

class INode;
class Modifier;
class ReferenceMaker;
class ReferenceTarget;

// Visits every node below node (not node itself), depth-first in child order.
void WalkNodes(INode* node, const std::function<void(INode*)>& visit);

// The makers referencing a target, in the host's order, each once. A list taken up front,
// so a visit may change the target's dependents.
std::vector<ReferenceMaker*> DependentsOf(ReferenceTarget* target);

// The modifiers of a node's stack by index (0 = top, applied last): none for a node whose
// object is not a modifier stack; null outside the stack.
int NumNodeModifiers(INode* node);
Modifier* GetNodeModifier(INode* node, int index);
// Whether the node's stack holds mod.
bool NodeHasModifier(INode* node, Modifier* mod);
