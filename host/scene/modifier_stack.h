#pragma once
// The host's modifier services on nodes: one derived object per node holds the stack.

#include "host/scene/inode.h"
#include "host/scene/modifier.h"

// The parameter of NOTIFY_PRE_MODIFIER_DELETED: the node and the modifier leaving it.
struct NotifyModAddDelParam {
    INode* node = nullptr;
    Modifier* mod = nullptr;
    ModContext* mc = nullptr;
};

namespace host {

// Adds mod to the node's stack at index (0 = top, applied last); the node gets a derived
// object on its first modifier. Refused (false) for null arguments, a node without an
// object, or a modifier already on that node.
bool AddModifier(INode* node, Modifier* mod, int index = 0);
// Broadcasts NOTIFY_PRE_MODIFIER_DELETED with a NotifyModAddDelParam, then takes the
// modifier off the node's stack; the modifier is deleted when nothing else references
// it. False when the node does not hold it.
bool DeleteModifier(INode* node, Modifier* mod);
// The stack index of mod on the node (and its mod context), or false.
bool FindModifier(INode* node, Modifier* mod, int* index = nullptr, ModContext** mc = nullptr);
// The node's modifiers by stack index (0 = top); null outside the stack.
int NumModifiers(INode* node);
Modifier* GetModifier(INode* node, int index);
// The node whose object reference is, or is a stack over, base; null when none.
INode* FindNodeFromBaseObject(Object* base);

}  // namespace host
