#include "host/ref/reference_target.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "host/ref/hold.h"
#include "host/ref/ref_message_suspend.h"
#include "host/testkit/ref_table.h"
#include "tests/host/ref/test_objects.h"

namespace {

using reftest::Deleted;
using reftest::Journal;
using reftest::Obj;

std::string Msg(const std::string& to, RefMessage m, const std::string& from) {
    return to + " " + std::to_string(m) + " from " + from;
}

// a is referenced by b and then d; b is referenced by c. The objects live on the stack.
class NotifyTest : public ::testing::Test {
protected:
    NotifyTest() {
        for (Obj* o : {&a, &b, &c, &d})
            o->heap = false;
        b.ReplaceReference(0, &a);
        d.ReplaceReference(0, &a);
        c.ReplaceReference(0, &b);
    }
    ~NotifyTest() override {
        for (Obj* o : {&a, &b, &c, &d})
            o->DeleteAllRefs();
    }
    Journal j;
    Obj a{j, "a"}, b{j, "b", 2, 0x10}, c{j, "c", 2, 0x20}, d{j, "d", 2, 0x20};
};

TEST_F(NotifyTest, PropagationFollowsTheAnswerAndTheSwitch) {
    struct Case {
        const char* what;
        RefResult bAnswers;
        BOOL propagate;
        std::vector<std::string> expected;
    };
    const std::vector<std::string> all = {
        Msg("b", REFMSG_CHANGE, "a"), Msg("c", REFMSG_CHANGE, "b"), Msg("d", REFMSG_CHANGE, "a")};
    const std::vector<std::string> stopped = {Msg("b", REFMSG_CHANGE, "a"),
                                              Msg("d", REFMSG_CHANGE, "a")};
    for (const Case& k :
         {Case{"success propagates", REF_SUCCEED, TRUE, all}, Case{"stop", REF_STOP, TRUE, stopped},
          Case{"dont care", REF_DONTCARE, TRUE, stopped}, Case{"fail", REF_FAIL, TRUE, stopped},
          Case{"propagation off", REF_SUCCEED, FALSE, stopped}}) {
        SCOPED_TRACE(k.what);
        j.messages.clear();
        b.answer = k.bAnswers;
        EXPECT_EQ(a.NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE, NOTIFY_ALL, k.propagate),
                  REF_SUCCEED);
        EXPECT_EQ(j.messages, k.expected);
    }
}

TEST_F(NotifyTest, SuperclassFilterPicksDirectDependentsOnly) {
    // Only b (0x10) is told by a; b's own dependent c (0x20) still hears the change.
    a.NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE, 0x10);
    EXPECT_EQ(j.messages, (std::vector<std::string>{Msg("b", REFMSG_CHANGE, "a"),
                                                    Msg("c", REFMSG_CHANGE, "b")}));
    j.messages.clear();
    a.NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE, 0x20);
    EXPECT_EQ(j.messages, std::vector<std::string>{Msg("d", REFMSG_CHANGE, "a")});
}

TEST_F(NotifyTest, NamedTargetIsPassedToTheDependents) {
    a.NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_NAMECHANGE, NOTIFY_ALL, FALSE, &c);
    EXPECT_EQ(j.messages, (std::vector<std::string>{Msg("b", REFMSG_NODE_NAMECHANGE, "c"),
                                                    Msg("d", REFMSG_NODE_NAMECHANGE, "c")}));
}

TEST_F(NotifyTest, SuspendedMessagesNestAndSpareTheDeletionMessage) {
    {
        RefMsgSuspend outer;
        { RefMsgSuspend inner; }
        EXPECT_TRUE(RefMsgsDisabled());
        a.NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
        EXPECT_TRUE(j.messages.empty());
        a.NotifyDependents(FOREVER, PART_ALL, REFMSG_TARGET_DELETED, NOTIFY_ALL, FALSE);
        EXPECT_EQ(j.messages.size(), 2u);
    }
    EXPECT_FALSE(RefMsgsDisabled());
    j.messages.clear();
    a.NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE, NOTIFY_ALL, FALSE);
    EXPECT_EQ(j.messages.size(), 2u);
}

TEST_F(NotifyTest, DependentIteratorWalksInReferenceOrder) {
    DependentIterator it(&a);
    EXPECT_EQ(it.Next(), &b);
    EXPECT_EQ(it.Next(), &d);
    EXPECT_EQ(it.Next(), nullptr);
}

class ReferenceTargetTest : public ::testing::Test {
protected:
    void SetUp() override { host::ClearUndo(); }
    void TearDown() override { host::ClearUndo(); }
    Journal j;
};

TEST_F(ReferenceTargetTest, DeleteMeSendsTheMessageThenClearsTheReferences) {
    auto* t = new Obj(j, "t");
    Obj m1(j, "m1", 3), m2(j, "m2");
    m1.ReplaceReference(0, t);
    m1.ReplaceReference(2, t);
    m2.ReplaceReference(1, t);
    // Each dependent still holds its reference while it hears of the deletion.
    bool heldWhenTold = false;
    m2.onMessage = [&](RefMessage m) {
        if (m == REFMSG_TARGET_DELETED) heldWhenTold = m2.GetReference(1) == t;
    };

    EXPECT_EQ(t->DeleteMe(), REF_SUCCEED);
    EXPECT_EQ(j.messages, (std::vector<std::string>{Msg("m1", REFMSG_TARGET_DELETED, "t"),
                                                    Msg("m2", REFMSG_TARGET_DELETED, "t")}));
    EXPECT_TRUE(heldWhenTold);
    EXPECT_EQ(m1.GetReference(0), nullptr);
    EXPECT_EQ(m1.GetReference(2), nullptr);
    EXPECT_EQ(m2.GetReference(1), nullptr);
    EXPECT_EQ(m1.refDeletedCalls, 2);
    EXPECT_EQ(m2.refDeletedCalls, 1);
    EXPECT_EQ(j.deleted, std::vector<std::string>{"t"});
}

TEST_F(ReferenceTargetTest, ReleaseDuringDeliveryDefersTheDeletion) {
    // The first dependent drops its reference while the message goes round: the target
    // stays until every dependent has been told.
    auto* t = new Obj(j, "t");
    Obj first(j, "first"), second(j, "second");
    first.ReplaceReference(0, t);
    second.ReplaceReference(0, t);
    first.onMessage = [&](RefMessage) { first.DeleteReference(0); };
    second.onMessage = [&](RefMessage) { second.DeleteReference(0); };
    t->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    EXPECT_EQ(j.messages.size(), 2u);
    EXPECT_EQ(j.deleted, std::vector<std::string>{"t"});
}

TEST_F(ReferenceTargetTest, KeepAliveHoldsAnUnreferencedTarget) {
    auto* t = new Obj(j, "t");
    Obj maker(j, "maker");
    host::TargetKeepAlive keep(t);
    maker.ReplaceReference(0, t);
    maker.DeleteReference(0);
    EXPECT_FALSE(Deleted(j, "t"));
    host::TargetKeepAlive copy = keep;
    keep.Reset();
    EXPECT_FALSE(Deleted(j, "t"));
    copy.Reset();
    EXPECT_TRUE(Deleted(j, "t"));
}

// A list of targets that closes the gap a deleted one leaves, as a table of nodes does.
class ClosingList : public host::RefTable {
public:
    using RefTable::RefTable;
    void RefDeleted() override { std::erase(refs, nullptr); }
};

// Clearing one reference makes the list move the next one into the cleared slot; a
// reference left behind would point at the deleted target (the list's destructor then
// reads it).
TEST_F(ReferenceTargetTest, DeleteMeClearsReferencesTheDependentMovedMeanwhile) {
    struct Case {
        const char* name;
        std::vector<int> slotsOfT;  // of a list of four, the others hold u
    };
    for (const Case& c : {Case{"twice in a row", {0, 1}}, Case{"first and last", {0, 3}},
                          Case{"three times", {1, 2, 3}}}) {
        SCOPED_TRACE(c.name);
        auto* t = new Obj(j, "t");
        Obj u(j, "u");
        u.heap = false;
        {
            ClosingList list(4);
            for (int i = 0; i < 4; ++i)
                list.ReplaceReference(
                    i, std::find(c.slotsOfT.begin(), c.slotsOfT.end(), i) != c.slotsOfT.end()
                           ? static_cast<ReferenceTarget*>(t)
                           : &u);
            EXPECT_EQ(t->DeleteMe(), REF_SUCCEED);
            EXPECT_TRUE(Deleted(j, "t"));
            EXPECT_EQ(list.refs, std::vector<RefTargetHandle>(4 - c.slotsOfT.size(), &u));
        }
        j.deleted.clear();
    }
}

// Past a few dozen dependents the list is indexed and compacted as makers come and go;
// messages still reach them in the order of their first reference, and deleting the target
// still clears every reference.
TEST_F(ReferenceTargetTest, ManyDependentsKeepTheirOrderAsTheyComeAndGo) {
    auto* t = new Obj(j, "t");
    std::vector<std::unique_ptr<Obj>> makers;
    for (int k = 0; k < 40; ++k) {
        makers.push_back(std::make_unique<Obj>(j, "m" + std::to_string(k)));
        makers.back()->ReplaceReference(0, t);
    }
    host::TargetKeepAlive keep(t);
    for (int k = 0; k < 40; ++k)
        if (k % 3 != 2) makers[static_cast<std::size_t>(k)]->DeleteReference(0);
    makers[0]->ReplaceReference(0, t);
    makers[1]->ReplaceReference(1, t);
    makers[1]->ReplaceReference(0, t);
    std::vector<ReferenceMaker*> expected;
    for (int k = 2; k < 40; k += 3)
        expected.push_back(makers[static_cast<std::size_t>(k)].get());
    expected.push_back(makers[0].get());
    expected.push_back(makers[1].get());
    EXPECT_EQ(host::Dependents(t), expected);

    t->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    ASSERT_EQ(j.messages.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(j.messages[k], Msg(static_cast<Obj*>(expected[k])->Name(), REFMSG_CHANGE, "t"));

    keep.Reset();
    EXPECT_EQ(t->DeleteMe(), REF_SUCCEED);
    EXPECT_TRUE(Deleted(j, "t"));
    for (const auto& m : makers) {
        EXPECT_EQ(m->Ref(0), nullptr) << m->Name();
        EXPECT_EQ(m->Ref(1), nullptr) << m->Name();
    }
}

TEST_F(ReferenceTargetTest, DestroyingAReferencedTargetClearsItsDependents) {
    Obj maker(j, "maker");
    {
        Obj t(j, "t");
        maker.ReplaceReference(1, &t);
    }
    EXPECT_EQ(maker.GetReference(1), nullptr);
}

}  // namespace
