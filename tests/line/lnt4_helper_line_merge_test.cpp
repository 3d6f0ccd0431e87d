// Line effects that travel with scene files: the line merge helper through save and merge
// in each mode, the external line references of external scenes and containers, and damaged
// files.

#include "line/lnt4_helper_line_merge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "frame/module_entry.h"
#include "frame/module_seams.h"
#include "frame/reference_holder.h"
#include "host/base/strings.h"
#include "host/core/interface.h"
#include "host/gdi/gdi_types.h"
#include "host/notify/notify.h"
#include "host/pb2/auto_rollouts.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_map2.h"
#include "host/plugin/class_directory.h"
#include "host/ref/hold.h"
#include "host/ref/reference_target.h"
#include "host/render/bitmap.h"
#include "host/render/render_loop.h"
#include "host/scene/camera_object.h"
#include "host/scene/create_mouse_callback.h"
#include "host/scene/host_viewport.h"
#include "host/scene/inode.h"
#include "host/scene/scene.h"
#include "host/scene/simple_camera.h"
#include "host/scene/simple_object.h"
#include "host/scene/tri_object.h"
#include "host/scene/xref_object.h"
#include "host/scenefile/scene_file.h"
#include "host/scenefile/xref_scene.h"
#include "host/shade/curve_ctl.h"
#include "host/shade/mtl_list.h"
#include "host/shade/std_mtl.h"
#include "host/testkit/list_box_rows.h"
#include "host/ui/custom_controls.h"
#include "host/win/button.h"
#include "host/win/dialog.h"
#include "host/win/message_pump.h"
#include "host/win/win_api.h"
#include "line/line_merge_dialogs.h"
#include "line/line_render_state.h"
#include "line/lnt4_line.h"
#include "line/lnt4_line_xref.h"
#include "line/lnt4_lineset.h"
#include "tests/frame/plugin_test_env.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

INode* AddBox(const wchar_t* name, const Point3& at, Mtl* mtl = nullptr) {
    TriObject* tri = CreateNewTriObject();  // the node's reference owns it
    tri->mesh = host::BuildBoxMesh(20.0f, 20.0f, 20.0f);
    auto* node = host::CreateNode(name);
    node->SetObjectRef(tri);
    node->SetNodeTM(0, TransMatrix(at));
    if (mtl) node->SetMtl(mtl);
    return node;
}

Mtl* NewMtl(const wchar_t* name) {
    auto* m = new host::StandardMtl();  // the node's reference owns it
    m->SetName(name);
    return m;
}

Lnt4Lineset* NewLineset(const wchar_t* name, std::vector<INode*> nodes,
                        std::vector<Mtl*> mtls = {}) {
    auto* s = static_cast<Lnt4Lineset*>(GetLnt4LinesetDesc()->Create(FALSE));
    s->GetParamBlock(0)->SetValue(0, 0, name);
    Tab<INode*> n;
    for (INode* node : nodes)
        n.Append(1, &node);
    if (n.Count() > 0) s->AddObjects(n);
    Tab<Mtl*> m;
    for (Mtl* mtl : mtls)
        m.Append(1, &mtl);
    if (m.Count() > 0) s->AddMaterials(m);
    return s;
}

Lnt4Line* AddLine(const wchar_t* name, std::vector<Lnt4Lineset*> sets) {
    auto* line = static_cast<Lnt4Line*>(GetLnt4LineDesc()->Create(FALSE));
    line->name = name;
    Tab<ReferenceTarget*> table;
    for (Lnt4Lineset* s : sets) {
        ReferenceTarget* t = s;
        table.Append(1, &t);
    }
    line->SetLinesets(table);
    GetCOREInterface()->AddEffect(line);
    return line;
}

Lnt4HelperLineMerge* AddHelper(const wchar_t* name = L"Merge Helper", INode* parent = nullptr) {
    auto* helper = static_cast<Lnt4HelperLineMerge*>(GetLnt4HelperLineMergeDesc()->Create(FALSE));
    auto* node = host::CreateNode(name, parent);
    node->SetObjectRef(helper);
    return helper;
}

std::vector<std::wstring> LinesetNames(Lnt4Line* line) {
    std::vector<std::wstring> out;
    for (int i = 0; i < line->GetLinesetCount(); ++i)
        out.push_back(AsLineset(line->GetLineset(i))->GetName());
    return out;
}

std::vector<std::wstring> ObjectNames(Lnt4Lineset* s) {
    std::vector<std::wstring> out;
    const Tab<INode*> nodes = s->GetObjects();
    for (int i = 0; i < nodes.Count(); ++i)
        out.push_back(nodes[i] ? nodes[i]->GetName() : L"(none)");
    return out;
}

std::vector<std::wstring> EffectNames() {
    std::vector<std::wstring> out;
    Interface* core = GetCOREInterface();
    for (int i = 0; i < core->NumEffects(); ++i)
        out.push_back(core->GetEffect(i)->name);
    return out;
}

// The effect at i; the test fails when there is none.
Lnt4Line* LineAt(int i) {
    Effect* e = GetCOREInterface()->GetEffect(i);
    if (!e) throw std::out_of_range("no effect " + std::to_string(i));
    return static_cast<Lnt4Line*>(e);
}

int CountNodes(const wchar_t* name) {
    int n = 0;
    host::WalkNodes(host::SceneRoot(),
                    [&](INode* node) { n += std::wcscmp(node->GetName(), name) == 0; });
    return n;
}

struct HelperSettings {
    bool automatic = false;
    bool addLineset = false;
    const wchar_t* effectName = L"Target";
    bool addObject = false;
    bool refSceneMaterial = false;
    bool refSceneObject = false;
    int priority = 0;
};

void Configure(Lnt4HelperLineMerge* helper, const HelperSettings& s) {
    IParamBlock2* b = helper->GetParamBlock(0);
    b->SetValue(linemerge_auto, 0, s.automatic ? 1 : 0);
    b->SetValue(linemerge_addLineset, 0, s.addLineset ? 1 : 0);
    b->SetValue(linemerge_effectName, 0, s.effectName);
    b->SetValue(linemerge_addObject, 0, s.addObject ? 1 : 0);
    b->SetValue(linemerge_refSceneMaterial, 0, s.refSceneMaterial ? 1 : 0);
    b->SetValue(linemerge_refSceneObject, 0, s.refSceneObject ? 1 : 0);
    b->SetValue(linemerge_xrefPriority, 0, s.priority);
}

class LineMergeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Brush details then make their curve controls, which the files must keep.
        host::RegisterCurveControlClass();
        for (int i = 0; i < LibNumberClasses(); ++i)
            ClassDirectory::Instance().Add(LibClassDesc(i), &classOwner);
    }
    static void TearDownTestSuite() { ClassDirectory::Instance().RemoveOwner(&classOwner); }
    void SetUp() override { Clear(); }
    void TearDown() override {
        SetLineMergeDialogRunner(nullptr);
        Clear();
    }
    static void Clear() {
        host::NewScene();
        host::ClearUndo();
        // A reference effect whose helper went with the scene posted its clean-up.
        host::PumpMessages();
    }

    // The scene that is merged: two line effects over two boxes (one with a material named
    // like the target's) and a helper with the given settings.
    static Bytes SourceScene(const HelperSettings& settings) {
        Clear();
        Mtl* red = NewMtl(L"Red");
        INode* box = AddBox(L"Box", Point3(0, 0, 0), red);
        INode* ball = AddBox(L"Ball", Point3(40, 0, 0));
        AddLine(L"Lines A", {NewLineset(L"Outer", {box}), NewLineset(L"Inner", {ball})});
        AddLine(L"Lines B", {NewLineset(L"Outer", {ball}, {red})});
        Configure(AddHelper(), settings);
        Bytes bytes;
        std::string error;
        EXPECT_TRUE(host::SaveSceneBytes(bytes, error)) << error;
        return bytes;
    }

    // The scene merged into: its own box and material, named like the arriving ones, and
    // one line effect "Target" with a line set "Outer".
    static Lnt4Line* TargetScene() {
        Clear();
        INode* box = AddBox(L"Box", Point3(0, 0, -40), NewMtl(L"Red"));
        return AddLine(L"Target", {NewLineset(L"Outer", {box})});
    }

    static void Merge(const Bytes& bytes) {
        std::string error;
        ASSERT_TRUE(host::MergeSceneBytes(bytes, error)) << error;
    }

    static inline int classOwner = 0;
};

TEST_F(LineMergeTest, SaveStoresTheLineEffectsOnlyWhileTheFileIsWritten) {
    Mtl* red = NewMtl(L"Red");
    INode* box = AddBox(L"Box", Point3(0, 0, 0), red);
    Lnt4Line* a = AddLine(L"Lines A", {NewLineset(L"Outer", {box})});
    Lnt4Line* b = AddLine(L"Lines B", {NewLineset(L"Inner", {box})});
    Lnt4HelperLineMerge* helper = AddHelper();
    // A helper whose node is not in the scene's tree stores nothing.
    auto* loose = static_cast<Lnt4HelperLineMerge*>(GetLnt4HelperLineMergeDesc()->Create(FALSE));
    std::vector<ReferenceTarget*> seen;
    static std::vector<ReferenceTarget*>* stored;
    stored = &seen;
    // Read at 13, after the helper's own handler stored them.
    struct Probe {
        static void Proc(void* param, NotifyInfo*) {
            auto* h = static_cast<Lnt4HelperLineMerge*>(param);
            for (int i = 0; i < h->StoredCount(); ++i)
                stored->push_back(h->GetStored(i));
        }
    };
    RegisterNotification(Probe::Proc, helper, NOTIFY_FILE_PRE_SAVE);
    Bytes bytes;
    std::string error;
    EXPECT_TRUE(host::SaveSceneBytes(bytes, error)) << error;
    UnRegisterNotification(Probe::Proc, helper, NOTIFY_FILE_PRE_SAVE);
    EXPECT_EQ(seen, (std::vector<ReferenceTarget*>{a, b}));
    EXPECT_EQ(helper->StoredCount(), 0);
    EXPECT_EQ(loose->StoredCount(), 0);
    loose->DeleteThis();
}

TEST_F(LineMergeTest, SceneFileKeepsEffectsLinesetsNodesAndMaterials) {
    const Bytes bytes = SourceScene({.automatic = true, .priority = 7});
    Clear();
    std::string error;
    ASSERT_TRUE(host::LoadSceneBytes(bytes, error)) << error;
    EXPECT_EQ(EffectNames(), (std::vector<std::wstring>{L"Lines A", L"Lines B"}));
    EXPECT_EQ(LinesetNames(LineAt(0)), (std::vector<std::wstring>{L"Outer", L"Inner"}));
    EXPECT_EQ(ObjectNames(AsLineset(LineAt(0)->GetLineset(1))), std::vector<std::wstring>{L"Ball"});
    Lnt4Lineset* outerB = AsLineset(LineAt(1)->GetLineset(0));
    ASSERT_EQ(outerB->GetMaterials().Count(), 1);
    EXPECT_EQ(outerB->GetMaterials()[0]->GetName(), L"Red");
    INode* box = host::FindNodeByName(L"Box");
    ASSERT_TRUE(box && box->GetMtl());
    EXPECT_EQ(box->GetMtl(), outerB->GetMaterials()[0]);
    const std::vector<Lnt4HelperLineMerge*> helpers = GetLineMergeHelpers();
    ASSERT_EQ(helpers.size(), 1u);
    EXPECT_EQ(helpers[0]->GetParamBlock(0)->GetInt(linemerge_xrefPriority), 7);
    EXPECT_EQ(helpers[0]->GetParamBlock(0)->GetInt(linemerge_auto), 1);
    // The file was opened: nothing stays stored.
    EXPECT_EQ(helpers[0]->StoredCount(), 0);
}

TEST_F(LineMergeTest, AutomaticMergeAddsNewEffectsAndDeletesTheHelperNode) {
    const Bytes bytes = SourceScene({.automatic = true});
    Lnt4Line* target = TargetScene();
    Merge(bytes);
    EXPECT_EQ(EffectNames(), (std::vector<std::wstring>{L"Target", L"Lines A", L"Lines B"}));
    EXPECT_EQ(LinesetNames(target), std::vector<std::wstring>{L"Outer"});
    EXPECT_EQ(LinesetNames(LineAt(1)), (std::vector<std::wstring>{L"Outer", L"Inner"}));
    EXPECT_EQ(CountNodes(L"Merge Helper"), 0);
    EXPECT_EQ(CountNodes(L"Box"), 2);
}

TEST_F(LineMergeTest, AutomaticMergeIntoANamedEffectFoldsLinesetsOfTheSameName) {
    const Bytes bytes = SourceScene({.automatic = true, .addLineset = true, .addObject = true});
    Lnt4Line* target = TargetScene();
    Merge(bytes);
    EXPECT_EQ(EffectNames(), std::vector<std::wstring>{L"Target"});
    // Both arriving "Outer" sets fold into the target's; "Inner" is added.
    EXPECT_EQ(LinesetNames(target), (std::vector<std::wstring>{L"Outer", L"Inner"}));
    Lnt4Lineset* outer = AsLineset(target->GetLineset(0));
    EXPECT_EQ(ObjectNames(outer), (std::vector<std::wstring>{L"Box", L"Box", L"Ball"}));
    ASSERT_EQ(outer->GetMaterials().Count(), 1);
}

TEST_F(LineMergeTest, AutomaticMergeWithAnUnknownEffectNameAddsNewEffects) {
    const Bytes bytes =
        SourceScene({.automatic = true, .addLineset = true, .effectName = L"Nowhere"});
    TargetScene();
    Merge(bytes);
    EXPECT_EQ(EffectNames(), (std::vector<std::wstring>{L"Target", L"Lines A", L"Lines B"}));
}

TEST_F(LineMergeTest, SceneObjectsAndMaterialsOfTheSameNameAreReferenced) {
    const Bytes bytes =
        SourceScene({.automatic = true, .refSceneMaterial = true, .refSceneObject = true});
    TargetScene();
    INode* sceneBox = host::FindNodeByName(L"Box");
    Mtl* sceneRed = sceneBox->GetMtl();
    Merge(bytes);
    // The arriving "Box" is deleted; the scene's takes its place in the line set.
    EXPECT_EQ(CountNodes(L"Box"), 1);
    EXPECT_EQ(host::FindNodeByName(L"Box"), sceneBox);
    Lnt4Lineset* outerA = AsLineset(LineAt(1)->GetLineset(0));
    const Tab<INode*> objects = outerA->GetObjects();
    bool hasSceneBox = false;
    for (int i = 0; i < objects.Count(); ++i)
        hasSceneBox |= objects[i] == sceneBox;
    EXPECT_TRUE(hasSceneBox);
    // The arriving material stays listed, the scene's is added.
    Lnt4Lineset* outerB = AsLineset(LineAt(2)->GetLineset(0));
    const Tab<Mtl*> mtls = outerB->GetMaterials();
    ASSERT_EQ(mtls.Count(), 2);
    EXPECT_NE(mtls[0], sceneRed);
    EXPECT_EQ(mtls[1], sceneRed);
}

// Counts the references the scene's nodes and materials carry while a merge runs: the
// probe's handlers are registered after the module's, so they see what its own took.
class MergeProbe {
public:
    MergeProbe() {
        RegisterNotification(OnPreMerge, this, NOTIFY_FILE_PRE_MERGE);
        RegisterNotification(OnPostMerge, this, NOTIFY_FILE_POST_MERGE);
    }
    ~MergeProbe() {
        UnRegisterNotification(OnPreMerge, this, NOTIFY_FILE_PRE_MERGE);
        UnRegisterNotification(OnPostMerge, this, NOTIFY_FILE_POST_MERGE);
    }
    MergeProbe(const MergeProbe&) = delete;
    MergeProbe& operator=(const MergeProbe&) = delete;

    // Dependents of every node and material of the scene, each counted once.
    static std::size_t SceneDependents() {
        std::size_t n = 0;
        MtlList mtls;
        host::WalkNodes(host::SceneRoot(), [&](INode* node) {
            n += host::Dependents(node).size();
            if (Mtl* m = node->GetMtl()) mtls.AddMtl(m);
        });
        for (Mtl* m : mtls)
            n += host::Dependents(m).size();
        return n;
    }

    std::size_t atPreMerge = 0;
    const wchar_t* deleteAtPreMerge = nullptr;  // a scene node the probe deletes

private:
    static void OnPreMerge(void* param, NotifyInfo* /*info*/) {
        auto* probe = static_cast<MergeProbe*>(param);
        probe->atPreMerge = SceneDependents();
        if (probe->deleteAtPreMerge)
            GetCOREInterface()->DeleteNode(host::FindNodeByName(probe->deleteAtPreMerge));
    }
    static void OnPostMerge(void* /*param*/, NotifyInfo* /*info*/) {}
};

// A merge takes no reference to the scene's objects: taking one to each before every merge
// made many merges of one file cost by the square of their number.
TEST_F(LineMergeTest, MergingTakesNoReferenceToTheScenesObjects) {
    const Bytes withHelper =
        SourceScene({.automatic = true, .refSceneMaterial = true, .refSceneObject = true});
    Clear();
    AddBox(L"Cone", Point3(0, 0, 80));
    Bytes plain;
    std::string error;
    ASSERT_TRUE(host::SaveSceneBytes(plain, error)) << error;
    TargetScene();
    for (int i = 0; i < 20; ++i)
        AddBox((L"Block" + std::to_wstring(i)).c_str(), Point3(0, 40.0f * i, 0), NewMtl(L"Grey"));
    MergeProbe probe;
    for (const Bytes* bytes : std::initializer_list<const Bytes*>{&plain, &plain, &withHelper}) {
        const std::size_t before = MergeProbe::SceneDependents();
        Merge(*bytes);
        EXPECT_EQ(probe.atPreMerge, before);
    }
    // The scene's namesakes were still found: the arriving "Box" went.
    EXPECT_EQ(CountNodes(L"Box"), 1);
    EXPECT_EQ(CountNodes(L"Cone"), 2);
}

// A scene object deleted while the merge runs is no namesake any more: the arriving one
// stays, and nothing reads the deleted one or its material.
TEST_F(LineMergeTest, ASceneObjectDeletedDuringTheMergeIsNoNamesake) {
    const Bytes bytes =
        SourceScene({.automatic = true, .refSceneMaterial = true, .refSceneObject = true});
    TargetScene();
    MergeProbe probe;
    probe.deleteAtPreMerge = L"Box";
    Merge(bytes);
    ASSERT_EQ(CountNodes(L"Box"), 1);
    Lnt4Lineset* outerB = AsLineset(LineAt(2)->GetLineset(0));
    EXPECT_EQ(outerB->GetMaterials().Count(), 1);
    EXPECT_EQ(outerB->GetMaterials()[0], host::FindNodeByName(L"Box")->GetMtl());
}

template <typename T>
bool Holds(const Tab<T*>& list, const T* wanted) {
    for (int i = 0; i < list.Count(); ++i)
        if (list[i] == wanted) return true;
    return false;
}

// Where each mode puts the scene's own object and material named like arriving ones: in
// the line set that ends up in the scene (the arriving one, or the target's set it folds
// into), never in the target's other sets. Source: "Lines A" {Outer: Box, Inner: Ball},
// "Lines B" {Outer: Ball with material Red}. The scene: Box with Red, Cone, its own helper
// and "Target" {Outer: Cone}.
TEST_F(LineMergeTest, EachModeReferencesTheScenesNamesakesInTheLinesetThatStays) {
    struct Place {
        int effect;
        int lineset;
    };
    struct Case {
        const char* name;
        bool addLineset;
        bool addObject;
        std::vector<std::wstring> effects;
        std::vector<std::wstring> targetSets;
        Place sceneBox;
        Place sceneRed;
    };
    const std::vector<Case> cases = {
        {"new effects",
         false,
         false,
         {L"Target", L"Lines A", L"Lines B"},
         {L"Outer"},
         {1, 0},
         {2, 0}},
        {"line sets appended",
         true,
         false,
         {L"Target"},
         {L"Outer", L"Outer", L"Inner", L"Outer"},
         {0, 1},
         {0, 3}},
        {"folded by name", true, true, {L"Target"}, {L"Outer", L"Inner"}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = SourceScene({.automatic = true,
                                         .addLineset = c.addLineset,
                                         .addObject = c.addObject,
                                         .refSceneMaterial = true,
                                         .refSceneObject = true});
        Clear();
        Mtl* sceneRed = NewMtl(L"Red");
        INode* sceneBox = AddBox(L"Box", Point3(0, 0, -40), sceneRed);
        INode* cone = AddBox(L"Cone", Point3(0, 40, -40));
        Lnt4Lineset* targetOuter = NewLineset(L"Outer", {cone});
        Lnt4Line* target = AddLine(L"Target", {targetOuter});
        AddHelper(L"Own Helper");
        Merge(bytes);
        EXPECT_EQ(EffectNames(), c.effects);
        EXPECT_EQ(LinesetNames(target), c.targetSets);
        // The target's own set stays itself, with its own brushes.
        EXPECT_EQ(AsLineset(target->GetLineset(0)), targetOuter);
        for (int e = 0; e < static_cast<int>(c.effects.size()); ++e) {
            for (int i = 0; i < LineAt(e)->GetLinesetCount(); ++i) {
                Lnt4Lineset* set = AsLineset(LineAt(e)->GetLineset(i));
                const bool boxHere = e == c.sceneBox.effect && i == c.sceneBox.lineset;
                const bool redHere = e == c.sceneRed.effect && i == c.sceneRed.lineset;
                EXPECT_EQ(Holds(set->GetObjects(), sceneBox), boxHere) << e << " " << i;
                EXPECT_EQ(Holds(set->GetMaterials(), static_cast<const Mtl*>(sceneRed)), redHere)
                    << e << " " << i;
                // The arriving "Red" stays listed beside the scene's.
                if (redHere) {
                    EXPECT_EQ(set->GetMaterials().Count(), 2);
                }
            }
        }
        // The arriving "Box" goes; "Ball", with no namesake, stays; the scene's own helper
        // survives, the merged one does not.
        EXPECT_EQ(CountNodes(L"Box"), 1);
        EXPECT_EQ(host::FindNodeByName(L"Box"), sceneBox);
        EXPECT_EQ(CountNodes(L"Ball"), 1);
        EXPECT_EQ(CountNodes(L"Own Helper"), 1);
        EXPECT_EQ(CountNodes(L"Merge Helper"), 0);
    }
}

// Folding looks only at the sets the target had before the arriving effect: two arriving sets
// of a new name are both added, while a later effect's set of that name folds into the first.
TEST_F(LineMergeTest, FoldingLooksOnlyAtTheTargetsSetsFromBeforeTheEffect) {
    Clear();
    INode* ball = AddBox(L"Ball", Point3(40, 0, 0));
    INode* cone = AddBox(L"Cone", Point3(80, 0, 0));
    AddLine(L"Lines A", {NewLineset(L"Extra", {ball}), NewLineset(L"Extra", {cone})});
    AddLine(L"Lines B", {NewLineset(L"Extra", {cone})});
    Configure(AddHelper(), {.automatic = true, .addLineset = true, .addObject = true});
    Bytes bytes;
    std::string error;
    ASSERT_TRUE(host::SaveSceneBytes(bytes, error)) << error;
    Lnt4Line* target = TargetScene();
    Merge(bytes);
    EXPECT_EQ(LinesetNames(target), (std::vector<std::wstring>{L"Outer", L"Extra", L"Extra"}));
    EXPECT_EQ(ObjectNames(AsLineset(target->GetLineset(1))),
              (std::vector<std::wstring>{L"Ball", L"Cone"}));
    EXPECT_EQ(ObjectNames(AsLineset(target->GetLineset(2))), std::vector<std::wstring>{L"Cone"});
}

// Without the switches nothing is referenced or deleted, whatever the names.
TEST_F(LineMergeTest, WithoutTheSwitchesNamesakesStayAsTheyArrived) {
    const Bytes bytes = SourceScene({.automatic = true});
    Lnt4Line* target = TargetScene();
    INode* sceneBox = host::FindNodeByName(L"Box");
    Merge(bytes);
    EXPECT_EQ(CountNodes(L"Box"), 2);
    EXPECT_EQ(ObjectNames(AsLineset(LineAt(1)->GetLineset(0))), std::vector<std::wstring>{L"Box"});
    EXPECT_FALSE(Holds(AsLineset(LineAt(1)->GetLineset(0))->GetObjects(), sceneBox));
    EXPECT_EQ(AsLineset(LineAt(2)->GetLineset(0))->GetMaterials().Count(), 1);
    EXPECT_EQ(LinesetNames(target), std::vector<std::wstring>{L"Outer"});
}

// An arriving group head named like a scene object goes with every node of its group; the
// scene's object takes its place in the line set.
TEST_F(LineMergeTest, ArrivingGroupNamedLikeASceneObjectGoesWithItsMembers) {
    Clear();
    INode* head = AddBox(L"Group", Point3(0, 0, 0));
    head->SetGroupHead(true);
    INode* member = AddBox(L"Member", Point3(10, 0, 0));
    head->AttachChild(member);
    member->SetGroupMember(true);
    INode* inner = AddBox(L"Inner Member", Point3(20, 0, 0));
    member->AttachChild(inner);
    inner->SetGroupMember(true);
    AddLine(L"Lines A", {NewLineset(L"Outer", {head})});
    Configure(AddHelper(), {.automatic = true, .refSceneObject = true});
    Bytes bytes;
    std::string error;
    ASSERT_TRUE(host::SaveSceneBytes(bytes, error)) << error;
    Clear();
    INode* sceneGroup = AddBox(L"Group", Point3(0, 0, -40));
    Merge(bytes);
    EXPECT_EQ(CountNodes(L"Group"), 1);
    EXPECT_EQ(host::FindNodeByName(L"Group"), sceneGroup);
    EXPECT_EQ(CountNodes(L"Member"), 0);
    EXPECT_EQ(CountNodes(L"Inner Member"), 0);
    EXPECT_TRUE(Holds(AsLineset(LineAt(0)->GetLineset(0))->GetObjects(), sceneGroup));
}

// "Reference Scene Object" and "Reference Scene Material" each act on their own kind only.
TEST_F(LineMergeTest, AutomaticSwitchesReferenceOnlyTheirOwnKind) {
    struct Case {
        bool objects;
        bool materials;
        int boxes;       // the scene's Box, and the arriving one unless it was deleted
        int redsInSetB;  // "Lines B" {Outer: Ball, Red}: the arriving Red, and the scene's
    };
    for (const Case& c : {Case{true, false, 1, 1}, Case{false, true, 2, 2}}) {
        SCOPED_TRACE(c.objects ? "objects" : "materials");
        const Bytes bytes = SourceScene(
            {.automatic = true, .refSceneMaterial = c.materials, .refSceneObject = c.objects});
        TargetScene();
        Merge(bytes);
        EXPECT_EQ(CountNodes(L"Box"), c.boxes);
        EXPECT_EQ(AsLineset(LineAt(2)->GetLineset(0))->GetMaterials().Count(), c.redsInSetB);
    }
}

struct DialogScript {
    std::vector<LineMergeChoice> answers;
    std::vector<LineMergeDialogRequest> requests;
    std::size_t next = 0;
    int closes = 0;  // answers that close the dialog without OK first
};
DialogScript script;

bool ScriptedDialog(LineMergeDialogRequest& request) {
    script.requests.push_back(request);
    if (script.closes > 0) {
        --script.closes;
        return false;
    }
    *request.choice = script.answers.at(script.next++);
    return true;
}

TEST_F(LineMergeTest, MergeDialogAsksForEachEffectUntilOneAppliesToTheRest) {
    const Bytes bytes = SourceScene({});
    Lnt4Line* target = TargetScene();
    script = {};
    script.closes = 1;  // closed once: asked again for the same effect
    script.answers = {{.mode = LineMergeMode::NotMerged},
                      {.mode = LineMergeMode::IntoExistingEffect, .targetIndex = 0}};
    SetLineMergeDialogRunner(ScriptedDialog);
    Merge(bytes);
    ASSERT_EQ(script.requests.size(), 3u);
    EXPECT_EQ(script.requests[0].current, 0);
    EXPECT_EQ(script.requests[1].current, 0);
    EXPECT_EQ(script.requests[2].current, 1);
    EXPECT_EQ(script.requests[2].total, 2);
    EXPECT_EQ(script.requests[2].sceneLineEffects.size(), 1u);
    // "Lines A" not merged; "Lines B"'s set appended to the target.
    EXPECT_EQ(EffectNames(), std::vector<std::wstring>{L"Target"});
    EXPECT_EQ(LinesetNames(target), (std::vector<std::wstring>{L"Outer", L"Outer"}));
}

TEST_F(LineMergeTest, MergeDialogChoiceAppliedToTheRemainingEffects) {
    const Bytes bytes = SourceScene({});
    TargetScene();
    script = {};
    script.answers = {{.mode = LineMergeMode::NewLineEffect, .applyToRemaining = 1}};
    SetLineMergeDialogRunner(ScriptedDialog);
    Merge(bytes);
    EXPECT_EQ(script.requests.size(), 1u);
    EXPECT_EQ(EffectNames(), (std::vector<std::wstring>{L"Target", L"Lines A", L"Lines B"}));
}

TEST_F(LineMergeTest, MergeDialogWithoutSceneEffectsOffersNoTarget) {
    const Bytes bytes = SourceScene({});
    Clear();
    script = {};
    // Mode 1 left from before starts as mode 0 when the scene has no line effect.
    script.answers = {{.mode = LineMergeMode::NewLineEffect, .applyToRemaining = 1}};
    SetLineMergeDialogRunner(ScriptedDialog);
    Merge(bytes);
    ASSERT_EQ(script.requests.size(), 1u);
    EXPECT_TRUE(script.requests[0].sceneLineEffects.empty());
    EXPECT_EQ(EffectNames(), (std::vector<std::wstring>{L"Lines A", L"Lines B"}));
}

TEST_F(LineMergeTest, MergeDialogTakesTheUsersClicks) {
    const Bytes bytes = SourceScene({});
    Lnt4Line* target = TargetScene();
    // "Lines A": its sets into "Target", folding into its "Outer"; "Lines B": not merged.
    host::ScriptModalDialog(9150, {host::ClickControl(1166), host::SelectRow(1170, 0),
                                   host::ClickControl(1171), host::ClickControl(IDOK)});
    host::ScriptModalDialog(9150, {host::ClickControl(1167), host::ClickControl(IDOK)});
    Merge(bytes);
    EXPECT_TRUE(host::DialogScriptFailures().empty());
    EXPECT_EQ(EffectNames(), std::vector<std::wstring>{L"Target"});
    EXPECT_EQ(LinesetNames(target), (std::vector<std::wstring>{L"Outer", L"Inner"}));
    EXPECT_EQ(ObjectNames(AsLineset(target->GetLineset(0))),
              (std::vector<std::wstring>{L"Box", L"Box"}));
}

TEST_F(LineMergeTest, MergeOptionsOkMakesOneUndoStepOnlyForAChange) {
    Lnt4HelperLineMerge* helper = AddHelper();
    host::ScriptModalDialog(9151, {host::ClickControl(IDOK)});
    EXPECT_EQ(RunMergeOptionsDialog(helper, nullptr), 0);
    EXPECT_TRUE(host::UndoStepLabels().empty());
    host::ScriptModalDialog(9151, {host::ClickControl(1166), host::SetControlText(1136, L"Target"),
                                   host::ClickControl(IDOK)});
    EXPECT_EQ(RunMergeOptionsDialog(helper, nullptr), 0);
    EXPECT_EQ(host::UndoStepLabels(), std::vector<std::wstring>{L"Param Change"});
    IParamBlock2* block = helper->GetParamBlock(0);
    EXPECT_EQ(block->GetInt(linemerge_addLineset), 1);
    EXPECT_STREQ(block->GetStr(linemerge_effectName), L"Target");
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(block->GetInt(linemerge_addLineset), 0);
    EXPECT_STREQ(block->GetStr(linemerge_effectName), L"Lintra 4 Line");
    // Cancel changes nothing.
    host::ScriptModalDialog(9151, {host::ClickControl(1166), host::ClickControl(IDCANCEL)});
    EXPECT_EQ(RunMergeOptionsDialog(helper, nullptr), -1);
    EXPECT_EQ(block->GetInt(linemerge_addLineset), 0);
}

// Effect names are not cut: a long one is kept whole and, shown again, counts as unchanged.
TEST_F(LineMergeTest, MergeOptionsKeepALongEffectNameWhole) {
    Lnt4HelperLineMerge* helper = AddHelper();
    const std::wstring name = std::wstring(300, L'x') + L"-end";
    host::ScriptModalDialog(9151, {host::ClickControl(1166), host::SetControlText(1136, name),
                                   host::ClickControl(IDOK)});
    EXPECT_EQ(RunMergeOptionsDialog(helper, nullptr), 0);
    EXPECT_EQ(helper->GetParamBlock(0)->GetStr(linemerge_effectName), name);
    host::ClearUndo();
    host::ScriptModalDialog(9151, {host::ClickControl(IDOK)});
    EXPECT_EQ(RunMergeOptionsDialog(helper, nullptr), 0);
    EXPECT_TRUE(host::UndoStepLabels().empty());
}

// Each check box of the two dialogs lands in its own switch and in no other.
TEST_F(LineMergeTest, DialogCheckBoxesSetTheirOwnSwitchesOnly) {
    struct Case {
        int box;
        ParamID option;  // the merge options' parameter, or -1 when the box has none
        int LineMergeChoice::*field;
    };
    const std::vector<Case> cases = {
        {1171, linemerge_addObject, &LineMergeChoice::addObjectIfExist},
        {1172, linemerge_refSceneMaterial, &LineMergeChoice::refSceneMaterial},
        {1173, linemerge_refSceneObject, &LineMergeChoice::refSceneObject},
        {1169, static_cast<ParamID>(-1), &LineMergeChoice::applyToRemaining},
    };
    const std::vector<ParamID> options = {linemerge_addObject, linemerge_refSceneMaterial,
                                          linemerge_refSceneObject};
    const std::vector<int LineMergeChoice::*> fields = {
        &LineMergeChoice::addObjectIfExist, &LineMergeChoice::refSceneMaterial,
        &LineMergeChoice::refSceneObject, &LineMergeChoice::applyToRemaining};
    Lnt4Line* scene = AddLine(L"Scene", {});
    Lnt4Line* arriving = static_cast<Lnt4Line*>(GetLnt4LineDesc()->Create(FALSE));
    ReferenceHolder<Lnt4Line> keep;
    keep.SetReferenceList(std::vector<Lnt4Line*>{arriving});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        if (c.option != static_cast<ParamID>(-1)) {
            Lnt4HelperLineMerge* helper = AddHelper();
            host::ScriptModalDialog(9151, {host::ClickControl(1166), host::ClickControl(c.box),
                                           host::ClickControl(IDOK)});
            EXPECT_EQ(RunMergeOptionsDialog(helper, nullptr), 0);
            for (ParamID id : options)
                EXPECT_EQ(helper->GetParamBlock(0)->GetInt(id), id == c.option ? 1 : 0) << id;
        }
        LineMergeChoice choice;
        LineMergeDialogRequest request{arriving, 0, 2, {scene}, &choice};
        host::ScriptModalDialog(
            9150, {host::ClickControl(1166), host::ClickControl(c.box), host::ClickControl(IDOK)});
        ASSERT_TRUE(RunLineMergeDialog(request));
        EXPECT_TRUE(host::DialogScriptFailures().empty());
        EXPECT_EQ(choice.mode, LineMergeMode::IntoExistingEffect);
        for (int LineMergeChoice::*f : fields)
            EXPECT_EQ(choice.*f, f == c.field ? 1 : 0);
    }
}

// Which controls of the merge dialog take a click: the target list and "add to its lists"
// only when adding line sets to a scene effect, the two "reference" boxes unless the effect
// is not merged, and "the remaining ones" only while more effects follow.
TEST_F(LineMergeTest, MergeDialogOffersOnlyTheControlsOfTheChosenWay) {
    struct Case {
        const char* name;
        int current, total;
        bool sceneEffects;
        std::vector<host::DialogAction> clicks;  // the last one is the control tried
        bool taken;
    };
    using host::ClickControl;
    const std::vector<Case> cases = {
        {"remaining while more follow", 0, 3, true, {ClickControl(1169)}, true},
        {"remaining for the last", 1, 2, true, {ClickControl(1169)}, false},
        {"remaining for a single one", 0, 1, true, {ClickControl(1169)}, false},
        {"add to lists when adding sets",
         0,
         1,
         true,
         {ClickControl(1166), ClickControl(1171)},
         true},
        {"add to lists for a new effect",
         0,
         1,
         true,
         {ClickControl(1165), ClickControl(1171)},
         false},
        {"target for a new effect",
         0,
         1,
         true,
         {ClickControl(1165), host::SelectRow(1170, 0)},
         false},
        {"material when not merged", 0, 1, true, {ClickControl(1167), ClickControl(1172)}, false},
        {"object when not merged", 0, 1, true, {ClickControl(1167), ClickControl(1173)}, false},
        {"object for a new effect", 0, 1, true, {ClickControl(1165), ClickControl(1173)}, true},
        {"adding sets without scene effects", 0, 1, false, {ClickControl(1166)}, false},
    };
    Lnt4Line* scene = AddLine(L"Scene", {});
    Lnt4Line* arriving = static_cast<Lnt4Line*>(GetLnt4LineDesc()->Create(FALSE));
    ReferenceHolder<Lnt4Line> keep;
    keep.SetReferenceList(std::vector<Lnt4Line*>{arriving});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineMergeChoice choice;
        std::vector<Lnt4Line*> sceneEffects;
        if (c.sceneEffects) sceneEffects.push_back(scene);
        LineMergeDialogRequest request{arriving, c.current, c.total, sceneEffects, &choice};
        std::vector<host::DialogAction> script = c.clicks;
        script.push_back(ClickControl(IDOK));
        host::ScriptModalDialog(9150, script);
        if (c.taken) {
            EXPECT_TRUE(RunLineMergeDialog(request));
            EXPECT_TRUE(host::DialogScriptFailures().empty());
        } else {
            EXPECT_THROW(RunLineMergeDialog(request), host::UnscriptedDialogError);
        }
        host::ClearDialogScripts();
    }
}

// The dialog names the effect's place among the arriving ones; its target list opens on the
// effect chosen last and OK takes the one picked.
TEST_F(LineMergeTest, MergeDialogTargetListStartsAtTheLastChoice) {
    std::vector<Lnt4Line*> sceneEffects = {AddLine(L"First", {}), AddLine(L"Second", {})};
    Lnt4Line* arriving = static_cast<Lnt4Line*>(GetLnt4LineDesc()->Create(FALSE));
    ReferenceHolder<Lnt4Line> keep;
    keep.SetReferenceList(std::vector<Lnt4Line*>{arriving});
    LineMergeChoice choice{.mode = LineMergeMode::IntoExistingEffect, .targetIndex = 1};
    LineMergeDialogRequest request{arriving, 0, 2, sceneEffects, &choice};
    host::ScriptModalDialog(9150, {host::ClickControl(IDOK)});
    ASSERT_TRUE(RunLineMergeDialog(request));
    EXPECT_EQ(host::LastModalDialogCaption(), L"Lintra 4 Line Merge ( 1 / 2 )");
    EXPECT_EQ(choice.mode, LineMergeMode::IntoExistingEffect);
    EXPECT_EQ(choice.targetIndex, 1);
    host::ScriptModalDialog(9150, {host::SelectRow(1170, 0), host::ClickControl(IDOK)});
    ASSERT_TRUE(RunLineMergeDialog(request));
    EXPECT_EQ(choice.targetIndex, 0);
    EXPECT_TRUE(host::DialogScriptFailures().empty());
}

// The merge options' effect name and "add to its lists" belong to adding line sets.
TEST_F(LineMergeTest, MergeOptionsOfferTheEffectNameOnlyWhenAddingLinesets) {
    Lnt4HelperLineMerge* helper = AddHelper();
    for (int control : {1136, 1171}) {
        SCOPED_TRACE(control);
        host::ScriptModalDialog(9151, {host::ClickControl(1165), host::ClickControl(control),
                                       host::ClickControl(IDOK)});
        EXPECT_THROW(RunMergeOptionsDialog(helper, nullptr), host::UnscriptedDialogError);
        host::ClearDialogScripts();
        host::ScriptModalDialog(9151, {host::ClickControl(1166), host::ClickControl(control),
                                       host::ClickControl(IDOK)});
        EXPECT_EQ(RunMergeOptionsDialog(helper, nullptr), 0);
        EXPECT_TRUE(host::DialogScriptFailures().empty());
    }
}

TEST_F(LineMergeTest, UndoBringsBackTheSceneBeforeTheMerge) {
    const Bytes bytes = SourceScene({.automatic = true, .addLineset = true});
    TargetScene();
    Merge(bytes);
    ASSERT_EQ(LinesetNames(LineAt(0)).size(), 4u);
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(EffectNames(), std::vector<std::wstring>{L"Target"});
    EXPECT_EQ(LinesetNames(LineAt(0)), std::vector<std::wstring>{L"Outer"});
    EXPECT_EQ(CountNodes(L"Box"), 1);
    EXPECT_EQ(CountNodes(L"Ball"), 0);
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(LinesetNames(LineAt(0)).size(), 4u);
    EXPECT_EQ(CountNodes(L"Ball"), 1);
}

// The helper's count chunk: 0x4000, length 10, then the count.
std::size_t CountChunkAt(const Bytes& bytes) {
    const std::uint8_t header[] = {0x00, 0x40, 0x0A, 0x00, 0x00, 0x00};
    for (std::size_t i = 0; i + sizeof header + 4 <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, header, sizeof header) == 0) return i + sizeof header;
    return 0;
}

TEST_F(LineMergeTest, DamagedFilesFailTheirLoadAndLeaveTheScene) {
    const Bytes good = SourceScene({});
    const std::size_t count = CountChunkAt(good);
    ASSERT_NE(count, 0u);
    struct Case {
        const char* name;
        Bytes bytes;
    };
    std::vector<Case> cases;
    for (std::int32_t n : {-1, 65537, 0x7FFFFFFF, 1}) {
        Bytes bad = good;
        std::memcpy(bad.data() + count, &n, 4);
        cases.push_back({n == 1 ? "more references than the count" : "count out of range", bad});
    }
    cases.push_back({"truncated", Bytes(good.begin(), good.begin() + good.size() / 2)});
    cases.push_back({"chunk longer than the file", [&] {
                         Bytes bad = good;
                         bad[2] = 0xFF, bad[3] = 0xFF, bad[4] = 0xFF;
                         return bad;
                     }()});
    cases.push_back({"empty", {}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lnt4Line* target = TargetScene();
        std::string error;
        EXPECT_FALSE(host::LoadSceneBytes(c.bytes, error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(host::MergeSceneBytes(c.bytes, error));
        EXPECT_EQ(EffectNames(), std::vector<std::wstring>{L"Target"});
        EXPECT_EQ(LinesetNames(target), std::vector<std::wstring>{L"Outer"});
        EXPECT_EQ(CountNodes(L"Box"), 1);
        EXPECT_TRUE(host::UndoStepLabels().empty());
    }
}

TEST_F(LineMergeTest, HelperWithoutTheVersionChunkLoadsAsMergingByDialog) {
    Bytes bytes = SourceScene({.automatic = true});
    // Rename chunk 0x4002 to an unknown id: the helper then comes from an older version.
    const std::uint8_t marker[] = {0x02, 0x40, 0x06, 0x00, 0x00, 0x00};
    bool renamed = false;
    for (std::size_t i = 0; i + sizeof marker <= bytes.size() && !renamed; ++i)
        if (std::memcmp(bytes.data() + i, marker, sizeof marker) == 0) {
            bytes[i] = 0x03;
            renamed = true;
        }
    ASSERT_TRUE(renamed);
    Clear();
    std::string error;
    ASSERT_TRUE(host::LoadSceneBytes(bytes, error)) << error;
    ASSERT_EQ(GetLineMergeHelpers().size(), 1u);
    EXPECT_EQ(GetLineMergeHelpers()[0]->GetParamBlock(0)->GetInt(linemerge_auto), 0);
}

TEST_F(LineMergeTest, FuzzedFilesNeverCrashTheLoader) {
    const Bytes good = SourceScene({.automatic = true});
    std::mt19937 random(20240401);
    int loaded = 0;
    for (int round = 0; round < 400; ++round) {
        Bytes bytes = good;
        const int flips = 1 + static_cast<int>(random() % 8);
        for (int k = 0; k < flips; ++k)
            bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
        if (round % 5 == 0) bytes.resize(random() % bytes.size());
        Clear();
        std::string error;
        loaded += host::LoadSceneBytes(bytes, error) ? 1 : 0;
        host::MergeSceneBytes(bytes, error);
    }
    // Many rounds only change a value somewhere, which loads.
    EXPECT_GT(loaded, 0);
}

// The scene of an external file: a box, a line effect over it and a helper.
void WriteXrefSource(const fs::path& path, const wchar_t* box, int priority) {
    host::NewScene();
    INode* node = AddBox(box, Point3(0, 0, 0));
    AddLine((std::wstring(L"Lines of ") + box).c_str(), {NewLineset(L"Set", {node})});
    Configure(AddHelper(), {.priority = priority});
    std::string error;
    ASSERT_TRUE(host::SaveSceneFile(path, error)) << error;
}

// A top view: 2 pixels per unit, the world origin at pixel (100, 100).
void SetTopView(host::HostViewport& view) {
    Matrix3 worldToScreen = ScaleMatrix(Point3(2, 2, 2));
    worldToScreen.SetTrans(Point3(100, 100, 0));
    view.getGW()->SetView(worldToScreen);
}

TEST_F(LineMergeTest, HelperDrawsThreeAxesInItsNodesColourAndIsHitNearThem) {
    Lnt4HelperLineMerge* helper = AddHelper();
    host::SceneNode* node = host::FindNodeByName(L"Merge Helper");
    node->SetNodeTM(0, TransMatrix(Point3(10, 20, 0)));
    node->SetWireColor(RGB(255, 0, 0));
    host::HostViewport view;
    SetTopView(view);
    host::HostGraphicsWindow* gw = view.getGW();
    EXPECT_EQ(helper->Display(0, node, &view, 0), 1);
    ASSERT_EQ(gw->DrawnLines().size(), 3u);
    const host::HostGraphicsWindow::Line& x = gw->DrawnLines()[0];
    EXPECT_EQ(x.from, Point3(7, 20, 0));
    EXPECT_EQ(x.to, Point3(13, 20, 0));
    EXPECT_EQ(x.color, Point3(1, 0, 0));
    EXPECT_EQ(gw->DrawnLines()[2].from, Point3(10, 20, -3));
    dynamic_cast<host::SceneNode&>(*node).SetSelected(true);
    gw->ClearDrawnLines();
    helper->Display(0, node, &view, 0);
    EXPECT_EQ(gw->DrawnLines()[0].color, Point3(1, 1, 1));

    // On screen the x axis runs along row 140 over columns 114 to 126, the y axis along
    // column 120 over rows 134 to 146; the region reaches 4 pixels.
    gw->ClearDrawnLines();
    struct Case {
        IPoint2 at;
        int hit;
    };
    for (const Case& c : {Case{{125, 143}, 1}, Case{{125, 145}, 0}, Case{{129, 140}, 1},
                          Case{{131, 140}, 0}, Case{{60, 60}, 0}}) {
        IPoint2 at = c.at;
        EXPECT_EQ(helper->HitTest(0, node, POINT_RGN, 0, 0, &at, &view), c.hit)
            << at.x << "," << at.y;
    }
    // Picking draws nothing and leaves the limits as they were.
    EXPECT_TRUE(gw->DrawnLines().empty());
    EXPECT_EQ(gw->getRndLimits(), GW_ILLUM | GW_Z_BUFFER);

    Box3 box;
    helper->GetLocalBoundBox(0, node, &view, box);
    EXPECT_EQ(box.pmin, Point3(-3, -3, -3));
    EXPECT_EQ(box.pmax, Point3(3, 3, 3));
    helper->GetWorldBoundBox(0, node, &view, box);
    EXPECT_EQ(box.pmin, Point3(7, 17, -3));
    EXPECT_EQ(box.pmax, Point3(13, 23, 3));
}

TEST_F(LineMergeTest, CreationPlacesTheHelperUnderTheMouseUntilTheSecondClick) {
    Lnt4HelperLineMerge* helper = AddHelper();
    host::HostViewport view;
    SetTopView(view);
    CreateMouseCallBack* create = helper->GetCreateMouseCallBack();
    ASSERT_TRUE(create);
    Matrix3 tm;
    EXPECT_EQ(create->proc(&view, MOUSE_POINT, 0, 0, IPoint2(120, 140), tm), CREATE_CONTINUE);
    EXPECT_EQ(tm.GetTrans(), Point3(10, 20, 0));
    EXPECT_EQ(create->proc(&view, MOUSE_MOVE, 1, 0, IPoint2(100, 90), tm), CREATE_CONTINUE);
    EXPECT_EQ(tm.GetTrans(), Point3(0, -5, 0));
    // Other events leave the transform.
    EXPECT_EQ(create->proc(&view, MOUSE_DBLCLICK, 1, 0, IPoint2(0, 0), tm), CREATE_CONTINUE);
    EXPECT_EQ(tm.GetTrans(), Point3(0, -5, 0));
    EXPECT_EQ(create->proc(&view, MOUSE_POINT, 1, 0, IPoint2(100, 90), tm), CREATE_STOP);
}

// The world box holds all eight corners of the local box as the node turns them: turned so
// that one corner diagonal lies along x, the box spans the whole diagonal.
TEST_F(LineMergeTest, WorldBoxHoldsEveryTurnedCorner) {
    Lnt4HelperLineMerge* helper = AddHelper();
    host::SceneNode* node = host::FindNodeByName(L"Merge Helper");
    const float pi = 3.14159265f;
    node->SetNodeTM(0, RotateZMatrix(-pi / 4.0f) *
                           RotateYMatrix(std::atan(1.0f / std::sqrt(2.0f))) *
                           TransMatrix(Point3(10, 20, 0)));
    Box3 box;
    helper->GetWorldBoundBox(0, node, nullptr, box);
    // Half a diagonal of the 6-unit cube is 3 x sqrt(3).
    EXPECT_NEAR(box.pmax.x - box.pmin.x, 6.0f * std::sqrt(3.0f), 1e-3f);
    EXPECT_NEAR((box.pmax.x + box.pmin.x) / 2.0f, 10.0f, 1e-3f);
}

// The helper's rollout in the command panel, driven by clicks.
class LineMergeRolloutTest : public LineMergeTest {
protected:
    void SetUp() override {
        GetCOREInterface()->GetMAXHWnd();
        host::RegisterCustomControls();
        LineMergeTest::SetUp();
    }
    void TearDown() override {
        GetCOREInterface7()->SetCurEditObject(nullptr);
        LineMergeTest::TearDown();
    }
    static HWND Page(Lnt4HelperLineMerge* helper) {
        IParamMap2* map = helper->GetParamBlock(0)->GetMap();
        return map ? map->GetHWnd() : nullptr;
    }
    static bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
    static bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != 0; }
};

TEST_F(LineMergeRolloutTest, RadiosSetAutoInOneUndoStepAndFollowUndo) {
    Lnt4HelperLineMerge* helper = AddHelper();
    IParamBlock2* block = helper->GetParamBlock(0);
    GetCOREInterface7()->SetCurEditObject(helper);
    EXPECT_EQ(GetEditedHelper(), helper);
    HWND page = Page(helper);
    ASSERT_TRUE(page);
    EXPECT_TRUE(Checked(page, 1134));
    EXPECT_FALSE(Checked(page, 1135));
    EXPECT_FALSE(Enabled(page, 1133));
    // The radio already checked changes nothing and opens no step.
    ASSERT_TRUE(host::ClickButton(GetDlgItem(page, 1134)));
    EXPECT_TRUE(host::UndoStepLabels().empty());
    ASSERT_TRUE(host::ClickButton(GetDlgItem(page, 1135)));
    EXPECT_EQ(block->GetInt(linemerge_auto), 1);
    EXPECT_EQ(host::UndoStepLabels(), std::vector<std::wstring>{L"Param Change"});
    EXPECT_TRUE(Enabled(page, 1133));
    // Undo changes "auto" behind the rollout: the radios and the button follow it.
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(block->GetInt(linemerge_auto), 0);
    EXPECT_TRUE(Checked(page, 1134));
    EXPECT_FALSE(Checked(page, 1135));
    EXPECT_FALSE(Enabled(page, 1133));
    // A script's change shows too.
    block->SetValue(linemerge_auto, 0, 1);
    EXPECT_TRUE(Checked(page, 1135));
    EXPECT_TRUE(Enabled(page, 1133));
    GetCOREInterface7()->SetCurEditObject(nullptr);
    EXPECT_EQ(GetEditedHelper(), nullptr);
}

TEST_F(LineMergeRolloutTest, OptionsButtonRunsTheOptionsOfTheShownHelper) {
    Lnt4HelperLineMerge* first = AddHelper(L"First");
    Lnt4HelperLineMerge* second = AddHelper(L"Second");
    Configure(second, {.automatic = true});
    GetCOREInterface7()->SetCurEditObject(first);
    // The rollout switches to the second helper and shows its "auto".
    GetCOREInterface7()->SetCurEditObject(second);
    EXPECT_EQ(GetEditedHelper(), second);
    HWND page = Page(second);
    ASSERT_TRUE(page);
    EXPECT_TRUE(Checked(page, 1135));
    EXPECT_FALSE(Checked(page, 1134));
    host::ScriptModalDialog(9151, {host::ClickControl(1166), host::SetControlText(1136, L"Other"),
                                   host::ClickControl(IDOK)});
    ASSERT_TRUE(host::ClickButton(GetDlgItem(page, 1133)));
    EXPECT_TRUE(host::DialogScriptFailures().empty());
    EXPECT_EQ(second->GetParamBlock(0)->GetInt(linemerge_addLineset), 1);
    EXPECT_STREQ(second->GetParamBlock(0)->GetStr(linemerge_effectName), L"Other");
    EXPECT_EQ(first->GetParamBlock(0)->GetInt(linemerge_addLineset), 0);
}

class LineXrefTest : public LineMergeTest {
protected:
    // A new scene holding a container defined by a.scene (asset "cont"), of line effect "A";
    // answers the container's node.
    INode* ContainerOfSourceA() {
        WriteXrefSource(folder / "a.scene", L"A", 0);
        host::NewScene();
        auto* container = new host::ContainerObject();  // the node's reference owns it
        container->SetDefinitionFiles({L"", L""}, {(folder / "a.scene").wstring(), L"cont"});
        auto* containerNode = host::CreateNode(L"Container");
        containerNode->SetObjectRef(container);
        return containerNode;
    }
    // A new scene that references a.scene (asset "id-a"), whose helper of the given priority
    // brings line effect "A"; answers its one reference effect, or null after a failure.
    Lnt4LineXref* ReferenceOfSourceA(int priority = 0) {
        WriteXrefSource(folder / "a.scene", L"A", priority);
        host::NewScene();
        std::string error;
        if (!host::XRefSceneFile(folder / "a.scene", L"id-a", error)) {
            ADD_FAILURE() << error;
            return nullptr;
        }
        if (GetCOREInterface()->NumEffects() != 1) {
            ADD_FAILURE() << GetCOREInterface()->NumEffects() << " effects, not one reference";
            return nullptr;
        }
        return static_cast<Lnt4LineXref*>(GetCOREInterface()->GetEffect(0));
    }
    // The reference's external content arriving again without line effects: its helper's
    // stored effects are emptied and the helper announced anew. Answers the helper's node.
    static INode* HelperArrivesWithoutLines(Lnt4LineXref* xref) {
        INode* helperNode = xref->GetParamBlock(0)->GetINode(linexref_helper);
        if (!helperNode) {
            ADD_FAILURE() << "the reference effect has no helper";
            return nullptr;
        }
        ClearStoredLineEffects(AsLineMergeHelper(helperNode->GetObjectRef()));
        AddXrefEffectForHelper(helperNode);
        return helperNode;
    }
    const ScratchFolder scratch{"lnt4-xref"};
    const fs::path& folder = scratch.path;
};

TEST_F(LineXrefTest, ExternalScenesAddReferenceEffectsByPriority) {
    WriteXrefSource(folder / "a.scene", L"A", 5);
    WriteXrefSource(folder / "b.scene", L"B", -2);
    WriteXrefSource(folder / "c.scene", L"C", 3);
    host::NewScene();
    AddLine(L"Own", {});
    std::string error;
    for (const char* file : {"a.scene", "b.scene", "c.scene"})
        ASSERT_TRUE(host::XRefSceneFile(folder / file, std::wstring(file, file + 1), error))
            << error;
    // [Own, A 5] + B (-2) -> front; + C (3) -> after Own, before A.
    ASSERT_EQ(GetCOREInterface()->NumEffects(), 4);
    std::vector<std::wstring> lines;
    for (int i = 0; i < 4; ++i) {
        Effect* e = GetCOREInterface()->GetEffect(i);
        if (!IsOfClass(e, GetLnt4LineXrefDesc())) {
            lines.push_back(e->name);
            continue;
        }
        const Tab<Lnt4Line*> own = static_cast<Lnt4LineXref*>(e)->GetLineEffects();
        ASSERT_EQ(own.Count(), 1);
        lines.push_back(own[0]->name);
    }
    EXPECT_EQ(lines,
              (std::vector<std::wstring>{L"Lines of B", L"Own", L"Lines of C", L"Lines of A"}));
    // The referenced effects count among the frame's line effects, in that order.
    EXPECT_EQ(GetActiveLineEffects(0).Count(), 4);
    // The helper nodes of external scenes stay.
    EXPECT_EQ(CountNodes(L"Merge Helper"), 3);
}

// A new reference goes in by its helper's priority; effects that are not references count
// as priority 0. Each source is named by its priority ("Q-2" is a second source at -2), and
// the lines each effect renders name it: "Own" or "Lines of <source>".
TEST_F(LineXrefTest, NewReferenceTakesItsPlaceByPriority) {
    struct Case {
        const char* name;
        std::vector<std::string> before;  // "Own": a plain line effect of the scene
        std::string added;
        std::vector<std::wstring> after;
    };
    const std::vector<Case> cases = {
        {"between", {"Own", "P5"}, "P3", {L"Own", L"Lines of P3", L"Lines of P5"}},
        {"after the last", {"Own", "P5"}, "P7", {L"Own", L"Lines of P5", L"Lines of P7"}},
        {"negative before zero", {"Own", "P5"}, "P-2", {L"Lines of P-2", L"Own", L"Lines of P5"}},
        {"negative after a lower one",
         {"P-5", "Own"},
         "P-2",
         {L"Lines of P-5", L"Lines of P-2", L"Own"}},
        {"negative, no larger entry", {"P-4"}, "P-1", {L"Lines of P-1", L"Lines of P-4"}},
        {"positive, no smaller entry", {"P5"}, "P3", {L"Lines of P3", L"Lines of P5"}},
        {"zero after an equal one", {"Own"}, "P0", {L"Own", L"Lines of P0"}},
        {"negative after an equal one",
         {"Q-2", "Own"},
         "P-2",
         {L"Lines of Q-2", L"Lines of P-2", L"Own"}},
    };
    const std::vector<std::pair<std::string, int>> sources = {{"P-5", -5}, {"P-4", -4}, {"P-2", -2},
                                                              {"Q-2", -2}, {"P-1", -1}, {"P0", 0},
                                                              {"P3", 3},   {"P5", 5},   {"P7", 7}};
    for (const auto& [stem, priority] : sources)
        WriteXrefSource(folder / (stem + ".scene"), host::FromUtf8(stem).c_str(), priority);
    auto rendered = [] {
        std::vector<std::wstring> out;
        for (int i = 0; i < GetCOREInterface()->NumEffects(); ++i) {
            Effect* e = GetCOREInterface()->GetEffect(i);
            if (!IsOfClass(e, GetLnt4LineXrefDesc())) {
                out.push_back(e->name);
                continue;
            }
            const Tab<Lnt4Line*> lines = static_cast<Lnt4LineXref*>(e)->GetLineEffects();
            out.push_back(lines.Count() == 1 ? lines[0]->name : L"?");
        }
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::NewScene();
        std::string error;
        auto reference = [&](const std::string& stem) {
            ASSERT_TRUE(
                host::XRefSceneFile(folder / (stem + ".scene"), host::FromUtf8(stem), error))
                << error;
        };
        for (const std::string& stem : c.before) {
            if (stem == "Own")
                AddLine(L"Own", {});
            else
                reference(stem);
        }
        reference(c.added);
        EXPECT_EQ(rendered(), c.after);
    }
}

TEST_F(LineXrefTest, SameSourceAgainRefreshesItsEffect) {
    ASSERT_TRUE(ReferenceOfSourceA());
    std::string error;
    ASSERT_TRUE(host::XRefSceneFile(folder / "a.scene", L"id-a", error)) << error;
    ASSERT_EQ(GetCOREInterface()->NumEffects(), 1);
    auto* xref = static_cast<Lnt4LineXref*>(GetCOREInterface()->GetEffect(0));
    EXPECT_EQ(xref->GetLineEffects().Count(), 1);
    EXPECT_EQ(xref->name, L"Lintra 4 Line\uFF08Xref\uFF09");
}

// A scene that references a.scene is referenced in turn: a.scene's helper still brings its
// line effect, through a reference effect named by a.scene's own asset id.
TEST_F(LineXrefTest, NestedSceneHelperMakesAReferenceEffectOfItsOwn) {
    WriteXrefSource(folder / "a.scene", L"A", 0);
    host::NewScene();
    AddBox(L"Middle", Point3(0, 0, 0));
    std::string error;
    ASSERT_TRUE(host::XRefSceneFile(folder / "a.scene", L"id-a", error)) << error;
    ASSERT_TRUE(host::SaveSceneFile(folder / "middle.scene", error)) << error;
    host::NewScene();
    ASSERT_TRUE(host::XRefSceneFile(folder / "middle.scene", L"id-middle", error)) << error;
    ASSERT_EQ(GetCOREInterface()->NumEffects(), 1);
    auto* xref = static_cast<Lnt4LineXref*>(GetCOREInterface()->GetEffect(0));
    ASSERT_TRUE(IsOfClass(xref, GetLnt4LineXrefDesc()));
    EXPECT_EQ(xref->GetParamBlock(0)->GetStr(linexref_assetIdString), std::wstring(L"id-a"));
    const Tab<Lnt4Line*> lines = xref->GetLineEffects();
    ASSERT_EQ(lines.Count(), 1);
    EXPECT_EQ(lines[0]->name, L"Lines of A");
    EXPECT_EQ(GetActiveLineEffects(0).Count(), 1);
}

// A scene with a helper of its own that references a.scene, saved and opened again: its own
// helper still holds what it stored for the save when a.scene arrives, and a.scene's line
// effect must come through all the same.
TEST_F(LineXrefTest, OpenedSceneWithItsOwnHelperKeepsItsReferencedLines) {
    WriteXrefSource(folder / "a.scene", L"A", 0);
    host::NewScene();
    INode* own = AddBox(L"Own", Point3(0, 0, 0));
    AddLine(L"Own lines", {NewLineset(L"Set", {own})});
    AddHelper();
    std::string error;
    ASSERT_TRUE(host::XRefSceneFile(folder / "a.scene", L"id-a", error)) << error;
    ASSERT_TRUE(host::SaveSceneFile(folder / "outer.scene", error)) << error;
    host::NewScene();
    ASSERT_TRUE(host::LoadSceneFile(folder / "outer.scene", error)) << error;
    ASSERT_EQ(GetCOREInterface()->NumEffects(), 2);
    auto* xref = static_cast<Lnt4LineXref*>(GetCOREInterface()->GetEffect(1));
    ASSERT_TRUE(IsOfClass(xref, GetLnt4LineXrefDesc()));
    const Tab<Lnt4Line*> lines = xref->GetLineEffects();
    ASSERT_EQ(lines.Count(), 1);
    EXPECT_EQ(lines[0]->name, L"Lines of A");
}

TEST_F(LineXrefTest, ExternalObjectHelperMakesAReferenceEffect) {
    WriteXrefSource(folder / "a.scene", L"A", 0);
    host::NewScene();
    std::string error;
    INode* node = host::XRefObjectFromFile(folder / "a.scene", L"Merge Helper", L"obj", error);
    ASSERT_TRUE(node) << error;
    ASSERT_EQ(GetCOREInterface()->NumEffects(), 1);
    EXPECT_TRUE(IsOfClass(GetCOREInterface()->GetEffect(0), GetLnt4LineXrefDesc()));
}

// A container's content merged from a file: its helper's line effects are referenced, and
// once the helper leaves the container they are merged as by a file merge.
TEST_F(LineXrefTest, ContainerHelperReferencesAndThenHandsOverWhenLocal) {
    INode* containerNode = ContainerOfSourceA();
    std::string error;
    ASSERT_TRUE(host::MergeSceneFile(folder / "a.scene", error, containerNode)) << error;
    ASSERT_EQ(GetCOREInterface()->NumEffects(), 1);
    auto* xref = static_cast<Lnt4LineXref*>(GetCOREInterface()->GetEffect(0));
    EXPECT_EQ(xref->GetParamBlock(0)->GetStr(linexref_assetIdString), std::wstring(L"cont"));
    ASSERT_EQ(xref->GetLineEffects().Count(), 1);
    // The helper's node stays in its container.
    INode* helperNode = host::FindNodeByName(L"Merge Helper");
    ASSERT_TRUE(helperNode);
    Configure(AsLineMergeHelper(helperNode->GetObjectRef()), {.automatic = true});
    host::SceneRoot()->AttachChild(helperNode);
    CorrectSystemEffect(xref);
    EXPECT_EQ(GetCOREInterface()->NumEffects(), 0);
    host::PumpMessages();
    EXPECT_EQ(EffectNames(), std::vector<std::wstring>{L"Lines of A"});
}

// How many objects of the class exist, as the host counts them.
int LiveObjectsOf(ClassDesc* desc) {
    struct Counter : EnumAnimList {
        explicit Counter(ClassDesc* desc) : desc(desc) {}
        bool proc(Animatable* anim) override {
            count +=
                anim->SuperClassID() == desc->SuperClassID() && anim->ClassID() == desc->ClassID();
            return true;
        }
        ClassDesc* desc;
        int count = 0;
    } counter(desc);
    Animatable::EnumerateAllAnimatables(counter);
    return counter.count;
}

// Without the hidden window nothing can be posted: the effect still leaves the list and
// nothing is merged. The effect lives on while it may be inside its own notification (it
// sees its helper move there), but nothing of the hand-over outlives the next scene: not
// the effect with its lines, nor the helper and the lines the merge would have taken. The
// main window goes for good, so this runs in a child process; its exit status says what
// went wrong.
TEST_F(LineXrefTest, HandOverWithoutTheHiddenWindowMergesNothingAndKeepsNothing) {
    EXPECT_EXIT(
        {
            INode* containerNode = ContainerOfSourceA();
            std::string error;
            if (!host::MergeSceneFile(folder / "a.scene", error, containerNode)) std::_Exit(2);
            INode* helperNode = host::FindNodeByName(L"Merge Helper");
            if (!helperNode || GetCOREInterface()->NumEffects() != 1) std::_Exit(3);
            Configure(AsLineMergeHelper(helperNode->GetObjectRef()), {.automatic = true});
            // Nothing else holds the effect: only the posted callback could.
            host::ClearUndo();
            DestroyWindow(GetCOREInterface()->GetMAXHWnd());
            host::SceneRoot()->AttachChild(helperNode);
            host::PumpMessages();
            if (GetCOREInterface()->NumEffects() != 0) std::_Exit(4);
            if (LiveObjectsOf(GetLnt4LineXrefDesc()) != 1) std::_Exit(5);
            host::NewScene();
            if (LiveObjectsOf(GetLnt4LineXrefDesc()) != 0) std::_Exit(6);
            if (LiveObjectsOf(GetLnt4LineDesc()) != 0) std::_Exit(7);
            if (LiveObjectsOf(GetLnt4HelperLineMergeDesc()) != 0) std::_Exit(8);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// Every line effect the reference holds renders, each over its own box.
TEST_F(LineXrefTest, ReferencedLinesRender) {
    host::NewScene();
    AddLine(L"Lines of Left", {NewLineset(L"Set", {AddBox(L"Left", Point3(-25, 0, 0))})});
    AddLine(L"Lines of Right", {NewLineset(L"Set", {AddBox(L"Right", Point3(25, 0, 0))})});
    Configure(AddHelper(), {});
    std::string error;
    ASSERT_TRUE(host::SaveSceneFile(folder / "two.scene", error)) << error;
    host::NewScene();
    INode* tree = host::XRefSceneFile(folder / "two.scene", L"two", error);
    ASSERT_TRUE(tree) << error;
    auto* cameraNode = host::CreateNode(L"Camera");
    cameraNode->SetObjectRef(new host::SimpleCamera());  // the node's reference owns it
    cameraNode->SetNodeTM(0, host::LookAtTM(Point3(0, -120, 60), Point3(0, 0, 0)));
    host::SetRenderCameraNode(cameraNode);
    auto render = [] {
        host::RenderOptions options;
        options.width = 96;
        options.height = 72;
        host::RenderResult result = host::RenderScene(options);
        EXPECT_TRUE(result.completed) << result.error;
        std::vector<BMM_Color_fl> pixels(96 * 72);
        for (int y = 0; y < 72; ++y)
            result.output->GetPixels(0, y, 96, &pixels[static_cast<std::size_t>(y * 96)]);
        return pixels;
    };
    const std::vector<BMM_Color_fl> withLines = render();
    GetCOREInterface()->GetEffect(0)->SetActive(false);
    const std::vector<BMM_Color_fl> without = render();
    int changed[2] = {0, 0};  // left and right half
    for (std::size_t i = 0; i < withLines.size(); ++i)
        changed[i % 96 >= 48] += withLines[i].r != without[i].r || withLines[i].a != without[i].a;
    EXPECT_GT(changed[0], 20);
    EXPECT_GT(changed[1], 20);
}

// The reference effect's rollout lists its line effects and shows its helper's priority.
TEST_F(LineXrefTest, RolloutListsTheReferencedLinesAndThePriority) {
    GetCOREInterface()->GetMAXHWnd();
    host::RegisterCustomControls();
    host::AdvanceClock(0);
    Lnt4LineXref* xref = ReferenceOfSourceA(5);
    ASSERT_TRUE(xref);
    auto* dlg = static_cast<IAutoEParamDlg*>(xref->CreateParamDialog(host::RenderEffectsParams()));
    ASSERT_TRUE(dlg);
    ASSERT_TRUE(dlg->GetMap());
    HWND page = dlg->GetMap()->GetHWnd();
    auto items = [&] { return host::ListBoxRows(GetDlgItem(page, 1029)); };
    auto label = [&] {
        wchar_t text[256] = {};
        GetDlgItemTextW(page, 1051, text, 256);
        return std::wstring(text);
    };
    EXPECT_EQ(items(), std::vector<std::wstring>{L"Lines of A"});
    EXPECT_EQ(label(), L"Priority of Line Merge Helper : 5");
    // The external content arrives again without line effects: the list empties once the
    // refill's deadline has passed.
    xref->XrefLines().SetCount(0);
    ASSERT_TRUE(HelperArrivesWithoutLines(xref));
    EXPECT_EQ(items(), std::vector<std::wstring>{L"Lines of A"});
    host::AdvanceClock(2);
    host::PumpMessages();
    EXPECT_TRUE(items().empty());
    dlg->DeleteThis();
}

TEST_F(LineXrefTest, RolloutOfAnEffectWithoutHelperShowsPriorityZero) {
    GetCOREInterface()->GetMAXHWnd();
    host::RegisterCustomControls();
    auto* xref = static_cast<Lnt4LineXref*>(GetLnt4LineXrefDesc()->Create(FALSE));
    GetCOREInterface()->AddEffect(xref);  // the effect list owns it
    auto* dlg = static_cast<IAutoEParamDlg*>(xref->CreateParamDialog(host::RenderEffectsParams()));
    ASSERT_TRUE(dlg && dlg->GetMap());
    wchar_t text[256] = {};
    GetDlgItemTextW(dlg->GetMap()->GetHWnd(), 1051, text, 256);
    EXPECT_STREQ(text, L"Priority of Line Merge Helper : 0");
    EXPECT_EQ(SendMessageW(GetDlgItem(dlg->GetMap()->GetHWnd(), 1029), LB_GETCOUNT, 0, 0), 0);
    dlg->DeleteThis();
}
// A file with two helpers, both of which store the line effects when it is saved: a plain
// merge brings the effects once and deletes both helper nodes; merged into a container, the
// effects are referenced and both helpers stay with the container's content.
TEST_F(LineXrefTest, TwoMergedHelpersGoUnlessAContainerHoldsThem) {
    host::NewScene();
    INode* box = AddBox(L"A", Point3(0, 0, 0));
    AddLine(L"Lines of A", {NewLineset(L"Set", {box})});
    Configure(AddHelper(L"First Helper"), {.automatic = true});
    Configure(AddHelper(L"Second Helper"), {.automatic = true});
    std::string error;
    ASSERT_TRUE(host::SaveSceneFile(folder / "two.scene", error)) << error;
    struct Case {
        const char* name;
        bool inContainer;
        int helpersLeft;  // of each name
    };
    for (const Case& c : {Case{"plain merge", false, 0}, Case{"into a container", true, 1}}) {
        SCOPED_TRACE(c.name);
        host::NewScene();
        INode* parent = nullptr;
        if (c.inContainer) {
            auto* container = new host::ContainerObject();  // the node's reference owns it
            container->SetDefinitionFiles({L"", L""}, {(folder / "two.scene").wstring(), L"two"});
            parent = host::CreateNode(L"Container");
            parent->SetObjectRef(container);
        }
        ASSERT_TRUE(host::MergeSceneFile(folder / "two.scene", error, parent)) << error;
        ASSERT_EQ(GetCOREInterface()->NumEffects(), 1);
        EXPECT_EQ(IsOfClass(GetCOREInterface()->GetEffect(0), GetLnt4LineXrefDesc()),
                  c.inContainer);
        EXPECT_EQ(CountNodes(L"First Helper"), c.helpersLeft);
        EXPECT_EQ(CountNodes(L"Second Helper"), c.helpersLeft);
    }
}

// An external helper without line effects makes no reference effect; one of the same source
// that is already there is refreshed with the empty list.
TEST_F(LineXrefTest, HelperWithoutLineEffectsMakesNoNewReference) {
    Lnt4LineXref* xref = ReferenceOfSourceA();
    ASSERT_TRUE(xref);
    INode* helperNode = HelperArrivesWithoutLines(xref);
    ASSERT_TRUE(helperNode);
    ASSERT_EQ(GetCOREInterface()->NumEffects(), 1);
    EXPECT_EQ(xref->GetLineEffects().Count(), 0);
    GetCOREInterface()->DeleteEffect(0);
    AddXrefEffectForHelper(helperNode);
    EXPECT_EQ(GetCOREInterface()->NumEffects(), 0);
}

// A container's asset id is its source definition's when that file is named, else its local
// definition's.
TEST_F(LineXrefTest, ContainerSourceDefinitionNamesTheReference) {
    WriteXrefSource(folder / "a.scene", L"A", 0);
    const std::wstring file = (folder / "a.scene").wstring();
    struct Case {
        const char* name;
        XRefFileRecord local, source;
        const wchar_t* assetId;
    };
    const Case cases[] = {
        {"both named", {file, L"local"}, {file, L"source"}, L"source"},
        {"local only", {file, L"local"}, {L"", L"source"}, L"local"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::NewScene();
        auto* container = new host::ContainerObject();  // the node's reference owns it
        container->SetDefinitionFiles(c.local, c.source);
        auto* containerNode = host::CreateNode(L"Container");
        containerNode->SetObjectRef(container);
        std::string error;
        ASSERT_TRUE(host::MergeSceneFile(folder / "a.scene", error, containerNode)) << error;
        ASSERT_EQ(GetCOREInterface()->NumEffects(), 1);
        EXPECT_STREQ(
            GetCOREInterface()->GetEffect(0)->GetParamBlock(0)->GetStr(linexref_assetIdString),
            c.assetId);
    }
}

// Pointing "helper" at a local helper's node hands the effect over: it leaves the effect list
// at once, and its line effects are merged by that helper once the posted work runs.
TEST_F(LineXrefTest, HelperSetToALocalNodeHandsTheLinesOver) {
    Lnt4LineXref* xref = ReferenceOfSourceA();
    ASSERT_TRUE(xref);
    Lnt4HelperLineMerge* local = AddHelper(L"Local Helper");
    Configure(local, {.automatic = true});
    xref->GetParamBlock(0)->SetValue(
        linexref_helper, 0, static_cast<ReferenceTarget*>(host::FindNodeByName(L"Local Helper")));
    EXPECT_EQ(GetCOREInterface()->NumEffects(), 0);
    host::PumpMessages();
    EXPECT_EQ(EffectNames(), std::vector<std::wstring>{L"Lines of A"});
    EXPECT_EQ(local->StoredCount(), 0);
}

}  // namespace
