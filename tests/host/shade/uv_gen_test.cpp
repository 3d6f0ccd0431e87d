#include "host/shade/uv_gen.h"

#include <gtest/gtest.h>

#include "host/shade/param_dlg.h"
#include "tests/host/shade/test_shade_context.h"

namespace {

using shade_test::TestShadeContext;

TEST(StdUVGen, OneDialogForTheModuleFollowsTheLastGenerator) {
    StdUVGen* a = static_cast<StdUVGen*>(GetNewDefaultUVGen());
    StdUVGen* b = static_cast<StdUVGen*>(GetNewDefaultUVGen());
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
    StdUVGen* g = static_cast<StdUVGen*>(GetNewDefaultUVGen());
    EXPECT_TRUE(g->IsStdUVGen());
    EXPECT_EQ(g->GetCoordMapping(0), UVMAP_EXPLICIT);
    g->InitSlotType(MAPSLOT_ENVIRON);
    EXPECT_EQ(g->GetCoordMapping(0), UVMAP_SPHERE_ENV);
    g->SetCoordMapping(UVMAP_SCREEN_ENV);
    g->SetBlur(0.0f, 0);
    g->SetFlag(UV_HIDE_MAP_BACK | UV_REAL_WORLD, 1);
    EXPECT_EQ(g->GetFlag(UV_REAL_WORLD), 1);
    g->Reset();
    EXPECT_EQ(g->GetCoordMapping(0), UVMAP_EXPLICIT);
    EXPECT_EQ(g->GetSlotType(), MAPSLOT_TEXTURE);
    EXPECT_EQ(g->GetBlur(0), 1.0f);
    EXPECT_EQ(g->GetFlag(UV_HIDE_MAP_BACK), 0);
    g->DeleteThis();
}

TEST(StdUVGen, ScreenMappingBumpBasisRunsAlongTheScreen) {
    StdUVGen* g = static_cast<StdUVGen*>(GetNewDefaultUVGen());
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

// The transform made in Update serves the samples only while the settings it was made from
// stand: a setting changed after Update (a script between frames) is seen at once.
TEST(StdUVGen, UVFollowsSettingsChangedAfterUpdate) {
    StdUVGen* g = static_cast<StdUVGen*>(GetNewDefaultUVGen());
    g->SetCoordMapping(UVMAP_EXPLICIT);
    TestShadeContext sc;
    sc.uvw = Point3(0.25f, 0.75f, 0.0f);
    auto uvOf = [&] {
        Point2 uv, duv;
        g->GetUV(sc, uv, duv);
        return uv;
    };
    Interval valid = FOREVER;
    g->Update(0, valid);
    const Point2 plain = uvOf();
    EXPECT_NEAR(plain.x, 0.25f, 1e-6f);
    EXPECT_NEAR(plain.y, 0.75f, 1e-6f);

    g->SetUScl(2.0f, 0);
    g->SetVOffs(0.125f, 0);
    const Point2 changed = uvOf();
    Matrix3 fresh;
    g->GetUVTransform(fresh);
    const Point3 expected = Point3(0.25f, 0.75f, 0.0f) * fresh;
    EXPECT_EQ(changed.x, expected.x);
    EXPECT_EQ(changed.y, expected.y);
    EXPECT_NE(changed.x, plain.x);

    g->Update(0, valid);
    const Point2 updated = uvOf();
    EXPECT_EQ(updated.x, changed.x);
    EXPECT_EQ(updated.y, changed.y);
    g->DeleteThis();
}

}  // namespace
