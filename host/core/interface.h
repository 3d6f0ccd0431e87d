#pragma once
// The host's core interface: the facade plug-in code reaches the host through, and the
// settings tests use to stage the host (namespace host). Every service is test-settable.

#include <vector>

#include "host/base/max_types.h"
#include "host/base/win_types.h"
#include "host/core/macro_recorder.h"

class INode;
class TimeChangeCallback;

class Interface {
public:
    Interface(const Interface&) = delete;
    Interface& operator=(const Interface&) = delete;
    virtual ~Interface() = default;

    // TRUE while the host runs without user interface. It suppresses nothing in the host
    // itself; staying quiet is the plug-in's own business.
    BOOL GetQuietMode();
    // The host's main window, made on first request; it can own dialogs and message boxes.
    HWND GetMAXHWnd();

    TimeValue GetTime();
    // Tells the time-change callbacks when the time really changes.
    void SetTime(TimeValue t, BOOL redraw = TRUE);
    void RegisterTimeChangeCallback(TimeChangeCallback* callback);
    void UnRegisterTimeChangeCallback(TimeChangeCallback* callback);

    MacroRecorder* GetMacroRecorder();

    // Nesting: keyboard shortcuts work again after as many Enable calls as Disable calls.
    void DisableAccelerators();
    void EnableAccelerators();
    BOOL GetAcceleratorState();

    // Modeless dialogs registered here get their keyboard input before the host's
    // shortcuts. Registering twice keeps one entry.
    void RegisterDlgWnd(HWND window);
    // Answers 0 when the window was not registered.
    int UnRegisterDlgWnd(HWND window);

    INode* GetRootNode();
    INode* GetINodeByName(const wchar_t* name);

protected:
    Interface() = default;
};

class Interface7 : public Interface {
protected:
    Interface7() = default;
};

class Interface8 : public Interface7 {
protected:
    Interface8() = default;
};

class Interface13 : public Interface8 {
protected:
    Interface13() = default;
};

// All answer the same single object.
Interface* GetCOREInterface();
Interface7* GetCOREInterface7();
Interface8* GetCOREInterface8();
Interface13* GetCOREInterface13();

// The scene's frame rate (30 by default) and ticks per frame (4800 ticks per second / rate).
int GetFrameRate();
int GetTicksPerFrame();

namespace host {

void SetQuietMode(bool quiet);
// Sets the current time without telling the time-change callbacks.
void SetCurrentTime(TimeValue t);
// Refused (false) unless 4800 is a whole multiple of the rate.
bool SetFrameRate(int framesPerSecond);

bool AcceleratorsEnabled();
std::vector<HWND> RegisteredDialogWindows();

// The defaults: not quiet, English, time 0, 30 frames per second, macro recorder and
// shortcuts enabled, no registered dialog windows, default host folders. The main window
// is kept while it lives.
void ResetCore();

}  // namespace host
