#include "host/ref/hold.h"
#include "host/ref/ref_message_suspend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/notify/notify.h"
#include "tests/host/ref/test_objects.h"

namespace {

using reftest::Deleted;
using reftest::Journal;
using reftest::Obj;

struct Trace {
    std::vector<std::string> calls;
    int destroyed = 0;
};

class Rec : public RestoreObj {
public:
    Rec(Trace& trace, std::string id) : trace(trace), id(std::move(id)) {}
    ~Rec() override { ++trace.destroyed; }
    void Restore(int isUndo) override {
        trace.calls.push_back("R" + id + (isUndo ? "" : "c"));
        theHold.Put(new Rec(trace, "nested"));  // ignored: nothing records while restoring
    }
    void Redo() override { trace.calls.push_back("D" + id); }
    void EndHold() override { trace.calls.push_back("E" + id); }

private:
    Trace& trace;
    std::string id;
};

class HoldTest : public ::testing::Test {
protected:
    void SetUp() override { host::ClearUndo(); }
    void TearDown() override { host::ClearUndo(); }
    Trace trace;
};

TEST_F(HoldTest, UndoRunsRecordsBackwardsAndRedoForwards) {
    theHold.Begin();
    for (const char* id : {"1", "2", "3"})
        theHold.Put(new Rec(trace, id));
    theHold.Accept(L"Param Change");
    EXPECT_EQ(trace.calls, (std::vector<std::string>{"E1", "E2", "E3"}));
    EXPECT_EQ(host::UndoStepLabels(), std::vector<std::wstring>{L"Param Change"});

    trace.calls.clear();
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(trace.calls, (std::vector<std::string>{"R3", "R2", "R1"}));
    EXPECT_TRUE(host::UndoStepLabels().empty());
    EXPECT_EQ(host::RedoStepLabels(), std::vector<std::wstring>{L"Param Change"});

    trace.calls.clear();
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(trace.calls, (std::vector<std::string>{"D1", "D2", "D3"}));
    EXPECT_EQ(host::UndoStepLabels(), std::vector<std::wstring>{L"Param Change"});
    EXPECT_FALSE(host::Redo());
    EXPECT_EQ(trace.destroyed, 3);  // the puts made while restoring
}

TEST_F(HoldTest, StepsKeepTheirLabelsAndANewStepDropsTheRedoList) {
    for (const wchar_t* label : {L"Lines Set Change", L"Zone Change", L"Switch Point Change"}) {
        theHold.Begin();
        theHold.Put(new Rec(trace, "x"));
        theHold.Accept(label);
    }
    EXPECT_EQ(
        host::UndoStepLabels(),
        (std::vector<std::wstring>{L"Lines Set Change", L"Zone Change", L"Switch Point Change"}));
    host::Undo();
    host::Undo();
    theHold.Begin();
    theHold.Accept(L"Empty");  // an empty step is still a step
    EXPECT_EQ(host::UndoStepLabels(), (std::vector<std::wstring>{L"Lines Set Change", L"Empty"}));
    EXPECT_TRUE(host::RedoStepLabels().empty());
    EXPECT_EQ(trace.destroyed, 4);  // two puts while restoring, two dropped redo records
}

TEST_F(HoldTest, PutOutsideAHoldDeletesTheRecord) {
    const int puts = theHold.GetGlobalPutCount();
    EXPECT_FALSE(theHold.Put(new Rec(trace, "loose")));
    EXPECT_EQ(trace.destroyed, 1);

    theHold.Begin();
    theHold.Suspend();
    EXPECT_FALSE(theHold.Put(new Rec(trace, "suspended")));
    EXPECT_EQ(trace.destroyed, 2);
    theHold.Resume();
    EXPECT_TRUE(theHold.Put(new Rec(trace, "kept")));
    EXPECT_EQ(trace.destroyed, 2);
    EXPECT_EQ(theHold.GetGlobalPutCount(), puts + 1);
    theHold.Accept(L"step");
}

TEST_F(HoldTest, ASuspendAllSuspendsOnlyWhatItNames) {
    {
        SuspendAll nothing;
        EXPECT_FALSE(theHold.IsSuspended());
    }
    {
        SuspendAll undo(TRUE);
        EXPECT_TRUE(theHold.IsSuspended());
        EXPECT_FALSE(RefMsgsDisabled());
    }
    {
        SuspendAll messages(FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, TRUE);
        EXPECT_FALSE(theHold.IsSuspended());
        EXPECT_TRUE(RefMsgsDisabled());
    }
    EXPECT_FALSE(theHold.IsSuspended());
    EXPECT_FALSE(RefMsgsDisabled());
}

TEST_F(HoldTest, SuspensionNests) {
    theHold.Begin();
    EXPECT_TRUE(theHold.Holding());
    theHold.Suspend();
    {
        SuspendAll all(TRUE, TRUE);
        EXPECT_TRUE(theHold.IsSuspended());
    }
    EXPECT_TRUE(theHold.IsSuspended());
    EXPECT_FALSE(theHold.Holding());
    theHold.Resume();
    EXPECT_FALSE(theHold.IsSuspended());
    EXPECT_TRUE(theHold.Holding());
    theHold.Resume();  // an extra Resume does not go below zero
    theHold.Suspend();
    EXPECT_TRUE(theHold.IsSuspended());
    theHold.Resume();
    theHold.Accept(L"step");
}

TEST_F(HoldTest, CancelRollsBackAndDropsTheRecords) {
    theHold.Begin();
    theHold.Put(new Rec(trace, "1"));
    theHold.Put(new Rec(trace, "2"));
    theHold.Cancel();
    EXPECT_EQ(trace.calls, (std::vector<std::string>{"R2c", "R1c"}));
    EXPECT_EQ(trace.destroyed, 4);  // both records and the puts made while restoring
    EXPECT_FALSE(theHold.Holding());
    EXPECT_TRUE(host::UndoStepLabels().empty());
}

TEST_F(HoldTest, NestedHoldsMakeOneStepAndCancelOnlyTheInnerRecords) {
    theHold.Begin();
    theHold.Put(new Rec(trace, "outer"));
    theHold.Begin();
    theHold.Put(new Rec(trace, "inner"));
    theHold.Cancel();
    EXPECT_EQ(trace.calls, std::vector<std::string>{"Rinnerc"});
    theHold.Begin();
    theHold.Put(new Rec(trace, "kept"));
    theHold.Accept(L"inner label");
    EXPECT_TRUE(host::UndoStepLabels().empty());
    theHold.Accept(L"outer label");
    EXPECT_EQ(host::UndoStepLabels(), std::vector<std::wstring>{L"outer label"});
    trace.calls.clear();
    host::Undo();
    EXPECT_EQ(trace.calls, (std::vector<std::string>{"Rkept", "Router"}));
}

TEST_F(HoldTest, UndoAndRedoAreBroadcast) {
    std::vector<int> codes;
    NOTIFYPROC proc = [](void* p, NotifyInfo* info) {
        static_cast<std::vector<int>*>(p)->push_back(info->intcode);
    };
    RegisterNotification(proc, &codes, NOTIFY_SCENE_UNDO);
    RegisterNotification(proc, &codes, NOTIFY_SCENE_REDO);
    theHold.Begin();
    theHold.Accept(L"step");
    host::Undo();
    host::Redo();
    UnRegisterNotification(proc, &codes, NOTIFY_SCENE_UNDO);
    UnRegisterNotification(proc, &codes, NOTIFY_SCENE_REDO);
    EXPECT_EQ(codes, (std::vector<int>{NOTIFY_SCENE_UNDO, NOTIFY_SCENE_REDO}));
}

// Reference changes made while holding are undone, and the targets they name stay alive
// for as long as the undo list can bring them back.
class ReferenceUndoTest : public HoldTest {
protected:
    ReferenceUndoTest() { maker.heap = false; }
    ~ReferenceUndoTest() override {
        host::ClearUndo();
        maker.DeleteAllRefs();
    }
    Journal j;
    Obj maker{j, "maker"};
};

TEST_F(ReferenceUndoTest, UndoRestoresAReleasedTargetThatTheRecordKeptAlive) {
    auto* t = new Obj(j, "t");
    maker.ReplaceReference(0, t);
    theHold.Begin();
    maker.DeleteReference(0);
    theHold.Accept(L"release");
    EXPECT_FALSE(Deleted(j, "t"));
    EXPECT_FALSE(t->HasDependents());

    host::Undo();
    EXPECT_EQ(maker.GetReference(0), t);
    EXPECT_EQ(host::Dependents(t), std::vector<ReferenceMaker*>{&maker});
    host::Redo();
    EXPECT_EQ(maker.GetReference(0), nullptr);
    EXPECT_EQ(maker.refDeletedUndoRedoCalls, 1);
    EXPECT_FALSE(Deleted(j, "t"));

    host::ClearUndo();  // nothing can bring it back now
    EXPECT_TRUE(Deleted(j, "t"));
}

TEST_F(ReferenceUndoTest, UndoOfAReplacementPutsTheOldTargetBack) {
    auto* a = new Obj(j, "a");
    auto* b = new Obj(j, "b");
    maker.ReplaceReference(1, a);
    theHold.Begin();
    maker.ReplaceReference(1, b);
    theHold.Accept(L"replace");
    host::Undo();
    EXPECT_EQ(maker.GetReference(1), a);
    EXPECT_FALSE(b->HasDependents());
    EXPECT_FALSE(Deleted(j, "b"));  // the redo list still holds it
    host::Redo();
    EXPECT_EQ(maker.GetReference(1), b);
    host::Undo();
    theHold.Begin();
    theHold.Accept(L"other");  // drops the redo list and with it the last hold on b
    EXPECT_TRUE(Deleted(j, "b"));
    EXPECT_FALSE(Deleted(j, "a"));
}

TEST_F(ReferenceUndoTest, UndoOfDeleteMeRestoresTheReferences) {
    auto* t = new Obj(j, "t");
    maker.ReplaceReference(0, t);
    theHold.Begin();
    t->DeleteMe();
    theHold.Accept(L"delete");
    EXPECT_EQ(maker.GetReference(0), nullptr);
    EXPECT_FALSE(Deleted(j, "t"));
    host::Undo();
    EXPECT_EQ(maker.GetReference(0), t);
}

TEST_F(ReferenceUndoTest, CancelledReferenceChangeIsRolledBack) {
    auto* t = new Obj(j, "t");
    theHold.Begin();
    maker.ReplaceReference(0, t);
    theHold.Cancel();
    EXPECT_EQ(maker.GetReference(0), nullptr);
    EXPECT_TRUE(Deleted(j, "t"));
}

}  // namespace
