#pragma once
// A parametric primitive (sphere, box): it holds its built mesh, renders, converts to
// triangle and polygon objects and tells the host it could become a patch object.

#include "host/scene/mesh.h"
#include "host/scene/object.h"

inline constexpr Class_ID SIMPLE_PRIMITIVE_CLASS_ID(0x00000011, 0x4C6E7401);

class SimpleObject : public GeomObject {
public:
    Mesh mesh;  // the built primitive, in object space

    Class_ID ClassID() override { return SIMPLE_PRIMITIVE_CLASS_ID; }
    void GetClassName(MSTR& s) override { s = L"Primitive"; }
    const MCHAR* GetObjectName() override { return L"Primitive"; }
    int CanConvertToType(Class_ID obtype) override;
    // Triangle and polygon objects; the stand-in makes no patch objects (null).
    Object* ConvertToType(TimeValue t, Class_ID obtype) override;
    void GetLocalBoundBox(TimeValue t, INode* node, ViewExp* vpt, Box3& box) override;
    ReferenceTarget* Clone(RemapDir& remap) override;
};

namespace host {
// A UV sphere centred at the origin: segments around (>= 3) by rings (>= 2), one smoothing
// group, material id 0, texture channel 1 holding (u, v, 0).
Mesh BuildSphereMesh(float radius, int segments, int rings);
// An axis-aligned box centred at the origin: 12 triangles, each side its own smoothing
// group and material id (0..5), the diagonal of each side invisible.
Mesh BuildBoxMesh(float width, float length, float height);
}  // namespace host
