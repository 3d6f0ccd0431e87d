#include "line/lnt4_frame_render_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/render_object.h"
#include "frame/max_engine_convert.h"
#include "host/render/view_params.h"
#include "host/shade/double_sided_mtl.h"
#include "line/line_render_state.h"
#include "material/lnt4_ray_tracer.h"
#include "tests/line/render_glue_test_scene.h"

namespace {

using gluetest::AddInstance;
using gluetest::MakeNode;
using gluetest::MakeTriangle;
using MtlUse = Lnt4FrameRenderInfo::MtlUse;

class FrameRenderInfoTest : public ::testing::Test {
protected:
    void SetUp() override { gluetest::SetDefaultCamera(context); }
    void TearDown() override {
        GetMainFrameRenderInfo()->Clear();
        host::ResetScene();
    }

    // The (object, id) pairs the map lists for mtl, in any order.
    static std::vector<std::pair<int, int>> UsesOf(const Lnt4FrameRenderInfo& info, Mtl* mtl) {
        std::vector<std::pair<int, int>> uses;
        const auto [first, last] = info.GetMtlUseMap().equal_range(mtl);
        for (auto it = first; it != last; ++it)
            uses.emplace_back(it->second.objectIndex, it->second.mtlId);
        std::sort(uses.begin(), uses.end());
        return uses;
    }

    host::HostRenderContext context;
};

TEST_F(FrameRenderInfoTest, CameraRecordCopiesTheContext) {
    context.xc = 31.5f;
    context.yc = 20.25f;
    context.xscale = -80.0f;
    context.yscale = 81.0f;
    context.camToWorld = TransMatrix(Point3(1, 2, 3));
    context.worldToCam = TransMatrix(Point3(-1, -2, -3));
    Lnt4FrameRenderInfo info;
    ASSERT_TRUE(info.Initialize(context, 0, nullptr, Matrix3()));
    const Lnt4Lib::SceneView& view = info.view;
    EXPECT_EQ(view.width, 64);
    EXPECT_EQ(view.height, 48);
    EXPECT_EQ(view.projection, Lnt4Lib::ProjectionPerspective);
    EXPECT_EQ(view.center, (Lnt4Lib::Point2{31.5f, 20.25f}));
    EXPECT_EQ(view.scale, (Lnt4Lib::Point2{-80.0f, 81.0f}));
    EXPECT_EQ(view.cameraToWorld.T, (Lnt4Lib::Point3{1, 2, 3}));
    EXPECT_EQ(view.worldToCamera.T, (Lnt4Lib::Point3{-1, -2, -3}));
}

TEST_F(FrameRenderInfoTest, ClipDepthsComeFromTheView) {
    struct Case {
        const char* name;
        int projType;
        float hither;
        float yon;
        float nearZ;
        float farZ;
    };
    const Case cases[] = {
        {"near closer than the default", 0, 0.01f, 1.0e30f, -0.1f, -1.0e30f},
        {"finite range", 0, 2.0f, 500.0f, -2.0f, -500.0f},
        {"parallel without far clip", 1, 2.0f, 1.0e30f, 1.0e30f, -1.0e30f},
        {"parallel with far clip", 1, 2.0f, 500.0f, -2.0f, -500.0f},
        {"far below near keeps the far distance", 0, 5.0f, 3.0f, -5.0f, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        context.projType = c.projType;
        context.viewParams.hither = c.hither;
        context.viewParams.yon = c.yon;
        Lnt4FrameRenderInfo info;
        ASSERT_TRUE(info.Initialize(context, 0, nullptr, Matrix3()));
        EXPECT_EQ(info.view.projection, c.projType);
        EXPECT_EQ(info.view.nearZ, c.nearZ);
        EXPECT_EQ(info.view.farZ, c.farZ);
    }
    RenderGlobalContext withoutView;
    Lnt4FrameRenderInfo info;
    ASSERT_TRUE(info.Initialize(withoutView, 0, nullptr, Matrix3()));
    EXPECT_EQ(info.view.nearZ, -0.1f);
    EXPECT_EQ(info.view.farZ, -1.0e30f);
}

// One slot per instance; instances that give no object leave a hidden filler and the
// rest of the frame is still built.
TEST_F(FrameRenderInfoTest, SlotsFollowTheRenderInstances) {
    INode* a = MakeNode(L"A");
    INode* meshless = MakeNode(L"Meshless");
    INode* skipped = MakeNode(L"Skipped");
    INode* unbuildable = MakeNode(L"Unbuildable");
    INode* e = MakeNode(L"E");
    AddInstance(context, a, MakeTriangle(), a->GetMtl());              // 0
    AddInstance(context, nullptr, MakeTriangle(), a->GetMtl());        // 1 no node
    AddInstance(context, meshless, nullptr, meshless->GetMtl());       // 2 no mesh
    AddInstance(context, a, MakeTriangle(), a->GetMtl());              // 3 A again
    AddInstance(context, skipped, MakeTriangle(), skipped->GetMtl());  // 4 skip node
    AddInstance(context, unbuildable, MakeTriangle(), nullptr);        // 5 no material ids
    AddInstance(context, e, MakeTriangle(), e->GetMtl());              // 6

    Lnt4FrameRenderInfo info;
    ASSERT_TRUE(info.Initialize(context, 0, skipped, Matrix3()));
    ASSERT_EQ(info.objectCount, 7);
    const Tab<INode*> nodes = info.GetNodes();
    ASSERT_EQ(nodes.Count(), 7);
    const INode* expectedNodes[] = {a, nullptr, nullptr, a, nullptr, nullptr, e};
    const int expectedIdCounts[] = {1, 0, 0, 1, 0, 0, 1};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const bool built = expectedNodes[i] != nullptr;
        EXPECT_EQ(nodes[i], expectedNodes[i]);
        EXPECT_EQ(info.GetMtlIdCount(i), expectedIdCounts[i]);
        EXPECT_EQ(info.objects[static_cast<std::size_t>(i)]->hidden, !built);
        EXPECT_EQ(info.objects[static_cast<std::size_t>(i)]->vertices.size(), built ? 3u : 0u);
    }
    const Lnt4FrameRenderInfo::NodeIndexMap expectedMap{{a, 0}, {e, 6}};
    EXPECT_EQ(info.GetNodeIndexMap(), expectedMap);
    EXPECT_EQ(UsesOf(info, a->GetMtl()), (std::vector<std::pair<int, int>>{{0, 0}, {3, 0}}));
    EXPECT_TRUE(UsesOf(info, unbuildable->GetMtl()).empty());
}

TEST_F(FrameRenderInfoTest, MultiMaterialIdsReachTheirSubMaterials) {
    MultiMtl* inner = gluetest::MakeMulti(5);
    MultiMtl* outer = gluetest::MakeMulti(3);
    Mtl* outerSub1 = outer->GetSubMtl(1);
    outer->SetSubMtl(2, inner);
    INode* node = MakeNode(L"Multi", outer);
    AddInstance(context, node, MakeTriangle(), outer);

    Lnt4FrameRenderInfo info;
    ASSERT_TRUE(info.Initialize(context, 0, nullptr, Matrix3()));
    EXPECT_EQ(info.GetMtlIdCount(0), 5);
    using Uses = std::vector<std::pair<int, int>>;
    EXPECT_EQ(UsesOf(info, outer), (Uses{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}));
    EXPECT_EQ(UsesOf(info, outerSub1), (Uses{{0, 1}, {0, 4}}));  // 4 mod 3 = 1
    EXPECT_EQ(UsesOf(info, inner), (Uses{{0, 2}}));
    EXPECT_EQ(UsesOf(info, inner->GetSubMtl(2)), (Uses{{0, 2}}));
}

TEST_F(FrameRenderInfoTest, EverySubMaterialOfOtherMaterialsGetsEveryId) {
    auto* twoSided = new host::DoubleSidedMtl;  // the node's reference owns it
    twoSided->SetSubMtl(0, NewDefaultStdMat());
    twoSided->SetSubMtl(1, gluetest::MakeMulti(2));
    INode* node = MakeNode(L"DoubleSided", twoSided);
    AddInstance(context, node, MakeTriangle(), twoSided);

    Lnt4FrameRenderInfo info;
    ASSERT_TRUE(info.Initialize(context, 0, nullptr, Matrix3()));
    EXPECT_EQ(info.GetMtlIdCount(0), 2);
    using Uses = std::vector<std::pair<int, int>>;
    EXPECT_EQ(UsesOf(info, twoSided->GetSubMtl(0)), (Uses{{0, 0}, {0, 1}}));
    Mtl* multi = twoSided->GetSubMtl(1);
    EXPECT_EQ(UsesOf(info, multi->GetSubMtl(1)), (Uses{{0, 1}}));
}

TEST_F(FrameRenderInfoTest, ClearEmptiesEverything) {
    INode* node = MakeNode(L"A");
    AddInstance(context, node, MakeTriangle(), node->GetMtl());
    Lnt4FrameRenderInfo info;
    ASSERT_TRUE(info.Initialize(context, 0, nullptr, Matrix3()));
    info.Clear();
    EXPECT_EQ(info.objectCount, 0);
    EXPECT_EQ(info.GetNodes().Count(), 0);
    EXPECT_TRUE(info.GetNodeIndexMap().empty());
    EXPECT_TRUE(info.GetMtlUseMap().empty());
    EXPECT_EQ(info.view.width, 0);
    EXPECT_EQ(info.view.cameraToWorld, Lnt4Lib::IdentityMatrix);
}

class RefMapScopeTest : public FrameRenderInfoTest {
protected:
    void SetUp() override {
        FrameRenderInfoTest::SetUp();
        mirrorNode = MakeNode(L"Mirror");
        other = MakeNode(L"Other");
        AddInstance(context, mirrorNode, MakeTriangle(), mirrorNode->GetMtl());
        AddInstance(context, other, MakeTriangle(), other->GetMtl(), TransMatrix(Point3(2, 0, 0)));
        ASSERT_TRUE(GetMainFrameRenderInfo()->Initialize(context, 0, nullptr, Matrix3()));
        view.projType = 0;
        view.fov = 1.2f;
        view.affineTM = RotateYMatrix(0.5f) * TransMatrix(Point3(0, 0, -4));
        subRender.devWidth = 32;
        subRender.devHeight = 16;
        subRender.devAspect = 1.5f;
        subRender.xorg = 2;
        subRender.yorg = 3;
    }

    INode* mirrorNode = nullptr;
    INode* other = nullptr;
    ViewParams view;
    SubRendParams subRender;
};

TEST_F(RefMapScopeTest, BuildsTheMapsViewWithoutItsNode) {
    GetLineRenderState().renderPhase = true;
    EXPECT_FALSE(IsOutsideMainFrameRender());
    {
        RefMapFrameRenderInfoScope scope(mirrorNode, &context, view, subRender);
        const Lnt4FrameRenderInfo* info = scope.Info();
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(GetCurrentFrameRenderInfo(), info);
        EXPECT_EQ(info->view.width, 32);
        EXPECT_EQ(info->view.height, 16);
        EXPECT_EQ(info->view.center, (Lnt4Lib::Point2{14.0f, 5.0f}));
        const float xscale = static_cast<float>(1.0 / std::tan(0.6)) * 32.0f * -0.5f;
        EXPECT_FLOAT_EQ(info->view.scale.x, xscale);
        EXPECT_FLOAT_EQ(info->view.scale.y, -(xscale * 1.5f));
        // The frame camera stays in the record.
        EXPECT_EQ(info->view.worldToCamera, ToAffineMatrix(context.worldToCam));

        EXPECT_TRUE(info->objects[0]->hidden);
        EXPECT_EQ(info->GetNodes()[0], nullptr);
        // The other object is seen from the map's camera and still lies where it was.
        const Lnt4Lib::RenderObject& object = *info->objects[1];
        const Lnt4Lib::RenderObject& base = *GetMainFrameRenderInfo()->objects[1];
        EXPECT_EQ(object.objectToWorld, base.objectToWorld);
        const Point3 corner(1, 0, 0);
        const Point3 expected = corner * (TransMatrix(Point3(2, 0, 0)) * view.affineTM);
        const Point3 seen = corner * ToMaxMatrix3(object.objectToCamera);
        EXPECT_NEAR(seen.x, expected.x, 1e-5f);
        EXPECT_NEAR(seen.y, expected.y, 1e-5f);
        EXPECT_NEAR(seen.z, expected.z, 1e-5f);
        const Point3 back = seen * ToMaxMatrix3(object.cameraToObject);
        EXPECT_NEAR(back.x, 1.0f, 1e-5f);
        EXPECT_NEAR(back.y, 0.0f, 1e-5f);
        EXPECT_NEAR(back.z, 0.0f, 1e-5f);
        EXPECT_TRUE(IsOutsideMainFrameRender());
        // The context is the frame's again while the map renders.
        EXPECT_EQ(context.devWidth, 64);
    }
    EXPECT_EQ(GetCurrentFrameRenderInfo(), GetMainFrameRenderInfo());
    EXPECT_FALSE(IsOutsideMainFrameRender());
    GetLineRenderState().renderPhase = false;
    EXPECT_EQ(context.devWidth, 64);
    EXPECT_EQ(context.devHeight, 48);
    EXPECT_EQ(context.xc, 32.0f);
}

// Two maps rendered in one render phase: no notification empties the tracers in between,
// and the second map's info may take the first one's place in memory. A thread's tracer
// follows the info that is current, and the frame's own again once the maps are done.
TEST_F(RefMapScopeTest, ATracerFollowsEachMapsInfo) {
    GetLineRenderState().renderPhase = true;
    RayTracerRegistry& registry = GetRayTracerRegistry();
    for (int map = 0; map < 2; ++map) {
        SCOPED_TRACE(map);
        RefMapFrameRenderInfoScope scope(mirrorNode, &context, view, subRender);
        ASSERT_NE(scope.Info(), nullptr);
        EXPECT_EQ(GetThreadRayTracerHandler(registry)->Scene(), scope.Info());
    }
    EXPECT_EQ(GetThreadRayTracerHandler(registry)->Scene(), GetMainFrameRenderInfo());
    GetLineRenderState().renderPhase = false;
}

TEST_F(RefMapScopeTest, MaterialEditorAndMissingContextsBuildNothing) {
    context.inMtlEdit = TRUE;
    {
        RefMapFrameRenderInfoScope scope(mirrorNode, &context, view, subRender);
        EXPECT_EQ(scope.Info(), nullptr);
        EXPECT_EQ(GetCurrentFrameRenderInfo(), GetMainFrameRenderInfo());
    }
    {
        RefMapFrameRenderInfoScope scope(mirrorNode, nullptr, view, subRender);
        EXPECT_EQ(scope.Info(), nullptr);
        EXPECT_EQ(GetCurrentFrameRenderInfo(), GetMainFrameRenderInfo());
    }
    EXPECT_EQ(context.devWidth, 64);
}

}  // namespace
