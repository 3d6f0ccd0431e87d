#include "host/scene/light_object.h"

#include "host/scene/inode.h"

Class_ID LightObject::ClassID() {
    return kind == LightKind::Omni ? OMNI_LIGHT_CLASS_ID : DIR_LIGHT_CLASS_ID;
}

void LightObject::GetClassName(MSTR& s) {
    s = kind == LightKind::Omni ? L"Omni" : L"Directional";
}

const MCHAR* LightObject::GetObjectName() {
    return kind == LightKind::Omni ? L"Omni" : L"Directional";
}

ReferenceTarget* LightObject::Clone(RemapDir& remap) {
    auto* copy = new LightObject(kind);  // owned by whoever references the clone
    copy->color = color;
    copy->intensity = intensity;
    copy->on = on;
    copy->shadow = shadow;
    BaseClone(this, copy, remap);
    return copy;
}

namespace host {

Point3 LightPosition(INode* node, TimeValue t) {
    return node != nullptr ? node->GetObjectTM(t).GetTrans() : Point3();
}

Point3 LightDirection(INode* node, TimeValue t) {
    if (node == nullptr) return {0, 0, -1};
    return Normalize(-node->GetObjectTM(t).GetRow(2));
}

}  // namespace host
