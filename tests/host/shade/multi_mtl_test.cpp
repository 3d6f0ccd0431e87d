#include "host/shade/multi_mtl.h"

#include <gtest/gtest.h>

#include "host/shade/double_sided_mtl.h"
#include "host/shade/std_mtl.h"
#include "host/testkit/plain_mtl.h"
#include "tests/host/shade/test_shade_context.h"

namespace {

using shade_test::TestShadeContext;

// Shades one flat colour and counts its deletions.
class FlatMtl : public host::PlainMtl {
public:
    FlatMtl(Color c, int* deleted = nullptr) : color(c), deletions(deleted) {}
    ~FlatMtl() override {
        if (deletions != nullptr) ++*deletions;
    }
    void Shade(ShadeContext& sc) override {
        sc.out.c = color;
        sc.out.t = Color(0.0f, 0.0f, 0.0f);
    }
    ULONG LocalRequirements(int) override {
        ++asked;
        return requirements;
    }
    Color color;
    ULONG requirements = 0;
    int asked = 0;
    int* deletions;
};

Color ShadeWith(Mtl& m, int mtlNum, BOOL backFace = FALSE) {
    TestShadeContext sc;
    sc.mtlNum = mtlNum;
    sc.backFace = backFace;
    sc.out.c = Color(-1.0f, -1.0f, -1.0f);  // left alone when nothing shades
    m.Shade(sc);
    return sc.out.c;
}

TEST(MultiMtl, SubMaterialByIdModCount) {
    host::MultiSubMtl* multi = host::NewMultiSubMtl(3);
    multi->SetSubMtl(0, new FlatMtl(Color(1.0f, 0.0f, 0.0f)));
    multi->SetSubMtl(1, new FlatMtl(Color(0.0f, 1.0f, 0.0f)));
    multi->SetSubMtl(2, new FlatMtl(Color(0.0f, 0.0f, 1.0f)));
    EXPECT_TRUE(multi->IsMultiMtl());
    EXPECT_EQ(multi->NumSubMtls(), 3);
    struct Case {
        int id;
        Color expected;
    };
    for (const Case& c : {Case{0, Color(1.0f, 0.0f, 0.0f)}, Case{2, Color(0.0f, 0.0f, 1.0f)},
                          Case{4, Color(0.0f, 1.0f, 0.0f)}, Case{7, Color(0.0f, 1.0f, 0.0f)},
                          Case{-1, Color(0.0f, 0.0f, 1.0f)}}) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(ShadeWith(*multi, c.id), c.expected);
    }
    multi->DeleteThis();
}

TEST(MultiMtl, EmptySlotOrNoSlotsLeaveOutputAlone) {
    host::MultiSubMtl* multi = host::NewMultiSubMtl(2);
    multi->SetSubMtl(0, new FlatMtl(Color(1.0f, 0.0f, 0.0f)));
    EXPECT_EQ(ShadeWith(*multi, 1), Color(-1.0f, -1.0f, -1.0f));
    multi->SetNumSubMtls(0);
    EXPECT_EQ(ShadeWith(*multi, 0), Color(-1.0f, -1.0f, -1.0f));
    EXPECT_EQ(multi->GetSubMtl(0), nullptr);
    multi->DeleteThis();
}

TEST(MultiMtl, ShrinkingReleasesDroppedSubMaterials) {
    int deletions = 0;
    host::MultiSubMtl* multi = host::NewMultiSubMtl(3);
    for (int i = 0; i < 3; ++i)
        multi->SetSubMtl(i, new FlatMtl(Color(), &deletions));
    auto* outside = new FlatMtl(Color());
    multi->SetSubMtl(7, outside);  // out of range: not taken
    EXPECT_EQ(deletions, 0);
    multi->SetNumSubMtls(1);
    EXPECT_EQ(deletions, 2);
    EXPECT_NE(multi->GetSubMtl(0), nullptr);
    multi->DeleteThis();
    EXPECT_EQ(deletions, 3);
    outside->DeleteThis();
}

// A sub-material's id is its slot: adding beyond the last slot grows the list, removing
// empties the slot so the other ids keep their materials (the last slot goes).
TEST(MultiMtl, AddingAndRemovingKeepTheOtherIds) {
    int deletions = 0;
    MultiMtl* multi = NewDefaultMultiMtl();
    EXPECT_EQ(multi->NumSubMtls(), 0);
    auto* two = new FlatMtl(Color(0.0f, 0.0f, 1.0f), &deletions);
    MCHAR twoName[] = L"two";
    multi->AddMtl(two, 2, twoName);
    ASSERT_EQ(multi->NumSubMtls(), 3);
    EXPECT_EQ(multi->GetSubMtl(2), two);
    MSTR name;
    multi->GetSubMtlName(2, name);
    EXPECT_EQ(name, L"two");

    auto* zero = new FlatMtl(Color(1.0f, 0.0f, 0.0f), &deletions);
    MSTR zeroName(L"zero");
    multi->SetSubMtlAndName(0, zero, zeroName);
    multi->GetSubMtlName(0, name);
    EXPECT_EQ(name, L"zero");
    EXPECT_EQ(ShadeWith(*multi, 3), Color(1.0f, 0.0f, 0.0f));

    multi->RemoveMtl(0);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(multi->NumSubMtls(), 3);
    EXPECT_EQ(multi->GetSubMtl(0), nullptr);
    multi->GetSubMtlName(0, name);
    EXPECT_EQ(name, L"");
    EXPECT_EQ(ShadeWith(*multi, 2), Color(0.0f, 0.0f, 1.0f));

    multi->RemoveMtl(2);
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(multi->NumSubMtls(), 2);

    // Ids outside the list change nothing; a nameless add names the slot empty.
    auto* stray = new FlatMtl(Color());
    MSTR strayName(L"stray");
    multi->SetSubMtlAndName(5, stray, strayName);
    multi->RemoveMtl(-1);
    multi->RemoveMtl(9);
    multi->AddMtl(stray, -1, nullptr);
    EXPECT_EQ(multi->NumSubMtls(), 2);
    multi->AddMtl(stray, 1, nullptr);
    EXPECT_EQ(multi->GetSubMtl(1), stray);
    multi->GetSubMtlName(1, name);
    EXPECT_EQ(name, L"");
    multi->DeleteThis();
}

// -1 gathers every sub-material's requirements; a material id asks only the sub-material
// that shades it, so asking for every id of a multi-material with thousands of
// sub-materials stays linear.
TEST(MultiMtl, RequirementsOfAllOrOfOneId) {
    host::MultiSubMtl* multi = host::NewMultiSubMtl(3);
    auto* a = new FlatMtl(Color());
    a->requirements = MTLREQ_2SIDE;
    auto* b = new FlatMtl(Color());
    b->requirements = MTLREQ_TRANSP;
    multi->SetSubMtl(0, a);
    multi->SetSubMtl(1, b);
    EXPECT_EQ(multi->Requirements(-1), MTLREQ_2SIDE | MTLREQ_TRANSP);
    struct Case {
        int id;
        ULONG expected;
    };
    for (const Case& c : {Case{0, MTLREQ_2SIDE}, Case{1, MTLREQ_TRANSP}, Case{2, 0},
                          Case{4, MTLREQ_TRANSP}, Case{6, MTLREQ_2SIDE}}) {
        SCOPED_TRACE(c.id);
        a->asked = b->asked = 0;
        EXPECT_EQ(multi->Requirements(c.id), c.expected);
        EXPECT_EQ(a->asked + b->asked, c.id % 3 == 2 ? 0 : 1);
    }
    multi->DeleteThis();
}

TEST(DoubleSidedMtl, FrontAndBackBySide) {
    host::DoubleSidedMtl* ds = host::NewDefaultDoubleSidedMtl();
    EXPECT_EQ(ds->ClassID(), Class_ID(0x210, 0));
    ds->SetSubMtl(host::DoubleSidedMtl::FrontSlot, new FlatMtl(Color(1.0f, 0.0f, 0.0f)));
    ds->SetSubMtl(host::DoubleSidedMtl::BackSlot, new FlatMtl(Color(0.0f, 0.0f, 1.0f)));
    EXPECT_EQ(ShadeWith(*ds, 0, FALSE), Color(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(ShadeWith(*ds, 0, TRUE), Color(0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(ds->Requirements(-1) & MTLREQ_2SIDE);

    ds->SetTranslucency(0.25f);
    Color c = ShadeWith(*ds, 0, FALSE);
    EXPECT_NEAR(c.r, 0.75f, 1e-6f);
    EXPECT_NEAR(c.b, 0.25f, 1e-6f);
    ds->DeleteThis();
}

TEST(DoubleSidedMtl, MissingSideLeavesOutputAlone) {
    host::DoubleSidedMtl* ds = host::NewDefaultDoubleSidedMtl();
    ds->SetSubMtl(host::DoubleSidedMtl::FrontSlot, new FlatMtl(Color(1.0f, 0.0f, 0.0f)));
    EXPECT_EQ(ShadeWith(*ds, 0, TRUE), Color(-1.0f, -1.0f, -1.0f));
    ds->DeleteThis();
}

}  // namespace
