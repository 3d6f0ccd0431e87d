#pragma once
// The host's mesh select modifier: sets an object's sub-object selection level and its
// selected vertices, edges or faces by index, for the modifiers above it in the stack.
// Built in: the host program registers it, and scene descriptions place it by its internal
// name "Mesh_Select" with block "main": "level" (0 object, 1 vertex, 2 edge, 3 face) and the
// index lists "vertices", "edges" (3 x face + side on a triangle mesh, the edge index on a
// polygon mesh) and "faces".

#include "host/scene/modifier.h"

class IParamBlock2;

inline constexpr Class_ID MESH_SELECT_CLASS_ID(0x4C2E7A11, 0x19D35B02);

enum MeshSelectParamId : int {
    meshselect_level = 0,
    meshselect_vertices = 1,
    meshselect_edges = 2,
    meshselect_faces = 3,
};

namespace host {
// The host's own modifier class (the SDK declares none of this name: plug-ins reach it
// through its class id and parameter block).
class MeshSelectModifier : public Modifier {
public:
    MeshSelectModifier();
    ~MeshSelectModifier() override;

    Class_ID ClassID() override { return MESH_SELECT_CLASS_ID; }
    void GetClassName(MSTR& s) override { s = L"Mesh Select"; }
    const MCHAR* GetObjectName() override { return L"Mesh Select"; }
    void DeleteThis() override { delete this; }

    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override;
    void SetReference(int i, RefTargetHandle target) override;
    int NumParamBlocks() override { return 1; }
    IParamBlock2* GetParamBlock(int i) override { return i == 0 ? block : nullptr; }
    IParamBlock2* GetParamBlockByID(short id) override;
    ReferenceTarget* Clone(RemapDir& remap) override;

    ChannelMask ChannelsUsed() override { return TOPO_CHANNEL | SELECT_CHANNEL; }
    ChannelMask ChannelsChanged() override { return SELECT_CHANNEL | SUBSEL_TYPE_CHANNEL; }
    void ModifyObject(TimeValue t, ModContext& mc, ObjectState* os, INode* node) override;

private:
    IParamBlock2* block = nullptr;
};

// Lists the modifier in the class directory (once).
void RegisterMeshSelectClass();
}  // namespace host
