/*
 * Gives callers direct access to the host's scene and reference system: a recursive walk over a
 * node's descendants, a list of a target's dependents taken in one pass, and index-based access to
 * the modifiers on a node's stack. Modifier access goes through StackOf, so a node whose object
 * reference is not a derived object reads as having no modifiers.
 */
#include "frame/scene_walk.h"

#include <inode.h>
#include <maxapi.h>
#include <modstack.h>
#include <ref.h>

namespace {

IDerivedObject* StackOf(INode* node) {
    Object* obj = node != nullptr ? node->GetObjectRef() : nullptr;
    // Only a derived object carries a modifier stack, and any other object yields null here.
    if (obj == nullptr || obj->SuperClassID() != GEN_DERIVOB_CLASS_ID) return nullptr;
    return static_cast<IDerivedObject*>(obj);
}

}  // namespace

void WalkNodes(INode* node, const std::function<void(INode*)>& visit) {
    if (node == nullptr) return;
    for (int i = 0; i < node->NumberOfChildren(); ++i) {
        INode* child = node->GetChildNode(i);
        if (child == nullptr) continue;
        visit(child);
        WalkNodes(child, visit);
    }
}

std::vector<ReferenceMaker*> DependentsOf(ReferenceTarget* target) {
    std::vector<ReferenceMaker*> makers;
    if (target == nullptr) return makers;
    DependentIterator it(target);
    // Next answers null after the last dependent, which ends the loop.
    while (ReferenceMaker* maker = it.Next())
        makers.push_back(maker);
    return makers;
}

int NumNodeModifiers(INode* node) {
    IDerivedObject* stack = StackOf(node);
    return stack ? stack->NumModifiers() : 0;
}

Modifier* GetNodeModifier(INode* node, int index) {
    IDerivedObject* stack = StackOf(node);
    return stack ? stack->GetModifier(index) : nullptr;
}

bool NodeHasModifier(INode* node, Modifier* mod) {
    if (node == nullptr || mod == nullptr) return false;
    // FindModifier fills both indices, but only whether it found a derived object is used.
    int stackIndex = -1;
    int derivIndex = -1;
    return GetCOREInterface7()->FindModifier(*node, *mod, stackIndex, derivIndex) != nullptr;
}
