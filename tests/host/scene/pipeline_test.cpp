#include "host/scene/derived_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/command_panel.h"
#include "host/core/interface.h"
#include "host/notify/notify.h"
#include "host/pb2/iparam_block2.h"
#include "host/ref/hold.h"
#include "host/scene/mesh_select_modifier.h"
#include "host/scene/modifier_stack.h"
#include "host/scene/poly_object.h"
#include "host/scene/scene.h"
#include "host/scene/simple_object.h"
#include "host/scene/tri_object.h"
#include "host/scene/xref_object.h"

namespace {

struct Call {
    std::string name;
    Point3 firstVertex;  // as the modifier saw it
    bool hadTM = false;
};

// Shifts every vertex by an offset and records what it saw.
template <typename Base>
class RecordingMod : public Base {
public:
    RecordingMod(std::string name, std::vector<Call>& log, Point3 shift = {1, 0, 0},
                 int* deletions = nullptr)
        : name(std::move(name)), log(log), shift(shift), deletions(deletions) {}
    ~RecordingMod() override {
        if (deletions != nullptr) ++*deletions;
    }
    Class_ID ClassID() override { return Class_ID(0x7E57, 1); }
    ChannelMask ChannelsChanged() override { return changed; }
    Interval LocalValidity(TimeValue) override { return valid; }
    void ModifyObject(TimeValue, ModContext&, ObjectState* os, INode*) override {
        auto* tri = dynamic_cast<TriObject*>(os->obj);
        Call call{name,
                  tri != nullptr && tri->mesh.getNumVerts() > 0 ? tri->mesh.verts[0] : Point3(),
                  os->GetTM() != nullptr};
        log.push_back(call);
        if (tri != nullptr)
            for (Point3& p : tri->mesh.verts)
                p += shift;
    }

    std::string name;
    std::vector<Call>& log;
    Point3 shift;
    int* deletions;
    Interval valid = FOREVER;
    ChannelMask changed = GEOM_CHANNEL;
};
using RecordingOSM = RecordingMod<Modifier>;
using RecordingWSM = RecordingMod<WSModifier>;

// Replaces a polygon object by a converted triangle object, as the plug-in's modifiers do.
class ConvertingMod : public Modifier {
public:
    Class_ID ClassID() override { return Class_ID(0x7E57, 2); }
    void ModifyObject(TimeValue t, ModContext&, ObjectState* os, INode*) override {
        if (os->obj->IsSubClassOf(triObjectClassID) || !os->obj->CanConvertToType(triObjectClassID))
            return;
        Object* tri = os->obj->ConvertToType(t, triObjectClassID);
        tri->UnlockObject();
        os->obj = tri;
    }
};

class PipelineTest : public ::testing::Test {
protected:
    void SetUp() override { host::ResetScene(); }
    void TearDown() override {
        host::ClearUndo();
        host::ResetScene();
    }
    // A node holding one triangle at x = 0, 1, 0.
    host::SceneNode* MakeTriNode(const wchar_t* name = L"Tri") {
        TriObject* tri = CreateNewTriObject();
        tri->mesh.setNumVerts(3);
        tri->mesh.verts = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        tri->mesh.setNumFaces(1);
        tri->mesh.faces[0].setVerts(0, 1, 2);
        base = tri;
        auto* node = host::CreateNode(name);
        node->SetObjectRef(tri);
        return node;
    }
    TriObject* base = nullptr;
    std::vector<Call> log;
};

TEST_F(PipelineTest, StackRunsBottomUpThenTransformThenWorldSpaceModifiers) {
    host::SceneNode* node = MakeTriNode();
    node->SetNodeTM(0, TransMatrix({100, 0, 0}));
    auto* lower = new RecordingOSM("lower", log, {1, 0, 0});
    auto* upper = new RecordingOSM("upper", log, {10, 0, 0});
    auto* off = new RecordingOSM("off", log);
    auto* world = new RecordingWSM("world", log);
    ASSERT_TRUE(host::AddModifier(node, world));
    ASSERT_TRUE(host::AddModifier(node, lower));
    ASSERT_TRUE(host::AddModifier(node, off));
    ASSERT_TRUE(host::AddModifier(node, upper));  // index 0: the top
    off->DisableMod();

    ObjectState os = node->EvalWorldState(0);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].name, "lower");
    EXPECT_EQ(log[0].firstVertex, Point3(0, 0, 0));
    EXPECT_EQ(log[1].name, "upper");
    EXPECT_EQ(log[1].firstVertex, Point3(1, 0, 0));
    EXPECT_EQ(log[2].name, "world");
    EXPECT_EQ(log[2].firstVertex, Point3(111, 0, 0));  // already in world space
    EXPECT_FALSE(log[2].hadTM);
    EXPECT_EQ(os.GetTM(), nullptr);
    EXPECT_TRUE(node->GetObjectTM(0).IsIdentity());
    EXPECT_EQ(node->GetObjTMBeforeWSM(0).GetTrans(), Point3(100, 0, 0));
    // The base object is never changed by evaluation.
    EXPECT_EQ(base->mesh.verts[0], Point3(0, 0, 0));
}

TEST_F(PipelineTest, WithoutWorldSpaceModifiersTheStateCarriesTheObjectTransform) {
    host::SceneNode* node = MakeTriNode();
    node->SetNodeTM(0, TransMatrix({0, 5, 0}));
    ObjectState os = node->EvalWorldState(0);
    EXPECT_EQ(os.obj, base);
    ASSERT_NE(os.GetTM(), nullptr);
    EXPECT_EQ(os.GetTM()->GetTrans(), Point3(0, 5, 0));
}

TEST_F(PipelineTest, ValidityNarrowsPerChannelAndCachesWithinIt) {
    host::SceneNode* node = MakeTriNode();
    auto* a = new RecordingOSM("a", log);
    auto* b = new RecordingOSM("b", log);
    a->valid = Interval(0, 100);
    b->valid = Interval(50, 200);
    b->changed = GEOM_CHANNEL | TEXMAP_CHANNEL;
    host::AddModifier(node, a);
    host::AddModifier(node, b);
    auto* derived = dynamic_cast<host::DerivedObject*>(node->GetObjectRef());
    ASSERT_NE(derived, nullptr);

    ObjectState os = node->EvalWorldState(60);
    EXPECT_EQ(os.obj->ChannelValidity(60, GEOM_CHAN_NUM), Interval(50, 100));
    EXPECT_EQ(os.obj->ChannelValidity(60, TEXMAP_CHAN_NUM), Interval(50, 200));
    EXPECT_EQ(os.obj->ChannelValidity(60, TOPO_CHAN_NUM), FOREVER);
    EXPECT_EQ(os.Validity(60), Interval(50, 100));
    os.obj->UpdateValidity(64, Interval(0, 0));  // no such channel: ignored
    EXPECT_EQ(os.Validity(60), Interval(50, 100));

    EXPECT_EQ(derived->EvaluationCount(), 1);
    node->EvalWorldState(90);
    EXPECT_EQ(derived->EvaluationCount(), 1);  // still valid: cached
    node->EvalWorldState(101);
    EXPECT_EQ(derived->EvaluationCount(), 2);
    a->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    node->EvalWorldState(101);
    EXPECT_EQ(derived->EvaluationCount(), 3);  // a change drops the cache
}

TEST_F(PipelineTest, ConvertedReplacementIsOwnedByThePipeline) {
    PolyObject* poly = CreateEditablePolyObject();
    int quad[4] = {0, 1, 2, 3};
    for (Point3 p : {Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 1, 0), Point3(0, 1, 0)})
        poly->mm.NewVert(p);
    poly->mm.NewFace(4, quad);
    poly->mm.FillInMesh();
    auto* node = host::CreateNode(L"Poly");
    node->SetObjectRef(poly);
    host::AddModifier(node, new RecordingOSM("after", log));  // sees the triangles
    host::AddModifier(node, new ConvertingMod(), 1);
    ObjectState os = node->EvalWorldState(0);
    auto* tri = dynamic_cast<TriObject*>(os.obj);
    ASSERT_NE(tri, nullptr);
    EXPECT_EQ(tri->mesh.getNumFaces(), 2);
    EXPECT_TRUE(tri->IsObjectLocked());  // the cache's copy
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(poly->mm.VNum(), 4);  // the base stays a polygon mesh
}

TEST_F(PipelineTest, ModifierListsOfAStackAndOfAnExternalReferenceToIt) {
    host::SceneNode* node = MakeTriNode();
    auto* a = new RecordingOSM("a", log);
    auto* b = new RecordingOSM("b", log);
    host::AddModifier(node, a);
    host::AddModifier(node, b);
    b->DisableMod();
    EXPECT_FALSE(b->IsEnabled());
    EXPECT_TRUE(b->TestAFlag(A_MOD_DISABLED));
    auto* stack = dynamic_cast<host::DerivedObject*>(node->GetObjectRef());
    ASSERT_NE(stack, nullptr);
    Tab<Modifier*> mods;
    stack->GetModifierList(mods, TRUE);
    ASSERT_EQ(mods.Count(), 2);
    EXPECT_EQ(mods[0], b);  // top of the stack first
    EXPECT_EQ(mods[1], a);
    stack->GetModifierList(mods, FALSE);
    ASSERT_EQ(mods.Count(), 1);
    EXPECT_EQ(mods[0], a);
    // Only an external reference answers the reference interface, with its source's stack.
    EXPECT_EQ(stack->GetInterface(IID_XREF_OBJECT8), nullptr);
    auto* outer = new host::XRefObject();
    auto* nested = new host::XRefObject();
    host::CreateNode(L"Ref")->SetObjectRef(outer);
    outer->SetSourceObject(nested);
    nested->SetSourceObject(stack);
    auto* xref = dynamic_cast<IXRefObject8*>(outer->GetInterface(IID_XREF_OBJECT8));
    ASSERT_NE(xref, nullptr);
    mods.Append(1, &mods[0]);  // a table that is not empty is replaced
    EXPECT_EQ(xref->GetSourceObject(true, &mods), stack);
    ASSERT_EQ(mods.Count(), 2);
    EXPECT_EQ(mods[0], b);
    EXPECT_EQ(mods[1], a);
    EXPECT_EQ(xref->GetSourceObject(false, &mods), nested);
    EXPECT_EQ(mods.Count(), 0);  // the stack lies behind a wrapper not resolved
}

TEST_F(PipelineTest, NodeFindsAndLosesModifiers) {
    host::SceneNode* node = MakeTriNode();
    auto* mod = new RecordingOSM("m", log);
    EXPECT_FALSE(host::AddModifier(nullptr, mod));
    EXPECT_FALSE(host::AddModifier(host::CreateNode(L"Empty"), mod));  // no object
    ASSERT_TRUE(host::AddModifier(node, mod));
    EXPECT_FALSE(host::AddModifier(node, mod));  // once per node
    int index = -1;
    ModContext* mc = nullptr;
    EXPECT_TRUE(host::FindModifier(node, mod, &index, &mc));
    EXPECT_EQ(index, 0);
    EXPECT_NE(mc, nullptr);
    EXPECT_EQ(host::NumModifiers(node), 1);
    EXPECT_EQ(host::GetModifier(node, 0), mod);
    EXPECT_EQ(host::GetModifier(node, 1), nullptr);
    EXPECT_EQ(host::FindNodeFromBaseObject(base), node);
    EXPECT_EQ(GetCOREInterface7()->FindNodeFromBaseObject(base), node);
    EXPECT_EQ(node->GetObjectRef()->FindBaseObject(), base);
}

// A plug-in edits a stack only through IDerivedObject: the context it hands over is the one
// the stack keeps, `before` is clamped to the stack, and a null modifier changes nothing.
TEST_F(PipelineTest, StackEditsThroughTheInterface) {
    host::SceneNode* node = MakeTriNode();
    auto* top = new RecordingOSM("top", log);
    ASSERT_TRUE(host::AddModifier(node, top));
    Object* obj = node->GetObjectRef();
    ASSERT_EQ(obj->SuperClassID(), GEN_DERIVOB_CLASS_ID);
    auto* stack = static_cast<IDerivedObject*>(obj);

    auto* bottom = new RecordingOSM("bottom", log);
    auto* given = new ModContext();  // the stack's from here on
    stack->AddModifier(bottom, given, 7);
    stack->AddModifier(nullptr, new ModContext());
    ASSERT_EQ(stack->NumModifiers(), 2);
    EXPECT_EQ(stack->GetModifier(0), top);
    EXPECT_EQ(stack->GetModifier(1), bottom);
    EXPECT_EQ(stack->GetModifier(2), nullptr);
    EXPECT_EQ(static_cast<host::DerivedObject*>(stack)->GetModContext(1), given);

    stack->DeleteModifier();  // the top
    stack->DeleteModifier(5);
    ASSERT_EQ(stack->NumModifiers(), 1);
    EXPECT_EQ(stack->GetModifier(0), bottom);
}

// The core interface's stack services answer as the host's own do.
TEST_F(PipelineTest, CoreInterfaceAddsFindsAndDeletesModifiers) {
    host::SceneNode* node = MakeTriNode();
    auto* lower = new RecordingOSM("lower", log);
    auto* upper = new RecordingOSM("upper", log);
    Interface7* ip = GetCOREInterface7();
    ASSERT_TRUE(ip->AddModifier(*node, *lower));
    ASSERT_TRUE(ip->AddModifier(*node, *upper));
    EXPECT_FALSE(ip->AddModifier(*node, *upper));  // once per node
    int index = -1;
    int derivIndex = -1;
    IDerivedObject* derived = ip->FindModifier(*node, *lower, index, derivIndex);
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(derived, node->GetObjectRef());
    EXPECT_EQ(index, 1);
    EXPECT_EQ(derivIndex, 0);
    EXPECT_EQ(derived->GetModifier(index), lower);

    ASSERT_TRUE(ip->DeleteModifier(*node, *upper));
    EXPECT_FALSE(ip->DeleteModifier(*node, *upper));
    EXPECT_EQ(ip->FindModifier(*node, *upper, index, derivIndex), nullptr);
    EXPECT_NE(ip->FindModifier(*node, *lower, index, derivIndex), nullptr);
    EXPECT_EQ(index, 0);
}

// The edited modifier's applications are those on selected nodes, in scene order.
TEST_F(PipelineTest, EditContextsAreTheEditedModifiersOnSelectedNodes) {
    host::SceneNode* a = MakeTriNode(L"A");
    host::SceneNode* b = MakeTriNode(L"B");
    host::SceneNode* c = MakeTriNode(L"C");
    auto* mod = new RecordingOSM("m", log);
    ASSERT_TRUE(host::AddModifier(a, mod));
    ASSERT_TRUE(host::AddModifier(b, mod));
    for (host::SceneNode* n : {a, b, c})
        n->SetSelected(true);
    ModContextList contexts;
    INodeTab nodes;
    INode* stale = c;
    nodes.Append(1, &stale);  // emptied first
    Interface* ip = GetCOREInterface();
    ip->GetModContexts(contexts, nodes);
    EXPECT_EQ(contexts.Count(), 0);  // nothing edited
    EXPECT_EQ(nodes.Count(), 0);
    EXPECT_EQ(ip->GetSelNodeCount(), 3);
    EXPECT_EQ(ip->GetSelNode(2), c);
    EXPECT_EQ(ip->GetSelNode(3), nullptr);

    GetCOREInterface7()->SetCurEditObject(mod, a);
    a->SetSelected(false);
    ip->GetModContexts(contexts, nodes);
    ModContext* mcB = nullptr;
    ASSERT_TRUE(host::FindModifier(b, mod, nullptr, &mcB));
    ASSERT_EQ(contexts.Count(), 1);
    ASSERT_EQ(nodes.Count(), 1);
    EXPECT_EQ(contexts[0], mcB);
    EXPECT_EQ(nodes[0], b);
    a->SetSelected(true);
    ip->GetModContexts(contexts, nodes);
    ASSERT_EQ(nodes.Count(), 2);
    EXPECT_EQ(nodes[0], a);
    EXPECT_EQ(nodes[1], b);
    host::ResetCommandPanel();
}

struct Heard {
    std::vector<int> codes;
    INode* node = nullptr;
    Modifier* mod = nullptr;
};

void Listen(void* param, NotifyInfo* info) {
    auto* heard = static_cast<Heard*>(param);
    heard->codes.push_back(info->intcode);
    if (info->intcode == NOTIFY_PRE_MODIFIER_DELETED) {
        auto* p = static_cast<NotifyModAddDelParam*>(info->callParam);
        heard->node = p->node;
        heard->mod = p->mod;
    }
}

TEST_F(PipelineTest, DeletingModifiersAndNodesBroadcastsAndReleases) {
    Heard heard;
    RegisterNotification(Listen, &heard, NOTIFY_PRE_MODIFIER_DELETED);
    RegisterNotification(Listen, &heard, NOTIFY_SCENE_PRE_DELETED_NODE);
    int deletions = 0;
    host::SceneNode* node = MakeTriNode();
    auto* first = new RecordingOSM("first", log, {1, 0, 0}, &deletions);
    auto* second = new RecordingOSM("second", log, {1, 0, 0}, &deletions);
    host::AddModifier(node, first);
    host::AddModifier(node, second);

    EXPECT_TRUE(host::DeleteModifier(node, first));
    EXPECT_EQ(heard.codes, std::vector<int>({NOTIFY_PRE_MODIFIER_DELETED}));
    EXPECT_EQ(heard.node, node);
    EXPECT_EQ(heard.mod, first);
    EXPECT_EQ(deletions, 1);  // nothing else referenced it
    EXPECT_FALSE(host::DeleteModifier(node, first));
    EXPECT_EQ(host::NumModifiers(node), 1);
    node->EvalWorldState(0);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].name, "second");

    // A modifier deleted from elsewhere leaves the stack without an empty slot.
    auto* third = new RecordingOSM("third", log, {1, 0, 0}, &deletions);
    host::AddModifier(node, third);
    third->DeleteMe();
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(host::NumModifiers(node), 1);
    EXPECT_EQ(host::GetModifier(node, 0), second);

    EXPECT_TRUE(host::DeleteNode(node));
    EXPECT_EQ(heard.codes.back(), NOTIFY_SCENE_PRE_DELETED_NODE);
    EXPECT_EQ(deletions, 3);  // the stack went with the node
    UnRegisterNotification(Listen, &heard, NOTIFY_PRE_MODIFIER_DELETED);
    UnRegisterNotification(Listen, &heard, NOTIFY_SCENE_PRE_DELETED_NODE);
}

TEST_F(PipelineTest, StackEditsUndoAndRedoWithTheModifierKeptAlive) {
    int deletions = 0;
    host::SceneNode* node = MakeTriNode();
    auto* lower = new RecordingOSM("lower", log, {1, 0, 0}, &deletions);
    auto* upper = new RecordingOSM("upper", log, {1, 0, 0}, &deletions);
    host::AddModifier(node, lower);
    theHold.Begin();
    ASSERT_TRUE(host::AddModifier(node, upper));
    theHold.Accept(L"Add");
    theHold.Begin();
    ASSERT_TRUE(host::DeleteModifier(node, lower));
    theHold.Accept(L"Delete");
    EXPECT_EQ(deletions, 0);  // the undo step holds it

    ASSERT_TRUE(host::Undo());
    ASSERT_EQ(host::NumModifiers(node), 2);
    EXPECT_EQ(host::GetModifier(node, 0), upper);
    EXPECT_EQ(host::GetModifier(node, 1), lower);  // back where it was
    ASSERT_TRUE(host::Undo());
    ASSERT_EQ(host::NumModifiers(node), 1);
    EXPECT_EQ(host::GetModifier(node, 0), lower);
    ASSERT_TRUE(host::Redo());
    ASSERT_TRUE(host::Redo());
    ASSERT_EQ(host::NumModifiers(node), 1);
    EXPECT_EQ(host::GetModifier(node, 0), upper);
    EXPECT_EQ(deletions, 0);
    host::ClearUndo();
    EXPECT_EQ(deletions, 1);  // nothing holds the deleted one any more
    host::DeleteNode(node);
    EXPECT_EQ(deletions, 2);
}

TEST_F(PipelineTest, MeshSelectSetsTheLevelAndTheListedSelection) {
    host::SceneNode* node = MakeTriNode();
    auto* select = new host::MeshSelectModifier();  // owned by the stack
    IParamBlock2* block = select->GetParamBlock(0);
    ASSERT_NE(block, nullptr);
    block->SetValue(meshselect_level, 0, 2);
    const int edge = 2;
    const int missingVertex = 7;
    block->Append(meshselect_edges, 1, &edge);
    block->Append(meshselect_vertices, 1, &missingVertex);
    ASSERT_TRUE(host::AddModifier(node, select));
    auto* tri = dynamic_cast<TriObject*>(node->EvalWorldState(0).obj);
    ASSERT_NE(tri, nullptr);
    EXPECT_EQ(tri->mesh.selLevel, MESH_EDGE);
    EXPECT_TRUE(tri->mesh.edgeSel[2]);
    EXPECT_FALSE(tri->mesh.edgeSel[0]);
    EXPECT_EQ(tri->mesh.vertSel.NumberSet(), 0);
    EXPECT_EQ(base->mesh.edgeSel.NumberSet(), 0);  // the base object keeps its selection
}

TEST_F(PipelineTest, PrimitiveConvertsForModifiersAndOffersPatchConversion) {
    auto* sphere = new SimpleObject();
    sphere->mesh = host::BuildSphereMesh(1.0f, 8, 4);
    auto* node = host::CreateNode(L"Sphere");
    node->SetObjectRef(sphere);
    EXPECT_TRUE(sphere->CanConvertToType(patchObjectClassID));
    EXPECT_EQ(sphere->ConvertToType(0, patchObjectClassID), nullptr);
    host::AddModifier(node, new RecordingOSM("m", log));
    ObjectState os = node->EvalWorldState(0);
    EXPECT_TRUE(os.obj->IsSubClassOf(triObjectClassID));
    EXPECT_TRUE(os.obj->IsRenderable());
    EXPECT_EQ(log.size(), 1u);
}

}  // namespace
