/*
 * Tests drive the gradation control of a toon material's Gradations rollout by sending raw mouse
 * and key messages to its window. After each gesture they check the material's zones, the
 * control's selection flags, its preview and hint state, and the host's undo stack. SetUp opens
 * the rollout, then finds the dialog proc and the control window. Helpers convert between zone
 * percents and control pixels, so each gesture lands on a marker, the zone bar, the marker strip
 * or the selection bracket. Shift and Ctrl reach the control as key-state bits in each mouse
 * message, while Alt arrives only through the host's simulated key state.
 */
#include "material/grad_ctrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "frame/language.h"
#include "host/core/interface.h"
#include "host/gdi/gdi_api.h"
#include "host/notify/event_user.h"
#include "host/notify/notify.h"
#include "host/notify/time_change_callback.h"
#include "host/pb2/param_map2.h"
#include "host/ref/hold.h"
#include "host/ui/gamma_mgr.h"
#include "host/win/message_pump.h"
#include "host/win/update_region.h"
#include "host/win/win_api.h"
#include "material/lnt4_mtl_grad_dlg_proc.h"
#include "tests/frame/plugin_test_env.h"
#include "tests/material/open_gradations_rollout.h"
#include "tests/material/toon_mtl_fixture.h"
#include "tests/material/window_picture.h"

namespace grad_ctrl_test {

using material_test::ToonMtlFixture;

// Key-state bits that Send places in the wParam of every mouse message. Alt has no such bit, so
// tests that need it set the host key state instead.
constexpr WPARAM Shift = 0x0004;
constexpr WPARAM Ctrl = 0x0008;
// The control is 181 x 70 dialog units: 362 x 140 pixels, its bar from 15 to 347.
constexpr int MarkerY = 100;  // inside every edge marker's pointer
// Inside the zone bar, above the markers, where a press hits a zone's body.
constexpr int BarY = 60;
constexpr int StripY = 125;  // the marker strip below the markers

// The Gradations rollout of the fixture's material, driven through its control's window.
class GradCtrlTest : public ToonMtlFixture {
protected:
    // Each step asserts, so no test runs with a null map, proc or window. The window is looked up
    // inside the rollout's dialog, so the rollout must be opened first.
    void SetUp() override {
        ToonMtlFixture::SetUp();
        map = material_test::OpenGradationsRollout(mtl);
        ASSERT_NE(map, nullptr);
        proc = GetGradDlgProc(mtl);
        ASSERT_NE(proc, nullptr);
        window = GetDlgItem(map->GetHWnd(), GradCtrl::ControlId);
        ASSERT_NE(window, nullptr);
    }
    // Releases every key a test may have pressed through the host, so a test that fails part-way
    // leaves no key held for the next one. The map is null when a test has already destroyed it.
    void TearDown() override {
        for (int key : {VK_SHIFT, VK_CONTROL, VK_LMENU, VK_MENU})
            host::SetKeyDown(key, false);
        if (map) DestroyMParamMap2(map);
        ToonMtlFixture::TearDown();
    }

    GradCtrl& Control() { return proc->Control(); }
    // The pixel of a position on the markers' scale, and a pointer position's percent.
    static int MarkerX(float percent) {
        return 15 + static_cast<int>(333.0f * percent * 0.01f + 0.5f);
    }
    // The inverse over a 334-pixel span, so Percent(149) = 134 * 100 / 334 ≈ 40.12 rather than 40.
    // Tests therefore compare positions with Percent of the pixel they dragged to.
    static float Percent(int x) { return static_cast<float>(x - 15) * 100.0f / 334.0f; }
    // Uses the 334 span with lround: PixelOf(40) = 15 + 134 = 149 and PixelOf(50) = 182. Negative
    // percents land left of the bar, so PixelOf(-5) = 15 - 17 = -2.
    static int PixelOf(float percent) {
        return 15 + static_cast<int>(std::lround(percent * 3.34f));
    }

    // Coordinates are truncated to 16-bit words and packed into lParam, and the key bits go into
    // wParam.
    LRESULT Send(UINT message, int x, int y, WPARAM keys = 0) {
        return SendMessageW(window, message, keys,
                            MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    }
    void Press(int x, int y, WPARAM keys = 0) { Send(WM_LBUTTONDOWN, x, y, keys); }
    void Move(int x, int y, WPARAM keys = 0) { Send(WM_MOUSEMOVE, x, y, keys); }
    void Release(int x, int y, WPARAM keys = 0) { Send(WM_LBUTTONUP, x, y, keys); }
    // A press and a release at one point with no move between them, so no edge travels and no undo
    // step is expected.
    void Click(int x, int y, WPARAM keys = 0) {
        Press(x, y, keys);
        Release(x, y, keys);
    }
    // A drag in small steps, as a pointer moves.
    void Drag(int x0, int y0, int x1, int y1, WPARAM keys = 0) {
        Press(x0, y0, keys);
        const int steps = 4;
        for (int i = 1; i <= steps; ++i)
            Move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, keys);
        Release(x1, y1, keys);
    }

    // Holds positions only and compares them with the defaulted ==, so expecting an untouched zone
    // demands bit-equal floats.
    struct Zone {
        float posMin;
        float posMax;
        bool operator==(const Zone&) const = default;
    };
    // Copies the positions by value, so a vector taken before an edit can still be compared after
    // it.
    std::vector<Zone> Zones() {
        std::vector<Zone> zones;
        for (int i = 0; i < mtl->GetZoneCount(); ++i)
            zones.push_back({mtl->GetZone(i)->GetPosMin(), mtl->GetZone(i)->GetPosMax()});
        return zones;
    }
    // One selection word per zone, in zone order, carrying the GradMinSelected and GradMaxSelected
    // bits.
    std::vector<std::uint32_t> Flags() { return Control().State().flags; }
    // Counts the set edge bits over all zones, so a zone with both edges selected counts twice.
    int SelectedEdges() {
        int n = 0;
        for (std::uint32_t f : Flags())
            n += ((f & GradMinSelected) ? 1 : 0) + ((f & GradMaxSelected) ? 1 : 0);
        return n;
    }
    // Reads only the red channel at time 0, which is enough to tell the tests' greys apart.
    float Grey(int zone) {
        Color c;
        mtl->GetZone(zone)->GetColor(c, 0);
        return c.r;
    }
    std::vector<std::wstring> UndoLabels() { return host::UndoStepLabels(); }

    IParamMap2* map = nullptr;
    Lnt4MtlGradDlgProc* proc = nullptr;
    HWND window = nullptr;
};

// The undo stack expected after any single committed edit: exactly one step with this label.
const std::vector<std::wstring> OneZoneChange = {L"Zone Change"};
constexpr std::uint32_t Min = GradMinSelected;
constexpr std::uint32_t Max = GradMaxSelected;

TEST_F(GradCtrlTest, PlainClickSelectsOneEdgeAndLeavesNoUndoStep) {
    Click(MarkerX(25), MarkerY);
    // Zone 0 is current, so its posMax comes first of the two markers at 25.
    EXPECT_EQ(Flags(), (std::vector<std::uint32_t>{Max, 0, 0, 0}));
    EXPECT_TRUE(UndoLabels().empty());
    // After the release no capture remains and the host's accelerators are enabled.
    EXPECT_EQ(GetFocus(), window);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(host::AcceleratorsEnabled());

    // Clicking the stack again steps to its other marker.
    Click(MarkerX(25), MarkerY);
    EXPECT_EQ(Flags(), (std::vector<std::uint32_t>{0, Min, 0, 0}));
    // Selecting zone 1's posMin also makes zone 1 current.
    EXPECT_EQ(mtl->GetCurrentZoneIndex(), 1);
    EXPECT_TRUE(UndoLabels().empty());
}

TEST_F(GradCtrlTest, ShiftAndCtrlClicksAddAndToggle) {
    // The Shift click adds the edge at 75 instead of replacing the first selection.
    Click(MarkerX(50), MarkerY);
    Click(MarkerX(75), MarkerY, Shift);
    EXPECT_EQ(SelectedEdges(), 2);
    // Ctrl on a selected edge deselects it.
    Click(MarkerX(75), MarkerY, Ctrl);
    EXPECT_EQ(SelectedEdges(), 1);
    EXPECT_TRUE(UndoLabels().empty());
}

TEST_F(GradCtrlTest, EdgeDragPushesTheNeighbourAndUndoesExactly) {
    const std::vector<Zone> before = Zones();
    Drag(MarkerX(25), MarkerY, PixelOf(40), MarkerY);
    // The drag ends at pixel 149, which maps back to about 40.12, so the expectations use Percent
    // of that pixel.
    const float p = Percent(PixelOf(40));
    const std::vector<Zone> after = Zones();
    EXPECT_EQ(after[0], (Zone{0.0f, p}));
    EXPECT_EQ(after[1], (Zone{p, 50.0f})) << "the unselected posMin is pushed along";
    EXPECT_EQ(after[2], before[2]);
    EXPECT_EQ(UndoLabels(), OneZoneChange);

    // Undo restores both the positions and the empty selection from before the press. Redo brings
    // back the Max flag the press set.
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(Zones(), before);
    EXPECT_EQ(Flags(), (std::vector<std::uint32_t>{0, 0, 0, 0})) << "the selection before";
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(Zones(), after);
    EXPECT_EQ(Flags(), (std::vector<std::uint32_t>{Max, 0, 0, 0})) << "the selection after";
}

TEST_F(GradCtrlTest, EdgeDragStopsAtObstacles) {
    // Without Shift the push stops at the next zone's posMax.
    Drag(MarkerX(25), MarkerY, PixelOf(60), MarkerY);
    // PixelOf(60) lies past zone 1's posMax at 50, so the edge and the pushed posMin both stop
    // there and zone 1 becomes empty.
    EXPECT_EQ(Zones()[0], (Zone{0.0f, 50.0f}));
    EXPECT_EQ(Zones()[1], (Zone{50.0f, 50.0f}));
    // Restores the four zones for the Shift case.
    ASSERT_TRUE(host::Undo());

    // With Shift the next zone is an obstacle: its posMin at 25 stops the edge at once.
    const std::vector<Zone> before = Zones();
    Click(MarkerX(25), MarkerY);
    Drag(MarkerX(25), MarkerY, PixelOf(40), MarkerY, Shift);
    EXPECT_EQ(Zones(), before);
    EXPECT_TRUE(host::UndoStepLabels().empty()) << "nothing moved, so no step";
}

TEST_F(GradCtrlTest, ReversingAfterAnObstacleFollowsThePointerAtOnce) {
    Press(MarkerX(25), MarkerY);
    Move(PixelOf(70), MarkerY);  // stopped at 50
    // The pointer overshot to 70 while the edge was held at 50. On the way back the edge must jump
    // to 40 rather than wait for the pointer to return past 50.
    Move(PixelOf(40), MarkerY);
    Release(PixelOf(40), MarkerY);
    EXPECT_FLOAT_EQ(Zones()[0].posMax, Percent(PixelOf(40)));
}

TEST_F(GradCtrlTest, RubberBandSelectsAndTheBracketMovesTheRange) {
    // A band under the markers from 20 to 80 takes the six inner edges.
    Drag(PixelOf(20), 120, PixelOf(80), 105);
    EXPECT_EQ(Flags(), (std::vector<std::uint32_t>{Max, Min | Max, Min | Max, Min}));
    EXPECT_TRUE(UndoLabels().empty());

    // The bracket's middle moves the whole range.
    const int from = PixelOf(50);
    // y 134 is on the bracket below the strip, and pixel 182 sits at the 50 marker, well inside
    // the bracket's ends.
    Drag(from, 134, from + 10, 134);
    // About 2.994 percent: ten pixels over the 334-pixel span.
    const float d = Percent(from + 10) - Percent(from);
    const std::vector<Zone> zones = Zones();
    EXPECT_NEAR(zones[0].posMax, 25.0f + d, 1e-4f);
    EXPECT_NEAR(zones[1].posMin, 25.0f + d, 1e-4f);
    EXPECT_NEAR(zones[2].posMax, 75.0f + d, 1e-4f);
    // Edges outside the selection stay put, so zone 3's posMax stays exactly 100.
    EXPECT_EQ(zones[3].posMax, 100.0f);
    EXPECT_EQ(UndoLabels(), OneZoneChange);
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(Zones()[1], (Zone{25.0f, 50.0f}));
}

TEST_F(GradCtrlTest, BracketEndScalesTheRange) {
    Drag(PixelOf(20), 120, PixelOf(80), 105);
    // The right end handle (10 pixels at the bracket's right end) moved left.
    const int end = MarkerX(75) + 5 - 3;
    Drag(end, 134, end - 30, 134);
    const std::vector<Zone> zones = Zones();
    const float hi = zones[3].posMin;
    EXPECT_LT(hi, 75.0f);
    EXPECT_FLOAT_EQ(zones[0].posMax, 25.0f) << "the left end stays";
    // Scaling pivots on the fixed left end at 25, so the 50 edge keeps its place halfway to the
    // new right end.
    EXPECT_NEAR(zones[1].posMax, 25.0f + (hi - 25.0f) * 0.5f, 1e-4f) << "the middle scales";
}

TEST_F(GradCtrlTest, BracketDoesNotMoveWhenAnOuterEdgeIsSelected) {
    // Pixel 1 lies left of the bar's start at 15, so the band reaches the 0 edge. Pixel 115 is at
    // 30 percent.
    Drag(PixelOf(-5) + 3, 120, PixelOf(30), 105);  // takes the 0 edge too
    ASSERT_NE(Flags()[0] & Min, 0u);
    const std::vector<Zone> before = Zones();
    const int from = PixelOf(10);
    // Pixel 48 is inside the bracket, but with the 0 edge selected the drag must change nothing.
    Drag(from, 134, from + 20, 134);
    EXPECT_EQ(Zones(), before);
}

TEST_F(GradCtrlTest, CtrlDragSwapsZonesAndUndoesExactly) {
    Lnt4Zone* second = mtl->GetZone(1);
    Lnt4Zone* third = mtl->GetZone(2);
    // Drags from pixel 139 in zone 1 (25 to 50) to 202 in zone 2. The zone objects trade places
    // while the positions stay with the slots, as the checks below show.
    Drag(PixelOf(37), BarY, PixelOf(56), BarY, Ctrl);
    EXPECT_EQ(mtl->GetZone(1), third);
    EXPECT_EQ(mtl->GetZone(2), second);
    EXPECT_EQ(Zones()[1], (Zone{25.0f, 50.0f}));
    EXPECT_EQ(Zones()[2], (Zone{50.0f, 75.0f}));
    EXPECT_EQ(mtl->GetCurrentZoneIndex(), 2) << "the current zone travels with the drag";
    EXPECT_EQ(Flags(), (std::vector<std::uint32_t>{0, 0, Min | Max, 0}));
    EXPECT_EQ(UndoLabels(), OneZoneChange);

    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(mtl->GetZone(1), second);
    EXPECT_EQ(mtl->GetZone(2), third);
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(mtl->GetZone(1), third);
}

TEST_F(GradCtrlTest, CtrlAltDragDuplicatesTheZone) {
    // Alt comes only from the host key state. Together with Ctrl in the mouse messages, it turns
    // the drag into a duplication instead of a swap.
    host::SetKeyDown(VK_LMENU, true);
    const int from = PixelOf(31);
    const int to = PixelOf(35);
    Drag(from, BarY, to, BarY, Ctrl);
    host::SetKeyDown(VK_LMENU, false);
    ASSERT_EQ(mtl->GetZoneCount(), 5);
    // The drag goes from pixel 119 to 132. Percent(132) ≈ 35.03 gives r ≈ 0.401 and split ≈ 35.03,
    // so the new boundary follows the pointer while it stays inside the zone.
    const float r = (Percent(to) - 25.0f) / 25.0f;
    const float split = 25.0f + 25.0f * r;
    EXPECT_NEAR(Zones()[1].posMax, split, 1e-4f);
    EXPECT_NEAR(Zones()[2].posMin, split, 1e-4f);
    EXPECT_EQ(Zones()[2].posMax, 50.0f);
    EXPECT_FLOAT_EQ(Grey(1), 0.125f) << "mean of the zone's and the previous zone's colour";
    EXPECT_FLOAT_EQ(Grey(2), 0.25f);
    EXPECT_EQ(Flags()[1], Min | Max);
    EXPECT_EQ(Flags()[2], Min | Max);
    EXPECT_EQ(UndoLabels(), OneZoneChange);
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(mtl->GetZoneCount(), 4);
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(mtl->GetZoneCount(), 5);
}

// The split of a duplication stays between a tenth and nine tenths of the zone, however far
// the pointer goes.
TEST_F(GradCtrlTest, DuplicationSplitStaysInsideTheZone) {
    struct Case {
        int toPercent;
        float split;
    };
    // Both 60 and 20 fall outside zone 1 (25 to 50), so the split clamps to 25 + 25 * 0.9 = 47.5
    // and 25 + 25 * 0.1 = 27.5.
    for (const Case& c : {Case{60, 47.5f}, Case{20, 27.5f}}) {
        SCOPED_TRACE(c.toPercent);
        host::SetKeyDown(VK_LMENU, true);
        Drag(PixelOf(31), BarY, PixelOf(static_cast<float>(c.toPercent)), BarY, Ctrl);
        host::SetKeyDown(VK_LMENU, false);
        ASSERT_EQ(mtl->GetZoneCount(), 5);
        EXPECT_NEAR(Zones()[1].posMax, c.split, 1e-4f);
        EXPECT_NEAR(Zones()[2].posMin, c.split, 1e-4f);
        // Undo returns to four zones, so the next case starts from the same layout.
        ASSERT_TRUE(host::Undo());
        ASSERT_EQ(mtl->GetZoneCount(), 4);
    }
}

TEST_F(GradCtrlTest, DraggingAZoneOutDeletesIt) {
    // 26 pixels below the control is still inside; further out previews the deletion.
    Press(PixelOf(12), BarY);
    Move(PixelOf(12), 140 + 20);
    EXPECT_EQ(Control().State().preview, GradPreview::None);
    Move(PixelOf(12), 140 + 40);
    EXPECT_EQ(Control().State().preview, GradPreview::Delete);
    Release(PixelOf(12), 140 + 40);
    // Zone 1 widens down to 0 to cover the gap zone 0 leaves.
    EXPECT_EQ(Zones(), (std::vector<Zone>{{0.0f, 50.0f}, {50.0f, 75.0f}, {75.0f, 100.0f}}));
    EXPECT_EQ(UndoLabels(), OneZoneChange);
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(mtl->GetZoneCount(), 4);
}

TEST_F(GradCtrlTest, DeleteEventDeletesTheSelectionWhileFocused) {
    Click(PixelOf(60), BarY);  // zone 2
    Click(PixelOf(90), BarY, Shift);
    host::BroadcastDeleteEvent();
    // Zones 2 and 3 are removed, and zone 1 stretches to 100.
    EXPECT_EQ(Zones(), (std::vector<Zone>{{0.0f, 25.0f}, {25.0f, 100.0f}}));
    EXPECT_EQ(UndoLabels(), OneZoneChange);
    // Without the focus the event is not the control's.
    SetFocus(nullptr);
    // The click takes the focus back, which is why the focus is cleared a second time before
    // broadcasting.
    Click(PixelOf(10), BarY);
    SetFocus(nullptr);
    host::BroadcastDeleteEvent();
    EXPECT_EQ(mtl->GetZoneCount(), 2);
}

TEST_F(GradCtrlTest, DeletingEveryZoneLeavesOneNewZone) {
    // Pixels 2 to 362 at y 40 span the whole bar, so the band selects every zone before the
    // delete.
    Drag(PixelOf(-4), 40, PixelOf(104), 40);  // a band over the whole bar
    host::BroadcastDeleteEvent();
    EXPECT_EQ(Zones(), (std::vector<Zone>{{0.0f, 100.0f}}));
}

TEST_F(GradCtrlTest, DoubleClickOnTheStripAddsAZoneAndTakesItsEdge) {
    const int x = PixelOf(10);
    // The double-click message comes between a click and a release, the order in which Windows
    // sends it. Pixel 48 is inside zone 0.
    Click(x, StripY);
    Send(WM_LBUTTONDBLCLK, x, StripY);
    Release(x, StripY);
    ASSERT_EQ(mtl->GetZoneCount(), 5);
    // The new zone is inserted first and becomes current, and its posMax is the edge under the
    // pointer.
    EXPECT_EQ(mtl->GetCurrentZoneIndex(), 0);
    EXPECT_EQ(Zones()[0].posMin, 0.0f);
    EXPECT_FLOAT_EQ(Zones()[0].posMax, Percent(x));
    EXPECT_EQ(Flags()[0], Max) << "the new edge under the pointer";
    EXPECT_EQ(UndoLabels(), OneZoneChange);
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(mtl->GetZoneCount(), 4);
}

TEST_F(GradCtrlTest, DoubleClickOnAZoneOpensItsColourAndGivesTheFocusBack) {
    int opened = 0;
    // Replaces the colour editor with a counter. Clearing the focus mimics a picker, and the
    // control must reclaim the focus afterwards.
    Control().SetZoneColorEditor([&] {
        ++opened;
        SetFocus(nullptr);  // a picker takes the focus
    });
    Click(PixelOf(60), BarY);
    Send(WM_LBUTTONDBLCLK, PixelOf(60), BarY);
    Release(PixelOf(60), BarY);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(GetFocus(), window);
    // Opening a colour adds no zone and no undo step.
    EXPECT_EQ(mtl->GetZoneCount(), 4);
    EXPECT_TRUE(UndoLabels().empty());
}

TEST_F(GradCtrlTest, DoubleClickBesideAMissingZoneTakesTheColourFromTheOtherSide) {
    // A zone table may hold an entry that is no zone.
    Tab<Lnt4Zone*> zones;
    Lnt4Zone* left = NewZone(0.0f, 25.0f);
    left->SetZoneColor(Color(0.2f, 0.2f, 0.2f), 0);
    Lnt4Zone* none = nullptr;
    Lnt4Zone* right = NewZone(50.0f, 100.0f);
    zones.Append(1, &left);
    zones.Append(1, &none);
    zones.Append(1, &right);
    // The hole sits between 25 and 50, and Sync makes the control take up the new table before
    // painting.
    mtl->SetZones(zones);
    Control().Sync(true, false);
    UpdateWindow(window);

    const int x = PixelOf(20);  // right half of zone 0: the new zone goes before the hole
    Click(x, StripY);
    Send(WM_LBUTTONDBLCLK, x, StripY);
    Release(x, StripY);
    ASSERT_EQ(mtl->GetZoneCount(), 4);
    // The hole moves to index 2, behind the new zone.
    EXPECT_EQ(mtl->GetZone(2), nullptr);
    Color added;
    mtl->GetZone(1)->GetColor(added, 0);
    EXPECT_FLOAT_EQ(added.r, 1.0f - 0.8f * 0.5f) << "halfway from the left zone to white";
    UpdateWindow(window);
}

TEST_F(GradCtrlTest, ModifierKeysShowHintsOnlyWhileFocused) {
    struct Case {
        std::vector<int> keys;
        int hint;
    };
    SetFocus(window);
    for (const Case& c :
         {Case{{VK_CONTROL}, 10176}, Case{{VK_CONTROL, VK_LMENU}, 10177}, Case{{VK_SHIFT}, 10175},
          Case{{VK_SHIFT, VK_RMENU}, 10178}, Case{{}, 0}}) {
        SCOPED_TRACE(c.hint);
        for (int key : c.keys)
            host::SetKeyDown(key, true);
        // The hint comes from the host key state, not from wParam: the empty case sends VK_SHIFT
        // yet expects no hint.
        SendMessageW(window, WM_KEYDOWN, c.keys.empty() ? VK_SHIFT : c.keys.back(), 0);
        EXPECT_EQ(Control().State().hint, c.hint);
        for (int key : c.keys)
            host::SetKeyDown(key, false);
        // With every key released, any key-up clears the hint.
        SendMessageW(window, WM_KEYUP, VK_SHIFT, 0);
        EXPECT_EQ(Control().State().hint, 0);
    }
    EXPECT_EQ(SendMessageW(window, WM_SYSKEYUP, VK_MENU, 0), 1) << "Alt opens no menu";
    host::SetKeyDown(VK_CONTROL, true);
    SendMessageW(window, WM_KEYDOWN, VK_CONTROL, 0);
    // Only the text drawn by the next paint is recorded, and it must be the single Ctrl hint
    // string.
    host::ClearTextRecords();
    UpdateWindow(window);
    ASSERT_EQ(host::TextRecords().size(), 1u);
    EXPECT_EQ(host::TextRecords()[0].text, GetString(10176));
    SetFocus(nullptr);
    EXPECT_EQ(Control().State().hint, 0) << "losing the focus hides the hint";
}

TEST_F(GradCtrlTest, CtrlPressedDuringAnEdgeDragSwitchesToASwap) {
    // The press lands on zone 1's body at pixel 139. Ctrl arriving mid-press turns the pending
    // action into a swap preview, and releasing Ctrl turns the preview off.
    Press(PixelOf(37), BarY);
    host::SetKeyDown(VK_CONTROL, true);
    SendMessageW(window, WM_KEYDOWN, VK_CONTROL, 0);
    EXPECT_EQ(Control().State().preview, GradPreview::Swap);
    host::SetKeyDown(VK_CONTROL, false);
    SendMessageW(window, WM_KEYUP, VK_CONTROL, 0);
    EXPECT_EQ(Control().State().preview, GradPreview::None);
    Release(PixelOf(37), BarY);
}

TEST_F(GradCtrlTest, LostCaptureCommitsTheEdit) {
    Press(MarkerX(25), MarkerY);
    Move(PixelOf(30), MarkerY);
    // Drops the capture mid-drag. The control must still commit one step, close the hold and leave
    // the accelerators enabled.
    SetCapture(nullptr);
    ReleaseCapture();
    EXPECT_EQ(UndoLabels(), OneZoneChange);
    EXPECT_FALSE(theHold.Holding());
    EXPECT_TRUE(host::AcceleratorsEnabled());
}

TEST_F(GradCtrlTest, HoverSetsTheCursorOfWhatLiesUnderThePointer) {
    // The band from 82 to 199 selects the edges at 25 and 50, giving a bracket between those two
    // markers.
    Drag(PixelOf(20), 120, PixelOf(55), 105);  // a selection, so there is a bracket
    struct Case {
        const char* name;
        POINT at;
        WORD cursor;
    };
    const Case cases[] = {
        {"marker", {MarkerX(75), MarkerY}, 32649},
        {"zone", {PixelOf(90), BarY}, 32649},
        {"bracket end", {MarkerX(50) + 2, 134}, 32644},
        {"bracket", {PixelOf(37), 134}, 32649},
        {"elsewhere", {5, 5}, 32512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A hover with no button down, so the cursor comes only from what the point hits.
        Move(c.at.x, c.at.y);
        EXPECT_EQ(host::CursorId(GetCursor()), c.cursor);
    }
}

TEST_F(GradCtrlTest, RegistrationsEndWithTheRollout) {
    // The counts are taken relative to the start, so only the control's own registrations are
    // checked: one colour-change notification and one time-change callback.
    const std::size_t colourUsers = host::NotificationRegistrationCount(NOTIFY_COLOR_CHANGE);
    const std::size_t timeUsers = host::TimeChangeCallbackCount();
    Click(PixelOf(30), BarY);  // takes the focus: the control receives delete events
    EXPECT_EQ(host::DeleteUserCount(), 1u);
    // Destroying the rollout must drop the delete-event user and both registrations. The map is
    // nulled so TearDown does not destroy it a second time.
    DestroyMParamMap2(map);
    map = nullptr;
    EXPECT_EQ(host::DeleteUserCount(), 0u);
    EXPECT_EQ(host::NotificationRegistrationCount(NOTIFY_COLOR_CHANGE), colourUsers - 1);
    EXPECT_EQ(host::TimeChangeCallbackCount(), timeUsers - 1);
}

TEST_F(GradCtrlTest, WindowWithoutItsControlIgnoresMessages) {
    // Once unbound, the static window proc finds no control, so it returns 0 and takes no capture.
    Control().Unbind();
    EXPECT_EQ(GradCtrl::GradCtrlWndProc(window, WM_LBUTTONDOWN, 0, 0), 0);
    EXPECT_EQ(GetCapture(), nullptr);
}

// What an edit may change: the zone list, each zone's positions and colour, the selection
// and the current zone.
struct Snapshot {
    // Zone pointers, so a swap or a duplication is caught even when the positions match.
    std::vector<Lnt4Zone*> zones;
    // posMin and posMax interleaved per zone.
    std::vector<float> edges;
    std::vector<float> greys;
    std::vector<std::uint32_t> flags;
    int current = 0;
    bool operator==(const Snapshot&) const = default;
};

// Googletest calls this to print a Snapshot on failure. Zone pointers and greys are left out of
// the printout.
void PrintTo(const Snapshot& s, std::ostream* os) {
    *os << "current " << s.current << ", edges";
    for (float e : s.edges)
        *os << " " << e;
    *os << ", flags";
    for (std::uint32_t f : s.flags)
        *os << " " << std::hex << f << std::dec;
}

TEST_F(GradCtrlTest, EveryEditUndoesAndRedoesExactly) {
    const auto snapshot = [&] {
        Snapshot s;
        for (int i = 0; i < mtl->GetZoneCount(); ++i) {
            s.zones.push_back(mtl->GetZone(i));
            s.edges.push_back(mtl->GetZone(i)->GetPosMin());
            s.edges.push_back(mtl->GetZone(i)->GetPosMax());
            s.greys.push_back(Grey(i));
        }
        s.flags = Flags();
        s.current = mtl->GetCurrentZoneIndex();
        return s;
    };
    struct Case {
        const char* name;
        std::function<void()> select;  // before the edit; leaves no step
        std::function<void()> edit;
    };
    const Case cases[] = {
        {"edge drag", [] {}, [&] { Drag(MarkerX(50), MarkerY, PixelOf(60), MarkerY); }},
        {"zone body drag", [&] { Click(PixelOf(60), BarY); },
         [&] { Drag(PixelOf(60), BarY, PixelOf(55), BarY); }},
        {"Shift+Alt zone drag",
         [&] {
             Click(PixelOf(40), BarY);
             Drag(MarkerX(50), MarkerY, PixelOf(45), MarkerY, Shift);
         },
         [&] {
             // Alt held together with Shift on a zone body selects the Shift+Alt drag.
             host::SetKeyDown(VK_LMENU, true);
             Drag(PixelOf(35), BarY, PixelOf(38), BarY, Shift);
             host::SetKeyDown(VK_LMENU, false);
         }},
        {"bracket move", [&] { Drag(PixelOf(20), 120, PixelOf(55), 105); },
         [&] { Drag(PixelOf(40), 134, PixelOf(45), 134); }},
        {"bracket scale", [&] { Drag(PixelOf(20), 120, PixelOf(80), 105); },
         [&] { Drag(MarkerX(75) + 2, 134, MarkerX(75) - 20, 134); }},
        {"swap", [&] { Click(PixelOf(60), BarY); },
         [&] { Drag(PixelOf(60), BarY, PixelOf(80), BarY, Ctrl); }},
        {"duplicate", [&] { Click(PixelOf(60), BarY); },
         [&] {
             host::SetKeyDown(VK_LMENU, true);
             Drag(PixelOf(55), BarY, PixelOf(68), BarY, Ctrl);
             host::SetKeyDown(VK_LMENU, false);
         }},
        {"delete by dragging out", [&] { Click(PixelOf(60), BarY); },
         [&] { Drag(PixelOf(60), BarY, PixelOf(60), 200); }},
        {"delete event", [&] { Click(PixelOf(30), BarY); }, [&] { host::BroadcastDeleteEvent(); }},
        {"double click adds", [&] { Click(PixelOf(60), StripY); },
         [&] {
             Send(WM_LBUTTONDBLCLK, PixelOf(60), StripY);
             Release(PixelOf(60), StripY);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.select();
        // A selection leaves no undo step, but clearing the stack still makes the edit's step the
        // only one.
        host::ClearUndo();
        const Snapshot before = snapshot();
        c.edit();
        const Snapshot after = snapshot();
        // Rejects an edit that did nothing and would therefore undo trivially.
        EXPECT_TRUE(after.zones != before.zones || after.edges != before.edges)
            << "the edit changes the zones";
        ASSERT_EQ(UndoLabels(), OneZoneChange);
        ASSERT_TRUE(host::Undo());
        EXPECT_EQ(snapshot(), before);
        ASSERT_TRUE(host::Redo());
        EXPECT_EQ(snapshot(), after);
        // The last undo returns to the state after select, so the next case works on the original
        // zone layout.
        ASSERT_TRUE(host::Undo());
    }
}

// Painting, compared with stored pictures pixel for pixel.
class GradCtrlPaint : public GradCtrlTest {
protected:
    void ExpectPicture(const std::string& name) {
        material_test::ExpectWindowPicture(window, name);
    }
};

TEST_F(GradCtrlPaint, DefaultGradation) {
    ExpectPicture("grad_ctrl_default");
    // The control has painted exactly once by now.
    EXPECT_EQ(host::PaintCount(window), 1);
    // Nothing changed: the next paint only copies the back buffer.
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    // The second picture must still match.
    ExpectPicture("grad_ctrl_default");
}

TEST_F(GradCtrlPaint, ColourSchemeChangeRedrawsThroughTheDisplayGamma) {
    UpdateWindow(window);
    // Grey 0.25 * 255 = 63.75, which rounds to 64.
    const COLORREF plain = host::BitmapPixel(host::WindowBitmap(window), PixelOf(30), BarY);
    EXPECT_EQ(plain, RGB(64, 64, 64)) << "zone 1 is grey 0.25";
    gammaMgr.enable = true;
    BroadcastNotification(NOTIFY_COLOR_CHANGE);
    UpdateWindow(window);
    // With gamma enabled, the colour notification makes the control repaint grey 64 through the
    // display gamma table.
    const BYTE g = gammaMgr.dispGammaTable[64];
    EXPECT_EQ(host::BitmapPixel(host::WindowBitmap(window), PixelOf(30), BarY), RGB(g, g, g));
    // Restores the shared gamma manager for later tests.
    host::ResetGammaManager();
}

TEST_F(GradCtrlPaint, SelectionBracketAndDimmedMarkers) {
    Drag(PixelOf(20), 120, PixelOf(55), 105);
    // The Shift click adds zone 3's edges to the band's selection.
    Click(PixelOf(85), BarY, Shift);
    ExpectPicture("grad_ctrl_selection");
}

TEST_F(GradCtrlPaint, RampsBetweenSeparatedZones) {
    Tab<Lnt4Zone*> zones;
    // The gaps 0 to 10, 30 to 45 and 80 to 100 hold no zone, and the picture checks what is drawn
    // across them.
    const float edges[][2] = {{10.0f, 30.0f}, {45.0f, 60.0f}, {60.0f, 80.0f}};
    const Color colours[] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    for (int i = 0; i < 3; ++i) {
        Lnt4Zone* zone = NewZone(edges[i][0], edges[i][1]);
        zone->SetZoneColor(colours[i], 0);
        zones.Append(1, &zone);
    }
    mtl->SetZones(zones);
    mtl->SelectZone(1);
    ExpectPicture("grad_ctrl_ramps");
    // The column at 0 keeps the window colour when zone 0 starts after 0.
    const COLORREF window0 = host::BitmapPixel(host::WindowBitmap(window), 15, BarY);
    // Pixel 15 is percent 0, before zone 0 starts at 10, so it must match the background pixel at
    // (5, 5).
    EXPECT_EQ(window0, host::BitmapPixel(host::WindowBitmap(window), 5, 5));
}

TEST_F(GradCtrlPaint, DeletionPreviewAndRubberBand) {
    // Dragging below the control previews deleting zone 2. The release commits the deletion, and
    // the Undo brings the zone back before the band test.
    Press(PixelOf(60), BarY);
    Move(PixelOf(60), 200);
    ExpectPicture("grad_ctrl_delete_preview");
    Release(PixelOf(60), 200);
    ASSERT_TRUE(host::Undo());
    // Pressing at 32 on y 122 and moving to 165 on y 104 leaves a band open for the picture.
    Press(PixelOf(5), 122);
    Move(PixelOf(45), 104);
    ExpectPicture("grad_ctrl_rubber_band");
    Release(PixelOf(45), 104);
}

}  // namespace grad_ctrl_test
