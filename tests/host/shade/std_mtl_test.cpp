#include "host/shade/std_mtl.h"

#include <cmath>

#include <gtest/gtest.h>

#include "host/base/matrix3.h"
#include "host/shade/constant_color_map.h"
#include "host/shade/scene_light_desc.h"
#include "tests/host/shade/test_shade_context.h"

namespace {

using shade_test::TestShadeContext;

constexpr float Tol = 1e-5f;

void ExpectColorNear(const Color& a, const Color& b, float tol = Tol) {
    EXPECT_NEAR(a.r, b.r, tol);
    EXPECT_NEAR(a.g, b.g, tol);
    EXPECT_NEAR(a.b, b.b, tol);
}

// Owns a standard material for one test; the material has no dependents, so the
// test deletes it itself.
struct StdMatFixture : ::testing::Test {
    StdMat* mtl = NewDefaultStdMat();
    ~StdMatFixture() override { mtl->DeleteThis(); }
};

// A light that scales what another light gives, as a material's wrapper context does
// to shade with a reduced light amount.
class ScaledLight : public LightDesc {
public:
    ScaledLight(LightDesc& l, float s) : inner(l), scale(s) {
        affectDiffuse = l.affectDiffuse;
        affectSpecular = l.affectSpecular;
        ambientOnly = l.ambientOnly;
    }
    BOOL Illuminate(ShadeContext& sc, Point3& normal, Color& color, Point3& dir, float& dotNL,
                    float& diffCoef) override {
        BOOL r = inner.Illuminate(sc, normal, color, dir, dotNL, diffCoef);
        color *= scale;
        return r;
    }

private:
    LightDesc& inner;
    float scale;
};

TEST_F(StdMatFixture, DiffuseAndAmbientFromLightAtKnownAngle) {
    mtl->LockAmbDiffTex(FALSE);
    mtl->SetDiffuse(Color(0.8f, 0.4f, 0.2f), 0);
    mtl->SetAmbient(Color(0.1f, 0.2f, 0.3f), 0);
    // A directional light 60 degrees off the normal: N·L = 0.5.
    const float a = 60.0f * 3.14159265f / 180.0f;
    host::SceneLight l;
    l.kind = host::LightKind::Directional;
    l.color = Color(1.0f, 0.5f, 1.0f);
    l.direction = -Point3(std::sin(a), 0.0f, std::cos(a));
    host::SceneLightDesc light(l);

    TestShadeContext sc;
    sc.ambientLight = Color(0.5f, 0.5f, 0.5f);
    sc.SetLights({&light});
    mtl->Shade(sc);

    // ambient × ambient light + diffuse × light colour × 0.5
    ExpectColorNear(sc.out.c,
                    Color(0.1f * 0.5f + 0.8f * 1.0f * 0.5f, 0.2f * 0.5f + 0.4f * 0.5f * 0.5f,
                          0.3f * 0.5f + 0.2f * 1.0f * 0.5f));
    ExpectColorNear(sc.out.t, Color(0.0f, 0.0f, 0.0f));
}

TEST_F(StdMatFixture, SpecularHighlightFollowsBlinnLobe) {
    mtl->SetDiffuse(Color(0.0f, 0.0f, 0.0f), 0);
    mtl->SetSpecular(Color(1.0f, 1.0f, 1.0f), 0);
    mtl->SetShinStr(2.0f, 0);
    mtl->SetShininess(0.3f, 0);  // exponent 2^3 = 8
    const float a = 60.0f * 3.14159265f / 180.0f;
    host::SceneLight l;
    l.kind = host::LightKind::Directional;
    l.direction = -Point3(std::sin(a), 0.0f, std::cos(a));
    host::SceneLightDesc light(l);

    TestShadeContext sc;  // view straight down -Z onto a +Z normal
    sc.SetLights({&light});
    mtl->Shade(sc);

    // H is halfway between L (60 degrees) and the eye direction: 30 degrees off N.
    const float nh = std::cos(a / 2.0f);
    const float spec = 2.0f * std::pow(nh, 8.0f);
    ExpectColorNear(sc.out.c, Color(spec, spec, spec), 1e-4f);
}

TEST_F(StdMatFixture, ShadeAmountZeroGivesFlatDiffuse) {
    mtl->SetDiffuse(Color(0.3f, 0.6f, 0.9f), 0);
    mtl->SetShinStr(1.0f, 0);
    host::SceneLight l;
    l.kind = host::LightKind::Directional;
    l.direction = Point3(0.0f, 0.0f, -1.0f);
    host::SceneLightDesc light(l);
    ScaledLight none(light, 0.0f);

    // What a wrapper context does for amount 0: no direct light, white ambient light.
    TestShadeContext sc;
    sc.ambientLight = Color(1.0f, 1.0f, 1.0f);
    sc.SetLights({&none});
    mtl->Shade(sc);

    ExpectColorNear(sc.out.c, Color(0.3f, 0.6f, 0.9f));
}

TEST_F(StdMatFixture, SelfIlluminationBlendsTowardsDiffuse) {
    mtl->SetDiffuse(Color(0.5f, 0.5f, 0.5f), 0);
    mtl->SetSelfIllum(0.25f, 0);
    TestShadeContext sc;  // no light at all
    mtl->Shade(sc);
    ExpectColorNear(sc.out.c, Color(0.125f, 0.125f, 0.125f));

    auto* standard = static_cast<host::StandardMtl*>(mtl);
    standard->SetSelfIllumColorOn(TRUE);
    standard->SetSelfIllumColor(Color(0.0f, 1.0f, 0.0f), 0);
    mtl->Shade(sc);
    ExpectColorNear(sc.out.c, Color(0.0f, 1.0f, 0.0f));
}

TEST_F(StdMatFixture, OpacityGivesPremultipliedColourAndTransparency) {
    mtl->SetDiffuse(Color(1.0f, 1.0f, 1.0f), 0);
    mtl->SetOpacity(0.25f, 0);
    TestShadeContext sc;
    sc.ambientLight = Color(1.0f, 1.0f, 1.0f);
    mtl->Shade(sc);
    ExpectColorNear(sc.out.c, Color(0.25f, 0.25f, 0.25f));
    ExpectColorNear(sc.out.t, Color(0.75f, 0.75f, 0.75f));
    EXPECT_TRUE(mtl->Requirements(-1) & MTLREQ_TRANSP);

    // A shadow ray sees only the transparency.
    sc.mode = SCMODE_SHADOW;
    mtl->Shade(sc);
    ExpectColorNear(sc.out.t, Color(0.75f, 0.75f, 0.75f));
    ExpectColorNear(sc.out.c, Color(0.0f, 0.0f, 0.0f));
}

TEST_F(StdMatFixture, DiffuseMapReplacesDiffuseByItsAlpha) {
    mtl->SetDiffuse(Color(0.0f, 0.0f, 1.0f), 0);
    // Premultiplied half-covering red over the blue diffuse colour.
    mtl->SetSubTexmap(host::StandardMtl::DiffuseMapSlot,
                      host::NewConstantColorMap(AColor(0.5f, 0.0f, 0.0f, 0.5f)));
    TestShadeContext sc;
    sc.ambientLight = Color(1.0f, 1.0f, 1.0f);
    mtl->Shade(sc);
    ExpectColorNear(sc.out.c, Color(0.5f, 0.0f, 0.5f));

    sc.doMaps = FALSE;
    mtl->Shade(sc);
    ExpectColorNear(sc.out.c, Color(0.0f, 0.0f, 1.0f));
}

// The map amount mixes the diffuse map over the diffuse colour; a switched-off map leaves
// the colour alone. Numbers beyond the material's map slots hold nothing.
TEST_F(StdMatFixture, MapAmountAndSwitchMixTheDiffuseMap) {
    constexpr int diffuse = host::StandardMtl::DiffuseMapSlot;
    mtl->SetDiffuse(Color(0.0f, 0.0f, 1.0f), 0);
    mtl->SetSubTexmap(diffuse, host::NewConstantColorMap(AColor(1.0f, 0.0f, 0.0f, 1.0f)));
    struct Case {
        float amount;
        BOOL on;
        Color expected;
    };
    for (const Case& c :
         {Case{1.0f, TRUE, Color(1.0f, 0.0f, 0.0f)}, Case{0.25f, TRUE, Color(0.25f, 0.0f, 0.75f)},
          Case{0.0f, TRUE, Color(0.0f, 0.0f, 1.0f)}, Case{1.0f, FALSE, Color(0.0f, 0.0f, 1.0f)}}) {
        SCOPED_TRACE(c.amount);
        SCOPED_TRACE(c.on);
        mtl->SetTexmapAmt(diffuse, c.amount, 0);
        mtl->EnableMap(diffuse, c.on);
        EXPECT_EQ(mtl->GetTexmapAmt(diffuse, 0), c.amount);
        EXPECT_EQ(mtl->MapEnabled(diffuse), c.on);
        TestShadeContext sc;
        sc.ambientLight = Color(1.0f, 1.0f, 1.0f);
        mtl->Shade(sc);
        ExpectColorNear(sc.out.c, c.expected);
    }
    mtl->SetTexmapAmt(12, 0.5f, 0);
    mtl->EnableMap(12, TRUE);
    EXPECT_EQ(mtl->GetTexmapAmt(12, 0), 0.0f);
    EXPECT_FALSE(mtl->MapEnabled(12));
    EXPECT_FALSE(mtl->MapEnabled(-1));

    // A reset brings the amounts and switches back.
    mtl->Reset();
    EXPECT_EQ(mtl->GetTexmapAmt(diffuse, 0), 1.0f);
    EXPECT_TRUE(mtl->MapEnabled(diffuse));
}

TEST_F(StdMatFixture, TwoSidedAsksForBackFaces) {
    EXPECT_FALSE(mtl->GetTwoSided());
    EXPECT_EQ(mtl->Requirements(-1) & MTLREQ_2SIDE, 0u);
    mtl->SetTwoSided(TRUE);
    EXPECT_TRUE(mtl->GetTwoSided());
    EXPECT_NE(mtl->Requirements(-1) & MTLREQ_2SIDE, 0u);
}

TEST_F(StdMatFixture, AmbientFollowsDiffuseWhileLocked) {
    mtl->SetDiffuse(Color(0.2f, 0.4f, 0.6f), 0);
    mtl->SetAmbient(Color(1.0f, 0.0f, 0.0f), 0);
    ExpectColorNear(mtl->GetAmbient(), Color(0.2f, 0.4f, 0.6f));
    mtl->LockAmbDiffTex(FALSE);
    ExpectColorNear(mtl->GetAmbient(), Color(1.0f, 0.0f, 0.0f));
}

TEST(AssignNewName, NumbersMaterialsAndMapsSeparately) {
    host::ResetNewNameCounters();
    StdMat* a = NewDefaultStdMat();
    StdMat* b = NewDefaultStdMat();
    host::ConstantColorMap* m = host::NewConstantColorMap(AColor());
    host::AssignNewName(a);
    host::AssignNewName(m);
    host::AssignNewName(b);
    EXPECT_EQ(a->GetName(), L"Material #1");
    EXPECT_EQ(b->GetName(), L"Material #2");
    EXPECT_EQ(m->GetName(), L"Map #1");
    EXPECT_EQ(a->GetFullName(), L"Material #1 ( Standard )");
    EXPECT_FALSE(a->HasDependents());
    a->DeleteThis();
    b->DeleteThis();
    m->DeleteThis();
}

}  // namespace
