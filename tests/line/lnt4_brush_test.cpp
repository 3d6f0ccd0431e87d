#include "line/lnt4_brush.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/half.h"
#include "frame/language.h"
#include "frame/module_entry.h"
#include "frame/module_seams.h"
#include "frame/sub_object_editor.h"
#include "host/core/interface.h"
#include "host/pb2/iparam_block2.h"
#include "host/ref/remap_dir.h"
#include "host/res/resource_loader.h"
#include "host/scene/scene.h"
#include "host/shade/checker_map.h"
#include "host/shade/curve_ctl.h"
#include "host/shade/default_shade_context.h"
#include "host/shade/std_mtl.h"
#include "host/ui/custom_controls.h"
#include "host/ui/rollup_window.h"
#include "host/win/win_api.h"
#include "line/lnt4_brush_detail.h"
#include "line/lnt4_line.h"
#include "line/lnt4_line_reduction.h"
#include "line/lnt4_lineset.h"
#include "line/max_texmap_interface.h"
#include "tests/line/line_effect_test_support.h"

namespace brushtest {

using linesettest::Owned;
using Refs = Lnt4BrushRefsDef;

class BrushTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        linesettest::EnsurePluginLoaded();
        host::RegisterCurveControlClass();
    }
    void SetUp() override {
        brush = NewBrush();
        ASSERT_TRUE(brush);
    }
    void TearDown() override {
        brush.reset();
        host::ResetScene();
    }

    static Owned<Lnt4Brush> NewBrush() {
        return Owned<Lnt4Brush>(static_cast<Lnt4Brush*>(GetLnt4BrushDesc()->Create(FALSE)));
    }
    IParamBlock2* Block() { return brush->GetParamBlock(0); }
    Lnt4Lib::BrushSettings Convert() {
        Lnt4Lib::BrushSettings record;
        brush->ToBrushSettings(record, 0);
        return record;
    }

    Owned<Lnt4Brush> brush;
};

TEST_F(BrushTest, NewBrushHasItsBlockAndANewDetail) {
    EXPECT_EQ(brush->NumRefs(), 4);
    ASSERT_NE(Block(), nullptr);
    EXPECT_EQ(Block()->ID(), brush_basic_block);
    ASSERT_NE(brush->GetDetail(), nullptr);
    EXPECT_EQ(brush->GetReference(Refs::DetailRef), brush->GetDetail());
    EXPECT_EQ(Block()->GetTexmap(brush_detail), brush->GetDetail());
    EXPECT_EQ(brush->GetReference(Refs::ColorMapRef), nullptr);
    EXPECT_EQ(brush->GetReference(Refs::SizeMapRef), nullptr);

    // A reset makes another detail.
    Lnt4BrushDetail* first = brush->GetDetail();
    Block()->SetValue(brush_size, 0, 4.0f);
    brush->Reset();
    EXPECT_NE(brush->GetDetail(), nullptr);
    EXPECT_NE(brush->GetDetail(), first);
    EXPECT_FLOAT_EQ(Block()->GetFloat(brush_size), 1.0f);
}

TEST_F(BrushTest, DefaultRecordIsTheEngineDefaultBrush) {
    const Lnt4Lib::BrushSettings r = Convert();
    EXPECT_FLOAT_EQ(r.size, 1.0f);
    EXPECT_EQ(r.color, (Lnt4Lib::ColorFloat{0.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(r.blend, 0);
    EXPECT_FLOAT_EQ(r.sizeMapAmount, 1.0f);  // on, at 100, but no map
    EXPECT_EQ(r.sizeMap, nullptr);
    EXPECT_FLOAT_EQ(r.colorMapOpacity, 1.0f);
    EXPECT_EQ(r.colorMap, nullptr);
    EXPECT_EQ(r.brushType, Lnt4Lib::BrushType::Solid);
    EXPECT_FLOAT_EQ(r.detailSize, 0.16f);
}

TEST_F(BrushTest, OwnFieldsOfTheRecord) {
    Color colour(1.0f, 0.5f, 0.25f);
    Block()->SetValue(brush_color, 0, colour);
    Block()->SetValue(brush_alpha, 0, 50.0f);
    Block()->SetValue(brush_size, 0, 2.5f);
    Block()->SetValue(brush_blend, 0, 7);
    const Lnt4Lib::BrushSettings r = Convert();
    EXPECT_EQ(r.color, (Lnt4Lib::ColorFloat{1.0f, 0.5f, 0.25f, 0.5f}));
    EXPECT_FLOAT_EQ(r.size, 2.5f);
    EXPECT_EQ(r.blend, 7);
    EXPECT_EQ(brush->GetBlend(0), 7);
    brush->SetBlend(0, 3);
    EXPECT_EQ(Block()->GetInt(brush_blend), 3);
    EXPECT_EQ(brush->GetColor(0), Color(1.0f, 0.5f, 0.25f));
}

TEST_F(BrushTest, MapsNeedTheirSwitchAnAmountAndAMap) {
    struct Case {
        const char* name;
        bool enable;
        float amount;
        bool withMap;
        float expectedAmount;
        bool expectMap;
    };
    const Case cases[] = {
        {"off", false, 50.0f, true, 0.0f, false},
        {"on at 0 with a map", true, 0.0f, true, 0.0f, false},
        {"on without a map", true, 50.0f, false, 0.5f, false},
        {"on with a map", true, 50.0f, true, 0.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Owned<Lnt4Brush> fresh = NewBrush();
        IParamBlock2* block = fresh->GetParamBlock(0);
        block->SetValue(brush_sizeMapEnable, 0, c.enable ? 1 : 0);
        block->SetValue(brush_sizeMapAmount, 0, c.amount);
        block->SetValue(brush_colorMapEnable, 0, c.enable ? 1 : 0);
        block->SetValue(brush_colorMapOpacity, 0, c.amount);
        if (c.withMap) {
            fresh->SetSubTexmap(1, host::NewCheckerMap());
            fresh->SetSubTexmap(2, host::NewCheckerMap());
        }
        // A stale map in the record does not survive.
        host::CheckerMap* stale = host::NewCheckerMap();
        Lnt4Lib::BrushSettings record;
        record.sizeMap = MakeTexmapInterface(stale);
        record.colorMap = record.sizeMap;
        fresh->ToBrushSettings(record, 0);
        stale->DeleteThis();
        EXPECT_FLOAT_EQ(record.sizeMapAmount, c.expectedAmount);
        EXPECT_FLOAT_EQ(record.colorMapOpacity, c.expectedAmount);
        EXPECT_EQ(record.sizeMap != nullptr, c.expectMap);
        EXPECT_EQ(record.colorMap != nullptr, c.expectMap);
    }
}

TEST_F(BrushTest, WithoutADetailTheDetailFieldsKeepTheRecords) {
    // Something other than a detail in reference 1, as a paste or a script may leave.
    brush->ReplaceReference(Refs::DetailRef, host::NewCheckerMap());
    EXPECT_EQ(brush->GetDetail(), nullptr);
    Lnt4Lib::BrushSettings record;
    record.strokeLength = 17.0f;
    record.brushType = Lnt4Lib::BrushType::MultipleTip;
    Block()->SetValue(brush_size, 0, 3.0f);
    brush->ToBrushSettings(record, 0);
    EXPECT_FLOAT_EQ(record.size, 3.0f);
    EXPECT_FLOAT_EQ(record.strokeLength, 17.0f);
    EXPECT_EQ(record.brushType, Lnt4Lib::BrushType::MultipleTip);
    Lnt4Lib::BrushLinkSettings link{10.0f, 20.0f};
    brush->ToBrushLinkSettings(link, 0);
    EXPECT_EQ(link, (Lnt4Lib::BrushLinkSettings{10.0f, 20.0f}));
}

// Reference 1 keeps any map, as a paste or a script leaves it: one that is no brush detail
// reads as no detail and SetDetail does not put one there; what is no map leaves it empty.
TEST_F(BrushTest, DetailSlotKeepsAnyMapAndReadsOthersAsNoDetail) {
    struct Case {
        const char* what;
        ReferenceTarget* (*make)();
        bool kept;
    };
    const Case cases[] = {
        {"checker map", [] { return static_cast<ReferenceTarget*>(host::NewCheckerMap()); }, true},
        {"reduction",
         [] { return static_cast<ReferenceTarget*>(GetLnt4LineReductionDesc()->Create(FALSE)); },
         true},
        {"brush", [] { return static_cast<ReferenceTarget*>(GetLnt4BrushDesc()->Create(FALSE)); },
         true},
        {"material", [] { return static_cast<ReferenceTarget*>(NewDefaultStdMat()); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        brush = NewBrush();
        ReferenceTarget* made = c.make();
        brush->ReplaceReference(Refs::DetailRef, made);
        EXPECT_EQ(brush->GetReference(Refs::DetailRef), c.kept ? made : nullptr);
        EXPECT_EQ(brush->GetDetail(), nullptr);
        if (!c.kept) {
            made->DeleteThis();
            continue;
        }
        EXPECT_EQ(brush->GetSubTexmap(0), made);
        EXPECT_EQ(Block()->GetTexmap(brush_detail), made);
        brush->SetDetail(made);
        EXPECT_EQ(brush->GetReference(Refs::DetailRef), made);
    }
}

TEST_F(BrushTest, LinkSettingsComeFromTheDetail) {
    IParamBlock2* stroke = brush->GetDetail()->GetParamBlock(Lnt4BrushDetail::StrokeBlockRef);
    stroke->SetValue(brushdetail_strokeSplitAngle, 0, 45.0f);
    stroke->SetValue(brushdetail_linkLength, 0, 6.0f);
    Lnt4Lib::BrushLinkSettings link;
    brush->ToBrushLinkSettings(link, 0);
    EXPECT_EQ(link, (Lnt4Lib::BrushLinkSettings{45.0f, 6.0f}));
}

TEST_F(BrushTest, SetDetailTakesOnlyBrushDetails) {
    Lnt4BrushDetail* own = brush->GetDetail();
    host::CheckerMap* checker = host::NewCheckerMap();
    brush->SetDetail(checker);
    brush->SetDetail(nullptr);
    EXPECT_EQ(brush->GetDetail(), own);
    checker->DeleteThis();

    Owned<Lnt4Brush> other = NewBrush();
    brush->SetDetail(other->GetDetail());
    EXPECT_EQ(brush->GetDetail(), other->GetDetail());  // shared by both
}

TEST_F(BrushTest, NumberedNames) {
    brush->SetNumberedNames(3);
    EXPECT_EQ(brush->GetName(), L"Brush Settings#3");
    EXPECT_EQ(brush->GetDetail()->GetName(), L"Brush Details#3");
    EXPECT_EQ(brush->GetModelessName(), L"Brush Settings#3");

    brush->ReplaceReference(Refs::DetailRef, nullptr);
    brush->SetNumberedNames(4);
    EXPECT_EQ(brush->GetName(), L"Brush Settings#4");
}

TEST_F(BrushTest, CloneIsNamedWithAnUnderscoreAndClonesItsReferences) {
    brush->SetNumberedNames(3);
    Block()->SetValue(brush_size, 0, 5.0f);
    brush->SetSubTexmap(2, host::NewCheckerMap());
    DefaultRemapDir remap;
    Owned<Lnt4Brush> clone(static_cast<Lnt4Brush*>(brush->Clone(remap)));
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->GetName(), L"Brush Settings#3_");
    EXPECT_NE(clone->GetParamBlock(0), Block());
    EXPECT_FLOAT_EQ(clone->GetParamBlock(0)->GetFloat(brush_size), 5.0f);
    ASSERT_NE(clone->GetDetail(), nullptr);
    EXPECT_NE(clone->GetDetail(), brush->GetDetail());
    EXPECT_EQ(clone->GetDetail()->GetName(), L"Brush Details#3");
    ASSERT_NE(clone->GetSubTexmap(2), nullptr);
    EXPECT_NE(clone->GetSubTexmap(2), brush->GetSubTexmap(2));
    // The block's map parameters read the clone's references.
    EXPECT_EQ(clone->GetParamBlock(0)->GetTexmap(brush_detail), clone->GetDetail());
}

TEST_F(BrushTest, BrushesSharingADetailStillShareItAfterOneClone) {
    Owned<Lnt4Brush> other = NewBrush();
    other->SetDetail(brush->GetDetail());
    DefaultRemapDir remap;
    Owned<Lnt4Brush> first(static_cast<Lnt4Brush*>(remap.CloneRef(brush.get())));
    Owned<Lnt4Brush> second(static_cast<Lnt4Brush*>(remap.CloneRef(other.get())));
    ASSERT_NE(first->GetDetail(), nullptr);
    EXPECT_EQ(first->GetDetail(), second->GetDetail());
    EXPECT_NE(first->GetDetail(), brush->GetDetail());
}

TEST_F(BrushTest, ReferencesSubAnimsAndSubMaps) {
    EXPECT_EQ(brush->NumSubs(), 4);
    EXPECT_EQ(brush->SubAnim(1), brush->GetDetail());
    EXPECT_EQ(brush->SubAnimName(0), L"");
    EXPECT_EQ(brush->SubAnimName(1), L"Brush Details");
    EXPECT_EQ(brush->SubAnimName(2), L"Color");
    EXPECT_EQ(brush->SubAnimName(3), L"Size");
    EXPECT_EQ(brush->SubAnimName(4), L"");
    EXPECT_EQ(brush->GetReference(4), nullptr);
    EXPECT_EQ(brush->NumSubTexmaps(), 3);
    EXPECT_EQ(brush->GetSubTexmapSlotName(3), L"");
    EXPECT_EQ(brush->NumParamBlocks(), 1);
    EXPECT_EQ(brush->GetParamBlock(1), nullptr);
    EXPECT_EQ(brush->GetParamBlockByID(0), Block());
    EXPECT_EQ(brush->GetParamBlockByID(1), nullptr);

    host::CheckerMap* size = host::NewCheckerMap();
    brush->SetSubTexmap(2, size);
    EXPECT_EQ(brush->GetReference(Refs::SizeMapRef), size);
    EXPECT_EQ(Block()->GetTexmap(brush_sizeMap), size);
    brush->SetSubTexmap(3, size);  // out of range: ignored
    EXPECT_EQ(brush->GetReference(Refs::ColorMapRef), nullptr);
}

TEST_F(BrushTest, AsATextureItIsTransparentBlack) {
    host::DefaultShadeContext sc;
    EXPECT_EQ(brush->EvalColor(sc), AColor(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(brush->EvalMono(sc), 0.0f);
    EXPECT_EQ(brush->EvalNormalPerturb(sc), Point3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(brush->LoadMapFiles(0), 1);
    EXPECT_EQ(brush->CreateParamDlg(nullptr, nullptr), nullptr);
}

TEST_F(BrushTest, NoRolloutIsOpenWithoutAnEditorOrALinesetRollout) {
    EXPECT_TRUE(brush->GetOpenBrushRollouts().empty());
    // Actions with nothing open do nothing.
    for (int action = 0; action <= 5; ++action)
        brush->ForEachOpenBrushRollout(static_cast<BrushRolloutAction>(action), brush_blend);
}

// The brush in its floating editor: its page, title and name follow it.
class BrushEditorTest : public BrushTest {
protected:
    static void SetUpTestSuite() {
        BrushTest::SetUpTestSuite();
        GetCOREInterface()->GetMAXHWnd();
        host::RegisterCustomControls();
    }
    void TearDown() override {
        if (brush) DestroySubObjectEditors(brush.get());
        BrushTest::TearDown();
    }
    SubObjectEditor* Show(BrushModelessDlgUser* root, BrushModelessDlgUser* content) {
        ShowSubObjectEditor(root, content);
        host::PumpMessages();
        return FindSubObjectEditor(root);
    }
    static std::wstring Title(SubObjectEditor* editor) {
        wchar_t text[256] = {};
        GetWindowTextW(editor->Window(), text, 256);
        return text;
    }
};

TEST_F(BrushEditorTest, RenamingRefreshesTheEditorTitle) {
    brush->SetNumberedNames(2);
    SubObjectEditor* editor = Show(brush.get(), brush.get());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Title(editor), L"Brush Settings#2");

    brush->SetModelessName(L"Thick");
    EXPECT_EQ(brush->GetName(), L"Thick");
    EXPECT_EQ(Title(editor), L"Thick");

    // The detail shown in the brush's editor: its rename reaches the title too.
    editor = Show(brush.get(), brush->GetDetail());
    EXPECT_EQ(Title(editor), L"Thick / Brush Details#2");
    brush->GetDetail()->SetModelessName(L"Dry");
    EXPECT_EQ(Title(editor), L"Thick / Dry");
}

TEST_F(BrushEditorTest, ADetailDeletedWhileShownLeavesItsEditorOnTheBrush) {
    // A line effect of the scene reaches the brush, so its editor stays open.
    auto* line = static_cast<Lnt4Line*>(GetLnt4LineDesc()->Create(FALSE));
    auto* lineset = static_cast<Lnt4Lineset*>(GetLnt4LinesetDesc()->Create(FALSE));
    line->SetLinesets(linesettest::TabOf<ReferenceTarget>({lineset}));
    GetCOREInterface()->AddEffect(line);  // the effect list owns it
    Lnt4Brush* shown = lineset->GetMainBrush(Lnt4Lib::Half::Visible);
    SubObjectEditor* editor = Show(shown, shown->GetDetail());
    ASSERT_NE(editor, nullptr);

    // Deleted whoever still refers to it (the brush, rollouts showing it).
    shown->GetDetail()->DeleteMe();
    EXPECT_EQ(shown->GetDetail(), nullptr);
    EXPECT_EQ(FindSubObjectEditor(shown), editor);
    EXPECT_EQ(editor->Content(), shown);
    EXPECT_EQ(Title(editor), L"Brush Settings#1");

    DestroySubObjectEditors(shown);
    GetCOREInterface()->DeleteEffect(0);
}

TEST_F(BrushEditorTest, TheDetailsFirstPageLeadsBackToTheBrush) {
    if (!host::FindDialogTemplate(ModuleInstanceHandle, static_cast<WORD>(LocalizedDialogID(9113))))
        GTEST_SKIP() << "the detail's first page comes with the detail's rollouts";
    SubObjectEditor* editor = Show(brush.get(), brush->GetDetail());
    ASSERT_NE(editor, nullptr);
    IRollupWindow* rollup = GetIRollup(GetDlgItem(editor->Window(), SubObjectEditor::RollupId));
    ASSERT_NE(rollup, nullptr);
    // The fixed page comes before the six block pages.
    ASSERT_EQ(rollup->GetNumPanels(), 7);
    EXPECT_STREQ(host::AsRollupWindow(rollup)->GetPanelTitle(0), L"Basic Parameters");
    HWND page = rollup->GetPanelDlg(0);
    ReleaseIRollup(rollup);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(Lnt4BrushDetail::SeeBasicButtonId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(page, Lnt4BrushDetail::SeeBasicButtonId)));
    host::PumpMessages();
    EXPECT_EQ(editor->Content(), brush.get());
}

TEST_F(BrushEditorTest, DeletingTheBrushDestroysItsEditors) {
    SubObjectEditor* editor = Show(brush.get(), brush.get());
    ASSERT_NE(editor, nullptr);
    HWND window = editor->Window();
    brush.reset();
    EXPECT_FALSE(IsWindow(window));
}

}  // namespace brushtest
