#include "line/lnt4_line_reduction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/curve_interface.h"
#include "engine/half.h"
#include "frame/language.h"
#include "frame/module_seams.h"
#include "frame/reference_holder.h"
#include "frame/sub_object_editor.h"
#include "host/core/interface.h"
#include "host/core/language.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_map2.h"
#include "host/ref/hold.h"
#include "host/ref/remap_dir.h"
#include "host/scene/scene.h"
#include "host/shade/curve_ctl.h"
#include "host/testkit/host_fixture.h"
#include "host/ui/cust_edit.h"
#include "host/ui/custom_controls.h"
#include "host/ui/rollup_window.h"
#include "host/ui/spinner_control.h"
#include "host/win/button.h"
#include "host/win/message_pump.h"
#include "host/win/win_api.h"
#include "line/lnt4_line_reduction_dlg_proc.h"
#include "line/lnt4_lineset.h"
#include "line/lnt4_lineset_blocks.h"
#include "tests/frame/language_reset.h"
#include "tests/frame/plugin_test_env.h"

namespace lnt4_line_reduction_test {
namespace {

constexpr float Tolerance = 1e-4f;  // curve samples interpolated from the lookup table

// Reductions held as a scene holds them, and their floating editors.
class ReductionTest : public host::HostFixture {
protected:
    void SetUp() override {
        GetCOREInterface()->GetMAXHWnd();
        host::RegisterCustomControls();
        HostFixture::SetUp();
        reduction = Make();
    }
    void TearDown() override {
        for (ReferenceTarget* object : objects)
            if (auto* made = dynamic_cast<Lnt4LineReduction*>(object))
                DestroySubObjectEditors(made);
        host::PumpMessages();
        host::ClearUndo();
        scene.SetCount(0);
        HostFixture::TearDown();
    }
    Lnt4LineReduction* Make() {
        auto* made = new Lnt4LineReduction();
        objects.push_back(made);
        scene.SetReferenceList(objects);
        return made;
    }
    IParamBlock2* Block() { return reduction->GetParamBlock(0); }
    // A change made in code, outside any undo step.
    template <typename T>
    void Set(ParamID id, T value) {
        theHold.Suspend();
        Block()->SetValue(id, 0, value);
        theHold.Resume();
    }
    static std::vector<Point2> PointsOf(ICurve* curve) {
        std::vector<Point2> points;
        for (int i = 0; i < curve->GetNumPts(); ++i)
            points.push_back(curve->GetPoint(0, i).p);
        return points;
    }
    // Opens the reduction's floating editor and answers its page's map.
    IParamMap2* Open() {
        ShowSubObjectEditor(reduction, reduction);
        host::PumpMessages();
        IParamMap2* map = Block()->GetMap(0);
        EXPECT_NE(map, nullptr);
        EXPECT_NE(map ? map->GetHWnd() : nullptr, nullptr);
        return map;
    }
    static HWND Item(IParamMap2* map, int id) { return GetDlgItem(map->GetHWnd(), id); }
    static bool Enabled(IParamMap2* map, int id) { return IsWindowEnabled(Item(map, id)) != FALSE; }

    ReferenceHolder<ReferenceTarget> scene;
    std::vector<ReferenceTarget*> objects;
    Lnt4LineReduction* reduction = nullptr;
};

TEST_F(ReductionTest, ANewMapReducesFromOneAtTheStartToATenthAtTheEnd) {
    MSTR className;
    reduction->GetClassName(className);
    EXPECT_EQ(className, L"Reduction Settings");
    EXPECT_EQ(reduction->SubAnimName(0), L"");

    ICurveCtl* control = reduction->GetCurveControl();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetCCFlags(), 0x0005FA17u);
    EXPECT_EQ(control->GetXRange(), Point2(0.0f, 1.0f));
    EXPECT_EQ(control->GetYRange(), Point2(0.0f, 1.0f));
    EXPECT_EQ(control->GetNumCurves(), 1);
    EXPECT_EQ(host::AsCurveControl(control)->GetResourceMaker(), reduction);
    ICurve* curve = reduction->GetCurve();
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(PointsOf(curve), (std::vector<Point2>{{0.0f, 1.0f}, {1.0f, 0.1f}}));
    const CurvePoint first = curve->GetPoint(0, 0);
    const CurvePoint last = curve->GetPoint(0, 1);
    EXPECT_EQ(first.flags & 0x0B, 0x0B);
    EXPECT_EQ(last.flags & 0x0B, 0x0B);
    EXPECT_EQ(first.out, Point2(0.05f, -1.0f));
    EXPECT_EQ(last.in, Point2(-0.5f, 0.1f));
    EXPECT_EQ(curve->GetLookupTableSize(), 128);

    const auto settings = reduction->ToReductionSettings(0);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->start, 100.0f);
    EXPECT_EQ(settings->end, 1000.0f);
    EXPECT_FALSE(settings->objectEnable);
    ASSERT_NE(settings->curve, nullptr);
    EXPECT_NEAR(settings->curve->Evaluate(0.0f), 1.0f, Tolerance);
    EXPECT_NEAR(settings->curve->Evaluate(1.0f), 0.1f, Tolerance);
    // The curve falls all the way: the engine's factor drops with distance.
    EXPECT_LT(settings->curve->Evaluate(0.5f), settings->curve->Evaluate(0.1f));
}

TEST_F(ReductionTest, ReferObjectMeasuresFromTheNodeAndWithoutOneThereIsNoReduction) {
    Set(reduction_objectEnable, 1);
    EXPECT_EQ(reduction->ToReductionSettings(0), nullptr);

    INode* node = host::CreateNode(L"Marker");
    Matrix3 tm;
    tm.SetTrans(Point3(10.0f, -20.0f, 30.0f));
    node->SetNodeTM(0, tm);
    Set(reduction_objectNode, node);
    auto settings = reduction->ToReductionSettings(0);
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->objectEnable);
    EXPECT_EQ(settings->objectPosition.x, 10.0f);
    EXPECT_EQ(settings->objectPosition.y, -20.0f);
    EXPECT_EQ(settings->objectPosition.z, 30.0f);

    // A node that stays picked while the switch is off is not used.
    Set(reduction_objectEnable, 0);
    settings = reduction->ToReductionSettings(0);
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(settings->objectEnable);

    // Without the curve control there is nothing to reduce by.
    reduction->DeleteReference(Lnt4LineReduction::CurveRef);
    EXPECT_EQ(reduction->ToReductionSettings(0), nullptr);
}

TEST_F(ReductionTest, GatheringALinesetFillsItsSwitchedOnReductionsWholly) {
    auto* lineset = static_cast<Lnt4Lineset*>(GetLnt4LinesetDesc()->Create(FALSE));
    objects.push_back(lineset);
    scene.SetReferenceList(objects);
    INode* node = host::CreateNode(L"Marker");
    Matrix3 tm;
    tm.SetTrans(Point3(1.0f, 2.0f, 3.0f));
    node->SetNodeTM(0, tm);
    theHold.Suspend();
    lineset->GetParamBlockByID(lineset_dampHidden_block)
        ->SetValue(lineset_alphaReductionEnable, 0, 1);
    IParamBlock2* hiddenAlpha = lineset->GetReduction(Lnt4Lib::Half::Hidden, 1)->GetParamBlock(0);
    hiddenAlpha->SetValue(reduction_objectEnable, 0, 1);
    hiddenAlpha->SetValue(reduction_objectNode, 0, node);
    theHold.Resume();

    Lnt4Lib::LineSetSettings record;
    FillLineSetSettings(*lineset, record, 0);
    ASSERT_NE(record.hiddenAlphaReduction, nullptr);
    EXPECT_NE(record.hiddenAlphaReduction->curve, nullptr);
    EXPECT_TRUE(record.hiddenAlphaReduction->objectEnable);
    EXPECT_EQ(record.hiddenAlphaReduction->objectPosition.z, 3.0f);
    EXPECT_EQ(record.visibleAlphaReduction, nullptr);  // switched off in the line set
}

TEST_F(ReductionTest, CloneKeepsACopyOfTheCurveAndAppendsAnUnderscoreToTheName) {
    reduction->SetNumberedName(3);
    EXPECT_EQ(reduction->GetName(), L"Reduction Settings#3");
    Set(reduction_start, 40.0f);
    CurvePoint last = reduction->GetCurve()->GetPoint(0, 1);
    last.p.y = 0.5f;
    reduction->GetCurve()->SetPoint(0, 1, &last);

    DefaultRemapDir remap;
    auto* clone = static_cast<Lnt4LineReduction*>(reduction->Clone(remap));
    ASSERT_NE(clone, nullptr);
    objects.push_back(clone);
    scene.SetReferenceList(objects);
    EXPECT_EQ(clone->GetName(), L"Reduction Settings#3_");
    EXPECT_EQ(clone->GetParamBlock(0)->GetFloat(reduction_start), 40.0f);
    EXPECT_NE(clone->GetParamBlock(0), Block());
    ASSERT_NE(clone->GetCurveControl(), nullptr);
    EXPECT_NE(clone->GetCurveControl(), reduction->GetCurveControl());
    EXPECT_EQ(host::AsCurveControl(clone->GetCurveControl())->GetResourceMaker(), clone);
    EXPECT_EQ(PointsOf(clone->GetCurve()), PointsOf(reduction->GetCurve()));
    EXPECT_NEAR(clone->ToReductionSettings(0)->curve->Evaluate(1.0f), 0.5f, Tolerance);
}

TEST_F(ReductionTest, ResetKeepsTheCurveControlAndPutsBackTheDefaults) {
    ICurveCtl* control = reduction->GetCurveControl();
    Set(reduction_end, 5000.0f);
    Set(reduction_objectEnable, 1);
    CurvePoint middle;
    middle.p = Point2(0.5f, 0.7f);
    reduction->GetCurve()->Insert(1, middle);
    ASSERT_EQ(reduction->GetCurve()->GetNumPts(), 3);

    reduction->Reset();
    EXPECT_EQ(reduction->GetCurveControl(), control);
    EXPECT_EQ(PointsOf(reduction->GetCurve()), (std::vector<Point2>{{0.0f, 1.0f}, {1.0f, 0.1f}}));
    EXPECT_EQ(Block()->GetFloat(reduction_end), 1000.0f);
    EXPECT_EQ(Block()->GetInt(reduction_objectEnable), 0);
}

// In either language the page is the same dialog with its own texts.
TEST_F(ReductionTest, TheEditorsPageEditsTheBlockAndShowsTheCurve) {
    struct Case {
        LANGID language;
        const wchar_t* title;
    };
    for (const Case& c : {Case{1033, L"Reduction Settings"}, Case{1041, L"減衰設定"}}) {
        SCOPED_TRACE(c.language);
        host::SetHostLanguage(c.language);
        ResetLanguageForTesting();
        reduction = Make();
        IParamMap2* map = Open();
        ASSERT_NE(map, nullptr);
        ASSERT_NE(dynamic_cast<Lnt4LineReductionDlgProc*>(map->GetUserDlgProc()), nullptr);
        SubObjectEditor* editor = FindSubObjectEditor(reduction);
        ASSERT_NE(editor, nullptr);
        IRollupWindow* rollup = GetIRollup(GetDlgItem(editor->Window(), SubObjectEditor::RollupId));
        ASSERT_NE(rollup, nullptr);
        EXPECT_EQ(rollup->GetNumPanels(), 1);
        EXPECT_STREQ(host::AsRollupWindow(rollup)->GetPanelTitle(0), c.title);
        ReleaseIRollup(rollup);

        // The curve window sits in its placeholder, active.
        ICurveCtl* control = reduction->GetCurveControl();
        EXPECT_EQ(host::AsCurveControl(control)->GetCustomParentWnd(),
                  Item(map, CurveCapDlgProc::CurveFrameId));
        EXPECT_NE(control->GetHWND(), nullptr);
        EXPECT_TRUE(control->IsActive());

        ASSERT_TRUE(host::TypeSpinnerValue(Item(map, 1072), L"250"));
        EXPECT_EQ(Block()->GetFloat(reduction_start), 250.0f);
        ASSERT_TRUE(host::TypeCustEditText(Item(map, 1073), L"1500"));
        EXPECT_EQ(Block()->GetFloat(reduction_end), 1500.0f);

        // The pick button follows "Refer Object", clicked or set in code.
        const int pick = Lnt4LineReductionDlgProc::PickButtonId;
        EXPECT_FALSE(Enabled(map, pick));
        ASSERT_TRUE(host::ClickButton(Item(map, Lnt4LineReductionDlgProc::ReferObjectCheckId)));
        EXPECT_EQ(Block()->GetInt(reduction_objectEnable), 1);
        EXPECT_TRUE(Enabled(map, pick));
        Set(reduction_objectEnable, 0);
        EXPECT_FALSE(Enabled(map, pick));
        EXPECT_EQ(IsDlgButtonChecked(map->GetHWnd(), Lnt4LineReductionDlgProc::ReferObjectCheckId),
                  static_cast<UINT>(BST_UNCHECKED));
        DestroySubObjectEditors(reduction);
    }
    host::SetHostLanguage(1033);
    ResetLanguageForTesting();
}

}  // namespace
}  // namespace lnt4_line_reduction_test
