#include "host/shade/scene_light_desc.h"

#include <gtest/gtest.h>

#include "tests/host/shade/test_shade_context.h"

namespace {

using shade_test::TestShadeContext;

// Blocks everything, and counts how often it was asked.
class BlockingTester : public host::ShadowTester {
public:
    float Transmission(ShadeContext&, const Point3&, const Point3&, float) const override {
        ++calls;
        return 0.25f;
    }
    mutable int calls = 0;
};

struct Result {
    BOOL lit = FALSE;
    Color color;
    Point3 dir;
    float dotNL = -1.0f;
    float diffCoef = -1.0f;
};

Result Illuminate(LightDesc& l, TestShadeContext& sc) {
    Result r;
    Point3 n = sc.Normal();
    r.lit = l.Illuminate(sc, n, r.color, r.dir, r.dotNL, r.diffCoef);
    return r;
}

host::SceneLight OmniAbove() {
    host::SceneLight l;
    l.kind = host::LightKind::Omni;
    l.color = Color(0.5f, 0.5f, 0.5f);
    l.position = Point3(0.0f, 10.0f, -10.0f);  // 10 above the point at (0, 0, -10)
    return l;
}

TEST(SceneLightDesc, OmniLightsFromItsPosition) {
    TestShadeContext sc;
    sc.n = Point3(0.0f, 1.0f, 0.0f);
    host::SceneLightDesc light(OmniAbove());
    Result r = Illuminate(light, sc);
    EXPECT_TRUE(r.lit);
    EXPECT_NEAR(r.dir.y, 1.0f, 1e-6f);
    EXPECT_NEAR(r.dotNL, 1.0f, 1e-6f);
    EXPECT_NEAR(r.diffCoef, 1.0f, 1e-6f);
    EXPECT_EQ(r.color, Color(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(light.LightPosition(), Point3(0.0f, 10.0f, -10.0f));
}

TEST(SceneLightDesc, SwitchesShapeTheAnswer) {
    TestShadeContext sc;
    sc.n = Point3(0.0f, 1.0f, 0.0f);

    host::SceneLight l = OmniAbove();
    l.affectDiffuse = false;
    host::SceneLightDesc noDiffuse(l);
    EXPECT_FALSE(noDiffuse.affectDiffuse);
    Result r = Illuminate(noDiffuse, sc);
    EXPECT_TRUE(r.lit);
    EXPECT_EQ(r.diffCoef, 0.0f);
    EXPECT_NEAR(r.dotNL, 1.0f, 1e-6f);

    l = OmniAbove();
    l.affectSpecular = false;
    EXPECT_FALSE(host::SceneLightDesc(l).affectSpecular);

    // Ambient-only light: its colour with full weight, whatever the normal.
    l = OmniAbove();
    l.ambientOnly = true;
    host::SceneLightDesc ambient(l);
    sc.n = Point3(0.0f, -1.0f, 0.0f);
    r = Illuminate(ambient, sc);
    EXPECT_TRUE(r.lit);
    EXPECT_TRUE(ambient.ambientOnly);
    EXPECT_EQ(r.color, Color(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(r.diffCoef, 1.0f);
}

TEST(SceneLightDesc, NoLightFromBehindTheSurface) {
    TestShadeContext sc;
    sc.n = Point3(0.0f, -1.0f, 0.0f);
    host::SceneLightDesc light(OmniAbove());
    EXPECT_FALSE(Illuminate(light, sc).lit);
}

TEST(SceneLightDesc, ShadowTestOnlyWithShadowsOnAndACastingLight) {
    struct Case {
        BOOL scShadow;
        bool casts;
        float expected;
    };
    for (const Case& c :
         {Case{TRUE, true, 0.125f}, Case{FALSE, true, 0.5f}, Case{TRUE, false, 0.5f}}) {
        SCOPED_TRACE(testing::Message() << c.scShadow << " " << c.casts);
        TestShadeContext sc;
        sc.n = Point3(0.0f, 1.0f, 0.0f);
        sc.shadow = c.scShadow;
        host::SceneLight l = OmniAbove();
        l.castShadows = c.casts;
        BlockingTester tester;
        host::SceneLightDesc light(l, &tester);
        Result r = Illuminate(light, sc);
        EXPECT_TRUE(r.lit);
        EXPECT_NEAR(r.color.r, c.expected, 1e-6f);
    }
}

TEST(LightDesc, HostDefaultsLightNothing) {
    LightDesc l;
    TestShadeContext sc;
    EXPECT_FALSE(Illuminate(l, sc).lit);
    EXPECT_EQ(l.LightPosition(), Point3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(l.GetInterface(IID_IIlluminationComponents), nullptr);
    EXPECT_EQ(l.Execute(1), 0);
}

}  // namespace
