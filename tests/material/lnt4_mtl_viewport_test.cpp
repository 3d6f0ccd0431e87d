#include "material/lnt4_mtl_viewport.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "frame/ini_handler.h"
#include "frame/module_seams.h"
#include "host/core/interface.h"
#include "host/notify/notify.h"
#include "host/os/file_system.h"
#include "host/pb2/function_publishing.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/shade/checker_map.h"
#include "host/shade/shader_manager.h"
#include "host/shade/std_mtl.h"
#include "material/display_override.h"
#include "material/lnt4_mtl_ex.h"
#include "material/lnt4_zone.h"
#include "tests/material/toon_mtl_fixture.h"

namespace lnt4_mtl_viewport_test {
namespace {

// The outside plug-in that publishes the display override: each function answers its
// value with the status the test sets.
struct PublishedOverride {
    std::array<FPStatus, 4> status{FPS_FAIL, FPS_FAIL, FPS_FAIL, FPS_FAIL};
    int viewportSwitch = 0;
    int renderSwitch = 0;
    std::array<Point3, 4> zoneColors{};
    Point3 hiColor{};
    std::vector<int> askedZoneNumbers;
};
PublishedOverride published;

class OverridePublisher : public FPStaticInterface {
public:
    DECLARE_DESCRIPTOR(OverridePublisher)

protected:
    FPStatus _dispatch_fn(FunctionID fid, TimeValue /*t*/, FPValue& result,
                          FPParams* params) override {
        if (fid == 0) result.Load(TYPE_INT, published.viewportSwitch);
        if (fid == 1) result.Load(TYPE_INT, published.renderSwitch);
        if (fid == 2) {
            const int n = params->params[0].i;
            published.askedZoneNumbers.push_back(n);
            result.Load(TYPE_POINT3, &published.zoneColors[static_cast<std::size_t>(n & 3)]);
        }
        if (fid == 3) result.Load(TYPE_POINT3, &published.hiColor);
        return published.status[static_cast<std::size_t>(fid)];
    }
};
// Registered before the first read looks it up.
// clang-format off
OverridePublisher overridePublisher(
    DisplayOverrideInterfaceId, L"TestDisplayOverride", 0, nullptr, FP_CORE,
    0, L"viewportSwitch", 0, TYPE_INT, 0, 0,
    1, L"renderSwitch", 0, TYPE_INT, 0, 0,
    2, L"zoneColor", 0, TYPE_POINT3, 0, 1,
        L"zone", 0, TYPE_INT,
    3, L"hiColor", 0, TYPE_POINT3, 0, 0,
    p_end);
// clang-format on

class ViewportTest : public material_test::ToonMtlFixture {
protected:
    void SetUp() override {
        ToonMtlFixture::SetUp();
        published = {};
        SetDisplayOverride({});
    }
    void TearDown() override {
        SetDisplayOverride({});
        SetLegacyMode(0);
        ToonMtlFixture::TearDown();
    }
    static void SetLegacyMode(int mode) {
        LintraIni ini;
        std::filesystem::create_directories(host::MapPath(ini.GetPath()).parent_path());
        WriteIniInt(ini, L"Material", L"legacyViewportMode", mode);
        BroadcastNotification(NOTIFY_SYSTEM_PRE_NEW);
    }
    void Update() {
        Interval valid = FOREVER;
        mtl->Update(0, valid);
    }
    IParameterTranslator& Translator() {
        auto* t = static_cast<IParameterTranslator*>(
            mtl->GetInterface(IPARAMETER_TRANSLATOR_INTERFACE_ID));
        EXPECT_NE(t, nullptr);
        return *t;
    }
    // The colour the translator writes, or a sentinel when it answers false.
    std::array<float, 4> ColourOf(const wchar_t* name) {
        std::array<float, 4> v{-1, -1, -1, -1};
        if (!Translator().GetParameterValue(0, name, v.data(),
                                            IParameterTranslator::ShaderParameterTypeColor))
            v = {-2, -2, -2, -2};
        return v;
    }
    float FloatOf(const wchar_t* name) {
        float v = -1.0f;
        return Translator().GetParameterValue(0, name, &v,
                                              IParameterTranslator::ShaderParameterTypeFloat)
                   ? v
                   : -2.0f;
    }
    StdMat* BasicMtl() { return static_cast<StdMat*>(mtl->GetSubMtl(0)); }
};

TEST_F(ViewportTest, LegacyModeShowsTheBasicMaterialsColoursOnlyWhenOneIsSet) {
    BasicMtl()->SetDiffuse(Color(0.1f, 0.2f, 0.3f), 0);
    BasicMtl()->SetShininess(0.7f, 0);
    Color hiColor(1.0f, 0.5f, 0.0f);
    Basic()->SetValue(mtl_hiColor, 0, hiColor);
    Update();
    EXPECT_EQ(GetLegacyViewportMode(), 0);
    EXPECT_EQ(mtl->GetDiffuse(), mtl->Cache().viewportDiffuse);
    EXPECT_EQ(mtl->GetSpecular(), Color(1.0f, 0.5f, 0.0f));
    EXPECT_EQ(mtl->GetAmbient(), Color(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(mtl->GetSelfIllumColorOn());

    SetLegacyMode(1);
    EXPECT_EQ(GetLegacyViewportMode(), 1);
    EXPECT_EQ(mtl->GetDiffuse(), Color(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(mtl->GetAmbient(), BasicMtl()->GetAmbient());
    EXPECT_FLOAT_EQ(mtl->GetShininess(), 0.7f);
    EXPECT_EQ(mtl->GetSelfIllumColorOn(), BasicMtl()->GetSelfIllumColorOn());

    // Without a Basic Material the toon answers stay.
    mtl->SetSubMtl(0, nullptr);
    EXPECT_EQ(mtl->GetDiffuse(), mtl->Cache().viewportDiffuse);
    EXPECT_EQ(mtl->GetXParency(), 0.0f);

    // A settings file without the key keeps the mode.
    LintraIni ini;
    ini.WriteString(L"Material", L"legacyViewportMode", nullptr);
    std::filesystem::remove(host::MapPath(ini.GetPath()));
    BroadcastNotification(NOTIFY_FILE_PRE_OPEN);
    EXPECT_EQ(GetLegacyViewportMode(), 1);
}

TEST_F(ViewportTest, ToonGettersComeFromTheLastUpdate) {
    Basic()->SetValue(mtl_hiGloss, 0, 0);
    Basic()->SetValue(mtl_hiLevel, 0, 50);
    Update();
    EXPECT_FLOAT_EQ(mtl->GetShininess(), 0.01f);
    EXPECT_FLOAT_EQ(mtl->GetShinStr(), 0.5f);
    GetCOREInterface()->SetAmbient(0, Color(0.2f, 0.4f, 0.6f));
    const Color self = mtl->Cache().viewportSelfIllum * 0.4f;
    const Color got = mtl->GetSelfIllumColor();
    EXPECT_NEAR(got.r, self.r, 1e-6f);
    EXPECT_NEAR(got.g, self.g, 1e-6f);
    EXPECT_NEAR(got.b, self.b, 1e-6f);
    EXPECT_EQ(mtl->GetSelfIllum(), 0.0f);
    Interval valid = FOREVER;
    EXPECT_FALSE(mtl->GetTransparencyHint(0, valid));
    BasicMtl()->SetOpacity(0.25f, 0);
    EXPECT_TRUE(mtl->GetTransparencyHint(0, valid));
    EXPECT_FLOAT_EQ(mtl->GetXParency(), 0.75f);
}

TEST_F(ViewportTest, TranslatorAnswersTheNamedValuesOfTheFirstEightZones) {
    Basic()->SetValue(mtl_hiOrient, 0, 9000);
    Basic()->SetValue(mtl_shade, 0, 40.0f);
    Tab<Lnt4Zone*> zones;
    for (int i = 0; i < 10; ++i) {
        Lnt4Zone* zone = NewZone(i * 10.0f, (i + 1) * 10.0f);
        zone->SetZoneColor(Color(i * 0.1f, 0.5f, 0.0f), 0);
        zones.Append(1, &zone);
    }
    mtl->SetZones(zones);
    Update();
    EXPECT_FLOAT_EQ(FloatOf(L"hiOrient"), 50.0f);
    EXPECT_NEAR(FloatOf(L"baseShading"), 0.4f, 1e-6f);
    EXPECT_FLOAT_EQ(FloatOf(L"zonePosMin3"), 0.3f);
    EXPECT_FLOAT_EQ(FloatOf(L"zonePosMax7"), 0.8f);
    EXPECT_EQ(ColourOf(L"zoneColor2"), (std::array<float, 4>{0.2f, 0.5f, 0.0f, 1.0f}));
    for (const wchar_t* name :
         {L"zoneColor8", L"zonePosMin9", L"zoneColor", L"zoneColor03", L"noSuchValue"})
        EXPECT_EQ(FloatOf(name), -2.0f) << name;
    // Textures are not shown: no zone map blends.
    EXPECT_EQ(FloatOf(L"zoneMapBlend0"), 0.0f);
}

TEST_F(ViewportTest, MapAmountsCountOnlyWithTheirSwitchAndMap) {
    Basic()->SetValue(mtl_bumpAmount, 0, 40);
    Basic()->SetValue(mtl_reflecAmount, 0, 60);
    Lnt4Zone* zone = mtl->GetZone(0);
    ASSERT_NE(zone, nullptr);
    zone->GetParamBlock(0)->SetValue(zone_mapOpacity, 0, 50.0f);
    zone->GetParamBlock(0)->SetValue(zone_mapEnable, 0, 1);
    Update();
    for (const wchar_t* name :
         {L"bumpAmount", L"reflecAmount", L"gradOffsetAmount", L"zoneMapBlend0"})
        EXPECT_EQ(FloatOf(name), 0.0f) << name;
    EXPECT_FLOAT_EQ(FloatOf(L"opacity"), 1.0f);

    mtl->SetSubTexmap(3, host::NewCheckerMap());  // switches bump on
    mtl->SetSubTexmap(4, host::NewCheckerMap());  // switches the reflection on
    zone->SetZoneSubTexmap(0, host::NewCheckerMap());
    mtl->SetSubTexmap(mtl->NumSubTexmaps() - 1, host::NewCheckerMap());  // and the offset
    mtl->GetReference(Lnt4Mtl::REF_ADVANCED_MTL)
        ->GetParamBlock(0)
        ->SetValue(mtlex_gradOffsetAmount, 0, 30);
    BasicMtl()->SetOpacity(0.25f, 0);
    Update();
    EXPECT_FLOAT_EQ(FloatOf(L"bumpAmount"), 0.4f);
    EXPECT_FLOAT_EQ(FloatOf(L"gradOffsetAmount"), 0.3f);
    EXPECT_FLOAT_EQ(FloatOf(L"opacity"), 0.25f);
    // The reflection and the zone maps show only while the viewport shows maps.
    EXPECT_EQ(FloatOf(L"reflecAmount"), 0.0f);
    EXPECT_EQ(FloatOf(L"zoneMapBlend0"), 0.0f);
    mtl->SetMtlFlag(MTL_TEX_DISPLAY_ENABLED);
    EXPECT_FLOAT_EQ(FloatOf(L"reflecAmount"), 0.6f);
    EXPECT_FLOAT_EQ(FloatOf(L"zoneMapBlend0"), 0.5f);

    Basic()->SetValue(mtl_bumpEnable, 0, 0);
    Basic()->SetValue(mtl_reflecEnable, 0, 0);
    zone->GetParamBlock(0)->SetValue(zone_mapEnable, 0, 0);
    Update();
    for (const wchar_t* name : {L"bumpAmount", L"reflecAmount", L"zoneMapBlend0"})
        EXPECT_EQ(FloatOf(name), 0.0f) << name;
}

TEST_F(ViewportTest, AMissingZoneReadsAsAnEmptyBlackZone) {
    Tab<Lnt4Zone*> zones;
    Lnt4Zone* only = NewZone(0.0f, 100.0f);
    zones.Append(1, &only);
    mtl->SetZones(zones);
    Update();
    EXPECT_EQ(ColourOf(L"zoneColor5"), (std::array<float, 4>{0.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_FLOAT_EQ(FloatOf(L"zonePosMin5"), 1.0f);
    EXPECT_FLOAT_EQ(FloatOf(L"zonePosMax5"), 1.0f);
    EXPECT_FLOAT_EQ(FloatOf(L"zoneBlendAmount5"), 0.0f);
    int type = -1;
    ASSERT_TRUE(Translator().GetParameterValue(0, L"zoneBlendType5", &type,
                                               IParameterTranslator::ShaderParameterTypeInt));
    EXPECT_EQ(type, 0);
}

TEST_F(ViewportTest, TheViewportOverrideReplacesZoneAndHighlightColours) {
    DisplayOverride values;
    values.viewportSwitch = 1;
    values.zoneColors = {Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1), Color(1, 1, 0)};
    values.hiColor = Color(0, 1, 1);
    SetDisplayOverride(values);
    Update();
    EXPECT_EQ(ColourOf(L"zoneColor1"), (std::array<float, 4>{0, 1, 0, 1}));
    // Zones beyond the fourth take the fourth colour, existing or not.
    EXPECT_EQ(ColourOf(L"zoneColor4"), (std::array<float, 4>{1, 1, 0, 1}));
    EXPECT_EQ(ColourOf(L"zoneColor5"), (std::array<float, 4>{1, 1, 0, 1}));
    EXPECT_EQ(ColourOf(L"hiColor"), (std::array<float, 4>{0, 1, 1, 1}));
    EXPECT_FLOAT_EQ(FloatOf(L"zoneBlendAmount6"), 1.0f);
    EXPECT_FLOAT_EQ(FloatOf(L"hiAlpha"), 1.0f);
    std::wstring name = L"unchanged";
    // The first zone's colour map is sub-map 5: under the override it feeds no input.
    EXPECT_TRUE(Translator().GetShaderInputParameterName(IParameterTranslator::SubTexmap, 5, name));
    EXPECT_EQ(name, L"");
}

TEST_F(ViewportTest, ShaderInputsNameTheReflectionZoneAndGradationOffsetMaps) {
    std::wstring name;
    auto input = [&](int index) {
        name = L"-";
        return Translator().GetShaderInputParameterName(IParameterTranslator::SubTexmap, index,
                                                        name)
                   ? name
                   : std::wstring(L"(none)");
    };
    const int last = mtl->NumSubTexmaps() - 1;  // four default zones without strokes
    EXPECT_EQ(input(4), L"(none)");
    EXPECT_EQ(input(6), L"(none)");
    mtl->SetMtlFlag(MTL_TEX_DISPLAY_ENABLED);
    EXPECT_EQ(input(0), L"(none)");
    EXPECT_EQ(input(4), L"reflecMap");
    EXPECT_EQ(input(5), L"zoneMap0");
    EXPECT_EQ(input(8), L"zoneMap3");
    EXPECT_EQ(input(last), L"gradOffsetMap");
    EXPECT_EQ(input(last + 1), L"(none)");
    EXPECT_FALSE(
        Translator().GetShaderInputParameterName(IParameterTranslator::SubMaterial, 0, name));
}

TEST_F(ViewportTest, ShadingModelSwitchesTheHardwareFlagAndRedrawsOnlyOnAChange) {
    auto* shading = static_cast<IMaterialViewportShading*>(
        mtl->GetInterface(IMATERIAL_VIEWPORT_SHADING_INTERFACE_ID));
    ASSERT_NE(shading, nullptr);
    EXPECT_EQ(shading->GetSupportedMapLevels(), 100);
    EXPECT_EQ(shading->GetCurrentShadingModel(), IMaterialViewportShading::Standard);
    const int redraws = host::ViewportRedrawCount();
    EXPECT_TRUE(shading->SetCurrentShadingModel(IMaterialViewportShading::Standard));
    EXPECT_EQ(host::ViewportRedrawCount(), redraws);
    EXPECT_TRUE(shading->SetCurrentShadingModel(IMaterialViewportShading::Hardware));
    EXPECT_TRUE(mtl->TestMtlFlag(MTL_HW_MAT_ENABLED));
    EXPECT_EQ(host::ViewportRedrawCount(), redraws + 1);
    EXPECT_TRUE(shading->SetCurrentShadingModel(IMaterialViewportShading::Standard));
    EXPECT_FALSE(mtl->TestMtlFlag(MTL_HW_MAT_ENABLED));
}

TEST_F(ViewportTest, TheShaderManagerIsMadeOnceAndGivenBackWithTheMaterial) {
    const int before = host::LiveShaderManagerCount();
    auto* manager = static_cast<IShaderManager*>(mtl->GetInterface(ISHADER_MANAGER_INTERFACE_ID));
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetShaderType(), 1);
    EXPECT_EQ(manager->GetShaderClassName(), L"Lintra_4_0");
    EXPECT_EQ(manager->GetShaderFile(), L"");
    EXPECT_EQ(manager->GetOwner(), mtl);
    EXPECT_EQ(mtl->GetInterface(ISHADER_MANAGER_INTERFACE_ID), manager);
    EXPECT_EQ(host::LiveShaderManagerCount(), before + 1);
    held.clear();
    EXPECT_EQ(host::LiveShaderManagerCount(), before);
}

TEST_F(ViewportTest, OnlyValuesPublishedWithSuccessReplaceTheOverride) {
    published.viewportSwitch = 1;
    published.renderSwitch = 1;
    published.zoneColors = {Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1), Point3(1, 1, 1)};
    published.hiColor = Point3(0.5f, 0.5f, 0.5f);
    published.status = {FPS_OK, FPS_FAIL, FPS_OK, FPS_FAIL};
    BroadcastNotification(NOTIFY_PRE_RENDER);
    const DisplayOverride& d = GetDisplayOverride();
    EXPECT_EQ(d.viewportSwitch, 1);
    EXPECT_EQ(d.renderSwitch, 0);
    EXPECT_EQ(d.zoneColors[2], Color(0, 0, 1));
    EXPECT_EQ(d.hiColor, Color(0, 0, 0));
    EXPECT_EQ(published.askedZoneNumbers, (std::vector<int>{0, 1, 2, 3}));
    // A shader manager request reads them again.
    published.status = {FPS_OK, FPS_OK, FPS_FAIL, FPS_OK};
    published.viewportSwitch = 0;
    mtl->GetInterface(ISHADER_MANAGER_INTERFACE_ID);
    EXPECT_EQ(d.viewportSwitch, 0);
    EXPECT_EQ(d.renderSwitch, 1);
    EXPECT_EQ(d.hiColor, Color(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(d.zoneColors[2], Color(0, 0, 1));
}

}  // namespace
}  // namespace lnt4_mtl_viewport_test
