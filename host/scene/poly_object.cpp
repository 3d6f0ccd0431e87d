#include "host/scene/poly_object.h"

#include "host/scene/tri_object.h"

int PolyObject::CanConvertToType(Class_ID obtype) {
    return obtype == triObjectClassID || obtype == polyObjectClassID ||
                   obtype == mapObjectClassID || obtype == defObjectClassID
               ? 1
               : 0;
}

Object* PolyObject::ConvertToType(TimeValue /*t*/, Class_ID obtype) {
    if (obtype == polyObjectClassID || obtype == mapObjectClassID || obtype == defObjectClassID)
        return this;
    if (obtype == triObjectClassID) {
        TriObject* tri = CreateNewTriObject();
        mm.OutToTri(tri->mesh);
        return tri;
    }
    return nullptr;
}

BOOL PolyObject::IsSubClassOf(Class_ID classID) {
    return classID == polyObjectClassID || classID == mapObjectClassID ||
                   classID == defObjectClassID
               ? TRUE
               : FALSE;
}

Object* PolyObject::MakeShallowCopy(ChannelMask /*channels*/) {
    PolyObject* copy = CreateEditablePolyObject();
    copy->mm = mm;
    return copy;
}

void PolyObject::GetLocalBoundBox(TimeValue /*t*/, INode* /*node*/, ViewExp* /*vpt*/, Box3& box) {
    box = mm.getBoundingBox();
}

ReferenceTarget* PolyObject::Clone(RemapDir& remap) {
    PolyObject* copy = CreateEditablePolyObject();
    copy->mm = mm;
    BaseClone(this, copy, remap);
    return copy;
}

PolyObject* CreateEditablePolyObject() {
    return new PolyObject();  // owned by whoever references it; deleted through DeleteThis
}
