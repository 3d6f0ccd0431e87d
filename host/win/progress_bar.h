#pragma once
// The stand-in's progress bar class "msctls_progress32": a range and a position clamped to
// it. Nothing is drawn; a process-wide observer can follow every bar instead (the headless
// host program shows them on its terminal). As on the host, a change only marks the bar for
// painting, and the bar is painted when its thread next looks at its messages: what the
// observer sees is where a run of messages left the bar, not each step between.

#include <functional>

#include "host/base/win_types.h"
#include "host/win/messages.h"
#include "host/win/window.h"

constexpr DWORD PBS_SMOOTH = 0x01;
constexpr DWORD PBS_VERTICAL = 0x04;

constexpr UINT PBM_SETRANGE = WM_USER + 1;
constexpr UINT PBM_SETPOS = WM_USER + 2;
constexpr UINT PBM_DELTAPOS = WM_USER + 3;
constexpr UINT PBM_SETSTEP = WM_USER + 4;
constexpr UINT PBM_STEPIT = WM_USER + 5;
constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
constexpr UINT PBM_GETRANGE = WM_USER + 7;
constexpr UINT PBM_GETPOS = WM_USER + 8;

// PBM_GETRANGE fills it when lParam points to one.
struct PBRANGE {
    int iLow = 0;
    int iHigh = 0;
};

namespace host {

// Registers the class (idempotent); RegisterStandardControls calls it.
void RegisterProgressBarClass();

// Told the bar's range and position when a bar whose range or position changed is painted,
// on the thread that paints it. The observer must not set the observer.
using ProgressBarObserver = std::function<void(HWND bar, int low, int high, int pos)>;
// Replaces the observer; an empty one removes it.
void SetProgressBarObserver(ProgressBarObserver observer);

}  // namespace host
