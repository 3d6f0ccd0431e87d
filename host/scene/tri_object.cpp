#include "host/scene/tri_object.h"

#include "host/scene/poly_object.h"

int TriObject::CanConvertToType(Class_ID obtype) {
    return obtype == triObjectClassID || obtype == polyObjectClassID ||
                   obtype == mapObjectClassID || obtype == defObjectClassID
               ? 1
               : 0;
}

Object* TriObject::ConvertToType(TimeValue /*t*/, Class_ID obtype) {
    if (obtype == triObjectClassID || obtype == mapObjectClassID || obtype == defObjectClassID)
        return this;
    if (obtype == polyObjectClassID) {
        PolyObject* poly = CreateEditablePolyObject();
        poly->mm.SetFromTri(mesh);
        return poly;
    }
    return nullptr;
}

BOOL TriObject::IsSubClassOf(Class_ID classID) {
    return classID == triObjectClassID || classID == mapObjectClassID || classID == defObjectClassID
               ? TRUE
               : FALSE;
}

Object* TriObject::MakeShallowCopy(ChannelMask /*channels*/) {
    TriObject* copy = CreateNewTriObject();
    copy->mesh = mesh;
    return copy;
}

void TriObject::GetLocalBoundBox(TimeValue /*t*/, INode* /*node*/, ViewExp* /*vpt*/, Box3& box) {
    box = mesh.getBoundingBox();
}

Mesh* TriObject::GetRenderMesh(TimeValue /*t*/, INode* /*node*/, BOOL& needDelete) {
    needDelete = FALSE;
    return &mesh;
}

ReferenceTarget* TriObject::Clone(RemapDir& remap) {
    TriObject* copy = CreateNewTriObject();
    copy->mesh = mesh;
    BaseClone(this, copy, remap);
    return copy;
}

TriObject* CreateNewTriObject() {
    return new TriObject();  // owned by whoever references it; deleted through DeleteThis
}
