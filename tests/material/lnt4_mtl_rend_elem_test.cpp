#include "material/lnt4_mtl_rend_elem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "frame/mem_ini_handler.h"
#include "frame/module_seams.h"
#include "host/core/interface.h"
#include "host/notify/notify.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_map2.h"
#include "host/ref/hold.h"
#include "host/render/effect_param_dlg.h"
#include "host/render/host_render_element_mgr.h"
#include "host/render/render_element.h"
#include "host/render/render_global_context.h"
#include "host/shade/default_shade_context.h"
#include "host/shade/illum_params.h"
#include "host/shade/shade_output.h"
#include "host/testkit/host_fixture.h"
#include "host/ui/custom_controls.h"
#include "host/win/button.h"
#include "host/win/combo_box.h"
#include "host/win/dialog.h"
#include "host/win/win_api.h"
#include "material/lnt4_mtl_rend_elem_dlg_proc.h"
#include "tests/frame/plugin_test_env.h"
#include "tests/frame/render_element_rollout_fixture.h"

namespace lnt4_mtl_rend_elem_test {
namespace {

Lnt4MtlRendElem* NewElement() {
    return static_cast<Lnt4MtlRendElem*>(GetLnt4MtlRendElemDesc()->Create(FALSE));
}

// Held as the render element manager holds an element, so it goes with the test.
class MtlElementTest : public ::testing::Test {
protected:
    void SetUp() override {
        element = NewElement();
        host::RenderElementManager()->AddRenderElement(element);  // the manager owns it
    }
    void TearDown() override {
        host::RenderElementManager()->RemoveAllRenderElements();
        host::ClearUndo();
    }
    IParamBlock2* Block() { return element->GetParamBlock(0); }
    void Set(ParamID id, int value, int entry = 0) { Block()->SetValue(id, 0, value, entry); }
    // Only the listed zone IDs (1 to 8) of a switch table stay on.
    void OnlyZones(ParamID table, std::initializer_list<int> ids) {
        for (int i = 0; i < Lnt4MtlRendElem::ZoneIdCount; ++i)
            Set(table, 0, i);
        for (int id : ids)
            Set(table, 1, id - 1);
    }
    // As the render does before each frame.
    void PreRenderFrame(TimeValue t = 0) {
        RenderGlobalContext gc;
        gc.time = t;
        BroadcastNotification(NOTIFY_PRE_RENDERFRAME, &gc);
    }

    Lnt4MtlRendElem* element = nullptr;
};

TEST_F(MtlElementTest, ANewElementIsNamedAfterTheEffectAndAnswersItsShadeUserPart) {
    EXPECT_STREQ(element->ElementName(), L"Lintra 4 Material");
    EXPECT_STREQ(element->GetName(), L"Lintra 4 Material");
    EXPECT_EQ(element->GetInterface(IREND_ELEM_INTERFACE), static_cast<IRenderElement*>(element));
    EXPECT_EQ(GetMtlShadeUser(element), static_cast<Lnt4MtlShadeUser*>(element));
    EXPECT_EQ(Block()->GetInt(mtlelem_matID), 1);
    EXPECT_EQ(Block()->Count(mtlelem_colorZoneID), 8);
    EXPECT_EQ(Block()->Count(mtlelem_alphaZoneID), 8);
    // Nothing is cached before the first frame: the element wants no sample.
    EXPECT_FALSE(element->IsTarget(1, 0));
}

TEST_F(MtlElementTest, TargetsFollowTheSelectionKindAndTheSwitch) {
    Set(mtlelem_matID, 3);
    Set(mtlelem_objID, 7);
    struct Case {
        const char* name;
        int selectType;
        bool enabled;
        int mtlId, nodeId;
        bool target;
    };
    const Case cases[] = {
        {"material ID matches", 0, true, 3, 0, true},
        {"the object ID is ignored by material", 0, true, 3, 7, true},
        {"another material ID", 0, true, 7, 7, false},
        {"object ID matches", 1, true, 0, 7, true},
        {"the material ID is ignored by object", 1, true, 3, 3, false},
        {"a disabled element", 0, false, 3, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set(mtlelem_selectType, c.selectType);
        element->SetEnabled(c.enabled);
        PreRenderFrame();
        EXPECT_EQ(element->IsTarget(c.mtlId, c.nodeId), c.target);
    }
}

TEST_F(MtlElementTest, ColourWeightsCoverUntickedNeighboursUnlessZoneShapesAreKept) {
    const float w[] = {0.2f, 0.3f, 0.5f};
    const int ids[] = {0, 1, 2};  // zone IDs 1, 2, 3
    struct Case {
        const char* name;
        std::initializer_list<int> ticked;
        bool keepShapes;
        float expected[3];
    };
    const Case cases[] = {
        {"only zone 2 ticked", {2}, false, {0.0f, 1.0f, 0.0f}},
        {"only zone 2 ticked, shapes kept", {2}, true, {0.0f, 0.3f, 0.0f}},
        {"zones 1 and 3: zone 2 goes to zone 1", {1, 3}, false, {0.5f, 0.0f, 0.5f}},
        {"zone 3 covers those before it", {3}, false, {0.0f, 0.0f, 1.0f}},
        {"nothing ticked takes every weight", {}, false, {0.2f, 0.3f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnlyZones(mtlelem_colorZoneID, c.ticked);
        Set(mtlelem_colorZoneBG, c.keepShapes ? 1 : 0);
        PreRenderFrame();
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(element->GetColorWeight(0, 0, i, 3, w, ids), c.expected[i], 1e-6f) << i;
    }
}

TEST_F(MtlElementTest, ZoneIdsOutsideOneToEightMatchNoSwitch) {
    const float w[] = {0.25f, 0.75f};
    const int ids[] = {-1, 8};
    OnlyZones(mtlelem_colorZoneID, {1, 2, 3, 4, 5, 6, 7, 8});
    Set(mtlelem_colorZoneID, 0, 7);
    PreRenderFrame();
    EXPECT_EQ(element->GetColorWeight(0, 0, 0, 2, w, ids), 0.0f);
    EXPECT_EQ(element->GetColorWeight(0, 0, 1, 2, w, ids), 0.0f);
    EXPECT_EQ(element->GetAlphaWeight(0, 0, 0, 2, w, ids), 0.0f);
    EXPECT_EQ(element->GetAlphaWeight(0, 0, 1, 2, w, ids), 0.0f);
}

TEST_F(MtlElementTest, ExcludedIdsLoseTheirAlphaButKeepTheirColour) {
    const float w[] = {0.4f, 0.6f};
    const int ids[] = {0, 1};
    Set(mtlelem_exaMatidEnable, 1);
    Set(mtlelem_exaMatid, 2);
    Set(mtlelem_exaObjidEnable, 1);
    Set(mtlelem_exaObjid, 5);
    struct Case {
        const char* name;
        int selectType;
        int mtlId, nodeId;
        float alpha;
    };
    // Selecting by object ID a material ID is left out, and the reverse.
    const Case cases[] = {
        {"by object: excluded material", 1, 2, 9, 0.0f},
        {"by object: the object exclusion does not apply", 1, 3, 5, 0.6f},
        {"by material: excluded object", 0, 2, 5, 0.0f},
        {"by material: the material exclusion does not apply", 0, 2, 4, 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set(mtlelem_selectType, c.selectType);
        PreRenderFrame();
        EXPECT_FLOAT_EQ(element->GetAlphaWeight(c.mtlId, c.nodeId, 1, 2, w, ids), c.alpha);
        EXPECT_FLOAT_EQ(element->GetColorWeight(c.mtlId, c.nodeId, 1, 2, w, ids), 0.6f);
    }
    // Without an exclusion (-1) a sample without a node (object ID -1) keeps its alpha.
    Set(mtlelem_exaObjidEnable, 0);
    PreRenderFrame();
    EXPECT_FLOAT_EQ(element->GetAlphaWeight(2, -1, 1, 2, w, ids), 0.6f);
    // Unticked zone IDs have no alpha while any is ticked.
    OnlyZones(mtlelem_alphaZoneID, {1});
    PreRenderFrame();
    EXPECT_FLOAT_EQ(element->GetAlphaWeight(0, 0, 0, 2, w, ids), 0.4f);
    EXPECT_EQ(element->GetAlphaWeight(0, 0, 1, 2, w, ids), 0.0f);
}

TEST_F(MtlElementTest, SwitchesReachTheShadeUserAnswers) {
    Set(mtlelem_colorHi, 0);
    Set(mtlelem_colorStroke, 0);
    Set(mtlelem_alphaStrokeOnly, 1);
    Set(mtlelem_backgroundColorEnable, 1);
    Color backgroundColor(0.1f, 0.2f, 0.3f);
    Block()->SetValue(mtlelem_backgroundColor, 0, backgroundColor);
    OnlyZones(mtlelem_alphaZoneID, {});
    PreRenderFrame();
    EXPECT_FALSE(element->UseHighlightColor());
    EXPECT_TRUE(element->UseHighlightAlpha());
    EXPECT_FALSE(element->UseStrokeColor());
    EXPECT_TRUE(element->UseStrokeAlpha());
    EXPECT_TRUE(element->UseZoneColor());
    EXPECT_FALSE(element->UseZoneAlpha());
    EXPECT_TRUE(element->UseZoneMapColor());
    EXPECT_FALSE(element->UseZoneMapAlpha());
    EXPECT_TRUE(element->UseReflection());
    EXPECT_TRUE(element->UseBackgroundColor());
    EXPECT_EQ(element->GetBackgroundColor(), Color(0.1f, 0.2f, 0.3f));
}

TEST_F(MtlElementTest, ABlockChangeEmptiesTheCacheAndAFrameInsideItsValidityKeepsIt) {
    Set(mtlelem_matID, 4);
    PreRenderFrame(0);
    ASSERT_TRUE(element->IsTarget(4, 0));
    // Nothing is animated: the cache holds for every later frame until the block changes.
    Set(mtlelem_matID, 6);
    EXPECT_TRUE(element->IsTarget(4, 0));
    PreRenderFrame(160);
    EXPECT_TRUE(element->IsTarget(6, 0));
    EXPECT_FALSE(element->IsTarget(4, 0));
}

TEST_F(MtlElementTest, OtherSurfacesGetTheBackgroundWithAlphaZero) {
    element->SetShadeOutputIndex(1);
    ShadeOutput out(2);
    struct SampleContext : host::DefaultShadeContext {
    } sc;
    sc.out = out;
    IllumParams illum;
    element->PostIllum(sc, illum);
    EXPECT_EQ(sc.out.ElementVal(1), AColor(0, 0, 0, 0));
    Set(mtlelem_backgroundColorEnable, 1);
    Color backgroundColor(0.5f, 0.25f, 1.0f);
    Block()->SetValue(mtlelem_backgroundColor, 0, backgroundColor);
    element->PostIllum(sc, illum);
    EXPECT_EQ(sc.out.ElementVal(1), AColor(0.5f, 0.25f, 1.0f, 0.0f));
    EXPECT_EQ(sc.out.ElementVal(0), AColor(0, 0, 0, 0));
}

// The element's rollout in the render dialog, driven through its controls.
class MtlElementRolloutTest
    : public frame_test::RenderElementRolloutFixture<Lnt4MtlRendElem, Lnt4MtlRendElemDlgProc> {
protected:
    MemIniHandler& PresetList() override { return GetMtlElementPresetList(); }
    Lnt4MtlRendElem* MakeElement() override { return NewElement(); }
};

TEST_F(MtlElementRolloutTest, RadiosSelectTheIdKindInOneUndoStepAndEnableItsControls) {
    Open();
    EXPECT_EQ(element->GetDialogProc(), proc);
    EXPECT_EQ(IsDlgButtonChecked(proc->Window(), 1178), BST_CHECKED);
    // Material ID spinner and the object-ID exclusion; not the object ones.
    EXPECT_TRUE(Enabled(1180));
    EXPECT_TRUE(Enabled(1198));
    EXPECT_FALSE(Enabled(1182));
    EXPECT_FALSE(Enabled(1191));

    host::ClearUndo();
    Click(1178);  // already selected: no step
    EXPECT_TRUE(host::UndoStepLabels().empty());
    Click(1179);
    EXPECT_EQ(Block()->GetInt(mtlelem_selectType), 1);
    EXPECT_EQ(host::UndoStepLabels(), (std::vector<std::wstring>{L"Param Change"}));
    EXPECT_TRUE(Enabled(1182));
    EXPECT_TRUE(Enabled(1191));
    EXPECT_FALSE(Enabled(1180));
    EXPECT_FALSE(Enabled(1198));

    // Undo puts the radios and the enabled controls back.
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(Block()->GetInt(mtlelem_selectType), 0);
    EXPECT_EQ(IsDlgButtonChecked(proc->Window(), 1178), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(proc->Window(), 1179), BST_UNCHECKED);
    EXPECT_TRUE(Enabled(1180));
}

TEST_F(MtlElementRolloutTest, AlphaOnlySwitchesNeedAZoneIdWithAlpha) {
    Open();
    EXPECT_TRUE(Enabled(1213));
    const int alphaBoxes[] = {1192, 1193, 1194, 1195, 1209, 1210, 1211, 1212};
    for (int id : alphaBoxes)
        Click(id);
    EXPECT_FALSE(Enabled(1213));
    EXPECT_FALSE(Enabled(1208));
    Click(1211);
    EXPECT_EQ(Block()->GetInt(mtlelem_alphaZoneID, 0, 6), 1);
    EXPECT_TRUE(Enabled(1213));
    EXPECT_TRUE(Enabled(1208));
}

TEST_F(MtlElementRolloutTest, PresetsCarryTheOutputsButNeverTheNameSwitchOrBitmap) {
    Open();
    Click(1179);
    Click(1184);  // colour highlight off
    Click(1206);  // colour zone 8 off
    AddPreset(L"Objects");
    MemIniHandler onDisk;
    ASSERT_TRUE(onDisk.LoadFromFile(GetMtlElementPresetList().GetPath()));
    for (const wchar_t* key : {L"selectType", L"colorHi", L"colorZoneID_tab7", L"exaObjid"})
        EXPECT_NE(onDisk.FindKey(L"Objects", key), nullptr) << key;
    for (const wchar_t* key : {L"enabled", L"filterOn", L"elementName", L"bitmap"})
        EXPECT_EQ(onDisk.FindKey(L"Objects", key), nullptr) << key;
    Close();

    Lnt4MtlRendElem* other = NewElement();
    host::RenderElementManager()->AddRenderElement(other);
    other->SetElementName(L"Kept");
    other->SetEnabled(FALSE);
    element = other;
    Open();
    host::ClearUndo();
    ASSERT_TRUE(host::SelectComboItem(Item(PresetDlgProc::PresetComboId), 0));
    EXPECT_EQ(host::UndoStepLabels(), (std::vector<std::wstring>{L"Param Change"}));
    EXPECT_EQ(Block()->GetInt(mtlelem_selectType), 1);
    EXPECT_EQ(Block()->GetInt(mtlelem_colorHi), 0);
    EXPECT_EQ(Block()->GetInt(mtlelem_colorZoneID, 0, 7), 0);
    EXPECT_STREQ(other->ElementName(), L"Kept");
    EXPECT_FALSE(other->IsEnabled());
    // The applied preset shows in the radios and the enabled controls.
    EXPECT_EQ(IsDlgButtonChecked(proc->Window(), 1179), BST_CHECKED);
    EXPECT_TRUE(Enabled(1182));
}

}  // namespace
}  // namespace lnt4_mtl_rend_elem_test
