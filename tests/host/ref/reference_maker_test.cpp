#include "host/ref/reference_maker.h"

#include <gtest/gtest.h>

#include "host/ref/hold.h"
#include "host/ref/single_ref_maker.h"
#include "tests/host/ref/test_objects.h"

namespace {

using reftest::Deleted;
using reftest::Journal;
using reftest::Obj;

class ReferenceMakerTest : public ::testing::Test {
protected:
    void SetUp() override { host::ClearUndo(); }
    void TearDown() override { host::ClearUndo(); }
    Journal j;
};

TEST_F(ReferenceMakerTest, ReplaceKeepsDependentsAndDeletesTheUnreferencedOld) {
    auto* maker = new Obj(j, "maker");
    auto* a = new Obj(j, "a");
    auto* b = new Obj(j, "b");
    host::TargetKeepAlive keepMaker(maker);

    ASSERT_EQ(maker->ReplaceReference(0, a), REF_SUCCEED);
    EXPECT_EQ(maker->GetReference(0), a);
    EXPECT_EQ(host::Dependents(a), std::vector<ReferenceMaker*>{maker});

    ASSERT_EQ(maker->ReplaceReference(0, b), REF_SUCCEED);
    EXPECT_EQ(maker->GetReference(0), b);
    EXPECT_EQ(j.deleted, std::vector<std::string>{"a"});
    EXPECT_EQ(maker->refDeletedCalls, 0);  // a replacement is not a deletion

    ASSERT_EQ(maker->DeleteReference(0), REF_SUCCEED);
    EXPECT_EQ(maker->GetReference(0), nullptr);
    EXPECT_EQ(maker->refDeletedCalls, 1);
    EXPECT_TRUE(Deleted(j, "b"));
}

TEST_F(ReferenceMakerTest, ReplaceWithoutDeleteOldKeepsTheOldTarget) {
    Obj maker(j, "maker");
    auto* a = new Obj(j, "a");
    maker.ReplaceReference(0, a);
    maker.ReplaceReference(0, nullptr, FALSE);
    EXPECT_FALSE(Deleted(j, "a"));
    EXPECT_FALSE(a->HasDependents());
    EXPECT_TRUE(a->MaybeAutoDelete());
    EXPECT_TRUE(Deleted(j, "a"));
}

TEST_F(ReferenceMakerTest, OneDependentPerMakerUntilItsLastReferenceGoes) {
    Obj maker(j, "maker", 3);
    Obj other(j, "other");
    auto* t = new Obj(j, "t");
    maker.ReplaceReference(0, t);
    other.ReplaceReference(1, t);
    maker.ReplaceReference(2, t);
    EXPECT_EQ(host::Dependents(t), (std::vector<ReferenceMaker*>{&maker, &other}));

    maker.DeleteReference(0);
    EXPECT_EQ(host::Dependents(t), (std::vector<ReferenceMaker*>{&maker, &other}));
    maker.DeleteReference(2);
    EXPECT_EQ(host::Dependents(t), std::vector<ReferenceMaker*>{&other});
    other.DeleteAllRefs();
    EXPECT_TRUE(Deleted(j, "t"));
}

TEST_F(ReferenceMakerTest, ReplacingARawReferenceLeavesItsTargetAlone) {
    // SetReference alone registers nothing, so the host cannot tell who else holds t.
    Obj maker(j, "maker");
    auto* t = new Obj(j, "t");
    auto* u = new Obj(j, "u");
    maker.SetReference(0, t);
    EXPECT_FALSE(t->HasDependents());
    maker.ReplaceReference(0, u);
    EXPECT_FALSE(Deleted(j, "t"));
    EXPECT_EQ(host::Dependents(u), std::vector<ReferenceMaker*>{&maker});
    EXPECT_TRUE(t->MaybeAutoDelete());
    maker.DeleteAllRefs();
}

TEST_F(ReferenceMakerTest, IndexOutsideTheReferencesFails) {
    Obj maker(j, "maker", 1);
    Obj t(j, "t");
    EXPECT_EQ(maker.ReplaceReference(-1, &t), REF_FAIL);
    EXPECT_EQ(maker.ReplaceReference(1, &t), REF_FAIL);
    EXPECT_FALSE(t.HasDependents());
}

TEST_F(ReferenceMakerTest, LoopsAreRefusedAndChangeNothing) {
    // Chain: c -> b -> a (c references b, b references a).
    auto* a = new Obj(j, "a");
    auto* b = new Obj(j, "b");
    auto* c = new Obj(j, "c");
    host::TargetKeepAlive ka(a), kb(b), kc(c);
    ASSERT_EQ(b->ReplaceReference(0, a), REF_SUCCEED);
    ASSERT_EQ(c->ReplaceReference(0, b), REF_SUCCEED);
    auto* spare = new Obj(j, "spare");
    a->ReplaceReference(1, spare);

    struct Case {
        const char* what;
        Obj* maker;
        int slot;
        Obj* target;
    };
    for (const Case& k : {Case{"self", a, 0, a}, Case{"direct", a, 0, b},
                          Case{"transitive", a, 0, c}, Case{"replacing a held ref", a, 1, c}}) {
        SCOPED_TRACE(k.what);
        RefTargetHandle before = k.maker->GetReference(k.slot);
        auto dependentsBefore = host::Dependents(k.target);
        EXPECT_EQ(k.maker->ReplaceReference(k.slot, k.target), REF_FAIL);
        EXPECT_EQ(k.maker->GetReference(k.slot), before);
        EXPECT_EQ(host::Dependents(k.target), dependentsBefore);
    }
    EXPECT_TRUE(j.deleted.empty());
    // The refusal left the old reference in place and alive.
    EXPECT_EQ(host::Dependents(spare), std::vector<ReferenceMaker*>{a});
    c->DeleteAllRefs();
    b->DeleteAllRefs();
    a->DeleteAllRefs();
}

TEST_F(ReferenceMakerTest, ADyingMakerReleasesWhatItStillReferences) {
    // A maker that never released its references: the host unregisters it and deletes
    // targets nobody else holds, even when one target's deletion reaches another.
    struct Careless : public ReferenceMaker {
        RefTargetHandle refs[2] = {nullptr, nullptr};
        int NumRefs() override { return 2; }
        RefTargetHandle GetReference(int i) override { return refs[i]; }
        void SetReference(int i, RefTargetHandle r) override { refs[i] = r; }
    };
    Obj keeper(j, "keeper");
    auto* shared = new Obj(j, "shared");
    auto* inner = new Obj(j, "inner");
    auto* outer = new Obj(j, "outer");
    outer->ReplaceReference(0, inner);
    keeper.ReplaceReference(0, shared);
    {
        Careless maker;
        maker.ReplaceReference(0, outer);
        maker.ReplaceReference(1, inner);
        maker.ReplaceReference(1, shared);
        maker.ReplaceReference(1, inner);
    }
    EXPECT_TRUE(Deleted(j, "outer"));
    EXPECT_TRUE(Deleted(j, "inner"));
    EXPECT_FALSE(Deleted(j, "shared"));
    EXPECT_EQ(host::Dependents(shared), std::vector<ReferenceMaker*>{&keeper});
}

TEST_F(ReferenceMakerTest, SingleRefMakerHoldsOneReference) {
    auto* t = new Obj(j, "t");
    {
        SingleRefMaker holder;
        holder.SetRef(t);
        EXPECT_EQ(holder.GetRef(), t);
        EXPECT_EQ(host::Dependents(t), std::vector<ReferenceMaker*>{&holder});
    }
    EXPECT_TRUE(Deleted(j, "t"));
}

}  // namespace
