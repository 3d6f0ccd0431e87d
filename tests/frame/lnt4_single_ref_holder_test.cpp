#include "frame/lnt4_single_ref_holder.h"

#include <gtest/gtest.h>

#include "host/ref/hold.h"
#include "tests/frame/deletion_probe.h"

namespace {

using Probe = frame_test::DeletionProbe;

TEST(Lnt4SingleRefHolder, StartsWithOneEmptySlot) {
    CDescLnt4SingleRefHolder desc;
    auto* holder = static_cast<Lnt4SingleRefHolder*>(desc.Create(FALSE));
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->NumRefs(), 1);
    EXPECT_EQ(holder->GetReference(0), nullptr);
    EXPECT_EQ(holder->SuperClassID(), 0x0100u);
    EXPECT_EQ(holder->ClassID(), Class_ID(0x3bd518f6, 0x26f6563d));
    MSTR name;
    holder->GetClassName(name);
    EXPECT_EQ(name, L"Lnt4SingleRefHolder");
    holder->DeleteThis();
}

TEST(Lnt4SingleRefHolder, DeletingReleasesHeldTargetsWithoutUndo) {
    CDescLnt4SingleRefHolder desc;
    auto* holder = static_cast<Lnt4SingleRefHolder*>(desc.Create(FALSE));
    bool deleted = false;
    auto* probe = new Probe(deleted);  // the holder's reference owns it
    ASSERT_EQ(holder->ReplaceReference(0, probe), REF_SUCCEED);
    theHold.Begin();
    int puts = theHold.GetGlobalPutCount();
    holder->DeleteThis();
    EXPECT_EQ(theHold.GetGlobalPutCount(), puts);  // bookkeeping, not an undo step
    theHold.Accept(L"test");
    EXPECT_TRUE(deleted);
}

TEST(Lnt4SingleRefHolder, ShrinkingDropsTheReleasedSlots) {
    CDescLnt4SingleRefHolder desc;
    auto* holder = static_cast<Lnt4SingleRefHolder*>(desc.Create(FALSE));
    holder->SetCount(3);
    bool deleted = false;
    auto* probe = new Probe(deleted);
    holder->ReplaceReference(2, probe);
    holder->SetCount(2);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(holder->NumRefs(), 2);
    holder->SetCount(-4);
    EXPECT_EQ(holder->NumRefs(), 0);
    holder->DeleteThis();
}

}  // namespace
