#include "host/ref/indirect_reference.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/ref/hold.h"
#include "host/ref/remap_dir.h"
#include "tests/host/ref/test_objects.h"

namespace {

using reftest::Journal;
using reftest::Obj;

// Uses one target without referencing it: a monitor watches it, and the host clones it as
// an indirect reference.
class Watcher : public Obj, public IRefTargMonitor, public IIndirectReferenceMaker {
public:
    Watcher(Journal& journal, std::string name)
        : Obj(journal, std::move(name), 1), journalOf(journal) {}

    using Obj::GetInterface;
    void* GetInterface(ULONG id) override {
        if (id == IID_IINDIRECTREFERENCEMAKER) return static_cast<IIndirectReferenceMaker*>(this);
        if (id == IID_IREFTARGMONITOR) return static_cast<IRefTargMonitor*>(this);
        return nullptr;
    }
    RefResult ProcessRefTargMonitorMsg(const Interval&, RefTargetHandle, PartID&,
                                       RefMessage message, bool fromMonitoredTarget, bool,
                                       RefTargMonitorRefMaker* caller) override {
        EXPECT_EQ(caller, &monitor);
        if (fromMonitoredTarget) heard.push_back(message);
        return REF_SUCCEED;
    }
    int NumIndirectRefs() override { return 1; }
    RefTargetHandle GetIndirectReference(int i) override {
        return i == 0 ? monitor.GetRef() : nullptr;
    }
    void SetIndirectReference(int i, RefTargetHandle target) override {
        if (i == 0) monitor.SetRef(target);
    }
    BOOL ShouldPersistIndirectRef(RefTargetHandle target) override { return target != nullptr; }
    ReferenceTarget* Clone(RemapDir& remap) override {
        auto* c = new Watcher(journalOf, Name() + "'");
        c->ReplaceReference(0, remap.CloneRef(Ref(0)));
        BaseClone(this, c, remap);
        return c;
    }

    std::vector<RefMessage> heard;
    RefTargMonitorRefMaker monitor{*this};

private:
    Journal& journalOf;
};

class IndirectReferences : public ::testing::Test {
protected:
    void TearDown() override { host::ClearUndo(); }
    Journal journal;
};

// The monitor passes on what its target says and is no dependent that keeps it: deleting
// the target clears the monitor after the owner heard of it.
TEST_F(IndirectReferences, TheMonitorHearsItsTargetAndForgetsItWhenDeleted) {
    auto owner = std::make_unique<Watcher>(journal, "owner");
    auto* target = new Obj(journal, "target");
    owner->monitor.SetRef(target);
    target->NotifyDependents(FOREVER, PART_TM, REFMSG_CHANGE);
    target->DeleteMe();
    EXPECT_EQ(owner->heard, (std::vector<RefMessage>{REFMSG_CHANGE, REFMSG_TARGET_DELETED}));
    EXPECT_EQ(owner->monitor.GetRef(), nullptr);
    EXPECT_TRUE(reftest::Deleted(journal, "target"));
}

// Letting the monitor go never deletes its target, and the monitor's change is undone.
TEST_F(IndirectReferences, TheMonitorKeepsNothingAliveAndIsUndone) {
    auto* first = new Obj(journal, "first");
    auto* second = new Obj(journal, "second");
    Obj keep(journal, "keep", 2);
    keep.ReplaceReference(0, first);
    keep.ReplaceReference(1, second);
    {
        Watcher owner(journal, "owner");
        owner.monitor.SetRef(first);
        theHold.Begin();
        owner.monitor.SetRef(second);
        theHold.Accept(L"Change");
        ASSERT_TRUE(host::Undo());
        EXPECT_EQ(owner.monitor.GetRef(), first);
        ASSERT_TRUE(host::Redo());
        EXPECT_EQ(owner.monitor.GetRef(), second);
    }
    host::ClearUndo();
    EXPECT_FALSE(reftest::Deleted(journal, "first"));
    EXPECT_FALSE(reftest::Deleted(journal, "second"));
}

// A clone uses what its source used: the clone of the target where the same clone made
// one, else the target itself.
TEST_F(IndirectReferences, ACloneTakesTheRemappedOrTheSameTarget) {
    Obj outside(journal, "outside", 0);
    auto* inside = new Obj(journal, "inside", 0);
    auto source = std::make_unique<Watcher>(journal, "source");
    source->ReplaceReference(0, inside);

    source->SetIndirectReference(0, &outside);
    std::unique_ptr<Watcher> plain(static_cast<Watcher*>(CloneRefHierarchy(source.get())));
    EXPECT_EQ(plain->GetIndirectReference(0), &outside);

    source->SetIndirectReference(0, inside);
    DefaultRemapDir remap;
    auto* insideClone = remap.CloneRef(inside);
    std::unique_ptr<Watcher> copy(static_cast<Watcher*>(remap.CloneRef(source.get())));
    EXPECT_EQ(copy->GetIndirectReference(0), insideClone);
    EXPECT_EQ(copy->Ref(0), insideClone);

    // Referencing the source from what it references would loop; the monitor is no
    // reference, so watching makes no loop.
    EXPECT_EQ(source->TestForLoop(FOREVER, inside), REF_FAIL);
    EXPECT_EQ(outside.TestForLoop(FOREVER, source.get()), REF_SUCCEED);
}

}  // namespace
