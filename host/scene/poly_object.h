#pragma once
// The polygon-mesh object.

#include "host/scene/mn_mesh.h"
#include "host/scene/object.h"

class PolyObject : public GeomObject {
public:
    MNMesh mm;

    MNMesh& GetMesh() { return mm; }

    Class_ID ClassID() override { return polyObjectClassID; }
    void GetClassName(MSTR& s) override { s = L"Editable Poly"; }
    const MCHAR* GetObjectName() override { return L"Poly"; }
    int CanConvertToType(Class_ID obtype) override;
    Object* ConvertToType(TimeValue t, Class_ID obtype) override;
    BOOL IsSubClassOf(Class_ID classID) override;
    Object* MakeShallowCopy(ChannelMask channels) override;
    void GetLocalBoundBox(TimeValue t, INode* node, ViewExp* vpt, Box3& box) override;
    ReferenceTarget* Clone(RemapDir& remap) override;
};

PolyObject* CreateEditablePolyObject();
