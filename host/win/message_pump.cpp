#include "host/win/message_pump.h"

#include "host/win/update_region.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <vector>

#include "host/base/system.h"

namespace host {
namespace {

constexpr std::int64_t TicksPerMs = 10'000;  // 100-ns ticks

struct PostedMessage {
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

struct Timer {
    HWND window = nullptr;
    UINT_PTR id = 0;
    TIMERPROC proc = nullptr;
    std::int64_t elapse = 0;    // 100-ns ticks, > 0
    std::int64_t deadline = 0;  // host clock, 100-ns ticks
    std::uint64_t order = 0;    // breaks deadline ties: earlier SetTimer first
    std::uint64_t firedPass = 0;
};

struct PumpState {
    std::mutex queueMutex;  // the queue is the one piece other threads reach
    std::deque<PostedMessage> queue;
    std::vector<Timer> timers;  // user-interface thread only
    std::uint64_t nextOrder = 1;
    std::uint64_t nextPass = 1;
    std::uint64_t currentPass = 0;  // 0 while no pump runs
};

// Never destroyed: windows a module keeps in its statics are destroyed at exit, after this
// file's statics would be, and take their posted messages with them.
PumpState& ThePumpState() {
    static PumpState* state = new PumpState;
    return *state;
}

Timer* FindTimer(HWND window, UINT_PTR id) {
    for (Timer& t : ThePumpState().timers)
        if (t.window == window && t.id == id) return &t;
    return nullptr;
}

bool PopMessage(PostedMessage& m) {
    PumpState& s = ThePumpState();
    std::lock_guard lock(s.queueMutex);
    if (s.queue.empty()) return false;
    m = s.queue.front();
    s.queue.pop_front();
    return true;
}

// The earliest due timer that has not fired in this pass, or null.
Timer* NextDueTimer(std::uint64_t pass, std::int64_t now) {
    Timer* best = nullptr;
    for (Timer& t : ThePumpState().timers) {
        if (t.firedPass == pass || t.deadline > now) continue;
        if (best == nullptr || t.deadline < best->deadline ||
            (t.deadline == best->deadline && t.order < best->order))
            best = &t;
    }
    return best;
}

}  // namespace

void PumpMessages() {
    PumpState& s = ThePumpState();
    const std::uint64_t pass = s.nextPass++;
    const std::uint64_t outerPass = s.currentPass;  // pumps nest under modal loops
    s.currentPass = pass;
    for (;;) {
        PostedMessage m;
        while (PopMessage(m))
            SendMessageW(m.window, m.message, m.wParam, m.lParam);
        // Painting comes after the posted messages, as in a real message loop; what the
        // painters post is delivered before the timers.
        if (PaintInvalidWindows() > 0)
            while (PopMessage(m))
                SendMessageW(m.window, m.message, m.wParam, m.lParam);

        const std::int64_t now = ClockNow100ns();
        Timer* t = NextDueTimer(pass, now);
        if (t == nullptr) break;
        t->firedPass = pass;
        t->deadline = now + t->elapse;  // timers repeat until killed
        // The handler may kill or restart timers, so nothing of `t` is used after it.
        const HWND window = t->window;
        const UINT_PTR id = t->id;
        const TIMERPROC proc = t->proc;
        if (proc != nullptr)
            proc(window, WM_TIMER, id, GetTickCount());
        else
            SendMessageW(window, WM_TIMER, id, 0);
    }
    s.currentPass = outerPass;
}

void AdvanceClock(std::int64_t ms) {
    if (!IsFakeClock()) UseFakeClock(true);
    if (ms > 0) AdvanceFakeClock(ms);
    PumpMessages();
}

std::size_t PendingMessageCount() {
    PumpState& s = ThePumpState();
    std::lock_guard lock(s.queueMutex);
    return s.queue.size();
}

std::size_t ActiveTimerCount() {
    return ThePumpState().timers.size();
}

std::int64_t TimerDeadline(HWND window, UINT_PTR id) {
    const Timer* t = FindTimer(window, id);
    return t != nullptr ? t->deadline : -1;
}

void DropWindowMessages(HWND window) {
    PumpState& s = ThePumpState();
    {
        std::lock_guard lock(s.queueMutex);
        std::erase_if(s.queue, [&](const PostedMessage& m) { return m.window == window; });
    }
    std::erase_if(s.timers, [&](const Timer& t) { return t.window == window; });
    DropUpdateRegion(window);
}

void ResetMessagePump() {
    ResetUpdateRegions();
    PumpState& s = ThePumpState();
    {
        std::lock_guard lock(s.queueMutex);
        s.queue.clear();
    }
    s.timers.clear();
}

}  // namespace host

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!IsWindow(window)) return FALSE;
    host::PumpState& s = host::ThePumpState();
    std::lock_guard lock(s.queueMutex);
    s.queue.push_back({window, message, wParam, lParam});
    return TRUE;
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    if (!IsWindow(window)) return 0;
    host::PumpState& s = host::ThePumpState();
    // A zero or negative delay (as the signed value callers meant) is a 1 ms timer.
    const std::int64_t ms = static_cast<std::int32_t>(elapseMs) > 0 ? elapseMs : 1;
    host::Timer* t = host::FindTimer(window, id);
    if (t == nullptr) {
        s.timers.push_back({window, id, nullptr, 0, 0, 0, 0});
        t = &s.timers.back();
    }
    t->proc = proc;
    t->elapse = ms * host::TicksPerMs;
    t->deadline = host::ClockNow100ns() + t->elapse;
    t->order = s.nextOrder++;
    // A timer set while a pump runs waits for the next pump, so a handler that restarts
    // its own short timer on the real clock cannot keep this one busy.
    if (s.currentPass != 0) t->firedPass = s.currentPass;
    return id != 0 ? id : 1;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    auto& timers = host::ThePumpState().timers;
    const auto before = timers.size();
    std::erase_if(timers, [&](const host::Timer& t) { return t.window == window && t.id == id; });
    return timers.size() != before ? TRUE : FALSE;
}

BOOL PeekMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeMsg) {
    if (!msg) return FALSE;
    const bool anyMessage = filterMin == 0 && filterMax == 0;
    host::PumpState& s = host::ThePumpState();
    {
        std::lock_guard lock(s.queueMutex);
        for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
            if (window && it->window != window && !IsChild(window, it->window)) continue;
            if (!anyMessage && (it->message < filterMin || it->message > filterMax)) continue;
            *msg = MSG{it->window, it->message, it->wParam, it->lParam};
            if (removeMsg & PM_REMOVE) s.queue.erase(it);
            return TRUE;
        }
    }
    if (!anyMessage && (WM_PAINT < filterMin || WM_PAINT > filterMax)) return FALSE;
    HWND toPaint = host::FirstWindowToPaint(window);
    if (!toPaint) return FALSE;
    *msg = MSG{toPaint, WM_PAINT, 0, 0};
    return TRUE;
}

BOOL TranslateMessage(const MSG* /*msg*/) {
    return FALSE;
}

LRESULT DispatchMessageW(const MSG* msg) {
    if (msg && msg->message == WM_PAINT) {
        UpdateWindow(msg->hwnd);
        return 0;
    }
    return msg ? SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}
