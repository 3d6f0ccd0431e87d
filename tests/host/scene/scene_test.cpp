#include "host/scene/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "host/notify/event_user.h"
#include "host/notify/notify.h"
#include "host/ref/hold.h"
#include "host/scene/mtl.h"
#include "host/testkit/plain_mtl.h"

namespace {

// A material that records its deletion.
class TestMtl : public host::PlainMtl {
public:
    explicit TestMtl(int& deletions) : deletions(deletions) {}
    ~TestMtl() override { ++deletions; }

private:
    int& deletions;
};

// Listens to one node and records the messages it gets.
class Watcher : public ReferenceMaker {
public:
    ~Watcher() override { DeleteAllRefs(); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? node : nullptr; }
    void SetReference(int i, RefTargetHandle r) override {
        if (i == 0) node = r;
    }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message,
                               BOOL) override {
        heard.push_back(message);
        return REF_SUCCEED;
    }
    RefTargetHandle node = nullptr;
    std::vector<RefMessage> heard;
};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::ClearUndo();
        host::ResetScene();
    }
    void TearDown() override {
        host::ClearUndo();
        host::ResetScene();
    }
};

std::vector<std::wstring> ChildNames(INode* n) {
    std::vector<std::wstring> out;
    for (int i = 0; i < n->NumberOfChildren(); ++i)
        out.push_back(n->GetChildNode(i)->GetName());
    return out;
}

TEST_F(SceneTest, NodesFormAnOrderedTree) {
    INode* root = host::SceneRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->IsRootNode());
    EXPECT_EQ(root->SuperClassID(), BASENODE_CLASS_ID);
    INode* a = host::CreateNode(L"a");
    INode* b = host::CreateNode(L"b");
    INode* a1 = host::CreateNode(L"a1", a);
    EXPECT_EQ(ChildNames(root), (std::vector<std::wstring>{L"a", L"b"}));
    EXPECT_EQ(a1->GetParentNode(), a);
    EXPECT_EQ(a->GetParentNode(), root);
    EXPECT_EQ(a->GetChildNode(1), nullptr);

    b->AttachChild(a1);
    EXPECT_EQ(a->NumberOfChildren(), 0);
    EXPECT_EQ(a1->GetParentNode(), b);
    a1->Detach(0);
    EXPECT_EQ(ChildNames(root), (std::vector<std::wstring>{L"a", L"b", L"a1"}));
}

TEST_F(SceneTest, AttachingAnAncestorOrTheRootChangesNothing) {
    INode* a = host::CreateNode(L"a");
    INode* b = host::CreateNode(L"b", a);
    INode* c = host::CreateNode(L"c", b);
    c->AttachChild(a);
    c->AttachChild(c);
    c->AttachChild(host::SceneRoot());
    c->AttachChild(nullptr);
    EXPECT_EQ(a->GetParentNode(), host::SceneRoot());
    EXPECT_EQ(c->NumberOfChildren(), 0);
    EXPECT_EQ(host::SceneRoot()->GetParentNode(), nullptr);
}

TEST_F(SceneTest, FindNodeByNameTakesTheFirstDepthFirst) {
    INode* a = host::CreateNode(L"a");
    INode* deep = host::CreateNode(L"twin", a);
    host::CreateNode(L"twin");
    EXPECT_EQ(host::FindNodeByName(L"twin"), deep);
    EXPECT_EQ(host::FindNodeByName(L"a"), a);
    EXPECT_EQ(host::FindNodeByName(L"A"), nullptr);
    EXPECT_EQ(host::FindNodeByName(L"missing"), nullptr);
    EXPECT_EQ(host::FindNodeByName(nullptr), nullptr);
}

TEST_F(SceneTest, WalkNodesVisitsDepthFirstInChildOrder) {
    INode* a = host::CreateNode(L"a");
    INode* a1 = host::CreateNode(L"a1", a);
    INode* a2 = host::CreateNode(L"a2", a);
    INode* a11 = host::CreateNode(L"a11", a1);
    INode* b = host::CreateNode(L"b");
    std::vector<INode*> seen;
    host::WalkNodes(host::SceneRoot(), [&](INode* node) { seen.push_back(node); });
    EXPECT_EQ(seen, (std::vector<INode*>{a, a1, a11, a2, b}));
    seen.clear();
    host::WalkNodes(a1, [&](INode* node) { seen.push_back(node); });
    EXPECT_EQ(seen, std::vector<INode*>{a11});
    host::WalkNodes(nullptr, [&](INode* node) { seen.push_back(node); });
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(SceneTest, RenameTellsDependents) {
    INode* n = host::CreateNode(L"before");
    Watcher w;
    w.ReplaceReference(0, n);
    n->SetName(L"before");
    n->SetName(L"after");
    EXPECT_EQ(std::wstring(n->GetName()), L"after");
    EXPECT_EQ(w.heard, std::vector<RefMessage>{REFMSG_NODE_NAMECHANGE});
}

TEST_F(SceneTest, MaterialSlotIsAReference) {
    int deletions = 0;
    INode* n = host::CreateNode(L"n");
    auto* m = new TestMtl(deletions);
    n->SetMtl(m);
    EXPECT_EQ(n->GetMtl(), m);
    EXPECT_EQ(n->GetReference(0), m);
    EXPECT_EQ(host::Dependents(m), std::vector<ReferenceMaker*>{n});
    theHold.Begin();
    n->SetMtl(nullptr);
    theHold.Accept(L"clear");
    EXPECT_EQ(deletions, 0);  // the undo step still holds it
    host::Undo();
    EXPECT_EQ(n->GetMtl(), m);
    host::ClearUndo();
    n->SetMtl(nullptr);
    EXPECT_EQ(deletions, 1);
}

TEST_F(SceneTest, DeleteNodeReparentsChildrenAndReleasesEverything) {
    std::vector<int> codes;
    NOTIFYPROC proc = [](void* p, NotifyInfo* info) {
        static_cast<std::vector<int>*>(p)->push_back(info->intcode);
    };
    RegisterNotification(proc, &codes, NOTIFY_SCENE_PRE_DELETED_NODE);
    struct Counter : EventUser {
        int calls = 0;
        void Notify() override { ++calls; }
    } deleteEvents;
    host::RegisterDeleteUser(&deleteEvents);

    int deletions = 0;
    INode* parent = host::CreateNode(L"parent");
    INode* doomed = host::CreateNode(L"doomed", parent);
    host::CreateNode(L"kid", doomed);
    doomed->SetMtl(new TestMtl(deletions));
    Watcher w;
    w.ReplaceReference(0, doomed);

    EXPECT_TRUE(host::DeleteNode(doomed));
    UnRegisterNotification(proc, &codes, NOTIFY_SCENE_PRE_DELETED_NODE);
    host::UnRegisterDeleteUser(&deleteEvents);

    EXPECT_EQ(codes, std::vector<int>{NOTIFY_SCENE_PRE_DELETED_NODE});
    EXPECT_EQ(deleteEvents.calls, 1);
    EXPECT_EQ(ChildNames(parent), std::vector<std::wstring>{L"kid"});
    EXPECT_EQ(host::FindNodeByName(L"doomed"), nullptr);
    EXPECT_EQ(w.heard, std::vector<RefMessage>{REFMSG_TARGET_DELETED});
    EXPECT_EQ(w.node, nullptr);
    EXPECT_EQ(deletions, 1);

    EXPECT_FALSE(host::DeleteNode(host::SceneRoot()));
    EXPECT_FALSE(host::DeleteNode(nullptr));
}

std::vector<INode*> MakeKids(INode* parent, int count) {
    std::vector<INode*> kids;
    for (int k = 0; k < count; ++k)
        kids.push_back(host::CreateNode(L"kid", parent));
    return kids;
}

TEST_F(SceneTest, ChildrenLeavingFromAnyPlaceKeepTheOthersInOrder) {
    INode* parent = host::CreateNode(L"parent");
    INode* other = host::CreateNode(L"other");
    const std::vector<INode*> kids = MakeKids(parent, 10);
    auto children = [&] {
        std::vector<INode*> out;
        for (int i = 0; i < parent->NumberOfChildren(); ++i)
            out.push_back(parent->GetChildNode(i));
        return out;
    };

    host::DeleteNode(kids[0]);
    host::DeleteNode(kids[1]);
    other->AttachChild(kids[2]);
    INode* late = host::CreateNode(L"late", parent);
    host::DeleteNode(kids[6]);
    host::DeleteNode(kids[9]);
    host::DeleteNode(kids[3]);
    const std::vector<INode*> expected = {kids[4], kids[5], kids[7], kids[8], late};
    EXPECT_EQ(children(), expected);
    EXPECT_EQ(parent->GetChildNode(5), nullptr);
    EXPECT_EQ(parent->GetChildNode(-1), nullptr);
    EXPECT_EQ(kids[4]->GetParentNode(), parent);

    parent->AttachChild(kids[2]);
    EXPECT_EQ(children().back(), kids[2]);
    EXPECT_EQ(other->NumberOfChildren(), 0);
}

// Many children leaving one parent in a shuffled order, some moving to another parent and
// coming back as the last child, leave the others in order after every step, also once
// the parent's list has closed its gaps and its children's places were renumbered.
TEST_F(SceneTest, ManyChildrenLeavingInAnyOrderKeepTheOthersInOrder) {
    INode* parent = host::CreateNode(L"parent");
    INode* other = host::CreateNode(L"other");
    std::vector<INode*> model = MakeKids(parent, 150);
    std::vector<INode*> order = model;
    std::shuffle(order.begin(), order.end(), std::mt19937(11));
    const std::size_t firstRound = order.size();
    for (std::size_t step = 0; step < order.size(); ++step) {
        INode* kid = order[step];
        model.erase(std::find(model.begin(), model.end(), kid));
        if (step < firstRound && step % 7 == 3) {
            // Away and back: it is the last child now, and leaves again after the others.
            other->AttachChild(kid);
            parent->AttachChild(kid);
            model.push_back(kid);
            order.push_back(kid);
        } else {
            host::DeleteNode(kid);
        }
        ASSERT_EQ(parent->NumberOfChildren(), static_cast<int>(model.size())) << step;
        for (int i = 0; i < parent->NumberOfChildren(); ++i)
            ASSERT_EQ(parent->GetChildNode(i), model[static_cast<std::size_t>(i)]) << step;
    }
    EXPECT_EQ(parent->NumberOfChildren(), 0);
    EXPECT_EQ(other->NumberOfChildren(), 0);
}

// Listeners hear of every node before it goes: children before their parent, siblings in
// child order.
TEST_F(SceneTest, ResetSceneDeletesChildrenBeforeParents) {
    std::vector<std::wstring> heard;
    NOTIFYPROC proc = [](void* p, NotifyInfo* info) {
        static_cast<std::vector<std::wstring>*>(p)->push_back(
            static_cast<INode*>(info->callParam)->GetName());
    };
    INode* a = host::CreateNode(L"a");
    INode* b = host::CreateNode(L"b", a);
    host::CreateNode(L"c", b);
    host::CreateNode(L"d", a);
    host::CreateNode(L"e");
    RegisterNotification(proc, &heard, NOTIFY_SCENE_PRE_DELETED_NODE);
    host::ResetScene();
    UnRegisterNotification(proc, &heard, NOTIFY_SCENE_PRE_DELETED_NODE);
    EXPECT_EQ(heard, (std::vector<std::wstring>{L"c", L"b", L"d", L"a", L"e"}));
}

TEST_F(SceneTest, ResetSceneEmptiesTheTree) {
    int deletions = 0;
    INode* a = host::CreateNode(L"a");
    host::CreateNode(L"b", a)->SetMtl(new TestMtl(deletions));
    host::ResetScene();
    EXPECT_EQ(host::SceneRoot()->NumberOfChildren(), 0);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(host::CreateNode(L"x", a), nullptr) << "a deleted node is no parent";
}

}  // namespace
