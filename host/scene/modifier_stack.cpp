#include "host/scene/modifier_stack.h"

#include "host/notify/notify.h"
#include "host/ref/hold.h"
#include "host/scene/derived_object.h"
#include "host/scene/scene.h"

namespace {

host::DerivedObject* DerivedOf(INode* node) {
    return node != nullptr ? dynamic_cast<host::DerivedObject*>(node->GetObjectRef()) : nullptr;
}

template <typename Pred>
INode* FindNode(INode* from, Pred pred) {
    for (int i = 0; i < from->NumberOfChildren(); ++i) {
        INode* child = from->GetChildNode(i);
        if (pred(child)) return child;
        if (INode* found = FindNode(child, pred)) return found;
    }
    return nullptr;
}

// A modifier put on or taken off a stack, as one undo record; the record keeps the modifier
// and the derived object alive while it may bring them back.
class StackEditRestore : public RestoreObj {
public:
    StackEditRestore(host::DerivedObject* derived, Modifier* mod, int index, bool added)
        : derived(derived),
          mod(mod),
          index(index),
          added(added),
          keepDerived(derived),
          keepMod(mod) {}
    void Restore(int /*isUndo*/) override { Apply(!added); }
    void Redo() override { Apply(added); }
    int Size() override { return 16; }
    std::wstring Description() override { return L"Modifier Stack Edit"; }

private:
    void Apply(bool add) {
        const int at = derived->FindModifier(mod);
        if (add && at < 0)
            derived->InsertModifier(mod, index);
        else if (!add && at >= 0)
            derived->RemoveModifier(at);
    }

    host::DerivedObject* derived;
    Modifier* mod;
    int index;
    bool added;
    host::TargetKeepAlive keepDerived;
    host::TargetKeepAlive keepMod;
};

void RecordStackEdit(host::DerivedObject* derived, Modifier* mod, int index, bool added) {
    if (theHold.Holding()) theHold.Put(new StackEditRestore(derived, mod, index, added));
}

}  // namespace

namespace host {

bool AddModifier(INode* node, Modifier* mod, int index) {
    if (node == nullptr || mod == nullptr || node->GetObjectRef() == nullptr) return false;
    host::DerivedObject* derived = DerivedOf(node);
    if (derived != nullptr && derived->FindModifier(mod) >= 0) return false;
    if (derived == nullptr) {
        auto* made = new host::DerivedObject();  // the node's reference owns it
        made->ReferenceObject(node->GetObjectRef());
        node->SetObjectRef(made);
        derived = made;
    }
    {
        // The stack record below is the whole undo of the edit: the reference it changes
        // on the way would, undone after it, empty the slot of another modifier.
        SuspendAll stackOnly(TRUE, FALSE);
        if (!derived->InsertModifier(mod, index)) return false;
    }
    RecordStackEdit(derived, mod, derived->FindModifier(mod), true);
    return true;
}

bool DeleteModifier(INode* node, Modifier* mod) {
    host::DerivedObject* derived = DerivedOf(node);
    int index = derived != nullptr ? derived->FindModifier(mod) : -1;
    if (index < 0) return false;
    NotifyModAddDelParam param{node, mod, derived->GetModContext(index)};
    BroadcastNotification(NOTIFY_PRE_MODIFIER_DELETED, &param);
    // A handler may have changed the stack; look the modifier up again.
    index = derived->FindModifier(mod);
    if (index < 0) return false;
    // Recorded first: the record keeps the modifier from going with its last reference.
    RecordStackEdit(derived, mod, index, false);
    SuspendAll stackOnly(TRUE, FALSE);  // as in AddModifier
    return derived->RemoveModifier(index);
}

bool FindModifier(INode* node, Modifier* mod, int* index, ModContext** mc) {
    host::DerivedObject* derived = DerivedOf(node);
    int at = derived != nullptr ? derived->FindModifier(mod) : -1;
    if (at < 0) return false;
    if (index != nullptr) *index = at;
    if (mc != nullptr) *mc = derived->GetModContext(at);
    return true;
}

int NumModifiers(INode* node) {
    host::DerivedObject* derived = DerivedOf(node);
    return derived != nullptr ? derived->NumModifiers() : 0;
}

Modifier* GetModifier(INode* node, int index) {
    host::DerivedObject* derived = DerivedOf(node);
    return derived != nullptr ? derived->GetModifier(index) : nullptr;
}

INode* FindNodeFromBaseObject(Object* base) {
    if (base == nullptr) return nullptr;
    return FindNode(SceneRoot(), [base](INode* n) {
        Object* obj = n->GetObjectRef();
        return obj != nullptr && (obj == base || obj->FindBaseObject() == base);
    });
}

}  // namespace host
