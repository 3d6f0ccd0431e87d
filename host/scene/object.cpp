#include "host/scene/object.h"

#include "host/scene/mesh.h"
#include "host/scene/tri_object.h"

void ObjectState::SetTM(const Matrix3* m, const Interval& valid) {
    hasTM = m != nullptr;
    tm = m != nullptr ? *m : Matrix3();
    tmValidity = valid;
}

Interval ObjectState::Validity(TimeValue t) const {
    Interval valid = tmValidity;
    if (obj != nullptr)
        for (int c = 0; c < NUM_OBJ_CHANS; ++c)
            valid &= obj->ChannelValidity(t, c);
    return valid;
}

Object::Object() {
    SetAllChannelValidity(FOREVER);
}

ObjectState Object::Eval(TimeValue /*t*/) {
    return ObjectState(this);
}

int Object::CanConvertToType(Class_ID obtype) {
    return obtype == ClassID() || obtype == defObjectClassID ? 1 : 0;
}

Object* Object::ConvertToType(TimeValue /*t*/, Class_ID obtype) {
    return CanConvertToType(obtype) && (obtype == ClassID() || obtype == defObjectClassID)
               ? this
               : nullptr;
}

void Object::GetWorldBoundBox(TimeValue t, INode* node, ViewExp* vpt, Box3& box) {
    // Without a node there is no transform; the local box is the answer.
    GetLocalBoundBox(t, node, vpt, box);
}

Interval Object::ChannelValidity(TimeValue /*t*/, int nchan) const {
    return nchan >= 0 && nchan < NUM_OBJ_CHANS ? channelValid[nchan] : FOREVER;
}

void Object::SetChannelValidity(int nchan, const Interval& valid) {
    if (nchan >= 0 && nchan < NUM_OBJ_CHANS) channelValid[nchan] = valid;
}

void Object::UpdateValidity(int nchan, const Interval& valid) {
    if (nchan >= 0 && nchan < NUM_OBJ_CHANS) channelValid[nchan] &= valid;
}

void Object::SetAllChannelValidity(const Interval& valid) {
    for (Interval& v : channelValid)
        v = valid;
}

Mesh* GeomObject::GetRenderMesh(TimeValue t, INode* /*node*/, BOOL& needDelete) {
    needDelete = FALSE;
    if (!CanConvertToType(triObjectClassID)) return nullptr;
    Object* converted = ConvertToType(t, triObjectClassID);
    auto* tri = dynamic_cast<TriObject*>(converted);
    if (tri == nullptr) return nullptr;
    if (converted == this) return &tri->mesh;
    auto* mesh = new Mesh(std::move(tri->mesh));  // the caller deletes it (needDelete)
    tri->DeleteThis();
    needDelete = TRUE;
    return mesh;
}

ReferenceTarget* ShapeObject::Clone(RemapDir& remap) {
    auto* copy = new ShapeObject();  // owned by whoever references the clone
    copy->points = points;
    BaseClone(this, copy, remap);
    return copy;
}
