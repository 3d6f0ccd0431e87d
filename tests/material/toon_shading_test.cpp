#include "material/toon_shading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "host/shade/multi_mtl.h"
#include "host/shade/std_mtl.h"
#include "material/lnt4_mtl_sc_variable.h"
#include "material/lnt4_mtl_shade_user.h"
#include "tests/frame/plugin_test_env.h"
#include "tests/material/toon_test_support.h"

namespace toon_shading_test {

using namespace toon_test;

const Color Red(1.0f, 0.0f, 0.0f), Green(0.0f, 1.0f, 0.0f), Blue(0.0f, 0.0f, 1.0f);

// Three zones red, green and blue over a flat grey Basic Material, lit by one light.
class ToonShadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        zones.push_back(MakeZone(0, 33, Red, 1));
        zones.push_back(MakeZone(33, 66, Green, 2));
        zones.push_back(MakeZone(66, 100, Blue, 3));
        for (auto& z : zones)
            UpdateZone(*z);
        cache = MakeCache(&basic, ZonePointers());
    }
    std::vector<Lnt4Zone*> ZonePointers() {
        std::vector<Lnt4Zone*> p;
        for (auto& z : zones)
            p.push_back(z.get());
        return p;
    }
    void Shade(ToonContext& sc, Mtl& self) {
        ShadeToonMaterial(self, cache, shader.get(), table, sc);
    }

    FlatMtl basic;
    FlatMtl self;  // the toon material being shaded, for its G-buffer id
    std::vector<Owned<Lnt4Zone>> zones;
    Owned<Lnt4MtlShader> shader = MakeShader();
    ToonMtlCache cache;
    SpecificTranspTable table;
};

TEST_F(ToonShadingTest, LightPositionPicksTheZoneColour) {
    struct Case {
        float nl;
        Color expected;
    };
    for (const Case& c : {Case{0.15f, Red}, Case{0.5f, Green}, Case{0.85f, Blue}, Case{0.0f, Red},
                          Case{1.0f, Blue}}) {
        SCOPED_TRACE(c.nl);
        ToonContext sc;
        sc.AddLight(LightAt(c.nl));
        Shade(sc, self);
        ExpectColorNear(sc.out.c, c.expected, 1e-5f);
        ExpectColorNear(sc.out.t, Color(0.0f, 0.0f, 0.0f), 1e-6f);
    }
}

TEST_F(ToonShadingTest, ZoneBlendAmountMixesZoneAndBaseColour) {
    zones[1]->GetParamBlock(0)->SetValue(zone_blendAmount, 0, 25.0f);
    UpdateZone(*zones[1]);
    basic.colour = Color(0.2f, 0.4f, 0.8f);
    ToonContext sc;
    sc.AddLight(LightAt(0.5f));
    Shade(sc, self);
    ExpectColorNear(sc.out.c, Color(0.2f, 0.4f, 0.8f) * 0.75f + Green * 0.25f, 1e-5f);
}

TEST_F(ToonShadingTest, TransparentBaseKeepsItsTransparencyAndUnpremultipliedColour) {
    basic.colour = Color(0.2f, 0.4f, 0.8f);
    basic.transparency = Color(0.5f, 0.5f, 0.5f);
    zones[1]->GetParamBlock(0)->SetValue(zone_blendAmount, 0, 0.0f);
    UpdateZone(*zones[1]);
    ToonContext sc;
    sc.AddLight(LightAt(0.5f));
    Shade(sc, self);
    // The zone shows the base colour itself, premultiplied once by its opacity.
    ExpectColorNear(sc.out.c, Color(0.1f, 0.2f, 0.4f), 1e-5f);
    ExpectColorNear(sc.out.t, Color(0.5f, 0.5f, 0.5f), 1e-6f);
}

TEST_F(ToonShadingTest, GBufferIdIsTheMaterialsOwn) {
    self.SetGBufID(7);
    ToonContext sc;
    sc.AddLight(LightAt(0.5f));
    Shade(sc, self);
    EXPECT_EQ(sc.out.gbufId, 7);
}

TEST_F(ToonShadingTest, WithoutBasicMaterialTheOutputStaysAsPrepared) {
    cache.basicMtl = nullptr;
    ToonContext sc;
    sc.AddLight(LightAt(0.5f));
    sc.out.c = Color(0.3f, 0.3f, 0.3f);
    sc.out.gbufId = 4;
    Shade(sc, self);
    EXPECT_EQ(sc.out.c, Color(0.3f, 0.3f, 0.3f));
    EXPECT_EQ(sc.out.gbufId, 4);
    EXPECT_EQ(basic.calls, 0);
}

TEST_F(ToonShadingTest, ShadowModeAnswersWithTheBasicMaterialAlone) {
    basic.colour = Color(0.2f, 0.4f, 0.8f);
    basic.transparency = Color(0.25f, 0.25f, 0.25f);
    ToonContext sc;
    sc.AddLight(LightAt(0.5f));
    sc.mode = SCMODE_SHADOW;
    Shade(sc, self);
    EXPECT_EQ(basic.calls, 1);
    EXPECT_EQ(sc.out.c, Color(0.2f, 0.4f, 0.8f) * 0.75f);
    EXPECT_EQ(sc.out.t, basic.transparency);
}

// Another toon material behind a multi-material Basic Material: it does the whole work.
class OtherToonMtl : public FlatMtl {
public:
    Class_ID ClassID() override { return Class_ID(0x20160205, 0x081454de); }
};

TEST_F(ToonShadingTest, MultiMaterialDelegatesToAToonSubMaterialByMaterialId) {
    struct Case {
        const char* name;
        bool inEditor;
        int mtlNum;
        int delegatedTo;  // sub-material index, -1: shaded here
    };
    const Case cases[] = {
        {"render, id 1", false, 1, 1},
        {"render, id 8 beyond three", false, 8, -1},
        {"editor, id 7 wraps to 1", true, 7, 1},
        {"render, id 0 is no toon material", false, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Owned<MultiMtl> multi(NewDefaultMultiMtl(3));
        auto* flat = new FlatMtl;
        auto* toon = new OtherToonMtl;
        toon->colour = Color(0.9f, 0.1f, 0.1f);
        multi->SetSubMtl(0, flat);
        multi->SetSubMtl(1, toon);
        cache.basicMtl = multi.get();
        ToonContext sc;
        sc.AddLight(LightAt(0.5f));
        sc.inEditor = c.inEditor;
        sc.mtlNum = c.mtlNum;
        Shade(sc, self);
        if (c.delegatedTo == 1) {
            EXPECT_EQ(toon->calls, 1);
            EXPECT_EQ(sc.out.c, toon->colour);
        } else {
            EXPECT_EQ(toon->calls, 0);
            ExpectColorNear(sc.out.c, Green, 1e-5f);
        }
    }
}

TEST_F(ToonShadingTest, ShadeAmountOneShadesTheBasicMaterialDirectly) {
    struct Case {
        float amount;
        float lightSeen;  // colour of light 0 the Basic Material sees
        float ambientSeen;
    };
    for (const Case& c : {Case{1.0f, 1.0f, 0.2f}, Case{0.999f, 0.999f, 0.2f * 0.999f + 0.001f},
                          Case{0.0f, 0.0f, 1.0f}}) {
        SCOPED_TRACE(c.amount);
        cache.shade = c.amount;
        ToonContext sc;
        sc.ambientLight = Color(0.2f, 0.2f, 0.2f);
        sc.AddLight(LightAt(1.0f));
        Shade(sc, self);
        EXPECT_TRUE(basic.lit);
        EXPECT_NEAR(basic.light.r, c.lightSeen, 1e-6f);
        EXPECT_NEAR(basic.ambient.g, c.ambientSeen, 1e-6f);
        // The toon lighting itself always sees the real light.
        ExpectColorNear(sc.out.c, Blue, 1e-5f);
    }
}

TEST_F(ToonShadingTest, ShadowBlendShadesTheBasicMaterialUnshadowed) {
    for (const bool blend : {false, true}) {
        SCOPED_TRACE(blend);
        cache.ex.sblendEnable = blend;
        ToonContext sc;
        sc.shadow = TRUE;
        sc.AddLight(LightAt(0.5f));
        Shade(sc, self);
        EXPECT_EQ(basic.shadow, blend ? FALSE : TRUE);
        EXPECT_EQ(sc.shadow, TRUE);
    }
}

TEST(ShadeWithVariable, ScalesLightsAndPullsTheAmbientLightTowardsWhite) {
    const Color diffuse(0.4f, 0.6f, 0.8f);
    for (const float s : {0.0f, 0.5f, 0.999f}) {
        SCOPED_TRACE(s);
        Owned<StdMat> std(NewDefaultStdMat());
        std->SetDiffuse(diffuse, 0);
        ToonContext sc;
        sc.ambientLight = Color(0.2f, 0.2f, 0.2f);
        sc.AddLight(LightAt(0.6f));
        ShadeWithVariable(*std, sc, s);
        const float ambient = (0.2f - 1.0f) * s + 1.0f;
        // At amount 0 the standard material shows its flat diffuse colour.
        ExpectColorNear(sc.out.c, diffuse * (ambient + 0.6f * s), 1e-5f);
        EXPECT_EQ(sc.ambientLight, Color(0.2f, 0.2f, 0.2f));
    }
}

// Writes through the proxy what the copy back must carry, and records the lights it saw.
class ProbeMtl : public Mtl {
public:
    Class_ID ClassID() override { return Class_ID(0x7e57, 2); }
    void Shade(ShadeContext& sc) override {
        sc.SetGBufferID(9);
        sc.out.c = Color(0.1f, 0.2f, 0.3f);
        sc.out.t = Color(0.4f, 0.5f, 0.6f);
        sc.out.ior = 1.3f;
        sc.out.flags = 5;
        sc.out.SetElementVal(1, AColor(0.7f, 0.8f, 0.9f, 1.0f));
        for (int i = 0; i <= sc.nLights; ++i) {
            LightDesc* l = sc.Light(i);
            lights.push_back(l ? (l->ambientOnly ? 2 : 1) : 0);
        }
        positions.push_back(sc.Light(0)->LightPosition());
    }
    std::vector<int> lights;  // per light: 0 none, 1 direct, 2 ambient only
    std::vector<Point3> positions;
};

TEST(ShadeWithVariable, CopiesTheOutputBackAndWrapsEveryLight) {
    ProbeMtl probe;
    ToonContext sc;
    sc.ResetOutput(2);
    host::SceneLight omni;
    omni.position = Point3(1.0f, 2.0f, 3.0f);
    host::SceneLight ambientOnly = LightAt(0.5f);
    ambientOnly.ambientOnly = true;
    // More lights than the proxy keeps inline.
    for (int i = 0; i < 9; ++i)
        sc.AddLight(i == 0 ? omni : ambientOnly);
    ShadeWithVariable(probe, sc, 0.5f);
    EXPECT_EQ(sc.out.gbufId, 9);
    EXPECT_EQ(sc.out.c, Color(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(sc.out.t, Color(0.4f, 0.5f, 0.6f));
    EXPECT_FLOAT_EQ(sc.out.ior, 1.3f);
    EXPECT_EQ(sc.out.flags, 5u);
    EXPECT_EQ(sc.out.NElementVals(), 2);
    EXPECT_EQ(sc.out.GetElementVal(1), AColor(0.7f, 0.8f, 0.9f, 1.0f));
    EXPECT_EQ(probe.lights, (std::vector<int>{1, 2, 2, 2, 2, 2, 2, 2, 2, 0}));
    EXPECT_EQ(probe.positions[0], Point3(1.0f, 2.0f, 3.0f));
}

TEST(Lnt4LightDesc, WithoutAWrappedLightNothingArrives) {
    Lnt4LightDesc light(nullptr, 0.5f);
    ToonContext sc;
    Point3 n(0.0f, 0.0f, 1.0f), dir;
    Color c;
    float nl = 0.0f, k = 0.0f;
    EXPECT_FALSE(light.Illuminate(sc, n, c, dir, nl, k));
    EXPECT_EQ(light.LightPosition(), Point3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(light.Execute(1), 0);
    EXPECT_EQ(light.GetInterface(LIGHT_ILLUM_COMPONENTS_INTERFACE_ID), nullptr);
}

}  // namespace toon_shading_test
