#include "frame/curve_cap_dlg_proc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frame/cap_data_holder.h"
#include "frame/curve_ini.h"
#include "frame/ini_handler.h"
#include "frame/mem_ini_handler.h"
#include "frame/reference_holder.h"
#include "host/gdi/gdi_api.h"
#include "host/notify/notify.h"
#include "host/os/file_system.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/shade/curve_ctl.h"
#include "host/win/button.h"
#include "host/win/message_box.h"
#include "host/win/monitor.h"
#include "host/win/update_region.h"
#include "tests/frame/plugin_test_env.h"
#include "tests/frame/ui_kit_test_support.h"

namespace {

using namespace ui_kit_test;

constexpr WORD CurveDialog = 203;
constexpr ParamID pOn = 0;
constexpr int SizeKind = 4;
constexpr int AlphaKind = 5;

// A reduction-like object: reference 0 its block, reference 1 its curve control.
class CurveObject : public ReferenceTarget {
public:
    CurveObject(ParamBlockDesc2* desc, float lastY) {
        ReplaceReference(0, CreateParameterBlock2(desc, this));
        auto* control = new host::CurveControl();
        control->SetNumCurves(1);
        CurvePoint end = control->GetControlCurve(0)->GetPoint(0, 1);
        end.p.y = lastY;
        control->GetControlCurve(0)->SetPoint(0, 1, &end, FALSE, FALSE);
        ReplaceReference(1, control);
    }
    ~CurveObject() override { DeleteAllRefs(); }
    int NumRefs() override { return 2; }
    RefTargetHandle GetReference(int i) override { return refs[i]; }
    void SetReference(int i, RefTargetHandle target) override { refs[i] = target; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_SUCCEED;
    }
    IParamBlock2* Block() { return static_cast<IParamBlock2*>(refs[0]); }
    ICurveCtl* Control() { return static_cast<ICurveCtl*>(refs[1]); }
    float LastY() { return Control()->GetControlCurve(0)->GetPoint(0, 1).p.y; }

    ReferenceTarget* refs[2] = {};
};

class TestCurveRollout : public CurveCapDlgProc {
public:
    TestCurveRollout(int copyKind, std::vector<int> pasteKinds, IniHandler* defaults)
        : copyKind(copyKind), pasteKinds(std::move(pasteKinds)), defaults(defaults) {}
    bool IsCurveEnabled(TimeValue t) override { return Block() && Block()->GetInt(pOn, t) != 0; }
    int GetCopyKind() override { return copyKind; }
    std::vector<int> GetPasteKinds() override { return pasteKinds; }
    int GetCurveRefIndex() override { return 1; }
    const wchar_t* GetCurveIniKey() override { return L"TestCurve"; }
    int GetBlockRefIndex() override { return 0; }
    const wchar_t* GetIniSection() override { return L"TestBlock"; }
    IniHandler* GetIniHandler() override { return defaults; }

    int copyKind;
    std::vector<int> pasteKinds;
    IniHandler* defaults;
};

class CurveRolloutTest : public UiKitFixture {
protected:
    void SetUp() override {
        UiKitFixture::SetUp();
        std::filesystem::create_directories(host::MapPath(L"C:\\Configs"));
    }
    void TearDown() override {
        for (IParamMap2* map : maps)
            DestroyModelessParamMap2(map);
        GetCaPDataHolder().Clear();
        host::ClearUndo();
        scene.SetCount(0);
        UiKitFixture::TearDown();
    }
    // A rollout of the kind on a new object whose curve ends at lastY.
    IParamMap2* Open(int copyKind, std::vector<int> pasteKinds, float lastY, bool on = true) {
        CurveObject* object = Make(lastY);
        object->Block()->SetValue(pOn, 0, on ? 1 : 0);
        auto* proc = new TestCurveRollout(copyKind, std::move(pasteKinds), &defaults);
        IParamMap2* map = CreateModelessParamMap2(0, object->Block(), 0, UiKitTestModuleImage(),
                                                  MAKEINTRESOURCEW(CurveDialog),
                                                  GetCOREInterface()->GetMAXHWnd(), proc);
        EXPECT_NE(map, nullptr);
        proc->SetThing(object);
        maps.push_back(map);
        host::ClearUndo();
        return map;
    }
    CurveObject* Object(int i) {
        return static_cast<CurveObject*>(objects[static_cast<std::size_t>(i)]);
    }
    // A new object the scene holds.
    CurveObject* Make(float lastY) {
        objects.push_back(new CurveObject(&desc, lastY));
        scene.SetReferenceList(objects);
        return Object(static_cast<int>(objects.size()) - 1);
    }
    static void Click(IParamMap2* map, int id) {
        ASSERT_TRUE(host::ClickButton(GetDlgItem(map->GetHWnd(), id)));
    }
    static TestCurveRollout* Rollout(IParamMap2* map) {
        return static_cast<TestCurveRollout*>(map->GetUserDlgProc());
    }

    ParamBlockDesc2 desc{0,          L"curve",           0,    nullptr, 0,         pOn,
                         L"curveOn", TYPE_BOOL,          0,    0,       p_default, 1,
                         p_ui,       TYPE_SINGLECHEKBOX, 1005, p_end,   p_end};
    IniHandler defaults{L"C:\\Configs", L"\\lintra4_curve_test.ini"};
    // Holds the edited objects as the scene would; they go when released.
    ReferenceHolder<ReferenceTarget> scene;
    std::vector<ReferenceTarget*> objects;
    std::vector<IParamMap2*> maps;
};

TEST_F(CurveRolloutTest, PasteTakesBlockAndCurveOfItsOwnKindButOnlyTheCurveOfAnAcceptedKind) {
    IParamMap2* source = Open(SizeKind, {}, 0.25f, false);
    IParamMap2* alpha = Open(AlphaKind, {SizeKind}, 0.75f);
    IParamMap2* size = Open(SizeKind, {}, 0.5f);
    CurveObject& alphaObject = *Object(1);
    CurveObject& sizeObject = *Object(2);
    Click(source, PresetDlgProc::CopyId);
    EXPECT_EQ(GetCaPDataHolder().HeldKind(), SizeKind);

    IParamBlock2* alphaBlock = alphaObject.Block();
    ICurveCtl* alphaControl = alphaObject.Control();
    Click(alpha, PresetDlgProc::PasteId);
    EXPECT_EQ(alphaObject.Block(), alphaBlock);
    ASSERT_NE(alphaObject.Control(), alphaControl);
    EXPECT_FLOAT_EQ(alphaObject.LastY(), 0.25f);
    // The new control shows in the rollout and keeps the old one's active state.
    EXPECT_EQ(host::AsCurveControl(alphaObject.Control())->GetCustomParentWnd(),
              GetDlgItem(alpha->GetHWnd(), CurveCapDlgProc::CurveFrameId));
    EXPECT_TRUE(alphaObject.Control()->IsActive());
    EXPECT_FALSE(alphaControl->IsActive());
    EXPECT_EQ(host::UndoStepLabels(), (std::vector<std::wstring>{L"Param Change"}));

    Click(size, PresetDlgProc::PasteId);
    EXPECT_NE(sizeObject.Block(), Object(0)->Block());
    EXPECT_EQ(sizeObject.Block()->GetInt(pOn), 0);
    EXPECT_EQ(size->GetParamBlock(), sizeObject.Block());
    EXPECT_FLOAT_EQ(sizeObject.LastY(), 0.25f);
    EXPECT_EQ(host::UndoStepLabels().size(), 2u);

    ASSERT_TRUE(host::Undo());
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(alphaObject.Control(), alphaControl);
    EXPECT_TRUE(alphaControl->IsActive());
    EXPECT_FLOAT_EQ(sizeObject.LastY(), 0.5f);
    EXPECT_EQ(sizeObject.Block()->GetInt(pOn), 1);
}

TEST_F(CurveRolloutTest, PasteOfAnythingElseDoesNothing) {
    IParamMap2* size = Open(SizeKind, {}, 0.5f);
    IParamMap2* alpha = Open(AlphaKind, {SizeKind}, 0.75f);
    Click(alpha, PresetDlgProc::CopyId);
    ICurveCtl* control = Object(0)->Control();
    Click(size, PresetDlgProc::PasteId);  // alpha is not among the size rollout's kinds
    Click(size, PresetDlgProc::CopyId);
    BroadcastNotification(NOTIFY_SYSTEM_PRE_RESET);
    Click(alpha, PresetDlgProc::PasteId);
    EXPECT_EQ(Object(0)->Control(), control);
    EXPECT_FLOAT_EQ(Object(1)->LastY(), 0.75f);
    EXPECT_TRUE(host::UndoStepLabels().empty());
}

TEST_F(CurveRolloutTest, CurveIsActiveWhileEnabledAndTheViewGreysOutOtherwise) {
    IParamMap2* map = Open(SizeKind, {}, 0.5f, false);
    CurveObject& object = *Object(0);
    EXPECT_FALSE(object.Control()->IsActive());
    EXPECT_TRUE(Rollout(map)->IsViewDisabled());

    const int puts = theHold.GetGlobalPutCount();
    ASSERT_TRUE(host::ClickButton(GetDlgItem(map->GetHWnd(), 1005)));  // the map's own undo step
    EXPECT_EQ(object.Block()->GetInt(pOn), 1);
    Rollout(map)->Update(0);
    EXPECT_TRUE(object.Control()->IsActive());
    EXPECT_FALSE(Rollout(map)->IsViewDisabled());
    // Switching the view records nothing of its own.
    EXPECT_EQ(theHold.GetGlobalPutCount(), puts + 1);

    // A new object turns the old one's curve off.
    CurveObject* next = Make(0.1f);
    Rollout(map)->SetThing(next);
    EXPECT_FALSE(object.Control()->IsActive());
    EXPECT_TRUE(next->Control()->IsActive());
}

TEST_F(CurveRolloutTest, DisabledViewShowsTheModulesPictureStretched) {
    IParamMap2* map = Open(SizeKind, {}, 0.5f, false);
    HWND frame = GetDlgItem(map->GetHWnd(), CurveCapDlgProc::CurveFrameId);
    RECT client{};
    GetClientRect(frame, &client);
    ASSERT_GT(client.right, 16);
    InvalidateRect(frame, nullptr, TRUE);
    UpdateWindow(frame);
    HDC dc = GetDC(frame);
    // The picture is a dark field crossed by a lighter curve from its lower left to its upper
    // right corner; its 16 x 16 pixels cover the whole view.
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(128, 128, 128));
    EXPECT_EQ(GetPixel(dc, client.right - 1, 0), RGB(128, 128, 128));
    EXPECT_EQ(GetPixel(dc, 0, client.bottom * 12 / 16 + 1), RGB(168, 168, 168));
    ReleaseDC(frame, dc);
    ReleaseDisabledCurvePicture();
}

TEST_F(CurveRolloutTest, CurveWindowFillsThePlaceholderAtEveryScreenResolution) {
    struct Case {
        int dpi;
        float zoomH, zoomV;
        int scrollH, scrollV;
    };
    // The placeholder is 200 x 300 pixels.
    const Case cases[] = {{96, 144.0f, 200.0f, -16, -100}, {144, 116.0f, 150.0f, -24, -50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        ASSERT_TRUE(host::SetScreenDpi(c.dpi));
        IParamMap2* map = Open(SizeKind, {}, 0.5f);
        ICurveCtl* control = Object(static_cast<int>(objects.size()) - 1)->Control();
        float h = 0, v = 0;
        control->GetZoomValues(&h, &v);
        EXPECT_FLOAT_EQ(h, c.zoomH);
        EXPECT_FLOAT_EQ(v, c.zoomV);
        int sh = 0, sv = 0;
        control->GetScrollValues(&sh, &sv);
        EXPECT_EQ(sh, c.scrollH);
        EXPECT_EQ(sv, c.scrollV);
        EXPECT_EQ(host::AsCurveControl(control)->GetMessageSink(), map->GetHWnd());
    }
}

TEST_F(CurveRolloutTest, MakeDefaultWritesBlockAndCurve) {
    IParamMap2* map = Open(SizeKind, {}, 0.5f, false);
    Click(map, PresetDlgProc::MakeDefaultId);
    int on = -1;
    EXPECT_TRUE(ReadIniInt(defaults, L"TestBlock", L"curveOn", on));
    EXPECT_EQ(on, 0);
    float y = 0.0f;
    EXPECT_TRUE(ReadIniFloat(defaults, L"TestCurve", L"1py", y));
    EXPECT_FLOAT_EQ(y, 0.5f);
    CurveObject fresh(&desc, 0.0f);
    EXPECT_EQ(fresh.Block()->GetInt(pOn), 0);
}

TEST_F(CurveRolloutTest, MakeDefaultIntoAFileThatCannotBeWrittenIsReportedOnceAndKeepsTheDefaults) {
    IParamMap2* map = Open(SizeKind, {}, 0.5f, false);
    IniHandler missing(L"C:\\Missing", L"\\lintra4_curve_test.ini");
    Rollout(map)->defaults = &missing;
    Click(map, PresetDlgProc::MakeDefaultId);
    EXPECT_EQ(host::MessageBoxRecords().size(), 1u);
    CurveObject fresh(&desc, 0.0f);
    EXPECT_EQ(fresh.Block()->GetInt(pOn), 1);
    host::ClearMessageBoxes();
}

TEST(CurveIni, RoundTripAndPartialLoads) {
    host::CurveControl source;
    source.SetNumCurves(1);
    ICurve* curve = source.GetControlCurve(0);
    curve->SetNumPts(3);
    CurvePoint middle{{0.5f, 0.8f}, {-0.1f, 0.0f}, {0.1f, 0.05f}, CURVEP_BEZIER};
    curve->SetPoint(0, 1, &middle, FALSE, FALSE);
    MemIniHandler ini;
    SaveCurveToIni(ini, L"S", curve, L"c");

    host::CurveControl target;
    target.SetNumCurves(1);
    ICurve* loaded = target.GetControlCurve(0);
    ASSERT_TRUE(LoadCurveFromIni(ini, L"S", loaded, L"c"));
    ASSERT_EQ(loaded->GetNumPts(), 3);
    EXPECT_EQ(loaded->GetPoint(0, 1), middle);

    // A missing key ends the load, keeping the points set before it.
    MemIniHandler partial = ini;
    partial.WriteString(L"S", L"c2oy", L"");
    host::CurveControl third;
    third.SetNumCurves(1);
    EXPECT_FALSE(LoadCurveFromIni(partial, L"S", third.GetControlCurve(0), L"c"));
    EXPECT_EQ(third.GetControlCurve(0)->GetNumPts(), 3);
    EXPECT_EQ(third.GetControlCurve(0)->GetPoint(0, 1).p, middle.p);

    // Counts that cannot be used change nothing.
    for (const wchar_t* count : {L"-1", L"70000", L"many"}) {
        MemIniHandler bad;
        bad.WriteString(L"S", L"cnum", count);
        EXPECT_FALSE(LoadCurveFromIni(bad, L"S", loaded, L"c"));
        EXPECT_EQ(loaded->GetNumPts(), 3);
    }
}

// Points from a file are finite, inside the curve's range and bounded in count; the size
// curve (0, 1) (1, 1e30) reads as (0, 1) (1, 1).
TEST(CurveIni, PointsFromAFileStayInRange) {
    auto file = [](const std::wstring& count, const std::wstring& y1, const std::wstring& oy0) {
        MemIniHandler ini;
        ini.WriteString(L"S", L"num", count.c_str());
        for (int i = 0; i < 2; ++i) {
            const std::wstring n = std::to_wstring(i);
            ini.WriteString(L"S", (n + L"px").c_str(), i == 0 ? L"0" : L"1");
            ini.WriteString(L"S", (n + L"py").c_str(), i == 0 ? L"1" : y1.c_str());
            ini.WriteString(L"S", (n + L"ix").c_str(), L"0");
            ini.WriteString(L"S", (n + L"iy").c_str(), L"0");
            ini.WriteString(L"S", (n + L"ox").c_str(), L"0.2");
            ini.WriteString(L"S", (n + L"oy").c_str(), i == 0 ? oy0.c_str() : L"0");
            ini.WriteString(L"S", (n + L"f").c_str(), L"1");
        }
        return ini;
    };
    host::CurveControl control;
    control.SetNumCurves(1);
    ICurve* curve = control.GetControlCurve(0);

    MemIniHandler huge = file(L"2", L"1e30", L"1e30");
    ASSERT_TRUE(LoadCurveFromIni(huge, L"S", curve));
    EXPECT_EQ(curve->GetPoint(0, 1).p, Point2(1.0f, 1.0f));
    EXPECT_LE(curve->GetPoint(0, 0).out.y, 1.0f);
    for (const float x : {0.0f, 0.25f, 0.5f, 1.0f}) {
        Interval valid = FOREVER;
        EXPECT_LE(curve->GetValue(0, x, valid, FALSE), 2.0f) << x;
    }

    // Not finite: the load ends there, as at a missing key.
    for (const wchar_t* bad : {L"nan", L"inf", L"-inf"}) {
        MemIniHandler ini = file(L"2", bad, L"0");
        EXPECT_FALSE(LoadCurveFromIni(ini, L"S", curve));
        for (int i = 0; i < curve->GetNumPts(); ++i)
            EXPECT_TRUE(std::isfinite(curve->GetPoint(0, i).p.y));
    }

    // More points than a curve takes change nothing.
    MemIniHandler many = file(std::to_wstring(CurveIniMaxPoints + 1), L"1", L"0");
    const int before = curve->GetNumPts();
    EXPECT_FALSE(LoadCurveFromIni(many, L"S", curve));
    EXPECT_EQ(curve->GetNumPts(), before);
}

}  // namespace
