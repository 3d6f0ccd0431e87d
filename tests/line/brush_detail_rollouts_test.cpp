#include "line/brush_detail_rollouts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frame/cap_data_holder.h"
#include "frame/curve_ini.h"
#include "frame/ini_handler.h"
#include "frame/mem_ini_handler.h"
#include "frame/param_ini.h"
#include "frame/reference_holder.h"
#include "frame/sub_object_editor.h"
#include "host/core/interface.h"
#include "host/core/macro_recorder.h"
#include "host/gdi/gdi_api.h"
#include "host/os/file_system.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/ref/hold.h"
#include "host/shade/checker_map.h"
#include "host/shade/curve_ctl.h"
#include "host/testkit/host_fixture.h"
#include "host/ui/cust_button.h"
#include "host/ui/custom_controls.h"
#include "host/ui/host_dialogs.h"
#include "host/win/button.h"
#include "host/win/combo_box.h"
#include "host/win/message_box.h"
#include "host/win/message_pump.h"
#include "host/win/win_api.h"
#include "line/brush_preset_lists.h"
#include "line/lnt4_brush.h"
#include "line/lnt4_brush_detail.h"
#include "tests/frame/plugin_test_env.h"
#include "tests/line/preview_golden.h"

namespace brush_detail_rollouts_test {
namespace {

const auto* const pluginEnvironment =
    ::testing::AddGlobalTestEnvironment(new PluginTestEnvironment);  // gtest owns it

using Refs = Lnt4BrushDetailRefsDef;
constexpr int Basic = Refs::BasicBlockRef;
constexpr int Stroke = Refs::StrokeBlockRef;
constexpr int Noise = Refs::NoiseBlockRef;
constexpr int SizeReduction = Refs::SizeReductionBlockRef;
constexpr int AlphaReduction = Refs::AlphaReductionBlockRef;
constexpr int ColorRange = Refs::ColorRangeBlockRef;

// Brush details in their floating editors, held as a scene holds them.
class BrushDetailRolloutTest : public host::HostFixture {
protected:
    void SetUp() override {
        GetCOREInterface()->GetMAXHWnd();
        host::RegisterCustomControls();
        HostFixture::SetUp();
        // The previews' timers run on the host's fake clock, which the tests advance.
        host::AdvanceClock(0);
        // The folders are made on first use, which was in an earlier test's root.
        for (const wchar_t* file :
             {GetBrushIniHandler()->GetPath(), GetBrushPresetList().GetPath()})
            std::filesystem::create_directories(host::MapPath(file).parent_path());
        GetBrushPresetList().Clear();
        GetStrokePresetList().Clear();
        for (ParamBlockDesc2* desc : GetLnt4BrushDetailBlockDescs())
            for (int i = 0; i < desc->Count(); ++i)
                savedDefaults.push_back(*desc->GetParamDefByIndex(i));
        detail = Make();
    }
    void TearDown() override {
        for (ReferenceTarget* object : objects)
            DestroySubObjectEditors(dynamic_cast<BrushModelessDlgUser*>(object));
        host::PumpMessages();
        GetCaPDataHolder().Clear();
        host::ClearUndo();
        scene.SetCount(0);
        host::ClearHostDialogScripts();
        // Make Default changes the defaults of the whole process.
        std::size_t k = 0;
        for (ParamBlockDesc2* desc : GetLnt4BrushDetailBlockDescs())
            for (int i = 0; i < desc->Count(); ++i)
                *desc->GetParamDefByIndex(i) = savedDefaults[k++];
        HostFixture::TearDown();
    }
    Lnt4BrushDetail* Make() {
        auto* made = new Lnt4BrushDetail();
        objects.push_back(made);
        scene.SetReferenceList(objects);
        return made;
    }
    // Opens the detail's editor with its six rollouts.
    static void Open(Lnt4BrushDetail* d) {
        ShowSubObjectEditor(d, d);
        host::PumpMessages();
        ASSERT_NE(d->GetOpenRollout(ColorRange), nullptr);
    }
    static IParamMap2* Map(Lnt4BrushDetail* d, int block) {
        return d->GetParamBlock(block)->GetMap(0);
    }
    static HWND Item(Lnt4BrushDetail* d, int block, int id) {
        return GetDlgItem(Map(d, block)->GetHWnd(), id);
    }
    static bool Enabled(Lnt4BrushDetail* d, int block, int id) {
        return IsWindowEnabled(Item(d, block, id)) != FALSE;
    }
    static void Click(Lnt4BrushDetail* d, int block, int id) {
        ASSERT_TRUE(host::ClickButton(Item(d, block, id)));
    }
    static void ClickMapButton(Lnt4BrushDetail* d, int block, int id) {
        ASSERT_TRUE(host::ClickCustButton(Item(d, block, id)));
    }
    static void SetType(Lnt4BrushDetail* d, int type) {
        theHold.Suspend();
        d->SetType(type, 0);
        theHold.Resume();
    }
    static IParamBlock2* Block(Lnt4BrushDetail* d, int block) { return d->GetParamBlock(block); }
    // A change made in code, outside any undo step.
    template <typename T>
    static void Set(Lnt4BrushDetail* d, int block, ParamID id, T value) {
        theHold.Suspend();
        Block(d, block)->SetValue(id, 0, value);
        theHold.Resume();
    }
    static void SetMiddleY(ICurve* curve, float y) {
        CurvePoint point = curve->GetPoint(0, 1);
        point.p.y = y;
        theHold.Suspend();
        curve->SetPoint(0, 1, &point, FALSE, FALSE);
        theHold.Resume();
    }

    ReferenceHolder<ReferenceTarget> scene;
    std::vector<ReferenceTarget*> objects;
    Lnt4BrushDetail* detail = nullptr;
    std::vector<ParamDef> savedDefaults;
};

TEST_F(BrushDetailRolloutTest, TheTypeComboNamesTheThreeTypesAndChoosingOneIsOneUndoStep) {
    Open(detail);
    HWND combo = Item(detail, Basic, Lnt4BrushDetailBasicDlgProc::TypeComboId);
    ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 3);
    std::vector<std::wstring> names;
    for (int i = 0; i < 3; ++i) {
        wchar_t text[64] = {};
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        names.push_back(text);
    }
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Normal", L"Multiple", L"Simple"}));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);  // a new detail is Simple

    ASSERT_TRUE(host::SelectComboItem(combo, 1));
    EXPECT_EQ(detail->GetType(0), 1);
    EXPECT_EQ(host::UndoStepLabels(), (std::vector<std::wstring>{L"Param Change"}));
    ASSERT_TRUE(host::SelectComboItem(combo, 1));  // the same type again: no step
    EXPECT_EQ(host::UndoStepLabels().size(), 1u);
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(detail->GetType(0), 2);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
}

TEST_F(BrushDetailRolloutTest, BrushTypeEnablesTheTipLayoutAndTheStrokeTypes) {
    Open(detail);
    struct Case {
        int type;
        bool layout;  // multiple-tip layout: size, spacing, antialiasing
        bool shape;   // groove, reduction, tip map
    };
    // Type 3 has no entry; it draws as Simple and enables as Simple.
    for (const Case& c : {Case{0, false, true}, Case{1, true, true}, Case{2, false, false},
                          Case{3, false, false}, Case{1, true, true}}) {
        SCOPED_TRACE(c.type);
        theHold.Suspend();
        detail->SetType(c.type, 0);
        theHold.Resume();
        for (int id :
             {1113, 1114, 1109, 1110, 1111, 1112, 1126, 1127, 1130, 1131, 1128, 1129, 1119, 1120})
            EXPECT_EQ(Enabled(detail, Basic, id), c.layout) << id;
        for (int id : {1103, 1104, 1105, 1106, 1121, 1122, 1123, 1124, 1091, 1092, 1093,
                       Lnt4BrushDetailBasicDlgProc::MapButtonId})
            EXPECT_EQ(Enabled(detail, Basic, id), c.shape) << id;
        for (int id : {1115, 1116, 1097, 1098, 1117, 1118, 1101, 1102})
            EXPECT_TRUE(Enabled(detail, Basic, id)) << id;
        for (int id : Lnt4BrushDetailStrokeDlgProc::StrokeTypeIds)
            EXPECT_EQ(Enabled(detail, Stroke, id), c.type != 2) << id;
    }
}

TEST_F(BrushDetailRolloutTest, StrokeStyleEnablesDashesAndTheRadioGroupsFollowTheBlock) {
    SetType(detail, 0);  // a Simple brush has no stroke types
    Open(detail);
    const auto& styles = Lnt4BrushDetailStrokeDlgProc::StrokeStyleIds;
    EXPECT_EQ(IsDlgButtonChecked(Map(detail, Stroke)->GetHWnd(), styles[0]), BST_CHECKED);
    for (int id : {1030, 1031, 1032, 1033, 1088, 1089, 1090, 1091})
        EXPECT_FALSE(Enabled(detail, Stroke, id)) << id;

    Click(detail, Stroke, styles[1]);
    EXPECT_EQ(detail->GetStrokeStyle(0), 1);
    EXPECT_EQ(host::UndoStepLabels(), (std::vector<std::wstring>{L"Param Change"}));
    for (int id : {1030, 1031, 1032, 1033, 1088, 1089, 1090, 1091})
        EXPECT_TRUE(Enabled(detail, Stroke, id)) << id;
    EXPECT_TRUE(Enabled(detail, Stroke, 1034));  // the size randomness never depends on it

    HWND window = Map(detail, Stroke)->GetHWnd();
    Click(detail, Stroke, Lnt4BrushDetailStrokeDlgProc::StrokeTypeIds[2]);
    Click(detail, Stroke, Lnt4BrushDetailStrokeDlgProc::LoopDirectionIds[0]);
    EXPECT_EQ(detail->GetStrokeType(0), 2);
    EXPECT_EQ(detail->GetStrokeLoopDirection(0), 0);
    Click(detail, Stroke, Lnt4BrushDetailStrokeDlgProc::LoopDirectionIds[0]);  // unchanged
    EXPECT_EQ(host::UndoStepLabels().size(), 3u);

    // Values from elsewhere: each button shows selected exactly at its position, and a
    // value without a button selects none.
    theHold.Suspend();
    detail->SetStrokeStyle(2, 0);
    detail->SetStrokeType(1, 0);
    theHold.Resume();
    for (int id : styles)
        EXPECT_EQ(IsDlgButtonChecked(window, id), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(window, Lnt4BrushDetailStrokeDlgProc::StrokeTypeIds[1]),
              BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(window, Lnt4BrushDetailStrokeDlgProc::StrokeTypeIds[2]),
              BST_UNCHECKED);
}

TEST_F(BrushDetailRolloutTest, TheNoiseSwitchEnablesEveryOtherDistortionControl) {
    Open(detail);
    const std::vector<int> others = {
        1084, 1085, 1086, 1032, 1033, 1034, 1035, 1092,
        1093, 1094, 1095, 1096, 1097, 1098, 1099, Lnt4BrushDetailNoiseDlgProc::MapButtonId};
    for (int id : others)
        EXPECT_FALSE(Enabled(detail, Noise, id)) << id;
    Click(detail, Noise, 1102);
    EXPECT_EQ(Block(detail, Noise)->GetInt(brushdetail_noiseEnable), 1);
    for (int id : others)
        EXPECT_TRUE(Enabled(detail, Noise, id)) << id;
    EXPECT_TRUE(Enabled(detail, Noise, 1102));
    Set(detail, Noise, brushdetail_noiseEnable, 0);
    for (int id : others)
        EXPECT_FALSE(Enabled(detail, Noise, id)) << id;
    EXPECT_TRUE(Enabled(detail, Noise, 1102));
}

TEST_F(BrushDetailRolloutTest, MapButtonsPutTheBrowsersPickIntoTheSubMapAndCancelChangesNothing) {
    SetType(detail, 0);  // a Simple brush has no tip map
    Open(detail);
    auto* checker = new host::CheckerMap();
    host::ScriptMaterialBrowser(std::nullopt);
    ClickMapButton(detail, Basic, Lnt4BrushDetailBasicDlgProc::MapButtonId);
    EXPECT_EQ(detail->GetSubTexmap(0), nullptr);
    EXPECT_TRUE(host::UndoStepLabels().empty());
    host::ScriptMaterialBrowser(checker);
    ClickMapButton(detail, Basic, Lnt4BrushDetailBasicDlgProc::MapButtonId);
    EXPECT_EQ(detail->GetSubTexmap(0), checker);
    EXPECT_EQ(host::LastBrowseFlags(), BROWSE_MAPSONLY | BROWSE_INCNONE);
    EXPECT_EQ(host::UndoStepLabels().size(), 1u);

    Set(detail, Noise, brushdetail_noiseEnable, 1);
    host::ScriptMaterialBrowser(checker);
    ClickMapButton(detail, Noise, Lnt4BrushDetailNoiseDlgProc::MapButtonId);
    EXPECT_EQ(detail->GetSubTexmap(1), checker);
    host::ScriptMaterialBrowser(nullptr);
    ClickMapButton(detail, Basic, Lnt4BrushDetailBasicDlgProc::MapButtonId);
    EXPECT_EQ(detail->GetSubTexmap(0), nullptr);
    EXPECT_EQ(host::UnconsumedHostDialogScripts(), 0u);
}

TEST_F(BrushDetailRolloutTest, CopyAndPasteCarryEachKindOnlyToItsOwnRollout) {
    Lnt4BrushDetail* other = Make();
    auto* tip = new host::CheckerMap();
    theHold.Suspend();
    other->SetType(1, 0);
    other->SetSubTexmap(0, tip);
    theHold.Resume();
    Set(other, Basic, brushdetail_angle, 45.0f);
    Set(other, Stroke, brushdetail_strokeLength, 9.0f);
    Set(other, Noise, brushdetail_noiseAmount, 12.0f);
    Open(other);
    Open(detail);

    Click(other, Basic, PresetDlgProc::CopyId);
    EXPECT_EQ(GetCaPDataHolder().HeldKind(), 1);
    for (int block : {Stroke, Noise})
        Click(detail, block, PresetDlgProc::PasteId);  // not their kind
    EXPECT_TRUE(host::UndoStepLabels().empty());
    Click(detail, Basic, PresetDlgProc::PasteId);
    EXPECT_EQ(detail->GetType(0), 1);
    EXPECT_FLOAT_EQ(Block(detail, Basic)->GetFloat(brushdetail_angle), 45.0f);
    ASSERT_NE(detail->GetSubTexmap(0), nullptr);
    EXPECT_NE(detail->GetSubTexmap(0), tip);  // a copy
    EXPECT_NE(Block(detail, Basic), Block(other, Basic));
    EXPECT_EQ(Map(detail, Basic)->GetParamBlock(), Block(detail, Basic));

    Click(other, Stroke, PresetDlgProc::CopyId);
    EXPECT_EQ(GetCaPDataHolder().HeldKind(), 2);
    ICurve* sizeCurve = detail->GetReductionCurve(Refs::SizeCurveRef);
    SetMiddleY(other->GetReductionCurve(Refs::SizeCurveRef), 0.25f);
    Click(detail, Basic, PresetDlgProc::PasteId);
    Click(detail, Stroke, PresetDlgProc::PasteId);
    EXPECT_FLOAT_EQ(Block(detail, Stroke)->GetFloat(brushdetail_strokeLength), 9.0f);
    // The stroke block comes alone: the curves stay the detail's own.
    EXPECT_EQ(detail->GetReductionCurve(Refs::SizeCurveRef), sizeCurve);
    EXPECT_FLOAT_EQ(sizeCurve->GetPoint(0, 1).p.y, 1.0f);

    Click(other, Noise, PresetDlgProc::CopyId);
    EXPECT_EQ(GetCaPDataHolder().HeldKind(), 3);
    Click(detail, Noise, PresetDlgProc::PasteId);
    EXPECT_FLOAT_EQ(Block(detail, Noise)->GetFloat(brushdetail_noiseAmount), 12.0f);
    EXPECT_EQ(host::UndoStepLabels(),
              (std::vector<std::wstring>{L"Param Change", L"Param Change", L"Param Change"}));

    ASSERT_TRUE(host::Undo());
    ASSERT_TRUE(host::Undo());
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(detail->GetType(0), 2);
    EXPECT_EQ(detail->GetSubTexmap(0), nullptr);
    EXPECT_FLOAT_EQ(Block(detail, Stroke)->GetFloat(brushdetail_strokeLength), 5.0f);
}

TEST_F(BrushDetailRolloutTest, ReductionRolloutsCopyBlockAndCurveAndTakeTheOthersCurve) {
    Lnt4BrushDetail* other = Make();
    SetMiddleY(other->GetReductionCurve(Refs::SizeCurveRef), 0.25f);
    Set(other, SizeReduction, brushdetail_sizeReductionEnable, 1);
    Open(other);
    Open(detail);
    Click(other, SizeReduction, PresetDlgProc::CopyId);
    EXPECT_EQ(GetCaPDataHolder().HeldKind(), 4);
    Click(detail, AlphaReduction, PresetDlgProc::PasteId);
    EXPECT_FLOAT_EQ(detail->GetReductionCurve(Refs::AlphaCurveRef)->GetPoint(0, 1).p.y, 0.25f);
    EXPECT_EQ(Block(detail, AlphaReduction)->GetInt(brushdetail_alphaReductionEnable), 0);
    Click(detail, SizeReduction, PresetDlgProc::PasteId);
    EXPECT_EQ(Block(detail, SizeReduction)->GetInt(brushdetail_sizeReductionEnable), 1);
    EXPECT_FLOAT_EQ(detail->GetReductionCurve(Refs::SizeCurveRef)->GetPoint(0, 1).p.y, 0.25f);

    Click(other, AlphaReduction, PresetDlgProc::CopyId);
    EXPECT_EQ(GetCaPDataHolder().HeldKind(), 5);
    auto* size =
        static_cast<Lnt4BrushDetailDampSizeDlgProc*>(detail->GetOpenRollout(SizeReduction));
    auto* alpha =
        static_cast<Lnt4BrushDetailDampAlphaDlgProc*>(detail->GetOpenRollout(AlphaReduction));
    EXPECT_EQ(size->EditedObject(), detail);
    EXPECT_EQ(alpha->EditedObject(), detail);
    EXPECT_EQ(size->GetPasteKinds(), (std::vector<int>{7, 6, 5}));
    EXPECT_EQ(alpha->GetPasteKinds(), (std::vector<int>{7, 6, 4}));
    EXPECT_EQ(size->GetCurveRefIndex(), 6);
    EXPECT_EQ(alpha->GetCurveRefIndex(), 7);
    EXPECT_STREQ(alpha->GetCurveIniKey(), L"BrushDetailAlphaReductionCureve");
}

TEST_F(BrushDetailRolloutTest, MakeDefaultWritesOnlyItsOwnSectionAndNewDetailsStartFromIt) {
    Open(detail);
    Set(detail, Stroke, brushdetail_strokeLength, 7.0f);
    Set(detail, Basic, brushdetail_angle, 30.0f);
    Set(detail, Noise, brushdetail_noiseAmount, 8.0f);
    Click(detail, Stroke, PresetDlgProc::MakeDefaultId);

    IniHandler ini = *GetBrushIniHandler();
    float value = 0.0f;
    EXPECT_TRUE(ReadIniFloat(ini, L"BrushDetailStroke", L"strokeLength", value));
    EXPECT_FLOAT_EQ(value, 7.0f);
    for (const wchar_t* section : {L"BrushDetailBasic", L"BrushDetailNoise",
                                   L"BrushDetailSizeReduction", L"BrushDetailColorRange"}) {
        wchar_t text[64] = {};
        EXPECT_FALSE(ini.ReadString(section, L"angle", text, 64)) << section;
        EXPECT_FALSE(ini.ReadString(section, L"noiseAmount", text, 64)) << section;
        EXPECT_FALSE(ini.ReadString(section, L"sizeReductionEnable", text, 64)) << section;
    }
    Lnt4BrushDetail* fresh = Make();
    EXPECT_FLOAT_EQ(Block(fresh, Stroke)->GetFloat(brushdetail_strokeLength), 7.0f);
    EXPECT_FLOAT_EQ(Block(fresh, Basic)->GetFloat(brushdetail_angle), 0.0f);

    Click(detail, Basic, PresetDlgProc::MakeDefaultId);
    Click(detail, Noise, PresetDlgProc::MakeDefaultId);
    Lnt4BrushDetail* later = Make();
    EXPECT_FLOAT_EQ(Block(later, Basic)->GetFloat(brushdetail_angle), 30.0f);
    EXPECT_FLOAT_EQ(Block(later, Noise)->GetFloat(brushdetail_noiseAmount), 8.0f);
    EXPECT_TRUE(host::MessageBoxRecords().empty());
}

TEST_F(BrushDetailRolloutTest, WritesThatFailAreReportedOnceAndChangeNoDefault) {
    for (const wchar_t* file : {GetBrushIniHandler()->GetPath(), GetBrushPresetList().GetPath()})
        std::filesystem::remove_all(host::MapPath(file).parent_path());
    Open(detail);
    Set(detail, Noise, brushdetail_noiseAmount, 8.0f);
    Click(detail, Noise, PresetDlgProc::MakeDefaultId);
    EXPECT_EQ(host::MessageBoxRecords().size(), 1u);
    EXPECT_FLOAT_EQ(Block(Make(), Noise)->GetFloat(brushdetail_noiseAmount), 5.0f);

    host::ClearMessageBoxes();
    HWND combo = GetDlgItem(Map(detail, Basic)->GetHWnd(), PresetDlgProc::PresetComboId);
    ASSERT_TRUE(host::TypeComboText(combo, L"Soft"));
    Click(detail, Basic, PresetDlgProc::AddPresetId);
    EXPECT_EQ(host::MessageBoxRecords().size(), 1u);
    host::ClearMessageBoxes();
}

TEST_F(BrushDetailRolloutTest, BrushPresetsSaveAndApplyBlockZero) {
    Open(detail);
    HWND window = Map(detail, Basic)->GetHWnd();
    HWND combo = GetDlgItem(window, PresetDlgProc::PresetComboId);
    Set(detail, Basic, brushdetail_angle, 33.0f);
    Set(detail, Stroke, brushdetail_strokeLength, 9.0f);
    ASSERT_TRUE(host::TypeComboText(combo, L"Soft"));
    Click(detail, Basic, PresetDlgProc::AddPresetId);
    MemIniHandler onDisk;
    ASSERT_TRUE(onDisk.LoadFromFile(GetBrushPresetList().GetPath()));
    ASSERT_NE(onDisk.FindKey(L"Soft", L"angle"), nullptr);
    EXPECT_EQ(onDisk.FindKey(L"Soft", L"strokeLength"), nullptr);

    Set(detail, Basic, brushdetail_angle, 0.0f);
    Set(detail, Stroke, brushdetail_strokeLength, 4.0f);
    host::ClearUndo();
    ASSERT_TRUE(host::SelectComboItem(combo, 0));
    EXPECT_FLOAT_EQ(Block(detail, Basic)->GetFloat(brushdetail_angle), 33.0f);
    EXPECT_FLOAT_EQ(Block(detail, Stroke)->GetFloat(brushdetail_strokeLength), 4.0f);
    EXPECT_EQ(host::UndoStepLabels(), (std::vector<std::wstring>{L"Param Change"}));
    EXPECT_EQ(host::MacroRecorderDisableDepth(), 0);
}

TEST_F(BrushDetailRolloutTest, StrokePresetsCarryBlocksOneToFiveAndBothCurves) {
    Open(detail);
    HWND combo = GetDlgItem(Map(detail, Stroke)->GetHWnd(), PresetDlgProc::PresetComboId);
    Set(detail, Stroke, brushdetail_strokeLength, 11.0f);
    Set(detail, Noise, brushdetail_noiseAmount, 7.0f);
    Set(detail, AlphaReduction, brushdetail_alphaReductionEnable, 1);
    Set(detail, ColorRange, brushdetail_colorRangeR, 20.0f);
    SetMiddleY(detail->GetReductionCurve(Refs::SizeCurveRef), 0.3f);
    SetMiddleY(detail->GetReductionCurve(Refs::AlphaCurveRef), 0.6f);
    Set(detail, Basic, brushdetail_angle, 12.0f);
    ASSERT_TRUE(host::TypeComboText(combo, L"Dash"));
    Click(detail, Stroke, PresetDlgProc::AddPresetId);
    EXPECT_NE(GetStrokePresetList().FindKey(L"Dash", L"size_curve_1py"), nullptr);
    EXPECT_NE(GetStrokePresetList().FindKey(L"Dash", L"alpha_curve_1py"), nullptr);
    EXPECT_EQ(GetStrokePresetList().FindKey(L"Dash", L"angle"), nullptr);

    Lnt4BrushDetail* other = Make();
    Open(other);
    HWND otherCombo = GetDlgItem(Map(other, Stroke)->GetHWnd(), PresetDlgProc::PresetComboId);
    host::ClearUndo();
    ASSERT_TRUE(host::SelectComboItem(otherCombo, 0));
    EXPECT_FLOAT_EQ(Block(other, Stroke)->GetFloat(brushdetail_strokeLength), 11.0f);
    EXPECT_FLOAT_EQ(Block(other, Noise)->GetFloat(brushdetail_noiseAmount), 7.0f);
    EXPECT_EQ(Block(other, AlphaReduction)->GetInt(brushdetail_alphaReductionEnable), 1);
    EXPECT_FLOAT_EQ(Block(other, ColorRange)->GetFloat(brushdetail_colorRangeR), 20.0f);
    EXPECT_FLOAT_EQ(other->GetReductionCurve(Refs::SizeCurveRef)->GetPoint(0, 1).p.y, 0.3f);
    EXPECT_FLOAT_EQ(other->GetReductionCurve(Refs::AlphaCurveRef)->GetPoint(0, 1).p.y, 0.6f);
    EXPECT_FLOAT_EQ(Block(other, Basic)->GetFloat(brushdetail_angle), 0.0f);
    EXPECT_EQ(host::UndoStepLabels(), (std::vector<std::wstring>{L"Param Change"}));
    // The alpha curve's view is active again with its switch.
    EXPECT_TRUE(other->GetCurveControl(Refs::AlphaCurveRef)->IsActive());
}

TEST_F(BrushDetailRolloutTest, PresetListsAreReadFromThePresetsFolderAtStartUp) {
    MemIniHandler file;
    file.WriteString(L"Rough", L"angle", L"15.000000");
    std::filesystem::create_directories(
        host::MapPath(GetBrushPresetList().GetPath()).parent_path());
    ASSERT_TRUE(file.SaveToFile(GetBrushPresetList().GetPath()));
    LoadBrushPresetLists();
    ASSERT_EQ(GetBrushPresetList().Sections().size(), 1u);
    EXPECT_EQ(GetBrushPresetList().Sections()[0].name, L"Rough");
    EXPECT_TRUE(GetStrokePresetList().Sections().empty());
    EXPECT_TRUE(std::wstring(GetBrushPresetList().GetPath())
                    .ends_with(L"Presets\\\\lintra4_preset_line_brush.txt"));
    EXPECT_TRUE(std::wstring(GetStrokePresetList().GetPath())
                    .ends_with(L"Presets\\\\lintra4_preset_line_stroke.txt"));

    Open(detail);
    HWND combo = GetDlgItem(Map(detail, Basic)->GetHWnd(), PresetDlgProc::PresetComboId);
    ASSERT_TRUE(host::SelectComboItem(combo, 0));
    EXPECT_FLOAT_EQ(Block(detail, Basic)->GetFloat(brushdetail_angle), 15.0f);
}

TEST_F(BrushDetailRolloutTest, PreviewsInTheirControlsEqualTheStoredPicturesAndFollowChanges) {
    theHold.Suspend();
    detail->SetType(0, 0);
    theHold.Resume();
    Set(detail, Basic, brushdetail_groove, 60.0f);
    Open(detail);
    HWND tip = Item(detail, Basic, Lnt4BrushDetailBasicDlgProc::PreviewId);
    HWND stroke = Item(detail, Stroke, Lnt4BrushDetailStrokeDlgProc::PreviewId);
    SendMessageW(tip, WM_PAINT, 0, 0);
    SendMessageW(stroke, WM_PAINT, 0, 0);
    preview_golden::ExpectMatchesGolden(host::WindowBitmap(tip), "rollout_tip_grooved");
    preview_golden::ExpectMatchesGolden(host::WindowBitmap(stroke), "rollout_stroke_full");

    // A change repaints each preview once its timer has run out.
    Set(detail, Stroke, brushdetail_strokeStyle, 1);
    Set(detail, Stroke, brushdetail_strokeLength, 20.0f);
    Set(detail, Stroke, brushdetail_strokeSpace, 16.0f);
    Set(detail, Basic, brushdetail_angle, 45.0f);
    host::PumpMessages();  // the rollouts' updates, which restart the timers too
    host::AdvanceClock(99);
    EXPECT_EQ(host::TimerDeadline(tip, 1) > 0, true);
    host::AdvanceClock(2);
    EXPECT_EQ(host::TimerDeadline(tip, 1), -1);
    EXPECT_EQ(host::TimerDeadline(stroke, 1), -1);
    preview_golden::ExpectMatchesGolden(host::WindowBitmap(tip), "rollout_tip_grooved_45");
    preview_golden::ExpectMatchesGolden(host::WindowBitmap(stroke), "rollout_stroke_dashed");
}

// Records the mouse messages a window receives.
struct MouseRecord {
    static inline std::vector<UINT> messages;
    static inline WNDPROC previous = nullptr;
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN)
            messages.push_back(message);
        return CallWindowProcW(previous, window, message, wParam, lParam);
    }
};

TEST_F(BrushDetailRolloutTest, EveryRolloutPassesMouseMovesAndPressesToItsParent) {
    Open(detail);
    for (int block = 0; block < Refs::BlockCount; ++block) {
        SCOPED_TRACE(block);
        HWND window = Map(detail, block)->GetHWnd();
        HWND parent = GetParent(window);
        MouseRecord::messages.clear();
        MouseRecord::previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
            parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MouseRecord::Proc)));
        for (UINT message : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_LBUTTONUP})
            SendMessageW(window, message, 0, MAKELPARAM(3, 4));
        SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MouseRecord::previous));
        EXPECT_EQ(MouseRecord::messages,
                  (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_RBUTTONDOWN}));
    }
}

TEST_F(BrushDetailRolloutTest, ColourRangeVariesTheColourOfTheFirstBrushThatUsesTheDetail) {
    Open(detail);
    auto* range = static_cast<Lnt4BrushDetailColorModDlgProc*>(detail->GetOpenRollout(ColorRange));
    EXPECT_EQ(range->EditedObject(), detail);
    const Color none = range->GetBaseColor(0);
    EXPECT_EQ(none.r, 0.0f);
    auto* brush = new Lnt4Brush();
    objects.push_back(brush);
    scene.SetReferenceList(objects);
    theHold.Suspend();
    brush->SetDetail(detail);
    Color colour(1.0f, 0.5f, 0.0f);
    brush->GetParamBlock(0)->SetValue(brush_color, 0, colour);
    theHold.Resume();
    const Color base = range->GetBaseColor(0);
    EXPECT_EQ(base.r, 1.0f);
    EXPECT_EQ(base.g, 0.5f);
    Set(detail, ColorRange, brushdetail_colorRangeG, 50.0f);
    EXPECT_FLOAT_EQ(range->GetRangeAmounts(0)[1], 0.5f);
    Click(detail, ColorRange, ColorModDlgProc::HsvId);
    EXPECT_EQ(detail->GetColorRangeType(0), 1);
    EXPECT_EQ(range->GetColorRangeBlock(), Block(detail, ColorRange));
}

}  // namespace
}  // namespace brush_detail_rollouts_test
