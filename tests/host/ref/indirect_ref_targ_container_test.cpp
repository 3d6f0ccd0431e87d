#include "host/ref/indirect_ref_targ_container.h"

#include <gtest/gtest.h>

#include "host/ref/hold.h"
#include "tests/host/ref/test_objects.h"

namespace {

using reftest::Deleted;
using reftest::Journal;
using reftest::Obj;

// An owner holding the container as its reference 0 hears the container's messages.
class ContainerTest : public ::testing::Test {
protected:
    ContainerTest() {
        host::ClearUndo();
        owner.heap = false;
        container = host::NewIndirectRefTargContainer();
        owner.ReplaceReference(0, container);
    }
    ~ContainerTest() override {
        host::ClearUndo();
        owner.DeleteAllRefs();
    }
    std::vector<RefTargetHandle> Items() const {
        std::vector<RefTargetHandle> out;
        for (int i = 0; i < container->GetNumItems(); ++i)
            out.push_back(container->GetItem(i));
        return out;
    }
    std::string OwnerHeard(RefMessage m) const { return "owner " + std::to_string(m) + " from ?"; }
    Journal j;
    Obj owner{j, "owner"};
    IIndirectRefTargContainer* container = nullptr;
};

TEST_F(ContainerTest, SetItemBeyondTheCountGrowsTheList) {
    auto* t = new Obj(j, "t");
    container->SetItem(3, t);
    EXPECT_EQ(Items(), (std::vector<RefTargetHandle>{nullptr, nullptr, nullptr, t}));
    EXPECT_EQ(container->NumRefs(), 4);
    EXPECT_EQ(host::Dependents(t), std::vector<ReferenceMaker*>{container});
    auto* u = new Obj(j, "u");
    container->SetItem(1, u);
    EXPECT_EQ(Items(), (std::vector<RefTargetHandle>{nullptr, u, nullptr, t}));
    EXPECT_EQ(j.messages, (std::vector<std::string>{OwnerHeard(REFMSG_CONTAINER_ITEM_ADDED),
                                                    OwnerHeard(REFMSG_CONTAINER_ITEM_SET)}));
    container->SetItem(-1, u);
    EXPECT_EQ(container->GetNumItems(), 4);
    EXPECT_EQ(container->GetItem(7), nullptr);
}

TEST_F(ContainerTest, InsertAppendAndRemoveKeepOrderAndReferences) {
    Obj* o[5];
    for (int i = 0; i < 5; ++i)
        o[i] = new Obj(j, "o" + std::to_string(i));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(container->AppendItem(o[i]), i);
    // Two entries inserted at 1 of three: the former second item ends up at 3.
    EXPECT_EQ(container->InsertItem(1, o[3]), 1);
    EXPECT_EQ(container->InsertItem(2, o[4]), 2);
    EXPECT_EQ(Items(), (std::vector<RefTargetHandle>{o[0], o[3], o[4], o[1], o[2]}));
    // Removing three from index 0 leaves the last two.
    for (int k = 0; k < 3; ++k)
        container->RemoveItem(0);
    EXPECT_EQ(Items(), (std::vector<RefTargetHandle>{o[1], o[2]}));
    EXPECT_EQ(j.deleted, (std::vector<std::string>{"o0", "o3", "o4"}));
    container->RemoveItem(5);
    EXPECT_EQ(container->GetNumItems(), 2);

    std::vector<std::string> heard(5, OwnerHeard(REFMSG_CONTAINER_ITEM_ADDED));
    heard.insert(heard.end(), 3, OwnerHeard(REFMSG_CONTAINER_ITEM_REMOVED));
    EXPECT_EQ(j.messages, heard);
}

TEST_F(ContainerTest, ADeletedItemLeavesAnEmptySlotAndOneMessage) {
    auto* t = new Obj(j, "t");
    auto* keep = new Obj(j, "keep");
    container->AppendItem(t);
    container->AppendItem(keep);
    container->AppendItem(t);
    j.messages.clear();
    t->DeleteMe();
    EXPECT_EQ(Items(), (std::vector<RefTargetHandle>{nullptr, keep, nullptr}));
    EXPECT_EQ(j.messages, std::vector<std::string>{OwnerHeard(REFMSG_REF_DELETED)});
    EXPECT_TRUE(Deleted(j, "t"));
}

// The items are no dependencies of the container: an item that references the container
// is listed (no loop), and its changes stop at the container instead of coming back.
TEST_F(ContainerTest, AnItemThatReferencesTheContainerIsListed) {
    auto* item = new Obj(j, "item");
    host::TargetKeepAlive keep(item);
    ASSERT_EQ(item->ReplaceReference(0, container), REF_SUCCEED);
    container->SetItem(0, item);
    container->InsertItem(0, item);
    EXPECT_EQ(container->AppendItem(item), 2);
    EXPECT_EQ(Items(), (std::vector<RefTargetHandle>{item, item, item}));
    j.messages.clear();
    item->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    EXPECT_TRUE(j.messages.empty());
    container->RemoveItem(0);
    item->DeleteAllRefs();
}

TEST_F(ContainerTest, RemovedItemsStayAliveWhileTheUndoStepLives) {
    auto* t = new Obj(j, "t");
    container->AppendItem(t);
    theHold.Begin();
    container->RemoveItem(0);
    theHold.Accept(L"remove");
    EXPECT_FALSE(Deleted(j, "t"));
    // The container records no structure of its own: undo leaves the list as it is.
    host::Undo();
    EXPECT_EQ(container->GetNumItems(), 0);
    host::ClearUndo();
    EXPECT_TRUE(Deleted(j, "t"));
}

TEST_F(ContainerTest, CloneListsTheSameItems) {
    auto* t = new Obj(j, "t");
    container->AppendItem(t);
    container->AppendItem(nullptr);
    DefaultRemapDir remap;
    auto* copy = dynamic_cast<IIndirectRefTargContainer*>(remap.CloneRef(container));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ClassID(), Class_ID(0x28de7aca, 0x78236a6f));
    EXPECT_EQ(copy->GetNumItems(), 2);
    EXPECT_EQ(copy->GetItem(0), t);
    EXPECT_EQ(host::Dependents(t).size(), 2u);
    copy->MaybeAutoDelete();
    EXPECT_EQ(host::Dependents(t), std::vector<ReferenceMaker*>{container});
}

}  // namespace
