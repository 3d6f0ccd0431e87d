#include "frame/target_holder.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/ref/hold.h"
#include "host/ref/single_ref_maker.h"
#include "tests/frame/deletion_probe.h"

namespace {

using Probe = frame_test::DeletionProbe;

// A target its owner lets go stays while a holder keeps it, and goes with the holder; the
// holder's references never reach the undo stack, even inside an open hold.
TEST(TargetHolder, KeepsWhatItsOwnerLetGoUntilTheHolderGoes) {
    bool deleted = false;
    auto* probe = new Probe(deleted);
    SingleRefMaker owner;
    owner.SetRef(probe);
    theHold.Begin();
    const int puts = theHold.GetGlobalPutCount();
    {
        TargetHolder holder;
        holder.Keep(probe);
        {
            SuspendAll noUndo(TRUE, TRUE);
            owner.SetRef(nullptr);
        }
        EXPECT_FALSE(deleted);
        EXPECT_EQ(holder.Targets(), std::vector<RefTargetHandle>{probe});
    }
    EXPECT_TRUE(deleted);
    EXPECT_EQ(theHold.GetGlobalPutCount(), puts);
    theHold.Accept(L"test");
}

// Slots keep their order, an empty one included; a target deleted outright while held reads
// as an empty slot instead of a dangling one.
TEST(TargetHolder, ATargetDeletedOutrightLeavesAnEmptySlot) {
    bool firstDeleted = false;
    bool secondDeleted = false;
    auto* first = new Probe(firstDeleted);
    auto* second = new Probe(secondDeleted);
    {
        TargetHolder holder;
        holder.Keep(first);
        holder.Keep(nullptr);
        holder.Keep(second);
        ASSERT_EQ(holder.NumRefs(), 3);
        EXPECT_EQ(holder.Targets(), (std::vector<RefTargetHandle>{first, nullptr, second}));
        first->DeleteMe();
        EXPECT_TRUE(firstDeleted);
        EXPECT_EQ(holder.Targets(), (std::vector<RefTargetHandle>{nullptr, nullptr, second}));
        EXPECT_FALSE(secondDeleted);
    }
    EXPECT_TRUE(secondDeleted);
}

}  // namespace
