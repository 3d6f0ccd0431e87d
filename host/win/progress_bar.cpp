#include "host/win/progress_bar.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>

#include "host/win/messages.h"
#include "host/win/update_region.h"

namespace host {
namespace {

// Extra slots: low end, high end, position, step.
constexpr int LowSlot = 0;
constexpr int HighSlot = 8;
constexpr int PosSlot = 16;
constexpr int StepSlot = 24;

LONG_PTR Get(HWND w, int slot) {
    return GetWindowLongPtrW(w, slot);
}

struct ObserverState {
    std::mutex mutex;  // guards `observer`
    std::shared_ptr<const ProgressBarObserver> observer;
};

ObserverState& Observers() {
    static ObserverState state;
    return state;
}

// Calls the observer outside the lock, so it may take its time or send messages.
void Report(HWND w) {
    std::shared_ptr<const ProgressBarObserver> observer;
    {
        std::lock_guard lock(Observers().mutex);
        observer = Observers().observer;
    }
    if (observer)
        (*observer)(w, static_cast<int>(Get(w, LowSlot)), static_cast<int>(Get(w, HighSlot)),
                    static_cast<int>(Get(w, PosSlot)));
}

struct BarState {
    LONG_PTR low;
    LONG_PTR high;
    LONG_PTR pos;
    bool operator==(const BarState&) const = default;
};

BarState StateOf(HWND w) {
    return {Get(w, LowSlot), Get(w, HighSlot), Get(w, PosSlot)};
}

// Sets the position clamped to the range and answers the previous one.
LRESULT SetPos(HWND w, LONG_PTR pos) {
    const LONG_PTR low = Get(w, LowSlot);
    const LONG_PTR high = Get(w, HighSlot);
    const LONG_PTR previous = Get(w, PosSlot);
    SetWindowLongPtrW(w, PosSlot, std::clamp(pos, std::min(low, high), std::max(low, high)));
    return previous;
}

LRESULT SetRange(HWND w, int low, int high) {
    const LRESULT previous =
        MAKELONG(static_cast<WORD>(Get(w, LowSlot)), static_cast<WORD>(Get(w, HighSlot)));
    SetWindowLongPtrW(w, LowSlot, low);
    SetWindowLongPtrW(w, HighSlot, high);
    SetPos(w, Get(w, PosSlot));
    return previous;
}

LRESULT CALLBACK HandleMessage(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE:
            SetWindowLongPtrW(w, HighSlot, 100);
            SetWindowLongPtrW(w, StepSlot, 10);
            return DefWindowProcW(w, message, wParam, lParam);
        case PBM_SETRANGE:
            return SetRange(w, LOWORD(static_cast<WPARAM>(lParam)),
                            HIWORD(static_cast<WPARAM>(lParam)));
        case PBM_SETRANGE32:
            return SetRange(w, static_cast<int>(wParam), static_cast<int>(lParam));
        case PBM_GETRANGE: {
            if (auto* range = reinterpret_cast<PBRANGE*>(lParam)) {
                range->iLow = static_cast<int>(Get(w, LowSlot));
                range->iHigh = static_cast<int>(Get(w, HighSlot));
            }
            return wParam != FALSE ? Get(w, LowSlot) : Get(w, HighSlot);
        }
        case PBM_SETPOS:
            return SetPos(w, static_cast<int>(wParam));
        case PBM_DELTAPOS:
            return SetPos(w, Get(w, PosSlot) + static_cast<int>(wParam));
        case PBM_SETSTEP: {
            const LONG_PTR previous = Get(w, StepSlot);
            SetWindowLongPtrW(w, StepSlot, static_cast<int>(wParam));
            return previous;
        }
        case PBM_STEPIT: {
            // Stepping past the end wraps to the start, as the host's bars do.
            LONG_PTR next = Get(w, PosSlot) + Get(w, StepSlot);
            if (next > Get(w, HighSlot)) next = Get(w, LowSlot) + (next - Get(w, HighSlot));
            return SetPos(w, next);
        }
        case PBM_GETPOS:
            return Get(w, PosSlot);
        default:
            return DefWindowProcW(w, message, wParam, lParam);
    }
}

LRESULT CALLBACK ProgressProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case PBM_SETRANGE:
        case PBM_SETRANGE32:
        case PBM_SETPOS:
        case PBM_DELTAPOS:
        case PBM_STEPIT: {
            const BarState before = StateOf(w);
            const LRESULT answer = HandleMessage(w, message, wParam, lParam);
            if (!(StateOf(w) == before)) InvalidateRect(w, nullptr, FALSE);
            return answer;
        }
        case WM_PAINT:
            ValidateRect(w, nullptr);
            Report(w);
            return 0;
        default:
            return HandleMessage(w, message, wParam, lParam);
    }
}

}  // namespace

void SetProgressBarObserver(ProgressBarObserver observer) {
    auto next =
        observer ? std::make_shared<const ProgressBarObserver>(std::move(observer)) : nullptr;
    std::lock_guard lock(Observers().mutex);
    Observers().observer = std::move(next);
}

void RegisterProgressBarClass() {
    static const bool registered = [] {
        WNDCLASSEXW wc;
        wc.cbSize = sizeof(wc);
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = ProgressProc;
        wc.cbWndExtra = 32;
        wc.lpszClassName = L"msctls_progress32";
        return RegisterHostClass(wc) != 0;
    }();
    (void)registered;
}

}  // namespace host
