/*
 * Tests ModelessCheckAbortCallback, a modeless progress dialog with one labelled bar per worker
 * that wraps another abort callback, and DummyCheckAbortCallback, which shows no window and
 * forwards to the callback it wraps. Each test builds one around the fixture's scripted callback,
 * drives Progress, SetThreadCount, SetThreadProgress, Check and Cancel, and reads the results back
 * through Win32 calls. The fixture requires the live window count to match before and after each
 * test, so every dialog and row control must die with its object.
 */
#include "line/modeless_check_abort_callback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/interface.h"
#include "host/core/render_state.h"
#include "host/win/button.h"
#include "host/win/dialog.h"
#include "host/win/message_pump.h"
#include "host/win/messages.h"
#include "host/win/progress_bar.h"
#include "host/win/window.h"
#include "line/dummy_check_abort_callback.h"
#include "tests/line/line_effect_test_support.h"

namespace {

using Calls = std::vector<host::ScriptedAbortCallback::ProgressCall>;

// Copies at most 255 characters plus the terminator; the zeroed buffer makes a failed read come
// back as an empty string.
std::wstring Text(HWND window) {
    wchar_t buffer[256] = {};
    GetWindowTextW(window, buffer, 256);
    return buffer;
}

int Position(HWND bar) {
    return static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0));
}

// Uses the screen rectangle, so the frame and caption are included; the tests only compare
// differences of this height.
int WindowHeight(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r.bottom - r.top;
}

class ProgressWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { linesettest::EnsurePluginLoaded(); }
    void SetUp() override {
        GetCOREInterface()->GetMAXHWnd();  // the host's own window is not ours to count
        windowsAtStart = host::LiveWindowCount();
    }
    // Resets quiet mode, render state and the host abort flag so that one test's abort or quiet
    // setting cannot leak into the next.
    void TearDown() override {
        EXPECT_EQ(host::LiveWindowCount(), windowsAtStart);
        host::SetQuietMode(false);
        host::ResetRenderState();
        host::ClearRenderAbort();
    }

    int windowsAtStart = 0;
    // Scripted callback that each dialog under test wraps; it records the progress and title calls
    // it gets and can be told at which Check to answer abort.
    host::ScriptedAbortCallback inner;
};

// Row 0 reuses the dialog's own label and bar (1006, 1007); further rows are added below it at a
// fixed pitch measured from bar top to bar top.
TEST_F(ProgressWindowTest, OneLabelledBarPerWorker) {
    ModelessCheckAbortCallback progress(8, &inner);
    HWND window = progress.GetHWnd();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    ASSERT_EQ(progress.ThreadRowCount(), 8);
    EXPECT_EQ(progress.ThreadLabel(0), GetDlgItem(window, 1006));
    EXPECT_EQ(progress.ThreadBar(0), GetDlgItem(window, 1007));
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(Text(progress.ThreadLabel(k)), L"Thread " + std::to_wstring(k));
        EXPECT_EQ(Position(progress.ThreadBar(k)), 0);
    }
    const RECT row0 = GetDlgItemClientRect(window, 1007);
    const RECT row1 = GetWindowClientRectIn(progress.ThreadBar(1), window);
    const int rowHeight = row1.top - row0.top;
    EXPECT_GT(rowHeight, row0.bottom - row0.top);  // rows do not overlap
    EXPECT_EQ(row1.left, row0.left);

    const int height8 = WindowHeight(window);
    const RECT cancel8 = GetDlgItemClientRect(window, 2);
    progress.SetThreadCount(2, &inner);
    EXPECT_EQ(progress.ThreadRowCount(), 2);
    // Dropping from 8 to 2 rows removes 6 rows, so with a pitch of 20 pixels the window and the
    // Cancel button (id 2) both move up by 120.
    EXPECT_EQ(WindowHeight(window), height8 - 6 * rowHeight);
    EXPECT_EQ(GetDlgItemClientRect(window, 2).top, cancel8.top - 6 * rowHeight);
    // The dialog, its six controls (row 0 among them) and row 1's label and bar.
    EXPECT_EQ(host::LiveWindowCount(), windowsAtStart + 1 + 6 + 2);
    // 1 of 2 is 50 percent; a worker index past the last row, or a negative one, must be ignored
    // without touching any control.
    progress.SetThreadProgress(1, 1, 2);
    EXPECT_EQ(Position(progress.ThreadBar(1)), 50);
    progress.SetThreadProgress(2, 1, 2);  // outside the rows: ignored
    progress.SetThreadText(-1, L"x");
}

TEST_F(ProgressWindowTest, GrowingAddsRowsBelowTheFirst) {
    ModelessCheckAbortCallback progress(1, &inner);
    ASSERT_NE(progress.GetHWnd(), nullptr);
    EXPECT_EQ(progress.ThreadRowCount(), 1);
    EXPECT_EQ(Text(progress.ThreadLabel(0)), L"Thread 0");
    const int height1 = WindowHeight(progress.GetHWnd());
    progress.SetThreadCount(4, &inner);
    ASSERT_EQ(progress.ThreadRowCount(), 4);
    EXPECT_EQ(Text(progress.ThreadLabel(3)), L"Thread 3");
    const RECT first = GetWindowClientRectIn(progress.ThreadLabel(0), progress.GetHWnd());
    const RECT last = GetWindowClientRectIn(progress.ThreadLabel(3), progress.GetHWnd());
    // Growing from 1 to 4 rows adds three pitches, which equals the distance between the first and
    // last label tops.
    EXPECT_EQ(WindowHeight(progress.GetHWnd()), height1 + (last.top - first.top));
}

TEST_F(ProgressWindowTest, OverallProgressTitleAndCaption) {
    ModelessCheckAbortCallback progress(1, &inner);
    HWND bar = GetDlgItem(progress.GetHWnd(), 1003);
    const struct {
        int done, total, pct;
    } cases[] = {{1, 3, 33}, {2, 3, 67}, {5, 0, 0}, {3, 3, 100}};
    for (const auto& c : cases) {
        EXPECT_FALSE(progress.Progress(c.done, c.total));
        EXPECT_EQ(Position(bar), c.pct) << c.done << "/" << c.total;
    }
    progress.SetTitle(L"Detecting edges");
    EXPECT_EQ(Text(GetDlgItem(progress.GetHWnd(), 1002)), L"Detecting edges");
    progress.SetCaption(L"Lintra 4 - frame 3");
    EXPECT_EQ(Text(progress.GetHWnd()), L"Lintra 4 - frame 3");
    // The wrapped callback is asked, not told: its progress stays untouched.
    EXPECT_TRUE(inner.ProgressCalls().empty());
}

TEST_F(ProgressWindowTest, CheckForwardsTheWrappedAndTheHostAnswers) {
    ModelessCheckAbortCallback progress(2, &inner);
    // The first Check answers false and the second true, and both reach the wrapped callback;
    // without one, the host's own abort flag decides.
    inner.AbortAtCheck(2);
    EXPECT_FALSE(progress.Check());
    EXPECT_TRUE(progress.Check());
    EXPECT_EQ(inner.CheckCount(), 2);

    ModelessCheckAbortCallback unwrapped(2, nullptr);
    EXPECT_FALSE(unwrapped.Check());
    GetCOREInterface()->AbortRender();
    EXPECT_TRUE(unwrapped.Check());
}

TEST_F(ProgressWindowTest, CancelAbortsForTheRestOfTheRender) {
    ModelessCheckAbortCallback progress(2, &inner);
    EXPECT_FALSE(progress.Check());
    SendMessageW(progress.GetHWnd(), WM_COMMAND, MAKEWPARAM(2, 0), 0);
    EXPECT_TRUE(GetCOREInterface()->CheckForRenderAbort());
    host::ClearRenderAbort();
    // The Cancel command raises the host abort and also latches in the dialog, so Check keeps
    // answering true after the host flag is cleared.
    EXPECT_TRUE(progress.Check());
    EXPECT_TRUE(progress.Check());
}

TEST_F(ProgressWindowTest, CheckDeliversAClickPostedToTheWindow) {
    ModelessCheckAbortCallback progress(2, &inner);
    HWND cancel = GetDlgItem(progress.GetHWnd(), 2);
    ASSERT_NE(cancel, nullptr);
    PostMessageW(progress.GetHWnd(), WM_COMMAND, MAKEWPARAM(2, BN_CLICKED),
                 reinterpret_cast<LPARAM>(cancel));
    // The posted click stays queued until Check pumps messages, which both delivers it and empties
    // the queue.
    EXPECT_TRUE(progress.Check());
    EXPECT_EQ(host::PendingMessageCount(), 0u);
    host::ClearRenderAbort();
}

TEST_F(ProgressWindowTest, RegisteredWithTheHostWhileItLives) {
    HWND window = nullptr;
    {
        ModelessCheckAbortCallback progress(1, &inner);
        window = progress.GetHWnd();
        ASSERT_NE(window, nullptr);
        EXPECT_NE(GetCOREInterface()->UnRegisterDlgWnd(window), 0);
        // A nonzero answer proves the dialog was registered; registering it again leaves the
        // destructor something to unregister, and the zero answer afterwards shows it did.
        GetCOREInterface()->RegisterDlgWnd(window);
    }
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(GetCOREInterface()->UnRegisterDlgWnd(window), 0);
}

TEST_F(ProgressWindowTest, NoWindowInQuietModeOrWithoutWorkers) {
    for (bool quiet : {true, false}) {
        host::SetQuietMode(quiet);
        // Quiet mode with workers and normal mode with no workers both create no window; every
        // call must then do nothing and answer false.
        ModelessCheckAbortCallback progress(quiet ? 4 : 0, &inner);
        EXPECT_EQ(progress.GetHWnd(), nullptr);
        EXPECT_EQ(progress.ThreadRowCount(), 0);
        progress.SetThreadCount(3, &inner);
        progress.SetTitle(L"t");
        progress.SetCaption(L"c");
        EXPECT_FALSE(progress.Progress(1, 2));
        EXPECT_FALSE(progress.SetThreadProgress(0, 1, 2));
        EXPECT_FALSE(progress.Check());
    }
    inner.AbortAtCheck(1);
    ModelessCheckAbortCallback progress(0, &inner);
    // Even without a window, Check still asks the wrapped callback.
    EXPECT_TRUE(progress.Check());
}

TEST_F(ProgressWindowTest, DummyForwardsToTheWrappedCallback) {
    DummyCheckAbortCallback dummy(&inner);
    EXPECT_EQ(dummy.GetHWnd(), nullptr);
    EXPECT_FALSE(dummy.Progress(3, 10));
    // Progress(3, 10) is expected to reach the wrapped callback as two calls, 4 of 10 and then 3
    // of 10.
    EXPECT_EQ(inner.ProgressCalls(), (Calls{{4, 10}, {3, 10}}));
    dummy.SetCaption(L"Reflections");
    dummy.SetTitle(L"ignored");
    // Only the caption reaches the wrapped callback's titles; SetTitle is dropped.
    EXPECT_EQ(inner.Titles(), std::vector<std::wstring>{L"Reflections"});
    EXPECT_FALSE(dummy.SetThreadProgress(0, 1, 1));
    inner.AbortAtCheck(2);
    EXPECT_FALSE(dummy.Check());
    EXPECT_TRUE(dummy.Check());

    DummyCheckAbortCallback alone(nullptr);
    GetCOREInterface()->AbortRender();  // only a wrapped callback can stop it
    EXPECT_FALSE(alone.Check());
    EXPECT_FALSE(alone.Progress(1, 2));
    alone.SetCaption(L"x");
}

}  // namespace
