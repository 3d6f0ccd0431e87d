#pragma once
// The triangle-mesh object.

#include "host/scene/mesh.h"
#include "host/scene/object.h"

class TriObject : public GeomObject {
public:
    Mesh mesh;

    Mesh& GetMesh() { return mesh; }

    Class_ID ClassID() override { return triObjectClassID; }
    void GetClassName(MSTR& s) override { s = L"Editable Mesh"; }
    const MCHAR* GetObjectName() override { return L"Mesh"; }
    // Triangle, polygon, mappable and generic objects.
    int CanConvertToType(Class_ID obtype) override;
    Object* ConvertToType(TimeValue t, Class_ID obtype) override;
    BOOL IsSubClassOf(Class_ID classID) override;
    Object* MakeShallowCopy(ChannelMask channels) override;
    void GetLocalBoundBox(TimeValue t, INode* node, ViewExp* vpt, Box3& box) override;
    Mesh* GetRenderMesh(TimeValue t, INode* node, BOOL& needDelete) override;
    ReferenceTarget* Clone(RemapDir& remap) override;
};

// A new, empty triangle object with no references (the referencing node owns it).
TriObject* CreateNewTriObject();
