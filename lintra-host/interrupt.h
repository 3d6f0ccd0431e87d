#pragma once
// Ctrl-C during a render, or a request to end (SIGTERM, a hang-up): the signal only raises a
// flag, and the run hears of it at its next check (the render through its abort callback),
// so it ends cleanly, with its temporary files gone and its outputs as they were.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <thread>

#include <signal.h>

#include "host/render/check_abort_callback.h"

namespace lintrahost {

// The signals that interrupt a run: Ctrl-C, a request to end (kill, timeout) and the
// terminal's hang-up.
inline constexpr int InterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Catches the interrupting signals from now on, and unblocks them in the calling thread (a
// mask inherited from the parent must not silence Ctrl-C). A second one ends the program at
// once, for a run that does not check in time; it removes the files kept by
// KeepFileToRemoveOnKill first.
void InstallInterruptHandler();
// Their default actions again.
void RemoveInterruptHandler();
bool Interrupted();
// The signal that interrupted the run first, or 0.
int InterruptSignal();
// The exit status of a run ended by that signal, as shells report one it killed: 128 + the
// signal (130 for Ctrl-C, 143 for SIGTERM, 129 for a hang-up).
int InterruptedStatus();
void ClearInterrupted();

// Where a run may be interrupted, for SignalAtPhase.
enum class RunPhase : int {
    ReadScene,      // while the scene's files are read (at the reader's first check)
    MakeObjects,    // before a description's objects are made
    AddLineEffect,  // before the default line effect is made
    Render,         // while the frame renders (at the render's first check)
    WriteFiles,     // before the outputs are written
};

// A test seam: when LINTRA_HOST_SIGNAL_AT is "PHASE:SIGNAL" (PHASE one of read, objects,
// line-effect, render, write; SIGNAL one of INT, TERM, HUP), the first arrival at that phase
// sends the process that signal and returns once the handler has seen it, so an
// interruption at any phase can be repeated without timing. Nothing otherwise.
void SignalAtPhase(RunPhase phase);

// The files a second Ctrl-C removes before the program ends: half-written pictures. Names
// are kept in fixed buffers, as the handler may not allocate. Keep answers the slot to
// release, or -1 (nothing kept) when the path does not fit or every slot is taken.
constexpr int MaxFilesToRemoveOnKill = 32;
constexpr std::size_t MaxPathToRemoveOnKill = 4096;  // bytes, the terminator included
int KeepFileToRemoveOnKill(const std::filesystem::path& path);
void ReleaseFileToRemoveOnKill(int slot);

// Holds the interrupting signals back in the calling thread while it lives; one that came
// meanwhile is handled when it ends. Makes "no Ctrl-C yet, so do it" one step.
class DeferInterrupt {
public:
    DeferInterrupt();
    ~DeferInterrupt();
    DeferInterrupt(const DeferInterrupt&) = delete;
    DeferInterrupt& operator=(const DeferInterrupt&) = delete;

private:
    sigset_t previous;
};

class TerminalProgress;

// The host's render progress callback: answers the flag, and shows the host's own titles
// and progress (reading, shading) on the terminal when one is given (borrowed). Its first
// answer is where SignalAtPhase stops for `phase`.
class InterruptAbortCallback : public CheckAbortCallback {
public:
    explicit InterruptAbortCallback(TerminalProgress* terminal = nullptr,
                                    RunPhase phase = RunPhase::Render)
        : terminal(terminal), phase(phase) {}

    BOOL Check() override;
    BOOL Progress(int done, int total) override;
    void SetTitle(const MCHAR* title) override;

private:
    TerminalProgress* terminal;
    RunPhase phase;
};

// While it lives, an interruption also asks the host to abort the render, so shading threads,
// which listen only to the host's request, stop too. Polls the flag; the signal handler
// itself stays limited to the flag.
class InterruptWatcher {
public:
    explicit InterruptWatcher(std::chrono::milliseconds period = std::chrono::milliseconds(20));
    InterruptWatcher(const InterruptWatcher&) = delete;
    InterruptWatcher& operator=(const InterruptWatcher&) = delete;

private:
    std::jthread thread;
};

}  // namespace lintrahost
