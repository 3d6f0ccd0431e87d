#include "host/shade/curve_ctl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "host/plugin/class_directory.h"
#include "host/ref/hold.h"
#include "host/ref/remap_dir.h"
#include "host/win/window.h"

namespace {

// y at x through the curve's lookup table.
float TableValue(ICurve* curve, float x) {
    Interval valid = FOREVER;
    return curve->GetValue(0, x, valid, TRUE);
}

// Holds a control as a plug-in object does, and hears its changes.
class Holder : public ReferenceTarget {
public:
    ~Holder() override { DeleteAllRefs(); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return control; }
    void SetReference(int, RefTargetHandle r) override { control = static_cast<ICurveCtl*>(r); }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage m,
                               BOOL) override {
        if (m == REFMSG_CHANGE) ++changes;
        return REF_SUCCEED;
    }
    ICurveCtl* control = nullptr;
    int changes = 0;
};

class Maker : public ReferenceTarget, public ResourceMakerCallback {
public:
    void ResetCallback(int curvenum, ICurveCtl*) override { resets.push_back(curvenum); }
    std::vector<int> resets;
};

class CurveCtl : public ::testing::Test {
protected:
    void SetUp() override {
        host::ClearUndo();
        host::RegisterCurveControlClass();
        control = host::AsCurveControl(
            static_cast<ICurveCtl*>(CreateInstance(REF_MAKER_CLASS_ID, CurveControlClassID)));
        ASSERT_NE(control, nullptr);
        ASSERT_EQ(holder.ReplaceReference(0, control), REF_SUCCEED);
        control->SetXRange(0.0f, 1.0f);
        control->SetYRange(0.0f, 1.0f);
        control->SetNumCurves(1);
        curve = host::AsCurve(control->GetControlCurve(0));
        ASSERT_NE(curve, nullptr);
    }
    void TearDown() override {
        host::ClearUndo();
        host::ResetWindows();
    }

    // The brush detail's default hump: (0,0) and (1,0) locked in x, (0.5,1) Bezier.
    void MakeHump() {
        curve->SetNumPts(3);
        CurvePoint p0{{0.0f, 0.0f}, {}, {}, CURVEP_LOCKED_X};
        CurvePoint p2{{1.0f, 0.0f}, {}, {}, CURVEP_LOCKED_X};
        CurvePoint p1{{0.5f, 1.0f}, {-0.25f, 0.0f}, {0.25f, 0.0f}, CURVEP_BEZIER};
        curve->SetPoint(0, 0, &p0, FALSE);
        curve->SetPoint(0, 2, &p2);
        curve->SetPoint(0, 1, &p1);
        curve->SetLookupTableSize(128);
    }

    Holder holder;
    host::CurveControl* control = nullptr;
    host::Curve* curve = nullptr;
};

TEST_F(CurveCtl, IsAReferenceMakerClassTheHostCanCreate) {
    EXPECT_EQ(control->SuperClassID(), REF_MAKER_CLASS_ID);
    EXPECT_EQ(control->ClassID(), CurveControlClassID);
    EXPECT_EQ(control->NumRefs(), 1);
    EXPECT_EQ(control->GetReference(0), curve);
    // A new curve rises over the ranges.
    ASSERT_EQ(curve->GetNumPts(), 2);
    EXPECT_EQ(curve->GetPoint(0, 0).p, Point2(0.0f, 0.0f));
    EXPECT_EQ(curve->GetPoint(0, 1).p, Point2(1.0f, 1.0f));
    EXPECT_EQ(control->GetControlCurve(1), nullptr);
}

TEST_F(CurveCtl, EvaluatesPointsAndBezierSegmentsDeterministically) {
    MakeHump();
    struct Case {
        float x;
        float expected;
        float tolerance;
    };
    // The ends, the peak, and outside the points (flat).
    for (const Case& c : {Case{0.0f, 0.0f, 1e-6f}, Case{1.0f, 0.0f, 1e-6f}, Case{0.5f, 1.0f, 1e-4f},
                          Case{-1.0f, 0.0f, 1e-6f}, Case{2.0f, 0.0f, 1e-6f}}) {
        SCOPED_TRACE(c.x);
        EXPECT_NEAR(curve->GetValue(0, c.x, *std::make_unique<Interval>(FOREVER), FALSE),
                    c.expected, c.tolerance);
        EXPECT_NEAR(TableValue(curve, c.x), c.expected, 0.01f);
    }
    // Symmetric hump, rising on the left: the exact value is the same every time.
    Interval valid(0, 10);
    const float left = curve->GetValue(0, 0.25f, valid, FALSE);
    EXPECT_GT(left, 0.0f);
    EXPECT_LT(left, 1.0f);
    EXPECT_NEAR(curve->GetValue(0, 0.75f, valid, FALSE), left, 1e-4f);
    EXPECT_EQ(curve->GetValue(0, 0.25f, valid, FALSE), left);
    EXPECT_EQ(curve->GetValue(0, 0.25f, valid), left);  // exact unless the table is asked for
    EXPECT_EQ(valid, Interval(0, 10));                  // not animated
    // The table interpolates between 128 samples of the exact curve.
    EXPECT_EQ(curve->GetLookupTableSize(), 128);
    EXPECT_NEAR(TableValue(curve, 0.25f), left, 0.01f);
    EXPECT_EQ(TableValue(curve, std::nanf("")), 0.0f);
}

TEST_F(CurveCtl, TableReadsFollowEveryChangeFromManyThreads) {
    MakeHump();
    EXPECT_NEAR(TableValue(curve, 0.5f), 1.0f, 0.01f);
    // A change after the table was read: the first reads after it, on several threads at
    // once, all see the new curve.
    CurvePoint peak = curve->GetPoint(0, 1);
    peak.p.y = 0.5f;
    curve->SetPoint(0, 1, &peak, FALSE);
    const float exact = curve->GetValue(0, 0.5f, *std::make_unique<Interval>(FOREVER), FALSE);
    std::vector<float> seen(8, -1.0f);
    std::vector<std::thread> readers;
    for (std::size_t i = 0; i < seen.size(); ++i)
        readers.emplace_back([&, i] { seen[i] = TableValue(curve, 0.5f); });
    for (std::thread& reader : readers)
        reader.join();
    for (const float value : seen)
        EXPECT_NEAR(value, exact, 0.01f);
    EXPECT_NEAR(exact, 0.5f, 1e-4f);
}

TEST_F(CurveCtl, CornersAreJoinedByStraightLines) {
    curve->SetNumPts(2);
    CurvePoint a{{0.0f, 1.0f}, {}, {0.5f, 5.0f}, CURVEP_CORNER};  // tangent ignored
    CurvePoint b{{1.0f, 0.0f}, {}, {}, CURVEP_CORNER};
    curve->SetPoint(0, 0, &a, FALSE);
    curve->SetPoint(0, 1, &b, FALSE);
    Interval valid = FOREVER;
    EXPECT_NEAR(curve->GetValue(0, 0.3f, valid, FALSE), 0.7f, 1e-5f);
}

TEST_F(CurveCtl, SetWithoutConstraintCheckStoresThePointAsGiven) {
    curve->SetNumPts(3);
    ASSERT_EQ(curve->GetPoint(0, 1).p.x, 0.5f);
    // Beyond its right neighbour and above the y range.
    CurvePoint wild{{1.5f, 2.0f}, {-0.1f, 0.0f}, {0.1f, 0.0f}, CURVEP_BEZIER | CURVEP_LOCKED_X};
    curve->SetPoint(0, 1, &wild, FALSE);
    EXPECT_EQ(curve->GetPoint(0, 1), wild);
    EXPECT_EQ(curve->GetPoint(0, 2).p.x, 1.0f);

    curve->SetPoint(0, 1, &wild, TRUE);
    EXPECT_EQ(curve->GetPoint(0, 1).p, Point2(1.0f, 1.0f));  // clamped between neighbours and to y

    CurvePoint untouched = curve->GetPoint(0, 0);
    curve->SetPoint(0, 7, &wild);  // out of range
    curve->SetPoint(0, 0, nullptr);
    EXPECT_EQ(curve->GetPoint(0, 0), untouched);
}

TEST_F(CurveCtl, ChangesReachTheOwnerOnlyWhenNotifying) {
    holder.changes = 0;
    CurvePoint p = curve->GetPoint(0, 0);
    p.p.y = 0.5f;
    curve->SetPoint(0, 0, &p, TRUE, FALSE);
    EXPECT_EQ(holder.changes, 0);
    curve->SetPoint(0, 0, &p, TRUE, TRUE);
    EXPECT_EQ(holder.changes, 1);
}

TEST_F(CurveCtl, PointEditsUnderTheHoldAreUndoable) {
    const CurvePoint before = curve->GetPoint(0, 1);
    theHold.Begin();
    CurvePoint p = before;
    p.p.y = 0.25f;
    curve->SetPoint(0, 1, &p);
    theHold.Accept(L"Curve");
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(curve->GetPoint(0, 1), before);
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(curve->GetPoint(0, 1).p.y, 0.25f);
    EXPECT_NEAR(TableValue(curve, 1.0f), 0.25f, 1e-6f);  // the table follows
}

// A long curve set point by point in one step (as a file load does): every segment is
// found, and undo and redo bring back each point.
TEST_F(CurveCtl, ALongCurveSetPointByPointUndoesAsOneStep) {
    constexpr int Count = 1000;
    curve->SetNumPts(Count);
    const std::vector<CurvePoint> before = curve->Points();
    auto x = [](int i) { return static_cast<float>(i) / (Count - 1); };
    theHold.Begin();
    for (int i = 0; i < Count; ++i) {
        CurvePoint p{{x(i), static_cast<float>(i % 2)}, {}, {}, CURVEP_CORNER};
        curve->SetPoint(0, i, &p, FALSE, FALSE);
    }
    theHold.Accept(L"Curve");
    for (const int i : {0, 1, 500, 997}) {
        Interval valid = FOREVER;
        EXPECT_NEAR(curve->GetValue(0, 0.5f * (x(i) + x(i + 1)), valid, FALSE), 0.5f, 1e-3f) << i;
    }
    const std::vector<CurvePoint> after = curve->Points();
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(curve->Points(), before);
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(curve->Points(), after);
}

// Points out of order (set without the range check) are looked up segment by segment, the
// first segment holding x winning.
TEST_F(CurveCtl, InsertAnswersThePlaceOfTheNewPointAndDeleteTakesItOut) {
    const CurvePoint middle{{0.5f, 0.5f}, {}, {}, CURVEP_CORNER};
    struct Case {
        int where;
        int expected;  // clamped into 0..count
    };
    for (const Case& c : {Case{1, 1}, Case{-4, 0}, Case{99, 2}}) {
        SCOPED_TRACE(c.where);
        curve->SetNumPts(2);
        EXPECT_EQ(curve->Insert(c.where, middle), c.expected);
        ASSERT_EQ(curve->GetNumPts(), 3);
        EXPECT_EQ(curve->GetPoint(0, c.expected), middle);
        curve->Delete(c.expected);
        EXPECT_EQ(curve->GetNumPts(), 2);
    }
}

TEST_F(CurveCtl, PointsOutOfOrderAreStillLookedUp) {
    curve->SetNumPts(3);
    CurvePoint points[] = {{{0.0f, 0.0f}, {}, {}, CURVEP_CORNER},
                           {{1.0f, 1.0f}, {}, {}, CURVEP_CORNER},
                           {{0.5f, 0.0f}, {}, {}, CURVEP_CORNER}};
    for (int i = 0; i < 3; ++i)
        curve->SetPoint(0, i, &points[i], FALSE);
    Interval valid = FOREVER;
    EXPECT_NEAR(curve->GetValue(0, 0.25f, valid, FALSE), 0.25f, 1e-5f);
    curve->SetPoint(0, 2, &points[1], FALSE);  // in order again
    EXPECT_NEAR(curve->GetValue(0, 0.25f, valid, FALSE), 0.25f, 1e-5f);
}

TEST_F(CurveCtl, XRangeRescalesKeysAndANewPointCountSpreadsPoints) {
    control->SetXRange(0.0f, 10.0f, TRUE);
    EXPECT_EQ(curve->GetPoint(0, 1).p.x, 10.0f);
    control->SetXRange(0.0f, 1.0f, FALSE);
    EXPECT_EQ(curve->GetPoint(0, 1).p.x, 10.0f);
    curve->SetNumPts(5);
    std::vector<float> xs;
    for (int i = 0; i < curve->GetNumPts(); ++i)
        xs.push_back(curve->GetPoint(0, i).p.x);
    EXPECT_EQ(xs, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f}));
    curve->SetNumPts(-3);
    EXPECT_EQ(curve->GetNumPts(), 0);
    EXPECT_EQ(TableValue(curve, 0.5f), 0.0f);
}

TEST_F(CurveCtl, SettingsActiveStateAndResourceMaker) {
    control->SetCCFlags(0x0005FA17);
    EXPECT_EQ(control->GetCCFlags(), 0x0005FA17u);
    BitArray mode(32);
    mode.Set(0);
    control->SetDisplayMode(mode);
    EXPECT_EQ(control->GetDisplayMode()[0], 1);
    EXPECT_EQ(control->GetDisplayMode()[1], 0);

    EXPECT_TRUE(control->IsActive());
    control->SetActive(FALSE);
    EXPECT_FALSE(control->IsActive());

    Maker maker;
    control->RegisterResourceMaker(&maker);
    EXPECT_EQ(control->GetResourceMaker(), &maker);
    EXPECT_EQ(control->GetResourceMakerCallback(), static_cast<ResourceMakerCallback*>(&maker));
    control->UserReset();
    EXPECT_EQ(maker.resets, std::vector<int>{0});
}

TEST_F(CurveCtl, WindowLivesInTheCustomParent) {
    WNDCLASSEXW wc;
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"CurveTestParent";
    RegisterClassExW(&wc);
    HWND parent = CreateWindowExW(0, L"CurveTestParent", L"", WS_POPUP, 0, 0, 200, 120, nullptr,
                                  nullptr, nullptr, nullptr);
    control->SetMessageSink(parent);
    control->SetCustomParentWnd(parent);
    HWND w = control->GetHWND();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(GetParent(w), parent);
    RECT r;
    GetClientRect(w, &r);
    EXPECT_EQ(r.right, 200);
    control->SetZoomValues(144.0f, 20.0f);
    control->SetScrollValues(-16, -10);
    float h = 0, v = 0;
    int sh = 0, sv = 0;
    EXPECT_TRUE(control->GetZoomValues(&h, &v));
    EXPECT_TRUE(control->GetScrollValues(&sh, &sv));
    EXPECT_EQ((std::vector<float>{h, v}), (std::vector<float>{144.0f, 20.0f}));
    EXPECT_EQ((std::vector<int>{sh, sv}), (std::vector<int>{-16, -10}));
    holder.DeleteAllRefs();  // the control goes, and its window with it
    EXPECT_FALSE(IsWindow(w));
    DestroyWindow(parent);
}

TEST_F(CurveCtl, CloneCopiesSettingsAndCurvesIndependently) {
    MakeHump();
    control->SetCCFlags(0x4021F);
    control->SetActive(FALSE);
    Holder other;
    ASSERT_EQ(other.ReplaceReference(0, CloneRefHierarchy(control)), REF_SUCCEED);
    ICurveCtl* copy = other.control;
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetCCFlags(), 0x4021Fu);
    EXPECT_FALSE(copy->IsActive());
    ICurve* c = copy->GetControlCurve(0);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, curve);
    EXPECT_EQ(host::AsCurve(c)->Points(), curve->Points());
    EXPECT_EQ(c->GetLookupTableSize(), 128);
    EXPECT_EQ(TableValue(c, 0.3f), TableValue(curve, 0.3f));
    CurvePoint p = c->GetPoint(0, 1);
    p.p.y = 0.5f;
    c->SetPoint(0, 1, &p);
    EXPECT_EQ(curve->GetPoint(0, 1).p.y, 1.0f);
}

TEST_F(CurveCtl, CurveCountChangesAreUndoableWhenAsked) {
    theHold.Begin();
    control->SetNumCurves(3, TRUE);
    theHold.Accept(L"Curves");
    EXPECT_EQ(control->GetNumCurves(), 3);
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(control->GetNumCurves(), 1);
    EXPECT_EQ(control->GetControlCurve(0), curve);  // the same curve is back
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(control->GetNumCurves(), 3);
}

}  // namespace
