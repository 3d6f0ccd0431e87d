#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render_object.h"
#include "frame/module_seams.h"
#include "frame/select_edge_mark.h"
#include "host/pb2/iparam_block2.h"
#include "host/render/host_render_context.h"
#include "host/scene/inode.h"
#include "host/scene/mn_mesh.h"
#include "host/scene/modifier_stack.h"
#include "host/scene/poly_object.h"
#include "host/scene/scene.h"
#include "host/scene/tri_object.h"
#include "host/scene/xref_object.h"
#include "line/build_uv_mesh.h"
#include "modifiers/lnt4_select_edge_mod.h"
#include "tests/frame/plugin_test_env.h"
#include "tests/line/render_glue_test_scene.h"

namespace select_edge_mod_test {
namespace {

namespace FaceFlag = Lnt4Lib::RenderFaceFlag;

float Bits(std::uint32_t b) {
    return std::bit_cast<float>(b);
}
const float Mark = Bits(SelectEdgeMarkBits);

// A 3 x 1 strip of quads (8 vertices), as a triangle mesh of 6 faces: quad q is faces 2q
// (corners a, b, c) and 2q + 1 (a, c, d).
Mesh Strip() {
    Mesh mesh;
    mesh.setNumVerts(8);
    for (int i = 0; i < 4; ++i) {
        mesh.setVert(i, Point3(static_cast<float>(i), 0, 0));
        mesh.setVert(4 + i, Point3(static_cast<float>(i), 1, 0));
    }
    mesh.setNumFaces(6);
    for (int q = 0; q < 3; ++q) {
        mesh.faces[2 * q].setVerts(q, q + 1, q + 5);
        mesh.faces[2 * q + 1].setVerts(q, q + 5, q + 4);
    }
    return mesh;
}

// The marked sides, as bit 3f + k, through the reader's test.
std::vector<int> MarkedSides(Mesh& mesh, int channel) {
    std::vector<int> sides;
    UVVert* tv = mesh.mapVerts(channel);
    TVFace* tf = mesh.mapFaces(channel);
    if (!tv || !tf) return sides;
    for (int f = 0; f < mesh.getNumFaces(); ++f)
        for (int k = 0; k < 3; ++k) {
            const UVVert a = tv[tf[f].t[k]];
            const UVVert b = tv[tf[f].t[(k + 1) % 3]];
            const float fa[3] = {a.x, a.y, a.z};
            const float fb[3] = {b.x, b.y, b.z};
            if (IsSelectEdgeMark(fa, fb)) sides.push_back(3 * f + k);
        }
    return sides;
}

TEST(SelectEdgeMarks, ATriangleWithEverySideSelected) {
    Mesh mesh = Strip();
    mesh.setNumFaces(1, TRUE);
    mesh.SetSelLevel(MESH_EDGE);
    for (int k = 0; k < 3; ++k)
        mesh.edgeSel.Set(k);
    WriteSelectEdgeMarks(mesh, 98, false);
    ASSERT_EQ(mesh.getNumMapVerts(98), 3);
    const UVVert* tv = mesh.mapVerts(98);
    EXPECT_EQ(tv[0], UVVert(Mark, 0.75f, Mark));
    EXPECT_EQ(tv[1], UVVert(Mark, Mark, 0.75f));
    EXPECT_EQ(tv[2], UVVert(0.75f, Mark, Mark));
}

// Each selection level, and soft weights, choose the sides; with nothing selected every
// map vertex stays unmarked.
TEST(SelectEdgeMarks, TheSelectionChoosesTheSides) {
    struct Case {
        const char* name;
        DWORD level;
        std::vector<int> vertices, faces, edges;
        std::vector<float> weights;
        std::vector<int> sides;
    };
    const std::vector<Case> cases = {
        {"nothing", MESH_OBJECT, {}, {}, {}, {}, {}},
        // Vertices 1 and 5: the side between quads 0 and 1, in faces 0 and 3.
        {"vertices", MESH_VERTEX, {1, 5}, {}, {}, {}, {1, 11}},
        {"a face", MESH_FACE, {}, {2}, {}, {}, {6, 7, 8}},
        {"edges", MESH_EDGE, {}, {}, {0, 11}, {}, {0, 11}},
        // Soft weights at object level too: vertices 0 and 4 weigh more than 0.5.
        {"weights", MESH_OBJECT, {}, {}, {}, {0.9f, 0.5f, 0, 0, 0.6f, 0, 0, 0}, {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh = Strip();
        mesh.SetSelLevel(c.level);
        for (int v : c.vertices)
            mesh.vertSel.Set(v);
        for (int f : c.faces)
            mesh.faceSel.Set(f);
        for (int e : c.edges)
            mesh.edgeSel.Set(e);
        if (!c.weights.empty()) {
            mesh.setVDataSupport(VDATA_SELECT);
            std::copy(c.weights.begin(), c.weights.end(), mesh.vertexFloat(VDATA_SELECT));
        }
        WriteSelectEdgeMarks(mesh, 98, false);
        EXPECT_EQ(mesh.getNumMapVerts(98), 18);
        EXPECT_EQ(MarkedSides(mesh, 98), c.sides);
    }
}

// Boundary only: of a block of selected faces only the outline stays, open borders
// included.
TEST(SelectEdgeMarks, BoundaryOnlyKeepsTheOutline) {
    Mesh mesh = Strip();
    mesh.SetSelLevel(MESH_FACE);
    for (int f = 0; f < 4; ++f)
        mesh.faceSel.Set(f);
    WriteSelectEdgeMarks(mesh, 98, true);
    // Faces 0 to 3 cover quads 0 and 1. What stays: face 0's bottom (side 0); face 1's top
    // and left (sides 1, 2); face 2's bottom and its side toward the unselected quad 2
    // (sides 0, 1); face 3's top (side 1).
    EXPECT_EQ(MarkedSides(mesh, 98), (std::vector<int>{0, 4, 5, 6, 7, 10}));
}

// A selected quad: x for sides 0 (and 2 with the doubled value), y for side 1, z for the
// closing side; neither diagonal tests as marked.
TEST(SelectEdgeMarks, APolygonAlternatesComponents) {
    MNMesh mesh;
    for (int i = 0; i < 4; ++i)
        mesh.NewVert(Point3(i == 1 || i == 2 ? 1.0f : 0.0f, i >= 2 ? 1.0f : 0.0f, 0));
    const int quad[] = {0, 1, 2, 3};
    mesh.NewFace(4, quad);
    mesh.FillInMesh();
    mesh.selLevel = MNM_SL_FACE;
    mesh.F(0)->SetFlag(MN_SEL);
    WriteSelectEdgeMarks(mesh, 98, false);
    MNMap* map = mesh.M(98);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->VNum(), 4);
    const float side2 = Bits(0x40FFFFFF);
    EXPECT_EQ(*map->V(0), UVVert(Mark, 0.75f, Mark));
    EXPECT_EQ(*map->V(1), UVVert(Mark, Mark, 0.75f));
    EXPECT_EQ(*map->V(2), UVVert(side2, Mark, 0.75f));
    EXPECT_EQ(*map->V(3), UVVert(side2, 0.75f, Mark));
    const float* v0 = &map->V(0)->x;
    const float* v2 = &map->V(2)->x;
    const float* v1 = &map->V(1)->x;
    const float* v3 = &map->V(3)->x;
    EXPECT_FALSE(IsSelectEdgeMark(v0, v2));
    EXPECT_FALSE(IsSelectEdgeMark(v1, v3));

    // The triangulated render mesh keeps the sides and not the diagonal.
    Mesh tri;
    mesh.OutToTri(tri);
    EXPECT_EQ(MarkedSides(tri, 98).size(), 4u);
}

// Large polygons: sides 252 and 253 get the largest float, 254 and 255 not a number (never
// a mark), and from 256 on the values repeat.
TEST(SelectEdgeMarks, LargePolygonValues) {
    MNMesh mesh;
    constexpr int Sides = 300;
    std::vector<int> ring;
    for (int i = 0; i < Sides; ++i)
        ring.push_back(mesh.NewVert(Point3(static_cast<float>(i), static_cast<float>(i % 7), 0)));
    mesh.NewFace(Sides, ring.data());
    mesh.FillInMesh();
    mesh.selLevel = MNM_SL_FACE;
    mesh.F(0)->SetFlag(MN_SEL);
    WriteSelectEdgeMarks(mesh, 5, false);
    MNMap* map = mesh.M(5);
    ASSERT_EQ(map->VNum(), Sides);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(map->V(252)->x), 0x7F7FFFFFu);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(map->V(254)->y), 0x7F7FFFFFu);  // side 253 is y
    EXPECT_EQ(std::bit_cast<std::uint32_t>(map->V(254)->x), 0x7FFFFFFFu);
    EXPECT_FALSE(IsSelectEdgeMark(&map->V(254)->x, &map->V(255)->x));
    EXPECT_EQ(map->V(256)->x, Mark);
}

// Through the host: a node's select edge modifier names its channel, the stack writes the
// marks, and the line effect's mesh conversion flags exactly the selected sides.
class SelectEdgeOnANode : public ::testing::Test {
protected:
    void SetUp() override {
        gluetest::SetDefaultCamera(context);
        auto* tri = CreateNewTriObject();
        tri->GetMesh() = Strip();
        tri->GetMesh().SetSelLevel(MESH_EDGE);
        tri->GetMesh().edgeSel.Set(0);
        tri->GetMesh().edgeSel.Set(11);
        node = gluetest::MakeNode(L"Strip");
        node->SetObjectRef(tri);
    }
    void TearDown() override { host::ResetScene(); }

    Modifier* NewSelectEdge(int channel) {
        auto* mod = static_cast<Modifier*>(GetLnt4SelectEdgeModDesc()->Create(FALSE));
        mod->GetParamBlock(0)->SetValue(selectedge_mapChannel, 0, channel);
        return mod;
    }

    host::HostRenderContext context;
    INode* node = nullptr;
};

TEST_F(SelectEdgeOnANode, TheFirstEnabledModifierNamesTheChannel) {
    EXPECT_EQ(GetSelectEdgeChannel(node), -1);
    auto* fresh = static_cast<Modifier*>(GetLnt4SelectEdgeModDesc()->Create(FALSE));
    ASSERT_TRUE(host::AddModifier(node, fresh));
    EXPECT_EQ(GetSelectEdgeChannel(node), 98);
    Modifier* top = NewSelectEdge(7);
    ASSERT_TRUE(host::AddModifier(node, top, 0));
    EXPECT_EQ(GetSelectEdgeChannel(node), 7);
    top->DisableMod();
    EXPECT_EQ(GetSelectEdgeChannel(node), 98);
    fresh->DisableMod();
    EXPECT_EQ(GetSelectEdgeChannel(node), -1);
    EXPECT_EQ(GetSelectEdgeChannel(nullptr), -1);
}

TEST_F(SelectEdgeOnANode, AnExternalReferenceTakesTheChannelFromItsSourcesStack) {
    // The source scene's object carries the modifier; the referencing node has none.
    ASSERT_TRUE(host::AddModifier(node, NewSelectEdge(7)));
    Object* sourceStack = node->GetObjectRef();
    auto* outer = new host::XRefObject();
    auto* nested = new host::XRefObject();
    INode* ref = gluetest::MakeNode(L"Ref");
    ref->SetObjectRef(outer);
    outer->SetSourceObject(nested);
    nested->SetSourceObject(sourceStack);
    EXPECT_EQ(GetSelectEdgeChannel(ref), 7);
    nested->SetSourceObject(CreateNewTriObject());
    EXPECT_EQ(GetSelectEdgeChannel(ref), -1);
    ASSERT_TRUE(host::AddModifier(ref, NewSelectEdge(9)));
    EXPECT_EQ(GetSelectEdgeChannel(ref), 9);  // the node's stack now wraps the reference
}

TEST_F(SelectEdgeOnANode, TheLineEffectDrawsOnlyTheSelectedEdges) {
    ASSERT_TRUE(host::AddModifier(node, NewSelectEdge(12)));
    ObjectState os = node->EvalWorldState(0);
    auto* tri = dynamic_cast<TriObject*>(os.obj);
    ASSERT_NE(tri, nullptr);
    RenderInstance& instance = gluetest::AddInstance(
        context, node, std::make_unique<Mesh>(tri->GetMesh()), node->GetMtl());
    Lnt4Lib::RenderObject object;
    ASSERT_TRUE(BuildUVMesh(object, instance, nullptr, Matrix3(), VisibilityCamera));
    ASSERT_EQ(object.faces.size(), 6u);
    std::vector<int> drawn;
    for (std::size_t f = 0; f < object.faces.size(); ++f)
        for (int k = 0; k < 3; ++k)
            if ((object.faces[f].flags & FaceFlag::EdgeSelected(k)) != 0)
                drawn.push_back(static_cast<int>(3 * f) + k);
    EXPECT_EQ(drawn, (std::vector<int>{0, 11}));
}

}  // namespace
}  // namespace select_edge_mod_test
