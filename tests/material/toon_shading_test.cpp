#include "material/toon_shading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "frame/object_motion_detector.h"
#include "host/pb2/iparam_block2.h"
#include "host/render/host_render_element_mgr.h"
#include "host/render/render_element.h"
#include "host/render/render_global_context.h"
#include "host/scene/scene_node.h"
#include "host/shade/atmospheric.h"
#include "host/shade/constant_color_map.h"
#include "host/shade/multi_mtl.h"
#include "host/shade/std_mtl.h"
#include "host/testkit/plain_mtl.h"
#include "line/line_render_state.h"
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
        Owned<host::MultiSubMtl> multi(host::NewMultiSubMtl(3));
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

TEST(ToonHighlightIntensity, LevelSetsTheTopAndSharpnessTheEdge) {
    struct Case {
        const char* name;
        float level, sharp, antiAliasing, specular, expected;
    };
    const float hardest = 100 * 0.0099f;
    const Case cases[] = {
        {"level 100: top 1, soft edge keeps s", 1.0f, 0.0f, 0.0f, 0.3f, 0.3f},
        {"level above 100: top 1", 2.0f, 0.0f, 0.0f, 1.5f, 1.0f},
        {"level 50: top 0.75, passes at the top", 0.5f, 0.0f, 0.0f, 0.75f, 0.75f},
        {"level 50: passes above the top", 0.5f, 0.9f, 0.0f, 0.8f, 0.8f},
        {"sharp 50: top beyond the edge", 1.0f, 0.5f, 0.0f, 0.8f, 1.0f},
        {"sharp 50: inside the edge", 1.0f, 0.5f, 0.0f, 0.6f, 0.805f},
        {"sharp 50: nothing below the edge", 1.0f, 0.5f, 0.0f, 0.2f, 0.0f},
        {"hardest, no anti-aliasing: top above half", 1.0f, hardest, 0.0f, 0.5001f, 1.0f},
        {"hardest, no anti-aliasing: none at half", 1.0f, hardest, 0.0f, 0.5f, 0.0f},
        {"hardest, anti-aliased: half at half", 1.0f, hardest, 0.75f, 0.5f, 0.5f},
        {"hardest, anti-aliased: narrow transition", 1.0f, hardest, 0.75f, 0.4975f, 0.125f},
        {"hardest, anti-aliased: top past it", 1.0f, hardest, 0.75f, 0.506f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToonMtlCache cache;
        cache.hiLevel = c.level;
        cache.hiSharp = c.sharp;
        cache.ex.zoneAntiIntensity = c.antiAliasing;
        EXPECT_NEAR(ToonHighlightIntensity(cache, c.specular), c.expected, 1e-3f);
    }
}

// A white highlight far above the top over a half-transparent base in the blue zone.
TEST_F(ToonShadingTest, HighlightBlendsOverTheZonesAndMakesTheSurfaceOpaque) {
    shader = MakeShader(5.0f);
    cache.hiLevel = 1.0f;
    basic.transparency = Color(0.5f, 0.5f, 0.5f);
    struct Case {
        float hiAlpha;
        bool strokeOnly;
    };
    for (const Case& c :
         {Case{1.0f, false}, Case{0.5f, false}, Case{0.0f, false}, Case{0.5f, true}}) {
        SCOPED_TRACE(testing::Message() << c.hiAlpha << " stroke only " << c.strokeOnly);
        cache.hiAlpha = c.hiAlpha;
        cache.strokeOnly = c.strokeOnly;
        ToonContext sc;
        sc.AddLight(LightAt(1.0f));
        Shade(sc, self);
        const float h = c.hiAlpha;
        if (!c.strokeOnly) {
            ExpectColorNear(sc.out.c, Color(h, h, 0.5f + 0.5f * h), 1e-5f);
            ExpectColorNear(sc.out.t, Color(0.5f, 0.5f, 0.5f) * (1.0f - h), 1e-6f);
        } else {
            // Neither zones nor the highlight make a stroke-only surface opaque.
            EXPECT_EQ(sc.out.c, Color(0.0f, 0.0f, 0.0f));
            EXPECT_EQ(sc.out.t, Color(1.0f, 1.0f, 1.0f));
        }
    }
}

// The update plans a plain finish for the material as the only user; it must give the same
// bits as the full finish a hand-made cache takes, with or without highlight and coverage.
TEST_F(ToonShadingTest, PlannedPlainFinishMatchesTheFullOneBitForBit) {
    shader = MakeShader(5.0f);
    cache.hiLevel = 1.0f;
    cache.hiColor = Color(0.9f, 0.3f, 0.6f);
    // No zone above 66%: a sample lit there has no coverage and no alpha.
    cache.zones = std::vector<Lnt4Zone*>{zones[0].get(), zones[1].get()};
    struct Case {
        const char* name;
        float hiAlpha, nl;
        Color transparency;
    };
    const Case cases[] = {
        {"opaque with a highlight", 0.7f, 1.0f, Color(0, 0, 0)},
        {"transparent base with a highlight", 0.7f, 1.0f, Color(0.5f, 0.25f, 0.0f)},
        {"no highlight", 0.0f, 0.5f, Color(0.5f, 0.25f, 0.0f)},
        {"highlight beside the zones", 0.4f, 0.85f, Color(0.3f, 0.3f, 0.3f)},
        {"no zone", 0.0f, 0.85f, Color(0.3f, 0.3f, 0.3f)},
    };
    ToonMtlCache planned = cache;
    planned.plan = PlanToonSamples(planned);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        basic.colour = Color(0.2f, 0.4f, 0.8f);
        basic.transparency = c.transparency;
        cache.hiAlpha = planned.hiAlpha = c.hiAlpha;
        planned.highlight = PlanToonHighlight(planned);
        ASSERT_TRUE(planned.highlight.plainFinish);
        ToonContext full, plain;
        full.AddLight(LightAt(c.nl));
        plain.AddLight(LightAt(c.nl));
        Shade(full, self);
        ShadeToonMaterial(self, planned, shader.get(), table, plain);
        EXPECT_EQ(plain.out.c, full.out.c);
        EXPECT_EQ(plain.out.t, full.out.t);
    }
}

TEST_F(ToonShadingTest, StrokeAnimationIndexCountsFramesByInterval) {
    struct Case {
        const char* name;
        bool enable;
        bool inEditor;
        bool motionOnly;
        int frame;
        int expected;
    };
    const Case cases[] = {
        {"frame 0", true, false, false, 0, 0},
        {"frame 2", true, false, false, 2, 0},
        {"frame 3", true, false, false, 3, 1},
        {"frame 7", true, false, false, 7, 2},
        {"off", false, false, false, 7, 0},
        {"in the editor", true, true, false, 7, 0},
        {"motion count 4", true, false, true, 0, 1},
        {"node beyond the list", true, false, true, 0, 0},
    };
    ObjectMotionDetectorList& detectors = GetObjectMotionDetectors();
    detectors.push_back(std::make_shared<ObjectMotionDetector>());
    detectors.back()->changeCount = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cache.strokeAnimationEnable = c.enable;
        cache.strokeAnimationInterval = 3;
        cache.strokeAnimationMotionOnly = c.motionOnly;
        ToonContext sc;
        sc.AddLight(LightAt(0.5f));
        sc.time = c.frame * 4800 / 30;
        sc.inEditor = c.inEditor;
        sc.nodeId = std::string(c.name) == "node beyond the list" ? 5 : 0;
        ToonShadeRecord record;
        Lnt4MtlOwnShadeUser own(cache);
        record.users.emplace_back(&own);
        ShadeToon(cache, *shader, sc, record);
        EXPECT_EQ(record.strokeAnimationIndex, c.expected);
    }
    detectors.clear();
}

// A bump map that tilts the normal towards +x.
class TiltMap : public host::PlainTexmap {
public:
    Class_ID ClassID() override { return Class_ID(0x7e57, 3); }
    Point3 EvalNormalPerturb(ShadeContext& /*sc*/) override { return Point3(1.0f, 0.0f, 0.0f); }
};

TEST_F(ToonShadingTest, BumpTiltsTheLitNormalAgainstBackFacesAndIsPutBack) {
    TiltMap bump;
    cache.bumpEnable = true;
    cache.bumpAmount = 0.5f;
    cache.bumpMap = &bump;
    const float len = std::sqrt(1.25f);
    for (const BOOL back : {FALSE, TRUE}) {
        SCOPED_TRACE(back);
        ToonContext sc;
        sc.backFace = back;
        sc.AddLight(LightAt(0.8f));  // from (0.6, 0, 0.8)
        ToonShadeRecord record;
        Lnt4MtlOwnShadeUser own(cache);
        record.users.emplace_back(&own);
        ShadeToon(cache, *shader, sc, record);
        const float tilt = back ? -0.5f : 0.5f;
        EXPECT_NEAR(record.position, (0.6f * tilt + 0.8f) / len, 1e-5f);
        EXPECT_EQ(sc.n, Point3(0.0f, 0.0f, 1.0f));
    }
}

TEST(ComputeToonLighting, LightColourKeepsOnlyItsDeviationFromGrey) {
    struct Case {
        const char* name;
        bool enable, replace;
        float replaceAmount;
        Color expected;
    };
    const Case cases[] = {
        {"off", false, false, 0.0f, Color(0.0f, 0.0f, 0.0f)},
        {"plain", true, false, 0.0f, Color(0.5f, 0.0f, -0.5f)},
        {"replaced by blue", true, true, 1.0f, Color(-1 / 6.0f, -1 / 6.0f, 1 / 3.0f)},
        {"half replaced", true, true, 0.5f, Color(1 / 6.0f, -1 / 12.0f, -1 / 12.0f)},
    };
    Owned<Lnt4MtlShader> shader = MakeShader();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToonMtlCache cache;
        cache.ex.lightColEnable = c.enable;
        cache.ex.lightColRelpaceEnable = c.replace;
        cache.ex.lightColRelpaceColor = Color(0.0f, 0.0f, 1.0f);
        cache.ex.lightColReplaceAmount = c.replaceAmount;
        ToonContext sc;
        sc.AddLight(LightAt(1.0f, Color(1.0f, 0.5f, 0.0f)));
        const ToonLighting lighting = ComputeToonLighting(cache, *shader, sc, sc.n);
        EXPECT_NEAR(lighting.position, 0.5f, 1e-6f);
        ExpectColorNear(lighting.lightColour, c.expected, 1e-6f);
    }
}

// The highlight level and glossiness maps stand in for the shader's own values, and only
// while the context evaluates maps.
TEST(ComputeToonLighting, HighlightMapsStandInForTheShadersLevelAndGlossiness) {
    host::ConstantColorMap levelMap(AColor(2.0f, 2.0f, 2.0f)), glossMap(AColor(0.6f, 0.6f, 0.6f));
    ToonContext probe;
    const float level = levelMap.EvalMono(probe), gloss = glossMap.EvalMono(probe);
    struct Case {
        const char* name;
        BOOL doMaps;
        bool withLevel, withGloss;
        float level, gloss;  // what the shader would have to hold without the maps
    };
    const Case cases[] = {
        {"no maps", TRUE, false, false, 0.5f, 0.1f},    {"level", TRUE, true, false, level, 0.1f},
        {"glossiness", TRUE, false, true, 0.5f, gloss}, {"both", TRUE, true, true, level, gloss},
        {"maps off", FALSE, true, true, 0.5f, 0.1f},
    };
    auto highlight = [](Lnt4MtlShader& shader, const ToonMtlCache& cache, BOOL doMaps) {
        ToonContext sc;
        sc.doMaps = doMaps;
        sc.AddLight(LightAt(0.8f));
        return ComputeToonLighting(cache, shader, sc, sc.n).highlight;
    };
    Owned<Lnt4MtlShader> shader = MakeShader(0.5f, 0.1f);
    const float unmapped = highlight(*shader, ToonMtlCache{}, TRUE);
    ASSERT_GT(unmapped, 0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToonMtlCache cache;
        cache.hiLevelMap = c.withLevel ? &levelMap : nullptr;
        cache.hiGlossMap = c.withGloss ? &glossMap : nullptr;
        Owned<Lnt4MtlShader> expected = MakeShader(c.level, c.gloss);
        const float want = highlight(*expected, ToonMtlCache{}, TRUE);
        EXPECT_NEAR(highlight(*shader, cache, c.doMaps), want, 1e-6f * want);
        EXPECT_EQ(want != unmapped, c.doMaps && (c.withLevel || c.withGloss));
    }
}

// Lets a quarter of the light through.
class QuarterShadow : public host::ShadowTester {
public:
    float Transmission(ShadeContext&, const Point3&, const Point3&, float) const override {
        return 0.25f;
    }
};

TEST(ComputeToonLighting, ShadowBlendLightsUnshadowedAndMeasuresTheShadow) {
    Owned<Lnt4MtlShader> shader = MakeShader();
    const QuarterShadow shadows;
    host::SceneLight light = LightAt(0.5f);
    light.castShadows = true;
    for (const bool blend : {false, true}) {
        SCOPED_TRACE(blend);
        ToonMtlCache cache;
        cache.ex.sblendEnable = blend;
        ToonContext sc;
        sc.shadow = TRUE;
        sc.AddLight(light, &shadows);
        const ToonLighting lighting = ComputeToonLighting(cache, *shader, sc, sc.n);
        EXPECT_NEAR(lighting.position, blend ? 0.5f : 0.125f, 1e-6f);
        EXPECT_NEAR(lighting.shadow, blend ? 0.75f : 0.0f, 1e-6f);
        EXPECT_EQ(sc.shadow, TRUE);
    }
}

TEST_F(ToonShadingTest, ShadowBlendLaysTheShadowColourOverTheCoverage) {
    const QuarterShadow shadows;
    host::SceneLight light = LightAt(0.5f);
    light.castShadows = true;
    cache.ex.sblendEnable = 1;
    cache.ex.sblendAmount = 1.0f;
    cache.ex.sblendColor = Color(1.0f, 0.0f, 0.0f);
    struct Case {
        const char* name;
        float transparency;
        int mode;
        Color expected;
    };
    const Case cases[] = {
        {"opaque", 0.0f, 0, Color(0.75f, 0.25f, 0.0f)},
        {"half coverage, normal", 0.5f, 0, Color(0.375f, 0.125f, 0.0f)},
        {"half coverage, multiply", 0.5f, 3, Color(0.0f, 0.125f, 0.0f)},
        {"mode outside the table", 0.0f, 16, Green},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cache.ex.sblendMode = c.mode;
        basic.transparency = Color(c.transparency, c.transparency, c.transparency);
        ToonContext sc;
        sc.shadow = TRUE;
        sc.AddLight(light, &shadows);
        Shade(sc, self);
        ExpectColorNear(sc.out.c, c.expected, 1e-5f);
    }
}

// A material render element's shade-user part: it wants samples of one G-buffer id.
class TestElementUser : public Lnt4MtlShadeUser {
public:
    int wantedId = 0;
    bool IsTarget(int mtlId, int /*nodeId*/) override { return mtlId == wantedId; }
    bool UseBackgroundColor() override { return true; }
    Color GetBackgroundColor() override { return Color(0.2f, 0.2f, 0.2f); }
};

class TestMtlElement : public MaxRenderElement {
public:
    TestElementUser user;
    Class_ID ClassID() override { return Class_ID(0x1e9625a3, 0x56532b6f); }
    void* GetInterface(ULONG id) override {
        return id == LNT4_MTL_SHADE_USER_INTERFACE ? static_cast<Lnt4MtlShadeUser*>(&user)
                                                   : MaxRenderElement::GetInterface(id);
    }
    using MaxRenderElement::GetInterface;
    void SetEnabled(BOOL /*enabled*/) override {}
    BOOL IsEnabled() const override { return TRUE; }
    void SetFilterEnabled(BOOL /*filterEnabled*/) override {}
    BOOL IsFilterEnabled() override { return TRUE; }
    BOOL BlendOnMultipass() override { return FALSE; }
    BOOL AtmosphereApplied() override { return FALSE; }
    BOOL ShadowsApplied() override { return FALSE; }
    void SetElementName(const MCHAR* /*newName*/) override {}
    const MCHAR* ElementName() override { return L"test"; }
    void SetPBBitmap(PBBitmap* /*bitmap*/) override {}
    void GetPBBitmap(PBBitmap*& bitmap) const override { bitmap = nullptr; }
};

TEST_F(ToonShadingTest, RenderElementsReceiveTheirShareWhenTheyWantTheSample) {
    RenderGlobalContext gc;
    host::HostRenderElementMgr elements;
    gc.renderElementMgr = &elements;
    auto* other = new TestMtlElement;
    other->user.wantedId = 3;
    auto* wanting = new TestMtlElement;
    wanting->user.wantedId = 5;
    elements.AddRenderElement(other);
    elements.AddRenderElement(wanting);
    self.SetGBufID(5);
    basic.transparency = Color(0.5f, 0.5f, 0.5f);
    ToonContext sc;
    sc.globContext = &gc;
    sc.ResetOutput(2);
    sc.AddLight(LightAt(0.5f));
    Shade(sc, self);
    EXPECT_EQ(sc.out.ElementVal(0), AColor(0.0f, 0.0f, 0.0f, 0.0f));
    // Half-covered green with the element's background behind the uncovered half.
    const AColor value = sc.out.ElementVal(1);
    ExpectColorNear(Color(value.r, value.g, value.b), Color(0.1f, 0.6f, 0.1f), 1e-5f);
    EXPECT_FLOAT_EQ(value.a, 1.0f);
    // The material itself keeps its own answer.
    ExpectColorNear(sc.out.c, Green * 0.5f, 1e-5f);
}

// Fog that halves what it sees through and adds a grey of its own.
class HalfFog : public Atmospheric {
public:
    Class_ID ClassID() override { return Class_ID(0x7e57, 4); }
    void Shade(ShadeContext& /*sc*/, const Point3& /*p0*/, const Point3& /*p1*/, Color& color,
               Color& trans, BOOL /*isBG*/) override {
        color = color * 0.5f + Color(0.1f, 0.1f, 0.1f);
        trans = trans * 0.5f;
    }
};

TEST_F(ToonShadingTest, StrokeOnlySurfaceWithoutStrokesShowsTheBackground) {
    cache.strokeOnly = true;
    cache.strokeRemoveHidden = true;
    HalfFog fog;
    TiltMap environment;
    host::SceneNode node;
    const Color bg(0.2f, 0.4f, 0.6f);
    struct Case {
        const char* name;
        bool atmosphere, envMap, nodeApplies;
        Color c, t;
    };
    const Case cases[] = {
        {"background", false, false, true, bg, Color(1, 1, 1)},
        {"environment shows itself", false, true, true, Color(0, 0, 0), Color(1, 1, 1)},
        {"fog over the background", true, false, true, bg * 0.5f + Color(0.1f, 0.1f, 0.1f),
         Color(0.5f, 0.5f, 0.5f)},
        {"fog over the environment", true, true, true, Color(0.1f, 0.1f, 0.1f),
         Color(0.5f, 0.5f, 0.5f)},
        {"node without atmospherics", true, false, false, bg, Color(1, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderGlobalContext gc;
        gc.atmos = c.atmosphere ? &fog : nullptr;
        gc.envMap = c.envMap ? &environment : nullptr;
        node.SetApplyAtmospherics(c.nodeApplies);
        ToonContext sc;
        sc.globContext = &gc;
        sc.node = &node;
        sc.background = bg;
        sc.AddLight(LightAt(0.5f));
        Shade(sc, self);
        ExpectColorNear(sc.out.c, c.c, 1e-6f);
        ExpectColorNear(sc.out.t, c.t, 1e-6f);
    }
}

// Counts the shadow rays a light casts: one per question asked of it with shadows on.
class CountingShadows : public host::ShadowTester {
public:
    float Transmission(ShadeContext& /*sc*/, const Point3& /*p*/, const Point3& /*toLight*/,
                       float /*maxDistance*/) const override {
        ++rays;
        return 0.5f;
    }
    mutable int rays = 0;
};

// The toon material lights a sample with its Basic Material's lights: an answer the Basic
// Material already had for the same normal and shadow switch is taken, not asked again.
TEST_F(ToonShadingTest, LightsAnsweringTheBasicMaterialAreNotAskedAgain) {
    struct Case {
        const char* name;
        float shade;
        bool bump;
        int rays;
    };
    const Case cases[] = {
        {"through the proxy", 0.5f, false, 1},
        {"shade 100 asks the renderer's lights directly", 1.0f, false, 2},
        {"a bumped normal is another question", 0.5f, true, 2},
    };
    TiltMap tilt;
    Owned<StdMat> std(NewDefaultStdMat());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToonMtlCache local = MakeCache(std.get(), ZonePointers());
        local.shade = c.shade;
        local.bumpEnable = c.bump;
        local.bumpAmount = c.bump ? 0.5f : 0.0f;
        local.bumpMap = c.bump ? &tilt : nullptr;
        CountingShadows shadows;
        host::SceneLight light = LightAt(0.5f);
        light.castShadows = true;
        ToonContext sc;
        sc.shadow = TRUE;
        sc.AddLight(light, &shadows);
        ShadeToonMaterial(self, local, shader.get(), table, sc);
        EXPECT_EQ(shadows.rays, c.rays);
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
class ProbeMtl : public host::PlainMtl {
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
    EXPECT_EQ(sc.out.ElementVal(1), AColor(0.7f, 0.8f, 0.9f, 1.0f));
    EXPECT_EQ(probe.lights, (std::vector<int>{1, 2, 2, 2, 2, 2, 2, 2, 2, 0}));
    EXPECT_EQ(probe.positions[0], Point3(1.0f, 2.0f, 3.0f));
}

// Changes the proxy's light count, then records which lights it answers.
class LightCountMtl : public host::PlainMtl {
public:
    explicit LightCountMtl(int count) : count(count) {}
    Class_ID ClassID() override { return Class_ID(0x7e57, 4); }
    void Shade(ShadeContext& sc) override {
        sc.nLights = count;
        for (int i = -1; i <= 10; ++i)
            if (sc.Light(i)) answered.push_back(i);
    }
    int count;
    std::vector<int> answered;
};

TEST(ShadeWithVariable, AnswersOnlyWrappedLightsBelowTheMaterialsLightCount) {
    struct Case {
        int lights;  // in the wrapped context
        int count;   // set by the material
        std::vector<int> answered;
    };
    const Case cases[] = {
        {3, 3, {0, 1, 2}},
        {3, 1, {0}},
        {3, 5, {0, 1, 2}},
        {9, 8, {0, 1, 2, 3, 4, 5, 6, 7}},
        {9, 11, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {2, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lights << " lights, count " << c.count);
        ToonContext sc;
        for (int i = 0; i < c.lights; ++i)
            sc.AddLight(LightAt(0.5f));
        LightCountMtl probe(c.count);
        ShadeWithVariable(probe, sc, 0.5f);
        EXPECT_EQ(probe.answered, c.answered);
    }
}

TEST(Lnt4LightDesc, WithoutAWrappedLightNothingArrives) {
    Lnt4LightDesc light(nullptr, 0.5f);
    // The host's default switches.
    EXPECT_EQ(light.affectDiffuse, TRUE);
    EXPECT_EQ(light.affectSpecular, TRUE);
    EXPECT_EQ(light.ambientOnly, FALSE);
    EXPECT_EQ(light.extra, 0u);
    ToonContext sc;
    Point3 n(0.0f, 0.0f, 1.0f), dir;
    Color c;
    float nl = 0.0f, k = 0.0f;
    EXPECT_FALSE(light.Illuminate(sc, n, c, dir, nl, k));
    EXPECT_EQ(light.LightPosition(), Point3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(light.Execute(1), 0);
    EXPECT_EQ(light.GetInterface(IID_IIlluminationComponents), nullptr);
}

}  // namespace toon_shading_test
