#include "host/shade/uv_gen.h"

#include <gtest/gtest.h>

#include "host/shade/param_dlg.h"
#include "tests/host/shade/test_shade_context.h"

namespace {

using shade_test::TestShadeContext;

TEST(StdUVGen, OneDialogForTheModuleFollowsTheLastGenerator) {
    StdUVGen* a = GetNewDefaultUVGen();
    StdUVGen* b = GetNewDefaultUVGen();
    ParamDlg* dlg = a->CreateParamDlg(nullptr, nullptr);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetThing(), a);
    EXPECT_EQ(b->CreateParamDlg(nullptr, nullptr), dlg);
    EXPECT_EQ(dlg->GetThing(), b);
    dlg->SetThing(a);
    EXPECT_EQ(dlg->GetThing(), a);
    dlg->DeleteThis();
    // After the editor dropped it, the next request makes a new one.
    ParamDlg* again = b->CreateParamDlg(nullptr, nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetThing(), b);
    again->DeleteThis();
    a->DeleteThis();
    b->DeleteThis();
}

TEST(StdUVGen, SlotTypeSetsMappingResetRestoresDefaults) {
    StdUVGen* g = GetNewDefaultUVGen();
    EXPECT_TRUE(g->IsStdUVGen());
    EXPECT_EQ(g->GetCoordMapping(), UVMAP_EXPLICIT);
    g->InitSlotType(MAPSLOT_ENVIRON);
    EXPECT_EQ(g->GetCoordMapping(), UVMAP_SPHERE_ENV);
    g->SetCoordMapping(UVMAP_SCREEN_ENV);
    g->SetBlur(0.0f, 0);
    g->SetFlag(UV_HIDE_MAP_BACK | UV_REAL_WORLD, 1);
    EXPECT_EQ(g->GetFlag(UV_REAL_WORLD), 1);
    g->Reset();
    EXPECT_EQ(g->GetCoordMapping(), UVMAP_EXPLICIT);
    EXPECT_EQ(g->GetSlotType(), MAPSLOT_TEXTURE);
    EXPECT_EQ(g->GetBlur(0), 1.0f);
    EXPECT_EQ(g->GetFlag(UV_HIDE_MAP_BACK), 0);
    g->DeleteThis();
}

TEST(StdUVGen, ScreenMappingBumpBasisRunsAlongTheScreen) {
    StdUVGen* g = GetNewDefaultUVGen();
    g->SetCoordMapping(UVMAP_SCREEN_ENV);
    TestShadeContext sc;
    Point3 du;
    Point3 dv;
    g->GetBumpDP(sc, du, dv);
    EXPECT_EQ(du, Point3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(dv, Point3(0.0f, 1.0f, 0.0f));

    // Without a basis from the context, any two directions across the surface.
    g->SetCoordMapping(UVMAP_EXPLICIT);
    sc.n = Point3(0.0f, 1.0f, 0.0f);
    g->GetBumpDP(sc, du, dv);
    EXPECT_NEAR(DotProd(du, sc.n), 0.0f, 1e-6f);
    EXPECT_NEAR(DotProd(dv, sc.n), 0.0f, 1e-6f);
    EXPECT_NEAR(DotProd(du, dv), 0.0f, 1e-6f);
    g->DeleteThis();
}

}  // namespace
