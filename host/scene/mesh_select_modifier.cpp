#include "host/scene/mesh_select_modifier.h"

#include <vector>

#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/plugin/class_desc.h"
#include "host/plugin/class_directory.h"
#include "host/plugin/superclass_ids.h"
#include "host/ref/remap_dir.h"
#include "host/scene/mn_mesh.h"
#include "host/scene/poly_object.h"
#include "host/scene/tri_object.h"

namespace {

class MeshSelectClassDesc : public ClassDesc2 {
public:
    int IsPublic() override { return 1; }
    void* Create(BOOL /*loading*/) override {
        return new host::MeshSelectModifier();
    }  // DeleteThis
    const MCHAR* ClassName() override { return L"Mesh Select"; }
    SClass_ID SuperClassID() override { return OSM_CLASS_ID; }
    Class_ID ClassID() override { return MESH_SELECT_CLASS_ID; }
    const MCHAR* Category() override { return L""; }
    const MCHAR* InternalName() override { return L"Mesh_Select"; }
};

MeshSelectClassDesc& TheDesc() {
    static MeshSelectClassDesc desc;
    // clang-format off
    static ParamBlockDesc2 block(
        0, L"main", 0, &desc, P_AUTO_CONSTRUCT, 0,
        meshselect_level, L"level", TYPE_INT, 0, 0, p_default, 0, p_range, 0, 3, p_end,
        meshselect_vertices, L"vertices", TYPE_INT_TAB, 0, P_VARIABLE_SIZE, 0, p_end,
        meshselect_edges, L"edges", TYPE_INT_TAB, 0, P_VARIABLE_SIZE, 0, p_end,
        meshselect_faces, L"faces", TYPE_INT_TAB, 0, P_VARIABLE_SIZE, 0, p_end,
        p_end);
    // clang-format on
    return desc;
}

std::vector<int> Indices(IParamBlock2* block, ParamID id, TimeValue t) {
    std::vector<int> out;
    for (int i = 0; i < block->Count(id); ++i)
        out.push_back(block->GetInt(id, t, i));
    return out;
}

}  // namespace

namespace host {

MeshSelectModifier::MeshSelectModifier() {
    TheDesc().MakeAutoParamBlocks(this);
}

MeshSelectModifier::~MeshSelectModifier() {
    DeleteAllRefs();
}

RefTargetHandle MeshSelectModifier::GetReference(int i) {
    return i == 0 ? block : nullptr;
}

void MeshSelectModifier::SetReference(int i, RefTargetHandle target) {
    if (i == 0) block = dynamic_cast<IParamBlock2*>(target);
}

IParamBlock2* MeshSelectModifier::GetParamBlockByID(short id) {
    return block && block->ID() == id ? block : nullptr;
}

ReferenceTarget* MeshSelectModifier::Clone(RemapDir& remap) {
    auto* clone = new MeshSelectModifier();  // the remap's caller takes ownership
    if (block) clone->ReplaceReference(0, remap.CloneRef(block));
    BaseClone(this, clone, remap);
    return clone;
}

void MeshSelectModifier::ModifyObject(TimeValue t, ModContext& /*mc*/, ObjectState* os,
                                      INode* /*node*/) {
    if (os == nullptr || os->obj == nullptr || block == nullptr) return;
    const int level = block->GetInt(meshselect_level, t);
    const std::vector<int> vertices = Indices(block, meshselect_vertices, t);
    const std::vector<int> edges = Indices(block, meshselect_edges, t);
    const std::vector<int> faces = Indices(block, meshselect_faces, t);
    if (auto* poly = dynamic_cast<PolyObject*>(os->obj)) {
        MNMesh& mesh = poly->GetMesh();
        mesh.selLevel = level;
        for (int v : vertices)
            if (MNVert* p = mesh.V(v)) p->SetFlag(MN_SEL);
        for (int e : edges)
            if (MNEdge* p = mesh.E(e)) p->SetFlag(MN_SEL);
        for (int f : faces)
            if (MNFace* p = mesh.F(f)) p->SetFlag(MN_SEL);
        return;
    }
    auto* tri = dynamic_cast<TriObject*>(os->obj);
    if (tri == nullptr) return;
    Mesh& mesh = tri->GetMesh();
    constexpr DWORD Levels[] = {MESH_OBJECT, MESH_VERTEX, MESH_EDGE, MESH_FACE};
    mesh.SetSelLevel(Levels[level >= 0 && level <= 3 ? level : 0]);
    mesh.vertSel.SetSize(mesh.getNumVerts());
    mesh.edgeSel.SetSize(3 * mesh.getNumFaces());
    mesh.faceSel.SetSize(mesh.getNumFaces());
    for (int v : vertices)
        mesh.vertSel.Set(v);
    for (int e : edges)
        mesh.edgeSel.Set(e);
    for (int f : faces)
        mesh.faceSel.Set(f);
}

void RegisterMeshSelectClass() {
    ClassDirectory::Instance().Add(&TheDesc());
}

}  // namespace host
