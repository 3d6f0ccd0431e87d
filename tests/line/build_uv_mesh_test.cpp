#include "line/build_uv_mesh.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>

#include "engine/render_object.h"
#include "frame/max_engine_convert.h"
#include "frame/mtl_tree.h"
#include "frame/select_edge_mark.h"
#include "host/shade/double_sided_mtl.h"
#include "host/shade/mtl_list.h"
#include "host/testkit/plain_mtl.h"
#include "tests/line/render_glue_test_scene.h"

namespace {

using gluetest::AddInstance;
using gluetest::MakeNode;
using gluetest::MakeTriangle;
namespace FaceFlag = Lnt4Lib::RenderFaceFlag;

// Two material ids; only id 1 asks for two-sided faces.
class SecondIdTwoSided : public host::PlainMtl {
public:
    BOOL IsMultiMtl() override { return TRUE; }
    int NumSubMtls() override { return 2; }
    ULONG Requirements(int subMtlNum) override { return subMtlNum == 1 ? MTLREQ_2SIDE : 0; }
};

class BuildUVMeshTest : public ::testing::Test {
protected:
    void SetUp() override { gluetest::SetDefaultCamera(context); }
    void TearDown() override { host::ResetScene(); }

    host::HostRenderContext context;
};

TEST_F(BuildUVMeshTest, FacesCarryEdgesMaterialsAndTwoSidedness) {
    auto mesh = std::make_unique<Mesh>(*MakeTriangle());
    mesh->setNumFaces(2, TRUE);
    mesh->faces[0].setEdgeVisFlags(false, false, true);  // edge (corner 2, corner 0)
    mesh->faces[0].setMatID(1);
    mesh->faces[0].setSmGroup(6);
    mesh->faces[1].setVerts(2, 1, 0);
    mesh->faces[1].setEdgeVisFlags(true, false, false);
    mesh->faces[1].setMatID(2);  // 2 mod 2 = id 0
    SecondIdTwoSided mtl;
    host::HostRenderInstance& instance =
        AddInstance(context, MakeNode(L"A"), std::move(mesh), &mtl);

    Lnt4Lib::RenderObject object;
    ASSERT_TRUE(BuildUVMesh(object, instance, nullptr, Matrix3(), VisibilityCamera));
    ASSERT_EQ(object.vertices.size(), 3u);
    EXPECT_EQ(object.vertices[1], (Lnt4Lib::Point3{1, 0, 0}));
    ASSERT_EQ(object.faces.size(), 2u);
    EXPECT_EQ(object.faces[0].flags, FaceFlag::TwoSided | FaceFlag::EdgeVisible(2));
    EXPECT_EQ(object.faces[0].materialId, 1);
    EXPECT_EQ(object.faces[0].smoothingGroups, 6u);
    EXPECT_EQ(object.faces[1].flags, FaceFlag::EdgeVisible(0));
    EXPECT_EQ(object.faces[1].v, (std::array<std::uint32_t, 3>{2, 1, 0}));
    EXPECT_EQ(object.cornerNormals.size(), 6u);
}

TEST_F(BuildUVMeshTest, CopiesEveryUsableMapChannel) {
    auto mesh = MakeTriangle();
    for (int channel : {1, 3}) {
        mesh->setMapSupport(channel);
        mesh->setNumMapVerts(channel, 3);
        for (int v = 0; v < 3; ++v)
            mesh->mapVerts(channel)[v] =
                UVVert(static_cast<float>(channel), static_cast<float>(v), 0);
        mesh->mapFaces(channel)[0].setTVerts(2, 0, 1);
    }
    mesh->setMapSupport(2);  // supported but without map vertices
    // Marks in a channel no select edge modifier names select nothing.
    mesh->setMapSupport(-1);
    mesh->setNumMapVerts(-1, 3);
    const float mark = std::bit_cast<float>(SelectEdgeMarkBits);
    for (int v = 0; v < 3; ++v)
        mesh->mapVerts(-1)[v] = UVVert(mark, mark, mark);
    Mtl* mtl = NewDefaultStdMat();
    INode* node = MakeNode(L"A", mtl);
    host::HostRenderInstance& instance = AddInstance(context, node, std::move(mesh), mtl);

    Lnt4Lib::RenderObject object;
    ASSERT_TRUE(BuildUVMesh(object, instance, nullptr, Matrix3(), VisibilityCamera));
    // The table ends at the last usable channel.
    ASSERT_EQ(object.mapChannels.size(), 4u);
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(object.mapChannels[static_cast<std::size_t>(c)] != nullptr, c == 1 || c == 3);
    }
    const Lnt4Lib::UVMesh& uv = *object.mapChannels[3];
    EXPECT_EQ(uv.faces[0], (std::array<std::uint32_t, 3>{2, 0, 1}));
    EXPECT_EQ(uv.vertices[2], (Lnt4Lib::Point3{3, 2, 0}));
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(object.faces[0].flags & FaceFlag::EdgeSelected(k), 0u);
}

TEST_F(BuildUVMeshTest, HiddenByNodeVisibilityOfTheSelectedKindOrByInstanceFlags) {
    struct Case {
        const char* name;
        int visibility;
        bool toCamera;
        bool toReflections;
        ULONG flags;
        bool hidden;
    };
    const Case cases[] = {
        {"visible", VisibilityCamera, true, true, 0, false},
        {"camera-invisible in the frame", VisibilityCamera, false, true, 0, true},
        {"camera-invisible in a reflection", VisibilityReflection, false, true, 0, false},
        {"reflection-invisible in the frame", VisibilityCamera, true, false, 0, false},
        {"reflection-invisible in a reflection", VisibilityReflection, true, false, 0, true},
        {"hidden instance", VisibilityCamera, true, true, INST_HIDE, true},
        {"clipped instance", VisibilityReflection, true, true, INST_CLIP, true},
        {"blurred instance", VisibilityCamera, true, true, INST_BLUR, false},
    };
    INode* node = MakeNode(L"A");
    host::HostRenderInstance& instance = AddInstance(context, node, MakeTriangle(), node->GetMtl());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        node->SetPrimaryVisibility(c.toCamera);
        node->SetSecondaryVisibility(c.toReflections);
        instance.flags = c.flags;
        Lnt4Lib::RenderObject object;
        ASSERT_TRUE(BuildUVMesh(object, instance, nullptr, Matrix3(), c.visibility));
        EXPECT_EQ(object.hidden, c.hidden);
    }
}

TEST_F(BuildUVMeshTest, FailsWithoutMeshOrMaterialIds) {
    INode* node = MakeNode(L"A");
    host::HostRenderInstance& meshless = AddInstance(context, node, nullptr, node->GetMtl());
    host::HostRenderInstance& materialless = AddInstance(context, node, MakeTriangle(), nullptr);
    Lnt4Lib::RenderObject object;
    EXPECT_FALSE(BuildUVMesh(object, meshless, nullptr, Matrix3(), VisibilityCamera));
    EXPECT_FALSE(BuildUVMesh(object, materialless, nullptr, Matrix3(), VisibilityCamera));
}

// A reflection map's object keeps its base object's place in the world; its camera
// matrices move into the map camera's space and stay each other's inverse.
TEST_F(BuildUVMeshTest, ReflectionTransformInvertsCameraToObjectAndKeepsWorld) {
    INode* node = MakeNode(L"A");
    host::HostRenderInstance& instance =
        AddInstance(context, node, MakeTriangle(), node->GetMtl(),
                    RotateXMatrix(0.4f) * TransMatrix(Point3(3, -1, 2)));
    Lnt4Lib::RenderObject base;
    ASSERT_TRUE(BuildUVMesh(base, instance, nullptr, Matrix3(), VisibilityCamera));
    const Matrix3 m =
        RotateZMatrix(0.3f) * ScaleMatrix(Point3(2, 2, 2)) * TransMatrix(Point3(1, 2, 3));

    Lnt4Lib::RenderObject mapped;
    ASSERT_TRUE(BuildUVMesh(mapped, instance, &base, m, VisibilityReflection));
    EXPECT_EQ(mapped.objectToWorld, base.objectToWorld);
    EXPECT_EQ(mapped.objectToCamera, ToAffineMatrix(ToMaxMatrix3(base.objectToCamera) * m));
    EXPECT_EQ(mapped.cameraToObject,
              ToAffineMatrix(Inverse(m) * ToMaxMatrix3(base.cameraToObject)));
    const Point3 p(0.25f, 0.5f, 0.0f);
    const Point3 back =
        p * ToMaxMatrix3(mapped.objectToCamera) * ToMaxMatrix3(mapped.cameraToObject);
    EXPECT_NEAR(back.x, p.x, 1e-4f);
    EXPECT_NEAR(back.y, p.y, 1e-4f);
    EXPECT_NEAR(back.z, p.z, 1e-4f);
}

TEST(MtlTree, MaterialIdCounts) {
    MultiMtl* nested = gluetest::MakeMulti(2);
    nested->SetSubMtl(1, gluetest::MakeMulti(4));
    auto* twoSided = new host::DoubleSidedMtl;
    twoSided->SetSubMtl(1, gluetest::MakeMulti(3));
    StdMat* plain = NewDefaultStdMat();
    host::MultiSubMtl* empty = host::NewMultiSubMtl(0);
    auto* node = host::CreateNode(L"NotAMaterial");
    struct Case {
        const char* name;
        ReferenceTarget* object;
        int count;
    };
    const Case cases[] = {{"none", nullptr, 0},
                          {"a node", node, 0},
                          {"standard", plain, 1},
                          {"multi in multi", nested, 4},
                          {"multi in double-sided", twoSided, 3},
                          {"empty multi", empty, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetMtlIDCount(c.object), c.count);
    }
    for (ReferenceTarget* owned :
         {static_cast<ReferenceTarget*>(nested), static_cast<ReferenceTarget*>(twoSided),
          static_cast<ReferenceTarget*>(plain), static_cast<ReferenceTarget*>(empty)})
        owned->DeleteThis();
    host::ResetScene();
}

TEST(MtlTree, NodeMaterialsAreAddedOnceWithTheirChildren) {
    StdMat* shared = NewDefaultStdMat();
    MultiMtl* multi = gluetest::MakeMulti(2);
    multi->SetSubMtl(1, shared);
    INode* parent = MakeNode(L"Parent", multi);
    INode* child = MakeNode(L"Child", shared);
    parent->AttachChild(child);
    MtlList list;
    AddNodeMtls(parent, list);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[0], multi);
    EXPECT_EQ(list[1], multi->GetSubMtl(0));
    EXPECT_EQ(list[2], shared);
    host::ResetScene();
}

}  // namespace
