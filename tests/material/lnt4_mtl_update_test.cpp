#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "frame/blend_color.h"
#include "frame/language.h"
#include "frame/message_box.h"
#include "frame/module_seams.h"
#include "frame/tab_params.h"
#include "host/core/interface.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/ref/indirect_ref_targ_container.h"
#include "host/ref/remap_dir.h"
#include "host/ref/single_ref_maker.h"
#include "host/render/host_render_context.h"
#include "host/render/host_render_instance.h"
#include "host/scene/mesh.h"
#include "host/scene/scene_node.h"
#include "host/shade/checker_map.h"
#include "host/shade/default_shade_context.h"
#include "host/shade/double_sided_mtl.h"
#include "host/shade/light_desc.h"
#include "host/shade/multi_mtl.h"
#include "host/shade/std_mtl.h"
#include "host/testkit/host_fixture.h"
#include "host/win/message_box.h"
#include "line/lnt4_lineset.h"
#include "line/lnt4_mtl_line.h"
#include "material/listed_transparency_table.h"
#include "material/lnt4_mtl.h"
#include "material/lnt4_mtl_ex.h"
#include "material/lnt4_mtl_shader.h"
#include "material/lnt4_zone.h"
#include "material/zw_polygon_ctrl.h"
#include "tests/frame/plugin_test_env.h"
#include "tests/host/shade/test_shade_context.h"
#include "tests/material/toon_mtl_fixture.h"

namespace lnt4_mtl_update_test {
namespace {

class ToonUpdateTest : public material_test::ToonMtlFixture {
protected:
    static Lnt4Zone* NewZone(float min, float max, const Color& colour) {
        Lnt4Zone* zone = ToonMtlFixture::NewZone(min, max);
        zone->SetZoneColor(colour, 0);
        return zone;
    }
    Lnt4MtlEx* Advanced() { return static_cast<Lnt4MtlEx*>(mtl->GetSubMtl(1)); }
    IParamBlock2* AdvancedBlock() { return Advanced()->GetParamBlock(0); }
    const ToonMtlCache& Updated(TimeValue t = 0) {
        Interval valid = FOREVER;
        mtl->Update(t, valid);
        return mtl->Cache();
    }
};

TEST_F(ToonUpdateTest, CacheHoldsTheBasicParametersScaled) {
    struct Case {
        const char* name;
        ParamID id;
        bool isFloat;  // else stored as an int
        float stored;
        float ToonMtlCache::*field;
        float cached;
    };
    const Case cases[] = {
        {"shade", mtl_shade, true, 40.0f, &ToonMtlCache::shade, 0.4f},
        {"hiAlpha", mtl_hiAlpha, true, 25.0f, &ToonMtlCache::hiAlpha, 0.25f},
        {"hiLevel", mtl_hiLevel, false, 150, &ToonMtlCache::hiLevel, 1.5f},
        {"hiGloss", mtl_hiGloss, false, 30, &ToonMtlCache::hiGloss, 0.3f},
        {"hiAniso", mtl_hiAniso, false, 70, &ToonMtlCache::hiAniso, 0.7f},
        {"hiOrient", mtl_hiOrient, false, 9000, &ToonMtlCache::hiOrient, 90.0f},
        {"hiDiff", mtl_hiDiff, false, 100, &ToonMtlCache::hiDiff, 1.0f},
        {"hiDiffRange", mtl_hiDiffRange, false, -40, &ToonMtlCache::hiDiffRange, -0.4f},
        {"hiSharp", mtl_hiSharp, false, 100, &ToonMtlCache::hiSharp, 0.99f},
        {"hiSquash", mtl_hiSquash, false, 50, &ToonMtlCache::hiSquash, 0.5f},
        {"hiMapOpacity", mtl_hiMapOpacity, true, 35.0f, &ToonMtlCache::hiMapOpacity, 35.0f},
        {"bumpAmount", mtl_bumpAmount, false, -120, &ToonMtlCache::bumpAmount, -1.2f},
        {"reflecAmount", mtl_reflecAmount, false, 60, &ToonMtlCache::reflecAmount, 0.6f},
        {"strokeScale", mtl_strokeScale, true, 200.0f, &ToonMtlCache::strokeScaleFactor, 0.5f},
    };
    for (const Case& c : cases) {
        if (c.isFloat)
            Basic()->SetValue(c.id, 0, c.stored);
        else
            Basic()->SetValue(c.id, 0, static_cast<int>(c.stored));
    }
    Color hiColor(0.1f, 0.2f, 0.3f);
    Basic()->SetValue(mtl_hiColor, 0, hiColor);
    Basic()->SetValue(mtl_hiMapChannel, 0, 7);
    Basic()->SetValue(mtl_strokeRemoveHiddenSurfce, 0, 1);
    const ToonMtlCache& cache = Updated();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(cache.*c.field, c.cached, 1e-6f);
    }
    EXPECT_EQ(cache.hiColor, Color(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(cache.hiMapChannel, 7);
    EXPECT_TRUE(cache.strokeRemoveHidden);
    EXPECT_TRUE(cache.hiMapEnable);
    EXPECT_EQ(cache.basicMtl, mtl->GetSubMtl(0));
    EXPECT_EQ(cache.advanced, Advanced());
}

TEST_F(ToonUpdateTest, OutOfRangeStoredValuesStayInsideWhatRenderThreadsIndex) {
    Basic()->SetValue(mtl_hiBlend, 0, 16);
    Basic()->SetValue(mtl_strokeScale, 0, 0.0f);
    AdvancedBlock()->SetValue(mtlex_sblendMode, 0, -1);
    AdvancedBlock()->SetValue(mtlex_lightColBlend, 0, 99);
    const ToonMtlCache& cache = Updated();
    EXPECT_EQ(cache.hiBlend, -1);
    EXPECT_TRUE(std::isfinite(cache.strokeScaleFactor));
    EXPECT_EQ(cache.ex.sblendMode, -1);
    EXPECT_EQ(cache.ex.lightColBlend, -1);
    Basic()->SetValue(mtl_hiBlend, 0, 15);
    EXPECT_EQ(Updated().hiBlend, 15);
}

TEST_F(ToonUpdateTest, ZonesInUseAreTheNonNullZonesInOrderWithTheirCachesFilled) {
    Lnt4Zone* low = NewZone(0.0f, 40.0f, Color(0, 0, 0));
    Lnt4Zone* high = NewZone(40.0f, 100.0f, Color(1, 1, 1));
    mtl->SetZones(Tab<Lnt4Zone*>());
    Tab<ReferenceTarget*> table;
    for (ReferenceTarget* entry :
         {static_cast<ReferenceTarget*>(low), static_cast<ReferenceTarget*>(nullptr),
          static_cast<ReferenceTarget*>(high)})
        table.Append(1, &entry);
    SetTabParam(table, Basic(), mtl_zones);
    const ToonMtlCache& cache = Updated();
    ASSERT_EQ(cache.zones.size(), 2u);
    EXPECT_EQ(cache.zones[0], low);
    EXPECT_EQ(cache.zones[1], high);
    EXPECT_FLOAT_EQ(high->CachedPosMin(), 0.4f);
}

TEST_F(ToonUpdateTest, InternalShaderIsMadeWithTheMaterialAndSetAtEachUpdate) {
    Lnt4MtlShader* shader = mtl->InternalShader();
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->GetSpecularClr(0), Color(1, 1, 1));
    EXPECT_NE(New()->InternalShader(), shader);

    Basic()->SetValue(mtl_hiLevel, 0, 250);
    Basic()->SetValue(mtl_hiGloss, 0, 40);
    Basic()->SetValue(mtl_hiAniso, 0, 60);
    Basic()->SetValue(mtl_hiOrient, 0, 30);
    Basic()->SetValue(mtl_hiSquash, 0, 50);
    Basic()->SetValue(mtl_hiDiff, 0, 100);
    Basic()->SetValue(mtl_hiDiffRange, 0, 20);
    Basic()->SetValue(mtl_hiSharp, 0, 100);
    Updated();
    EXPECT_NEAR(shader->GetSpecularLevel(0), 2.5f, 1e-6f);
    EXPECT_NEAR(shader->GetGlossiness(0), 0.4f, 1e-6f);
    EXPECT_NEAR(shader->Anisotropy(), 0.6f, 1e-6f);
    EXPECT_NEAR(shader->Orientation(), 0.3f, 1e-6f);
    const ToonHighlightValues& hi = shader->HighlightValues();
    EXPECT_NEAR(hi.squash, 0.75f, 1e-6f);
    EXPECT_NEAR(hi.diffraction, 1.0f, 1e-6f);
    EXPECT_NEAR(hi.diffractionRange, 0.2f, 1e-6f);
    EXPECT_NEAR(hi.sharpness, 0.99f, 1e-6f);
    EXPECT_EQ(shader->AdvancedMaterial(), Advanced());
    // Setting the shader is no change of the material: its cache stays valid.
    EXPECT_TRUE(mtl->Validity(0).InInterval(0));
}

TEST_F(ToonUpdateTest, AdvancedSettingsAreCopiedAndFollowTheirChanges) {
    AdvancedBlock()->SetValue(mtlex_sblendEnable, 0, 1);
    Color sblendColor(0.2f, 0.3f, 0.4f);
    AdvancedBlock()->SetValue(mtlex_sblendColor, 0, sblendColor);
    EXPECT_EQ(Updated().ex, Advanced()->Values());
    EXPECT_EQ(mtl->Cache().ex.sblendEnable, 1);
    // A change of the advanced settings makes the material update again.
    AdvancedBlock()->SetValue(mtlex_sblendAmount, 0, 40.0f);
    EXPECT_NEAR(Updated().ex.sblendAmount, 0.4f, 1e-6f);
}

// Each sample skips the steps the plan rules out, so every edit that allows one again must
// reach the plan at the next update.
TEST_F(ToonUpdateTest, SamplePlanFollowsEveryEditAtTheNextUpdate) {
    EXPECT_EQ(Updated().plan, (ToonSamplePlan{.basicIsMulti = false,
                                              .extras = false,
                                              .highlightMaps = false,
                                              .unitLightStrengths = true}));
    EXPECT_TRUE(mtl->Cache().plan.zoneFilter);

    Basic()->SetValue(mtl_strokeAnimationEnable, 0, 1);
    EXPECT_TRUE(Updated().plan.extras);
    Basic()->SetValue(mtl_strokeAnimationEnable, 0, 0);
    Basic()->SetValue(mtl_hiMapChannelEnable, 0, 1);
    EXPECT_TRUE(Updated().plan.extras);
    Basic()->SetValue(mtl_hiMapChannelEnable, 0, 0);
    // The highlight's level map, then its glossiness map.
    for (const int map : {1, 2}) {
        mtl->SetSubTexmap(map, host::NewCheckerMap());
        EXPECT_TRUE(Updated().plan.highlightMaps);
        mtl->SetSubTexmap(map, nullptr);
    }
    AdvancedBlock()->SetValue(mtlex_specificLightsEnable, 0, 1);
    EXPECT_FALSE(Updated().plan.unitLightStrengths);
    AdvancedBlock()->SetValue(mtlex_specificLightsEnable, 0, 0);
    // The gradation offset switch without its map offsets nothing.
    AdvancedBlock()->SetValue(mtlex_gradOffsetEnable, 0, 1);
    AdvancedBlock()->SetValue(mtlex_zoneAntiEnable, 0, 0);
    const ToonSamplePlan plan = Updated().plan;
    EXPECT_FALSE(plan.extras);
    EXPECT_FALSE(plan.zoneFilter);

    mtl->SetSubMtl(0, host::NewMultiSubMtl(2));
    EXPECT_TRUE(Updated().plan.basicIsMulti);
}

// Samples read the highlight's shape from the cache instead of working it out, so it must
// follow the level, the sharpness and the zone anti-aliasing at the next update.
TEST_F(ToonUpdateTest, HighlightShapeFollowsLevelSharpnessAndAntiAliasing) {
    Basic()->SetValue(mtl_hiLevel, 0, 50.0f);
    Basic()->SetValue(mtl_hiSharp, 0, 100.0f);
    const ToonHighlightShape shape = Updated().highlight;
    EXPECT_TRUE(shape.planned);
    EXPECT_NEAR(shape.top, 0.75f, 1e-6f);
    EXPECT_NEAR(shape.halfWidth, 0.01f * 0.375f, 1e-6f);  // anti-aliasing keeps an edge

    AdvancedBlock()->SetValue(mtlex_zoneAntiEnable, 0, 0);
    EXPECT_EQ(Updated().highlight.halfWidth, 0.0f);
    Basic()->SetValue(mtl_hiLevel, 0, 100.0f);
    Basic()->SetValue(mtl_hiSharp, 0, 0.0f);
    EXPECT_EQ(Updated().highlight.top, 1.0f);
    EXPECT_NEAR(mtl->Cache().highlight.halfWidth, 0.5f, 1e-6f);
}

// The plain finish leaves out the highlight's blend mode and map, the shadow blend and the
// stroke-only output, so each of them must take it away at the next update.
TEST_F(ToonUpdateTest, PlainFinishFollowsTheEditsThatNeedTheFullOne) {
    EXPECT_TRUE(Updated().highlight.plainFinish);
    EXPECT_EQ(mtl->Cache().highlight.modeId, BlendModeNameIds[0]);
    Basic()->SetValue(mtl_hiBlend, 0, 1);
    EXPECT_FALSE(Updated().highlight.plainFinish);
    EXPECT_EQ(mtl->Cache().highlight.modeId, BlendModeNameIds[1]);
    Basic()->SetValue(mtl_hiBlend, 0, 0);
    mtl->SetSubTexmap(0, host::NewCheckerMap());
    EXPECT_FALSE(Updated().highlight.plainFinish);
    Basic()->SetValue(mtl_hiMapEnable, 0, 0);
    EXPECT_TRUE(Updated().highlight.plainFinish);
    AdvancedBlock()->SetValue(mtlex_sblendEnable, 0, 1);
    EXPECT_FALSE(Updated().highlight.plainFinish);
    AdvancedBlock()->SetValue(mtlex_sblendEnable, 0, 0);
    Basic()->SetValue(mtl_strokeOnly, 0, 1);
    EXPECT_FALSE(Updated().highlight.plainFinish);
}

TEST_F(ToonUpdateTest, AForeignAdvancedMaterialWithNothingHeldShadesWithZeros) {
    Lnt4Mtl* loaded = New(TRUE);
    loaded->ReplaceReference(Lnt4Mtl::REF_ADVANCED_MTL, NewDefaultStdMat());
    Interval valid = FOREVER;
    loaded->Update(0, valid);
    EXPECT_EQ(loaded->Cache().advanced, nullptr);
    EXPECT_EQ(loaded->Cache().ex, ZeroMtlExValues());
    EXPECT_EQ(loaded->InternalShader()->AdvancedMaterial(), nullptr);
    EXPECT_FALSE(loaded->NeedsFrameRenderInfo(0));
    EXPECT_TRUE(host::MessageBoxRecords().empty());
}

TEST_F(ToonUpdateTest, HeldSubMaterialsArePutBackWithOneMessage) {
    struct Case {
        const char* name;
        bool advanced;
        bool line;
        std::wstring text;
    };
    const std::wstring advancedText = L"Only [Advanced Settings] materials can be applied.";
    const std::wstring lineText = L"Only [Line Functions] materials can be applied.";
    const Case cases[] = {
        {"advanced cleared", true, false, advancedText},
        {"line replaced", false, true, lineText},
        {"both", true, true, advancedText + L"\n" + lineText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::ClearMessageBoxes();
        Mtl* ownAdvanced = mtl->GetSubMtl(1);
        Mtl* ownLine = mtl->GetSubMtl(2);
        Interval valid = FOREVER;
        mtl->Update(0, valid);
        if (c.advanced) mtl->SetSubMtl(1, nullptr);
        if (c.line) mtl->SetSubMtl(2, NewDefaultStdMat());
        const Interval before(10, 20);
        valid = before;
        mtl->Update(0, valid);
        EXPECT_EQ(valid, before);  // a put-back leaves the caller's interval alone
        EXPECT_EQ(mtl->GetSubMtl(1), ownAdvanced);
        EXPECT_EQ(mtl->GetSubMtl(2), ownLine);
        EXPECT_EQ(mtl->GetHeldAdvancedMtl(), nullptr);
        EXPECT_EQ(mtl->GetHeldLineMtl(), nullptr);
        const auto boxes = host::MessageBoxRecords();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, MessageBoxText(c.text));
        EXPECT_EQ(boxes[0].caption, mtl->GetName().data());
        EXPECT_EQ(boxes[0].flags, 0x50030u);
        // The next update fills the cache and says nothing more.
        EXPECT_EQ(Updated().advanced, ownAdvanced);
        EXPECT_EQ(host::MessageBoxRecords().size(), 1u);
    }
}

TEST_F(ToonUpdateTest, PutBackInQuietModeShowsNothing) {
    mtl->SetSubMtl(2, NewDefaultStdMat());
    host::SetQuietMode(true);
    Updated();
    host::SetQuietMode(false);
    EXPECT_TRUE(IsOfClass(mtl->GetSubMtl(2), GetLnt4MtlLineDesc()));
    EXPECT_TRUE(host::MessageBoxRecords().empty());
}

TEST_F(ToonUpdateTest, ViewportColoursOfNoZoneAndOfOneZone) {
    mtl->SetZones(Tab<Lnt4Zone*>());
    const ToonMtlCache& none = Updated();
    EXPECT_EQ(none.viewportDiffuse, Color(0, 0, 0));
    EXPECT_EQ(none.viewportSelfIllum, Color(0, 0, 0));

    Tab<Lnt4Zone*> one;
    Lnt4Zone* zone = NewZone(0.0f, 100.0f, Color(0.2f, 0.4f, 0.6f));
    one.Append(1, &zone);
    mtl->SetZones(one);
    const ToonMtlCache& single = Updated();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(single.viewportDiffuse[i], 0.2f * (i + 1), 1e-5f);
        EXPECT_NEAR(single.viewportSelfIllum[i], 0.0f, 1e-6f);
    }
}

// Two zones, dark then light: the eased-in mean A leans to the light zone and the
// eased-out mean B to the dark one, so the viewport diffuse colour is A brightened by
// three quarters of the difference, and the self-illumination is A - B.
TEST_F(ToonUpdateTest, ViewportColoursLeanToTheLitZone) {
    Tab<Lnt4Zone*> two;
    for (Lnt4Zone* zone : {NewZone(0.0f, 50.0f, Color(0.1f, 0.1f, 0.1f)),
                           NewZone(50.0f, 100.0f, Color(0.5f, 0.5f, 0.5f))})
        two.Append(1, &zone);
    mtl->SetZones(two);
    const ToonMtlCache& cache = Updated();
    Lnt4Zone* dark = mtl->GetZone(0);
    Lnt4Zone* light = mtl->GetZone(1);
    const float in0 = GetZoneWidth(dark, nullptr, light, 2),
                in1 = GetZoneWidth(light, dark, nullptr, 2);
    const float out0 = GetZoneWidth(dark, nullptr, light, 1),
                out1 = GetZoneWidth(light, dark, nullptr, 1);
    const double a = (0.1 * in0 + 0.5 * in1) / (in0 + in1);
    const double b = (0.1 * out0 + 0.5 * out1) / (out0 + out1);
    ASSERT_GT(a, b);
    EXPECT_NEAR(cache.viewportDiffuse.r, std::min(1.0, a + (a - b) * 0.75), 1e-5);
    EXPECT_NEAR(cache.viewportSelfIllum.g, a - b, 1e-5);
}

class AdvancedSettingsTest : public ToonUpdateTest {
protected:
    const MtlExValues& Values(TimeValue t = 0) {
        Interval valid = FOREVER;
        Advanced()->Update(t, valid);
        return Advanced()->Values();
    }
    IParamBlock2* Block() { return AdvancedBlock(); }
};

// Hosts that show parameter names (the track view, scripting) show every row's own label;
// one row of each kind of declaration is checked by its text.
TEST_F(AdvancedSettingsTest, EveryRowHasItsOwnLabel) {
    ParamBlockDesc2* desc = Block()->GetDesc();
    std::set<std::wstring> labels;
    for (int i = 0; i < desc->Count(); ++i) {
        const ParamDef* def = desc->GetParamDefByIndex(i);
        SCOPED_TRACE(def->ID);
        const std::wstring label = StringOrEmpty(def->local_name);
        EXPECT_FALSE(label.empty());
        EXPECT_TRUE(labels.insert(label).second);
    }
    const std::pair<ParamID, const wchar_t*> rows[] = {
        {mtlex_gradOffsetEnable, L"Gradation Offset Enable"},
        {mtlex_gradOffsetAmount, L"Gradation Offset Amount"},
        {mtlex_gradOffsetMapOffset, L"Gradation Offset Map Offset"},
        {mtlex_sblendColor, L"Shadow Blend Color"},
        {mtlex_sblendMode, L"Shadow Blend Mode"},
        {mtlex_lightcolZoneIDs, L"Light Color Zone IDs"},
        {mtlex_specificLights, L"Specific Lights"},
        {mtlex_specificTranspMaterialsValue, L"Specific Transp Mtls Value"},
        {mtlex_specificTranspMap, L"Specific Transp Map"},
        {mtlex_specificTranspMapAmount, L"Specific Transp Map Amount"},
    };
    for (const auto& [id, text] : rows)
        EXPECT_EQ(StringOrEmpty(desc->GetParamDef(id)->local_name), text) << id;
}

TEST_F(AdvancedSettingsTest, DefaultsCacheAsFractions) {
    const MtlExValues& v = Values();
    EXPECT_FLOAT_EQ(v.gradOffsetAmount, 1.0f);
    EXPECT_EQ(v.gradOffsetEnable, 0);
    EXPECT_FLOAT_EQ(v.gradOffsetMapOffset, -0.5f);
    EXPECT_FLOAT_EQ(v.sblendAmount, 1.0f);
    EXPECT_FLOAT_EQ(v.sblendMapOpacity, 1.0f);
    EXPECT_EQ(v.lightcolZoneIDs, (std::array<int, 8>{1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_FLOAT_EQ(v.zoneAntiIntensity, 0.75f);
    EXPECT_FLOAT_EQ(v.hiDesignAmount, 0.0f);
    EXPECT_NEAR(v.hiDesignAngle, std::numbers::pi / 2, 1e-6);
    EXPECT_FLOAT_EQ(v.specificTranspMapAmount, 0.0f);
    EXPECT_NE(v.hiDesignShape, nullptr);
    EXPECT_EQ(v.hiDesignShape, Advanced()->GetReference(Lnt4MtlEx::REF_HI_DESIGN_SHAPE));
}

TEST_F(AdvancedSettingsTest, SwitchesTurnOffWhereTheirAmountOrMapIsMissing) {
    Block()->SetValue(mtlex_gradOffsetEnable, 0, 1);
    Block()->SetValue(mtlex_hiDesignEnable, 0, 1);
    Block()->SetValue(mtlex_hiDesignAmount, 0, 0.0f);
    EXPECT_EQ(Values().gradOffsetEnable, 0);  // no map
    EXPECT_EQ(Values().hiDesignEnable, 0);
    EXPECT_FLOAT_EQ(Values().hiDesignAmount, 0.0f);

    Advanced()->SetSubTexmap(0, host::NewCheckerMap());
    Block()->SetValue(mtlex_gradOffsetEnable, 0, 1);
    Block()->SetValue(mtlex_hiDesignAmount, 0, 250.0f);
    EXPECT_EQ(Values().gradOffsetEnable, 1);
    EXPECT_EQ(Values().hiDesignEnable, 1);
    EXPECT_FLOAT_EQ(Values().hiDesignAmount, 2.5f);
    Block()->SetValue(mtlex_gradOffsetAmount, 0, 0);
    EXPECT_EQ(Values().gradOffsetEnable, 0);

    Block()->SetValue(mtlex_hiDesignAngle, 0, 90.0f);
    EXPECT_NEAR(Values().hiDesignAngle, std::numbers::pi, 1e-5);
    Block()->SetValue(mtlex_zoneAntiEnable, 0, 0);
    EXPECT_FLOAT_EQ(Values().zoneAntiIntensity, 0.0f);
    Block()->SetValue(mtlex_specificTranspMapEnable, 0, 1);
    Block()->SetValue(mtlex_specificTranspMapAmount, 0, 30.0f);
    EXPECT_FLOAT_EQ(Values().specificTranspMapAmount, 0.3f);
    Block()->SetValue(mtlex_lightcolZoneIDs, 0, 0, 2);
    EXPECT_EQ(Values().lightcolZoneIDs[2], 0);
}

TEST_F(AdvancedSettingsTest, SubMapsSwitchTheirUseOnAndOff) {
    const ParamID switches[] = {mtlex_gradOffsetEnable, mtlex_sblendMapEnable,
                                mtlex_specificTranspMapEnable};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Advanced()->SetSubTexmap(i, host::NewCheckerMap());
        EXPECT_EQ(Block()->GetInt(switches[i]), 1);
        EXPECT_NE(Advanced()->GetSubTexmap(i), nullptr);
        Advanced()->SetSubTexmap(i, nullptr);
        EXPECT_EQ(Block()->GetInt(switches[i]), 0);
    }
    EXPECT_EQ(Advanced()->GetSubTexmapSlotName(1), L"Shadow Blend");
}

TEST_F(AdvancedSettingsTest, ListsKeepOneEntryPerTargetWithItsValue) {
    Mtl* a = Hold(NewDefaultStdMat());
    Mtl* b = Hold(NewDefaultStdMat());
    Advanced()->AddMaterials({a});
    Advanced()->SetTranspMaterialValues({40.0f});
    Advanced()->AddMaterials({b, a, nullptr});
    EXPECT_EQ(Advanced()->GetTranspMaterials(), (std::vector<Mtl*>{a, b}));
    EXPECT_EQ(Advanced()->GetTranspMaterialValues(), (std::vector<float>{40.0f, 100.0f}));

    INode* first = Hold(new host::SceneNode);
    INode* second = Hold(new host::SceneNode);
    Advanced()->AddLights({first, second, first});
    Advanced()->SetLightStrengths({20.0f});
    Advanced()->AddLights({second});
    EXPECT_EQ(Advanced()->GetLights(), (std::vector<INode*>{first, second}));
    EXPECT_EQ(Advanced()->GetLightStrengths(), (std::vector<float>{20.0f, 100.0f}));
    EXPECT_EQ(Advanced()->GetSelectedLight(), 1);  // an add selects the last entry
}

// Deleting follows the selection: it moves with its entry, or goes with it.
TEST_F(AdvancedSettingsTest, DeletingKeepsTheSelectionOnItsEntry) {
    INode* a = Hold(new host::SceneNode);
    INode* b = Hold(new host::SceneNode);
    INode* c = Hold(new host::SceneNode);
    struct Case {
        const char* name;
        int selected;
        INode* deleted;
        std::vector<INode*> left;
        std::vector<float> strengths;
        int selectedAfter;
    };
    const Case cases[] = {
        {"another entry", 2, a, {b, c}, {20.0f, 30.0f}, 1},
        {"the selected entry", 1, b, {a, c}, {10.0f, 30.0f}, -1},
        {"everything", 0, nullptr, {}, {}, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Advanced()->DeleteLights({a, b, c});
        Advanced()->AddLights({a, b, c});
        Advanced()->SetLightStrengths({10.0f, 20.0f, 30.0f});
        Advanced()->SetSelectedLight(k.selected);
        Advanced()->DeleteLights(k.deleted ? std::vector<INode*>{k.deleted}
                                           : std::vector<INode*>{a, b, c});
        EXPECT_EQ(Advanced()->GetLights(), k.left);
        EXPECT_EQ(Advanced()->GetLightStrengths(), k.strengths);
        EXPECT_EQ(Advanced()->GetSelectedLight(), k.selectedAfter);
    }
    Advanced()->AddLights({a, b});
    Advanced()->SetSelectedLight(7);
    EXPECT_EQ(Advanced()->GetSelectedLight(), 1);
    Advanced()->SetSelectedLight(-3);
    EXPECT_EQ(Advanced()->GetSelectedLight(), 0);
}

// The lists reference their entries through containers: a listed material or light that
// is deleted reads as an empty entry afterwards, which the table skips, instead of a
// pointer to a deleted object.
TEST_F(AdvancedSettingsTest, DeletedEntriesLeaveEmptyEntries) {
    Mtl* kept = Hold(NewDefaultStdMat());
    Mtl* gone = NewDefaultStdMat();
    INode* light = new host::SceneNode;
    Advanced()->AddMaterials({gone, kept});
    Advanced()->AddLights({light});
    EXPECT_EQ(Advanced()->GetContainer(mtlex_specificTranspMaterials)->GetNumItems(), 2);
    gone->DeleteMe();
    light->DeleteMe();
    EXPECT_EQ(Advanced()->GetTranspMaterials(), (std::vector<Mtl*>{nullptr, kept}));
    EXPECT_EQ(Advanced()->GetLights(), (std::vector<INode*>{nullptr}));
    Advanced()->AddMaterials({});  // an edit drops the empty entry with its value
    EXPECT_EQ(Advanced()->GetTranspMaterials(), (std::vector<Mtl*>{kept}));
    EXPECT_EQ(Advanced()->GetTranspMaterialValues(), (std::vector<float>{100.0f}));
    EXPECT_EQ(Advanced()->GetContainer(mtlex_specificTranspMaterials)->GetNumItems(), 1);
}

// Render instances with light exclusion lists list other lights, or the same lights at
// other places: each shade context's lights take the strength listed for their node.
TEST_F(AdvancedSettingsTest, LightStrengthsFollowTheLightNodeInEveryLightList) {
    INode* keyNode = Hold(new host::SceneNode);
    INode* fillNode = Hold(new host::SceneNode);
    INode* rimNode = Hold(new host::SceneNode);
    ObjLightDesc key(keyNode), fill(fillNode), rim(rimNode);
    ObjLightDesc nodeless(nullptr);
    Block()->SetValue(mtlex_specificLightsEnable, 0, 1);
    Advanced()->AddLights({keyNode, fillNode});
    Advanced()->SetLightStrengths({50.0f, 20.0f});
    Values();
    // The first context to shade lists all three; the next ones exclude some.
    shade_test::TestShadeContext all, noKey, reversed;
    all.SetLights({&key, &fill, &rim});
    noKey.SetLights({&fill, &rim});
    reversed.SetLights({&rim, &fill, &key, &nodeless});
    Advanced()->BuildLightStrengthTable(all);
    for (shade_test::TestShadeContext* sc : {&all, &noKey, &reversed}) {
        Advanced()->BuildLightStrengthTable(*sc);
        for (int i = 0; i < sc->nLights; ++i) {
            LightDesc* l = sc->Light(i);
            const float expected = l == &key ? 0.5f : l == &fill ? 0.2f : 1.0f;
            EXPECT_FLOAT_EQ(Advanced()->LightStrength(l), expected) << i;
        }
    }
}

TEST_F(AdvancedSettingsTest, SpecificTransparencyFollowsItsSwitchAlone) {
    EXPECT_FALSE(Advanced()->IsSpecificTranspOn(0));
    EXPECT_FALSE(mtl->NeedsFrameRenderInfo(0));
    Block()->SetValue(mtlex_specificTranspEnable, 0, 1);
    EXPECT_TRUE(Advanced()->IsSpecificTranspOn(0));  // also with an empty list
    EXPECT_TRUE(mtl->NeedsFrameRenderInfo(0));
}

TEST_F(AdvancedSettingsTest, UpdateLetsTheLightStrengthTableBeBuiltAgain) {
    Block()->SetValue(mtlex_specificLightsEnable, 0, 1);
    Values();
    host::DefaultShadeContext sc;
    Advanced()->BuildLightStrengthTable(sc);
    EXPECT_TRUE(Advanced()->IsLightStrengthTableBuilt());
    Values();  // still valid: the table stays
    EXPECT_TRUE(Advanced()->IsLightStrengthTableBuilt());
    Block()->SetValue(mtlex_sblendEnable, 0, 1);
    Values();
    EXPECT_FALSE(Advanced()->IsLightStrengthTableBuilt());
}

TEST_F(AdvancedSettingsTest, CloneCarriesTheBlockAndAShapeOfItsOwn) {
    Block()->SetValue(mtlex_sblendMode, 0, 5);
    RemapDir remap;
    auto* clone = Hold(static_cast<Lnt4MtlEx*>(remap.CloneRef(Advanced())));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetParamBlock(0)->GetInt(mtlex_sblendMode), 5);
    EXPECT_NE(clone->GetReference(Lnt4MtlEx::REF_HI_DESIGN_SHAPE),
              Advanced()->GetReference(Lnt4MtlEx::REF_HI_DESIGN_SHAPE));
}

// A frame whose render instances each wear a material and carry faces with given material
// ids; the toon material lists `listed` for specific transparency.
class TranspTableTest : public ToonUpdateTest {
protected:
    void SetUp() override {
        ToonUpdateTest::SetUp();
        listed = Hold(NewDefaultStdMat());
        AdvancedBlock()->SetValue(mtlex_specificTranspEnable, 0, 1);
        Advanced()->AddMaterials({listed});
        Advanced()->SetTranspMaterialValues({40.0f});
        sc.globContext = &context;
    }
    int AddInstance(Mtl* m, std::vector<int> faceIds) {
        auto instance = std::make_unique<host::HostRenderInstance>();
        auto mesh = std::make_unique<Mesh>();
        mesh->setNumFaces(static_cast<int>(faceIds.size()));
        for (std::size_t f = 0; f < faceIds.size(); ++f)
            mesh->setFaceMtlIndex(static_cast<int>(f), static_cast<MtlID>(faceIds[f]));
        instance->mtl = m;
        instance->SetOwnedMesh(std::move(mesh));
        context.AddInstance(std::move(instance));
        return context.NumRenderInstances() - 1;
    }
    const SpecificTranspTable& Prepare() {
        Updated();
        mtl->PrepareSpecificTranspTable(&context);
        return mtl->GetSpecificTranspTable();
    }
    bool Gathers(int object, int face, bool back) {
        return SpecificTranspGatherFilter(mtl->GetSpecificTranspTable(), sc, object, face, back);
    }
    float Weight(int object, int face, bool back) {
        return SpecificTranspHitWeight(mtl->GetSpecificTranspTable(), sc, object, face, back);
    }
    bool Occludes(int object, int face, bool back) {
        return SpecificTranspOccluderFilter(mtl->GetSpecificTranspTable(), sc, object, face, back);
    }

    Mtl* listed = nullptr;
    host::HostRenderContext context;
    host::DefaultShadeContext sc;
};

TEST_F(TranspTableTest, ListedAndOwnFacesAreFoundOnBothSides) {
    const int other = AddInstance(listed, {0, 5});
    const int own = AddInstance(mtl, {0});
    const int plain = AddInstance(Hold(NewDefaultStdMat()), {0});
    ASSERT_EQ(Prepare().size(), 3u);
    for (bool back : {false, true}) {
        SCOPED_TRACE(back);
        EXPECT_TRUE(Gathers(other, 1, back));
        EXPECT_NEAR(Weight(other, 1, back), 0.4f, 1e-6f);
        EXPECT_TRUE(Occludes(other, 1, back));
        EXPECT_FALSE(Occludes(own, 0, back));  // rays pass through the material's own faces
        EXPECT_FALSE(Gathers(own, 0, back));
        EXPECT_FALSE(Gathers(plain, 0, back));
        EXPECT_EQ(Weight(plain, 0, back), 0.0f);
        EXPECT_TRUE(Occludes(plain, 0, back));
    }
    const SpecificTranspTable& table = mtl->GetSpecificTranspTable();
    EXPECT_TRUE(SpecificTranspObjectFilter(table, other));
    EXPECT_FALSE(SpecificTranspObjectFilter(table, own));
    // Outside the table: nothing listed, and the object occludes.
    for (int object : {-1, 3}) {
        SCOPED_TRACE(object);
        EXPECT_FALSE(SpecificTranspObjectFilter(table, object));
        EXPECT_FALSE(Gathers(object, 0, false));
        EXPECT_EQ(Weight(object, 0, false), 0.0f);
        EXPECT_TRUE(Occludes(object, 0, false));
    }
}

TEST_F(TranspTableTest, AMultiMaterialMarksOnlyTheIdsOfItsListedSlot) {
    host::MultiSubMtl* multi = Hold(host::NewMultiSubMtl(4));
    multi->SetSubMtl(3, listed);
    const int object = AddInstance(multi, {3, 7, 2, 0});
    Prepare();
    EXPECT_TRUE(Gathers(object, 0, false));
    EXPECT_TRUE(Gathers(object, 1, true));  // 7 modulo the four ids
    EXPECT_FALSE(Gathers(object, 2, false));
    EXPECT_FALSE(Gathers(object, 3, false));
}

TEST_F(TranspTableTest, ADoubleSidedMaterialMarksOnlyTheSideItListsOn) {
    struct Case {
        const char* name;
        int slot;
        bool front;
        bool back;
    };
    for (const Case& c : {Case{"front", host::DoubleSidedMtl::FrontSlot, true, false},
                          Case{"back", host::DoubleSidedMtl::BackSlot, false, true}}) {
        SCOPED_TRACE(c.name);
        host::DoubleSidedMtl* twoSided = Hold(host::NewDefaultDoubleSidedMtl());
        twoSided->SetSubMtl(c.slot, listed);
        twoSided->SetSubMtl(1 - c.slot, mtl);
        context.ClearInstances();
        const int object = AddInstance(twoSided, {0});
        Prepare();
        EXPECT_EQ(Gathers(object, 0, false), c.front);
        EXPECT_EQ(Gathers(object, 0, true), c.back);
        // The toon material on the other side is passed through there only.
        EXPECT_EQ(Occludes(object, 0, false), c.front);
        EXPECT_EQ(Occludes(object, 0, true), c.back);
    }
}

TEST_F(TranspTableTest, NothingIsTracedWithoutAPositiveAmountOrTheSwitch) {
    AddInstance(listed, {0});
    Advanced()->SetTranspMaterialValues({});  // a missing value counts as full
    ASSERT_EQ(Prepare().size(), 1u);
    EXPECT_NEAR(Weight(0, 0, false), 1.0f, 1e-6f);
    Advanced()->SetTranspMaterialValues({0.0f});
    EXPECT_TRUE(Prepare().empty());
    Advanced()->SetTranspMaterialValues({40.0f});
    AdvancedBlock()->SetValue(mtlex_specificTranspEnable, 0, 0);
    EXPECT_TRUE(Prepare().empty());
}

TEST_F(TranspTableTest, EachFrameLetsTheLightStrengthTableBeBuiltAgain) {
    AdvancedBlock()->SetValue(mtlex_specificLightsEnable, 0, 1);
    Updated();
    Advanced()->BuildLightStrengthTable(sc);
    ASSERT_TRUE(Advanced()->IsLightStrengthTableBuilt());
    mtl->PrepareSpecificTranspTable(&context);
    EXPECT_FALSE(Advanced()->IsLightStrengthTableBuilt());
}

}  // namespace
}  // namespace lnt4_mtl_update_test
