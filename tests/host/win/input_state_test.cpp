/*
 * Checks the shared input state: the focus, mouse capture, key states and cursor position. It also
 * checks conversion between screen and client coordinates. Two top-level popups, a and b, use a
 * window procedure that records every WM_SETFOCUS, WM_KILLFOCUS and WM_CAPTURECHANGED in one
 * global list. That list lets each test compare the exact messages, and their wParam and lParam,
 * against what the real system sends. SetUp clears the list and resets the input state before any
 * window is made, so nothing left from a previous test leaks in.
 */
#include "host/win/input_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/win/edit.h"
#include "tests/host/win/test_parent.h"

namespace {

struct FocusEvent {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const FocusEvent&) const = default;
};

// Filled by FocusRecordingProc and compared whole by the tests, so the order of entries matters.
std::vector<FocusEvent> focusEvents;

// Passes every message on to DefWindowProcW, so windows of this class otherwise behave as default
// windows.
LRESULT CALLBACK FocusRecordingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_SETFOCUS || m == WM_KILLFOCUS || m == WM_CAPTURECHANGED)
        focusEvents.push_back({w, m, wp, lp});
    return DefWindowProcW(w, m, wp, lp);
}

class InputStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        focusEvents.clear();
        host::ResetInputState();
        WNDCLASSEXW wc;
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = FocusRecordingProc;
        wc.lpszClassName = L"InputStateTest";
        ASSERT_NE(RegisterClassExW(&wc), 0);
        a = CreateWindowExW(0, L"InputStateTest", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                            nullptr, nullptr);
        b = CreateWindowExW(0, L"InputStateTest", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                            nullptr, nullptr);
    }
    void TearDown() override {
        // Windows go first, so the later input-state reset is not undone by focus or capture
        // changes that destroying them could cause.
        host::ResetWindows();
        host::ResetInputState();
    }
    HWND a = nullptr;
    HWND b = nullptr;
};

TEST_F(InputStateTest, FocusMovesWithKillThenSet) {
    // SetFocus returns the window that had the focus before: none at first, then a.
    EXPECT_EQ(SetFocus(a), nullptr);
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(GetFocus(), b);
    const WPARAM wa = reinterpret_cast<WPARAM>(a);
    const WPARAM wb = reinterpret_cast<WPARAM>(b);
    // The first focus change has no previous window, so its wParam is 0. Moving the focus from a
    // to b sends a's WM_KILLFOCUS first, naming b, and then b's WM_SETFOCUS, naming a.
    EXPECT_EQ(focusEvents,
              (std::vector<FocusEvent>{
                  {a, WM_SETFOCUS, 0, 0}, {a, WM_KILLFOCUS, wb, 0}, {b, WM_SETFOCUS, wa, 0}}));
    // A destroyed window loses the focus; a dead handle cannot take it.
    DestroyWindow(b);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(SetFocus(b), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(InputStateTest, CaptureChangesAreAnnounced) {
    EXPECT_EQ(SetCapture(a), nullptr);
    EXPECT_EQ(SetCapture(b), a);
    EXPECT_EQ(GetCapture(), b);
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
    // The window losing capture learns the new owner through lParam. ReleaseCapture tells b with
    // lParam 0.
    EXPECT_EQ(focusEvents,
              (std::vector<FocusEvent>{{a, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(b)},
                                       {b, WM_CAPTURECHANGED, 0, 0}}));
}

// A left or right key counts as its generic key (VK_LMENU makes VK_MENU read as down). The reverse
// does not hold: pressing VK_MENU does not make VK_LMENU down. A key never affects an unrelated
// one, such as shift and control.
TEST_F(InputStateTest, KeyStateCombinesLeftAndRightKeys) {
    struct Case {
        int pressed;
        int asked;
        bool down;
    };
    for (const Case& c : {Case{VK_LMENU, VK_MENU, true}, Case{VK_RMENU, VK_MENU, true},
                          Case{VK_RCONTROL, VK_CONTROL, true}, Case{VK_SHIFT, VK_SHIFT, true},
                          Case{VK_LSHIFT, VK_CONTROL, false}, Case{VK_MENU, VK_LMENU, false}}) {
        SCOPED_TRACE(c.pressed);
        host::ResetInputState();
        // GetKeyState is negative exactly when the key is down. Each case starts from a reset, so
        // the key must read as up before it is pressed.
        EXPECT_EQ(GetKeyState(c.asked) < 0, false);
        host::SetKeyDown(c.pressed, true);
        EXPECT_EQ(GetKeyState(c.asked) < 0, c.down);
    }
    host::SetKeyDown(VK_SHIFT, false);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

TEST_F(InputStateTest, EditReportsFocusToItsParent) {
    // The edit tells its parent of focus gain and loss as EN_SETFOCUS and EN_KILLFOCUS under its
    // control id. Setting the focus to null takes it away.
    HWND parent = MakeTestParent();
    HWND edit = MakeControl(parent, L"Edit", 0, 10);
    SetFocus(edit);
    SetFocus(nullptr);
    EXPECT_EQ(Commands(),
              (std::vector<Command>{{10, EN_SETFOCUS, edit}, {10, EN_KILLFOCUS, edit}}));
}

TEST_F(InputStateTest, CursorPositionAndScreenConversion) {
    SetCursorPos(300, 200);
    POINT p;
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p, (POINT{300, 200}));
    MoveWindow(a, 100, 50, 200, 200, FALSE);
    // The child sits at (10, 20) inside a, which was moved to (100, 50), so its client origin on
    // screen is (110, 70). The point (300, 200) becomes (190, 130), and converting back gives the
    // original point.
    HWND child = CreateWindowExW(0, L"InputStateTest", L"", WS_CHILD, 10, 20, 50, 50, a, nullptr,
                                 nullptr, nullptr);
    ASSERT_TRUE(ScreenToClient(child, &p));
    EXPECT_EQ(p, (POINT{190, 130}));
    ASSERT_TRUE(ClientToScreen(child, &p));
    EXPECT_EQ(p, (POINT{300, 200}));
}

}  // namespace
