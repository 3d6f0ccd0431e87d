#pragma once
// The posted-message queue and timers: a deterministic, single-threaded message pump.
// Posts are kept in order (FIFO) and delivered by PumpMessages. Timers are deadlines on
// the host clock (host::ClockNow100ns); the pump delivers WM_TIMER for those that are due,
// earliest deadline first, each at most once per PumpMessages call, so a test that
// advances the fake clock sees a fixed order.

#include <cstddef>
#include <cstdint>

#include "host/base/win_types.h"
#include "host/win/window.h"

using TIMERPROC = void(CALLBACK*)(HWND, UINT, UINT_PTR, DWORD);

// A message taken from the posted queue.
struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};
using LPMSG = MSG*;

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

// Appends the message to the queue. Posting to a null or destroyed window fails and
// answers 0; the message is then not queued. May be called from any thread.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Looks at the first posted message for the window or one of its descendants (any window
// when null) whose number lies in [filterMin, filterMax] (every message when both are 0);
// with PM_REMOVE it is taken out of the queue. When none is posted and the range takes
// WM_PAINT, a window of that family with a region to paint gets one, as on the host: it
// stays until the window is painted. Answers FALSE when there is none. Lets a long job on
// the user-interface thread keep its own window responsive and drawn.
BOOL PeekMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeMsg);
// Nothing to translate: the stand-in posts no keyboard messages. Answers FALSE.
BOOL TranslateMessage(const MSG* msg);
// Sends the message to its window and answers the window's result. WM_PAINT paints the
// window as UpdateWindow does, so its region is gone afterwards.
LRESULT DispatchMessageW(const MSG* msg);

// Starts or restarts timer `id` of the window: its deadline becomes now + elapse, so a
// restarted timer moves its deadline. An elapse of 0 or one that is negative as a signed
// value gives 1 ms. With a procedure, WM_TIMER goes to it instead of the window's.
// Answers the id (1 for id 0), or 0 for a missing window.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
// Answers FALSE when the window has no such timer.
BOOL KillTimer(HWND window, UINT_PTR id);

namespace host {

// Delivers posted messages until the queue is empty, then the timers that are due, each
// followed by whatever it posted, until nothing is left to do. A periodic timer fires at
// most once per call, so a short timer cannot keep the pump busy forever.
void PumpMessages();
// Advances the fake clock (switching it on first if the real clock was in use) and
// pumps. For tests.
void AdvanceClock(std::int64_t ms);

std::size_t PendingMessageCount();
// Live timers of all windows.
std::size_t ActiveTimerCount();
// The deadline of a live timer in 100-ns ticks of the host clock, or -1.
std::int64_t TimerDeadline(HWND window, UINT_PTR id);

// Called by DestroyWindow: drops the window's queued messages and timers.
void DropWindowMessages(HWND window);
// Drops every queued message and timer (ResetWindows).
void ResetMessagePump();

}  // namespace host
