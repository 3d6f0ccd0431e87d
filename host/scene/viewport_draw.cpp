#include "host/scene/viewport_draw.h"

#include "host/scene/modifier_stack.h"
#include "host/scene/scene.h"
#include "host/scene/viewport.h"

namespace host {

namespace {

// Runs draw(modifier, its context) for every modifier of the node's stack being edited.
template <class Draw>
void ForEditedModifiers(INode* node, Draw draw) {
    for (int i = 0; i < NumModifiers(node); ++i) {
        Modifier* mod = GetModifier(node, i);
        ModContext* mc = nullptr;
        if (mod && mod->TestAFlag(A_MOD_BEING_EDITED) && FindModifier(node, mod, nullptr, &mc))
            draw(*mod, mc);
    }
}

}  // namespace

void DrawViewport(ViewExp& vpt, TimeValue t) {
    WalkNodes(SceneRoot(), [&](INode* node) {
        // A hidden node shows nothing, not even its edited modifiers' gizmos.
        if (node->IsNodeHidden()) return;
        if (Object* obj = node->EvalWorldState(t).obj) obj->Display(t, node, &vpt, 0);
        ForEditedModifiers(
            node, [&](Modifier& mod, ModContext* mc) { mod.Display(t, node, &vpt, 0, mc); });
    });
}

Box3 NodeWorldBox(INode* node, TimeValue t, ViewExp& vpt) {
    Box3 box;
    if (node == nullptr) return box;
    if (Object* obj = node->EvalWorldState(t).obj) obj->GetWorldBoundBox(t, node, &vpt, box);
    ForEditedModifiers(
        node, [&](Modifier& mod, ModContext* mc) { mod.GetWorldBoundBox(t, node, &vpt, box, mc); });
    return box;
}

}  // namespace host
