/*
 * Checks the simulated message queue and timers against a fake clock. Posts wait in one queue
 * until host::PumpMessages or PeekMessageW takes them. host::AdvanceClock moves time and then
 * pumps, so due timers arrive as WM_TIMER stamped with the advanced time. RecordingProc adds each
 * user and timer message, with its wParam and elapsed milliseconds, to a global list that the
 * tests compare whole. Timers are kept per window and id. Destroying a window drops both its posts
 * and its timers.
 */
#include "host/win/message_pump.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/base/system.h"
#include "host/win/update_region.h"

namespace {

struct Delivery {
    HWND window;
    UINT message;
    WPARAM wParam;
    // Milliseconds since the fake clock's start, as returned by NowMs, so that expected times such
    // as 109 follow directly from the AdvanceClock calls.
    std::int64_t clockMs;  // since the fake clock's start
    bool operator==(const Delivery&) const = default;
};

std::vector<Delivery> delivered;

std::int64_t NowMs() {
    // The clock counts in 100-nanosecond units, so dividing by 10,000 gives milliseconds.
    return (host::ClockNow100ns() - host::FakeClockStart100ns) / 10'000;
}

// WM_USER + 1 posts WM_USER + 2 to the same window, to show posts made while pumping
// are delivered by the same pump.
LRESULT CALLBACK RecordingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_USER || m == WM_USER + 1 || m == WM_USER + 2 || m == WM_TIMER)
        delivered.push_back({w, m, wp, NowMs()});
    if (m == WM_USER + 1) PostMessageW(w, WM_USER + 2, wp, 0);
    return DefWindowProcW(w, m, wp, lp);
}

// Restarts its own timer on every tick, as a debounce that never settles would.
LRESULT CALLBACK RestartingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_TIMER) {
        delivered.push_back({w, m, wp, NowMs()});
        // Restarting with 0 asks for the shortest delay, which becomes 1 millisecond.
        SetTimer(w, wp, 0, nullptr);
    }
    return DefWindowProcW(w, m, wp, lp);
}

std::vector<UINT_PTR> procTicks;
void CALLBACK TickProc(HWND, UINT m, UINT_PTR id, DWORD) {
    // Ids are recorded only for WM_TIMER, the message a timer procedure receives.
    if (m == WM_TIMER) procTicks.push_back(id);
}

class MessagePumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        delivered.clear();
        procTicks.clear();
        // The fake clock starts at host::FakeClockStart100ns, which NowMs and the deadline checks
        // measure from.
        host::UseFakeClock(true);
        WNDCLASSEXW wc;
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = L"PumpTest";
        ASSERT_NE(RegisterClassExW(&wc), 0);
        wc.lpfnWndProc = RestartingProc;
        wc.lpszClassName = L"PumpRestart";
        ASSERT_NE(RegisterClassExW(&wc), 0);
        a = Make();
        b = Make();
    }
    void TearDown() override {
        host::ResetWindows();
        host::ResetSystem();
    }
    static HWND Make(const wchar_t* cls = L"PumpTest") {
        return CreateWindowExW(0, cls, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                               nullptr);
    }
    HWND a = nullptr;
    HWND b = nullptr;
};

TEST_F(MessagePumpTest, PostsAreDeliveredInOrderAndThePumpDrainsTheQueue) {
    EXPECT_EQ(PostMessageW(a, WM_USER, 1, 0), TRUE);
    EXPECT_EQ(PostMessageW(b, WM_USER + 1, 2, 0), TRUE);
    EXPECT_EQ(PostMessageW(a, WM_USER, 3, 0), TRUE);
    // PostMessageW only queues, so all three posts wait for a pump.
    EXPECT_TRUE(delivered.empty());  // nothing runs before the pump
    EXPECT_EQ(host::PendingMessageCount(), 3u);

    host::PumpMessages();
    const std::vector<Delivery> expected = {
        {a, WM_USER, 1, 0}, {b, WM_USER + 1, 2, 0}, {a, WM_USER, 3, 0}, {b, WM_USER + 2, 2, 0}};
    EXPECT_EQ(delivered, expected);
    EXPECT_EQ(host::PendingMessageCount(), 0u);
}

TEST_F(MessagePumpTest, PeekTakesOnlyTheWindowsFamilyAndTheRange) {
    HWND child =
        CreateWindowExW(0, L"PumpTest", L"", WS_CHILD, 0, 0, 0, 0, a, nullptr, nullptr, nullptr);
    PostMessageW(b, WM_USER, 1, 0);
    PostMessageW(child, WM_USER, 2, 0);
    PostMessageW(a, WM_USER + 2, 3, 0);
    MSG msg;
    // Looking leaves the queue as it is.
    ASSERT_TRUE(PeekMessageW(&msg, a, 0, 0, PM_NOREMOVE));
    // Filtering on a takes a's children too, so the child's message, queued before a's own, comes
    // first. b's earlier message is skipped.
    EXPECT_EQ(msg.hwnd, child);
    EXPECT_EQ(host::PendingMessageCount(), 3u);
    // A range skips what lies outside it.
    ASSERT_TRUE(PeekMessageW(&msg, a, WM_USER + 2, WM_USER + 2, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    // This takes the child's WM_USER. DispatchMessageW returns what the procedure returns, and
    // DefWindowProcW gives 0 here.
    ASSERT_TRUE(PeekMessageW(&msg, a, 0, 0, PM_REMOVE));
    EXPECT_EQ(DispatchMessageW(&msg), 0);
    EXPECT_FALSE(PeekMessageW(&msg, a, 0, 0, PM_REMOVE));
    // Another window's message stays queued for the pump.
    EXPECT_EQ(delivered, (std::vector<Delivery>{{child, WM_USER, 2, 0}}));
    EXPECT_EQ(host::PendingMessageCount(), 1u);
    // With a null filter, any window's message matches, so b's message, which a's filter left
    // behind, is taken.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, b);
}

// As on the host, a window with a region to paint gets WM_PAINT once nothing posted is
// left for the family looked at; dispatching it paints the window, so the loop ends.
TEST_F(MessagePumpTest, PeekPaintsTheFamilyOnceNothingIsPosted) {
    HWND child =
        CreateWindowExW(0, L"PumpTest", L"", WS_CHILD, 0, 0, 10, 10, a, nullptr, nullptr, nullptr);
    InvalidateRect(child, nullptr, FALSE);
    PostMessageW(a, WM_USER, 1, 0);
    MSG msg;
    // b's family has nothing posted, and the invalid child belongs to a's family, so there is
    // nothing for b.
    EXPECT_FALSE(PeekMessageW(&msg, b, 0, 0, PM_REMOVE)) << "another family's paint";
    // A posted message in the range is still queued, so the first peek returns it instead of
    // WM_PAINT.
    EXPECT_FALSE(PeekMessageW(&msg, a, WM_USER, WM_USER + 2, PM_REMOVE) && msg.message == WM_PAINT);
    ASSERT_TRUE(PeekMessageW(&msg, a, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
    EXPECT_EQ(msg.hwnd, child);
    EXPECT_EQ(host::PaintCount(child), 0);
    DispatchMessageW(&msg);
    EXPECT_EQ(host::PaintCount(child), 1);
    EXPECT_FALSE(PeekMessageW(&msg, a, 0, 0, PM_REMOVE));
}

TEST_F(MessagePumpTest, PostingToNoWindowFails) {
    PostMessageW(a, WM_USER, 1, 0);
    DestroyWindow(a);
    // The queued post to a was dropped with a, and posts to a dead or null window fail without
    // being queued.
    EXPECT_EQ(PostMessageW(a, WM_USER, 2, 0), FALSE);
    EXPECT_EQ(PostMessageW(nullptr, WM_USER, 3, 0), FALSE);
    EXPECT_EQ(host::PendingMessageCount(), 0u);  // the earlier post went with the window
    host::PumpMessages();
    EXPECT_TRUE(delivered.empty());
}

TEST_F(MessagePumpTest, TimersFireInDeadlineOrder) {
    SetTimer(a, 1, 30, nullptr);
    SetTimer(b, 1, 10, nullptr);
    SetTimer(a, 2, 20, nullptr);
    SetTimer(b, 2, 10, nullptr);  // same deadline as (b, 1), set later
    host::AdvanceClock(9);
    EXPECT_TRUE(delivered.empty());
    // By 109 all four are due. Deadlines of 10, 10, 20 and 30 put b's two timers first, in the
    // order they were set, then a's id 2 and a's id 1. Each fires only once, however many periods
    // passed.
    host::AdvanceClock(100);  // all due at once: deadline order, then the order they were set
    const std::vector<Delivery> expected = {
        {b, WM_TIMER, 1, 109}, {b, WM_TIMER, 2, 109}, {a, WM_TIMER, 2, 109}, {a, WM_TIMER, 1, 109}};
    EXPECT_EQ(delivered, expected);
}

TEST_F(MessagePumpTest, RestartedTimerMovesItsDeadline) {
    SetTimer(a, 1, 10, nullptr);
    host::AdvanceClock(6);
    // SetTimer on an existing window and id restarts it: at time 6 with a 10 ms delay, the
    // deadline becomes 16.
    SetTimer(a, 1, 10, nullptr);  // now due at 16, not 10
    EXPECT_EQ(host::TimerDeadline(a, 1), host::FakeClockStart100ns + 16 * 10'000);
    host::AdvanceClock(9);
    EXPECT_TRUE(delivered.empty());
    host::AdvanceClock(1);
    EXPECT_EQ(delivered, (std::vector<Delivery>{{a, WM_TIMER, 1, 16}}));
}

TEST_F(MessagePumpTest, ZeroOrNegativeDelayGivesOneMillisecond) {
    for (UINT elapse : {0u, static_cast<UINT>(-5)}) {
        SCOPED_TRACE(static_cast<int>(elapse));
        delivered.clear();
        // A 0 delay, or one that is negative when read as signed, is raised to 1 millisecond. A
        // pump at the same instant therefore delivers nothing, and advancing by 1 fires it.
        SetTimer(a, 1, elapse, nullptr);
        host::PumpMessages();
        EXPECT_TRUE(delivered.empty());
        host::AdvanceClock(1);
        EXPECT_EQ(delivered.size(), 1u);
        KillTimer(a, 1);
    }
}

TEST_F(MessagePumpTest, TimerRepeatsButFiresOncePerPump) {
    SetTimer(a, 1, 5, nullptr);
    // Ten periods pass in one advance, yet the timer fires once.
    host::AdvanceClock(50);
    EXPECT_EQ(delivered.size(), 1u);
    // The next deadline counts from the tick, not from the missed ones.
    EXPECT_EQ(host::TimerDeadline(a, 1), host::ClockNow100ns() + 5 * 10'000);
    host::AdvanceClock(5);
    EXPECT_EQ(delivered.size(), 2u);
}

TEST_F(MessagePumpTest, TimerRestartedFromItsHandlerWaitsForTheNextPump) {
    HWND w = Make(L"PumpRestart");
    SetTimer(w, 1, 1, nullptr);
    host::AdvanceClock(1);
    host::AdvanceClock(1);
    // The handler's restart is due 1 ms later, so the first pump does not deliver it again. Two
    // advances give exactly two ticks.
    EXPECT_EQ(delivered.size(), 2u);
}

TEST_F(MessagePumpTest, KilledTimersAndThoseOfDestroyedWindowsStayQuiet) {
    SetTimer(a, 1, 10, nullptr);
    SetTimer(b, 1, 10, nullptr);
    EXPECT_EQ(KillTimer(a, 1), TRUE);
    EXPECT_EQ(KillTimer(a, 1), FALSE);
    DestroyWindow(b);
    // Killing a's timer and destroying b leave no active timers.
    EXPECT_EQ(host::ActiveTimerCount(), 0u);
    host::AdvanceClock(20);
    EXPECT_TRUE(delivered.empty());
    // A destroyed window cannot take a new timer, and SetTimer returns 0.
    EXPECT_EQ(SetTimer(b, 1, 10, nullptr), 0u);
}

TEST_F(MessagePumpTest, TimerProcedureTakesTheTickInsteadOfTheWindow) {
    SetTimer(a, 4, 10, TickProc);
    host::AdvanceClock(10);
    // With a timer procedure, the tick goes to TickProc with the timer's id, and the window
    // receives no WM_TIMER.
    EXPECT_EQ(procTicks, std::vector<UINT_PTR>{4});
    EXPECT_TRUE(delivered.empty());
}

}  // namespace
