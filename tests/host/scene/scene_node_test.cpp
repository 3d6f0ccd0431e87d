#include "host/scene/scene_node.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numbers>
#include <vector>

#include "host/ref/hold.h"
#include "host/scene/camera_object.h"
#include "host/scene/light_object.h"
#include "host/scene/scene.h"
#include "host/scene/simple_camera.h"
#include "host/scene/simple_object.h"
#include "host/scene/xref_object.h"

namespace {

constexpr float NodeTol = 1e-4f;  // a few float products

void ExpectPointNear(const Point3& a, const Point3& b) {
    EXPECT_NEAR(a.x, b.x, NodeTol);
    EXPECT_NEAR(a.y, b.y, NodeTol);
    EXPECT_NEAR(a.z, b.z, NodeTol);
}

class NodeTest : public ::testing::Test {
protected:
    void SetUp() override { host::ResetScene(); }
    void TearDown() override {
        host::ClearUndo();
        host::ResetScene();
    }
};

TEST_F(NodeTest, ChildTransformFollowsItsParent) {
    auto* parent = host::CreateNode(L"Parent");
    auto* child = host::CreateNode(L"Child", parent);
    parent->SetNodeTM(0, TransMatrix({10, 0, 0}));
    child->SetNodeTM(0, TransMatrix({10, 5, 0}));  // world
    parent->SetNodeTM(0, TransMatrix({20, 0, 0}));
    ExpectPointNear(child->GetNodeTM(0).GetTrans(), {20, 5, 0});

    host::SceneRoot()->AttachChild(child, 1);  // keeps its world transform
    ExpectPointNear(child->GetNodeTM(0).GetTrans(), {20, 5, 0});
    parent->SetNodeTM(0, TransMatrix({0, 0, 0}));
    ExpectPointNear(child->GetNodeTM(0).GetTrans(), {20, 5, 0});
}

TEST_F(NodeTest, ObjectTransformAddsTheOffsetToTheNodeTransform) {
    auto* node = host::CreateNode(L"N");
    node->SetNodeTM(0, RotateZMatrix(std::numbers::pi_v<float> / 2) * TransMatrix({5, 0, 0}));
    node->SetObjOffsetTM(TransMatrix({1, 0, 0}));
    ExpectPointNear(Point3() * node->GetObjectTM(0), {5, 1, 0});
    ExpectPointNear(Point3() * node->GetNodeTM(0), {5, 0, 0});
}

TEST_F(NodeTest, KeyedTransformMovesBetweenFramesWithMatchingValidity) {
    auto* node = host::CreateNode(L"Moving");
    node->AddNodeTMKey(0, TransMatrix({0, 0, 0}));
    node->AddNodeTMKey(160, TransMatrix({10, 0, 0}));
    struct Case {
        TimeValue t;
        float x;
        Interval valid;
    };
    for (const Case& c :
         {Case{-50, 0, Interval(TIME_NegInfinity, 0)}, Case{0, 0, Interval(TIME_NegInfinity, 0)},
          Case{80, 5, Interval(80, 80)}, Case{160, 10, Interval(160, TIME_PosInfinity)},
          Case{999, 10, Interval(160, TIME_PosInfinity)}}) {
        SCOPED_TRACE(c.t);
        Interval valid = FOREVER;
        EXPECT_NEAR(node->GetNodeTM(c.t, &valid).GetTrans().x, c.x, NodeTol);
        EXPECT_EQ(valid, c.valid);
    }
    // A static node is valid forever.
    auto* still = host::CreateNode(L"Still");
    still->SetNodeTM(0, TransMatrix({1, 2, 3}));
    Interval valid = FOREVER;
    still->GetNodeTM(500, &valid);
    EXPECT_EQ(valid, FOREVER);
}

TEST_F(NodeTest, DeepTreeKeepsWorldTransformsUntilAParentMoves) {
    // Each link one unit further along x than its parent.
    constexpr int Links = 2000;
    std::vector<host::SceneNode*> chain;
    for (int i = 0; i < Links; ++i) {
        chain.push_back(host::CreateNode(L"Link", chain.empty() ? nullptr : chain.back()));
        chain.back()->SetNodeTM(0, TransMatrix({static_cast<float>(i + 1), 0, 0}));
    }
    INode* last = chain.back();
    std::uint64_t before = host::WorldTransformEvaluations();
    for (int i = 0; i < 100; ++i)
        ExpectPointNear(last->GetNodeTM(i).GetTrans(), {Links, 0, 0});
    EXPECT_EQ(host::WorldTransformEvaluations(), before);

    // Moving the top link refreshes every link below it once.
    before = host::WorldTransformEvaluations();
    chain.front()->SetNodeTM(0, TransMatrix({100, 0, 0}));
    EXPECT_EQ(host::WorldTransformEvaluations() - before, std::uint64_t{Links});
    ExpectPointNear(last->GetNodeTM(0).GetTrans(), {100 + Links - 1, 0, 0});

    // Below an animated link the transform follows the time.
    chain[10]->AddNodeTMKey(0, chain[10]->GetNodeTM(0));
    chain[10]->AddNodeTMKey(160, chain[10]->GetNodeTM(0) * TransMatrix({0, 50, 0}));
    ExpectPointNear(last->GetNodeTM(0).GetTrans(), {100 + Links - 1, 0, 0});
    ExpectPointNear(last->GetNodeTM(160).GetTrans(), {100 + Links - 1, 50, 0});

    // A link that leaves the tree keeps its local transform as its world one.
    host::SceneRoot()->AttachChild(last, 0);
    ExpectPointNear(last->GetNodeTM(160).GetTrans(), {1, 0, 0});
}

// The state is the node's, kept for the calling thread: a later evaluation answers the same
// object with the new time's state, so a caller keeps what it needs before evaluating again.
TEST_F(NodeTest, EvalWorldStateAnswersTheNodesStateOfTheLatestEvaluation) {
    host::SceneNode* node = host::CreateNode(L"Moving");
    auto* obj = new SimpleObject();  // the node's reference owns it
    node->SetObjectRef(obj);
    node->AddNodeTMKey(0, TransMatrix(Point3(0, 0, 0)));
    node->AddNodeTMKey(160, TransMatrix(Point3(0, 16, 0)));
    const ObjectState& first = node->EvalWorldState(0);
    EXPECT_EQ(first.obj, obj);
    ASSERT_NE(first.GetTM(), nullptr);
    ExpectPointNear(first.GetTM()->GetTrans(), {0, 0, 0});
    const ObjectState& later = node->EvalWorldState(80);
    EXPECT_EQ(&later, &first);
    ASSERT_NE(later.GetTM(), nullptr);
    ExpectPointNear(later.GetTM()->GetTrans(), {0, 8, 0});
    // A node without an object answers an empty state.
    EXPECT_EQ(host::CreateNode(L"Empty")->EvalWorldState(0).obj, nullptr);
}

TEST_F(NodeTest, GroupFlagsAndRenderSwitches) {
    auto* head = host::CreateNode(L"Group");
    auto* member = host::CreateNode(L"Member", head);
    head->SetGroupHead(true);
    member->SetGroupMember(true);
    EXPECT_TRUE(head->IsGroupHead());
    EXPECT_FALSE(head->IsOpenGroupHead());
    EXPECT_FALSE(member->IsOpenGroupMember());
    head->SetGroupHeadOpen(true);
    EXPECT_TRUE(head->IsOpenGroupHead());
    EXPECT_TRUE(member->IsOpenGroupMember());
    EXPECT_FALSE(member->IsGroupHead());

    EXPECT_TRUE(member->Renderable());
    EXPECT_TRUE(member->GetPrimaryVisibility());
    EXPECT_TRUE(member->GetSecondaryVisibility());
    member->SetSecondaryVisibility(false);
    member->SetGBufID(7);
    member->SetWireColor(0x00112233);
    member->SetSelected(true);
    EXPECT_FALSE(member->GetSecondaryVisibility());
    EXPECT_TRUE(member->GetPrimaryVisibility());
    EXPECT_EQ(member->GetGBufID(), 7u);
    EXPECT_EQ(member->GetWireColor(), 0x00112233u);
    EXPECT_EQ(member->Selected(), 1);
}

TEST_F(NodeTest, CameraStateAnswersFieldOfViewOrthoAndTargetDistance) {
    auto* cam = new host::SimpleCamera();
    auto* node = host::CreateNode(L"Camera");
    node->SetObjectRef(cam);
    EXPECT_TRUE(cam->SetFOV(1.0f));
    EXPECT_FALSE(cam->SetFOV(0.0f));
    EXPECT_FALSE(cam->SetFOV(4.0f));
    EXPECT_FALSE(cam->SetTDist(-1.0f));
    cam->SetTDist(250.0f);
    cam->SetOrtho(true);
    ObjectState os = node->EvalWorldState(0);
    ASSERT_EQ(os.obj->SuperClassID(), CAMERA_CLASS_ID);
    CameraState cs;
    Interval valid = FOREVER;
    EXPECT_EQ(static_cast<CameraObject*>(os.obj)->EvalCameraState(0, valid, &cs), REF_SUCCEED);
    EXPECT_TRUE(cs.isOrtho);
    EXPECT_FLOAT_EQ(cs.fov, 1.0f);
    EXPECT_FLOAT_EQ(cs.tdist, 250.0f);
    EXPECT_EQ(cam->EvalCameraState(0, valid, nullptr), REF_FAIL);
    EXPECT_FALSE(cam->IsRenderable());
}

TEST_F(NodeTest, LookAtPointsMinusZAtTheTargetWithZUp) {
    const Point3 eye{0, -100, 50}, target{0, 0, 50};
    Matrix3 tm = host::LookAtTM(eye, target);
    ExpectPointNear(tm.GetTrans(), eye);
    ExpectPointNear(-tm.GetRow(2), {0, 1, 0});
    ExpectPointNear(tm.GetRow(1), {0, 0, 1});
    ExpectPointNear(tm.GetRow(0), {1, 0, 0});
    // Straight down still gives an orthonormal frame.
    Matrix3 down = host::LookAtTM({0, 0, 10}, {0, 0, 0});
    ExpectPointNear(-down.GetRow(2), {0, 0, -1});
    EXPECT_NEAR(Length(down.GetRow(0)), 1.0f, NodeTol);
}

TEST_F(NodeTest, LightsTakePositionAndDirectionFromTheirNode) {
    auto* light = new LightObject(LightKind::Directional);
    auto* node = host::CreateNode(L"Sun");
    node->SetObjectRef(light);
    node->SetNodeTM(0, host::LookAtTM({0, 0, 100}, {0, 0, 0}));
    EXPECT_EQ(light->SuperClassID(), LIGHT_CLASS_ID);
    EXPECT_EQ(light->ClassID(), DIR_LIGHT_CLASS_ID);
    ExpectPointNear(host::LightPosition(node, 0), {0, 0, 100});
    ExpectPointNear(host::LightDirection(node, 0), {0, 0, -1});
    EXPECT_TRUE(light->GetUseLight());
    EXPECT_EQ(light->GetRGBColor(0), Point3(1, 1, 1));
}

TEST_F(NodeTest, ContainerReportsItsContentAndXrefWrapsItsSource) {
    auto* container = new host::ContainerObject();
    auto* box = host::CreateNode(L"Container");
    box->SetObjectRef(container);
    auto* inner = host::CreateNode(L"InnerContainer", box);
    inner->SetObjectRef(new host::ContainerObject());
    auto* deep = host::CreateNode(L"Deep", inner);
    auto* outside = host::CreateNode(L"Outside");
    IContainerObject* ic = host::GetContainerInterface(box->GetObjectRef());
    ASSERT_NE(ic, nullptr);
    EXPECT_TRUE(ic->IsNodeInContent(inner, false));
    EXPECT_TRUE(ic->IsNodeInContent(deep, true));
    EXPECT_FALSE(ic->IsNodeInContent(deep, false));
    EXPECT_FALSE(ic->IsNodeInContent(outside, true));
    EXPECT_EQ(host::GetContainerInterface(nullptr), nullptr);

    auto* ref = host::CreateNode(L"Ref");
    auto* outer = new host::XRefObject();
    auto* nested = new host::XRefObject();
    auto* source = new host::SimpleCamera();
    ref->SetObjectRef(outer);
    outer->SetSourceObject(nested);
    nested->SetSourceObject(source);
    outer->SetFile({L"C:\\scenes\\a.max", L"{ASSET-1}"});
    EXPECT_EQ(outer->SuperClassID(), XREF_OBJECT_CLASS_ID);
    EXPECT_EQ(outer->ClassID(), Class_ID(0x92AAB38C, 0));
    EXPECT_EQ(outer->GetSourceObject(), nested);
    EXPECT_EQ(outer->GetSourceObject(true), source);
    EXPECT_EQ(outer->GetActiveFile().GetIdAsString(), L"{ASSET-1}");
}

}  // namespace
