#include "host/scene/xref_object.h"

#include "host/scene/derived_object.h"
#include "host/scene/inode.h"
#include "host/scene/modifier_stack.h"

void host::XRefObject::SetReference(int i, RefTargetHandle rtarg) {
    if (i == 0) source = dynamic_cast<Object*>(rtarg);
}

BaseInterface* host::XRefObject::GetInterface(Interface_ID id) {
    if (id == IID_XREF_OBJECT8) return static_cast<IXRefObject8*>(this);
    return Object::GetInterface(id);
}

Object* host::XRefObject::GetSourceObject(bool resolveNested, Tab<Modifier*>* modifiers) const {
    // A wrapper chain that loops back is cut at the first repeat.
    auto inner = [this, resolveNested](Object* obj) -> Object* {
        auto* wrapper = dynamic_cast<host::XRefObject*>(obj);
        return resolveNested && wrapper != nullptr && wrapper != this ? wrapper->source : nullptr;
    };
    if (modifiers) {
        modifiers->ZeroCount();
        Object* obj = source;
        for (int depth = 0; obj != nullptr && depth < 64; ++depth) {
            auto* stack = dynamic_cast<host::DerivedObject*>(obj);
            if (stack == nullptr) {
                obj = inner(obj);
                continue;
            }
            Tab<Modifier*> mods;
            stack->GetModifierList(mods, TRUE);
            for (int i = 0; i < mods.Count(); ++i)
                modifiers->Append(1, &mods[i]);
            obj = stack->GetObjRef();
        }
    }
    Object* obj = source;
    for (int depth = 0; depth < 64; ++depth) {
        Object* next = inner(obj);
        if (next == nullptr) break;
        obj = next;
    }
    return obj;
}

namespace host {

BaseInterface* ContainerObject::GetInterface(Interface_ID id) {
    if (id == IID_CONTAINER) return static_cast<IContainerObject*>(this);
    return HelperObject::GetInterface(id);
}

bool ContainerObject::IsNodeInContent(INode* node, bool nested) const {
    // Finding the own node changes nothing; the lookup just takes a mutable object.
    INode* own = host::FindNodeFromBaseObject(const_cast<ContainerObject*>(this));
    if (own == nullptr || node == nullptr || node == own) return false;
    for (INode* p = node->GetParentNode(); p != nullptr; p = p->GetParentNode()) {
        if (p == own) return true;
        // Without nesting, a node under another container belongs to that one.
        if (!nested && host::GetContainerInterface(p->GetObjectRef()) != nullptr) return false;
    }
    return false;
}

IContainerObject* GetContainerInterface(Object* obj) {
    if (obj != nullptr) obj = obj->FindBaseObject();  // a container under modifiers still counts
    if (obj == nullptr) return nullptr;
    return dynamic_cast<IContainerObject*>(obj->GetInterface(IID_CONTAINER));
}

}  // namespace host
