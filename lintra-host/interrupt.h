#pragma once
// Ctrl-C during a render: the signal only raises a flag, and the render hears of it through
// its abort callback at its next check, so it ends cleanly.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <thread>

#include <signal.h>

#include "host/render/check_abort_callback.h"

namespace lintrahost {

// Catches SIGINT from now on, and unblocks it in the calling thread (a mask inherited from
// the parent must not silence Ctrl-C). A second Ctrl-C ends the program at once, for a
// render that does not check in time; it removes the files kept by KeepFileToRemoveOnKill
// first.
void InstallInterruptHandler();
// SIGINT's default action again.
void RemoveInterruptHandler();
bool Interrupted();
void ClearInterrupted();

// The files a second Ctrl-C removes before the program ends: half-written pictures. Names
// are kept in fixed buffers, as the handler may not allocate. Keep answers the slot to
// release, or -1 (nothing kept) when the path does not fit or every slot is taken.
constexpr int MaxFilesToRemoveOnKill = 32;
constexpr std::size_t MaxPathToRemoveOnKill = 4096;  // bytes, the terminator included
int KeepFileToRemoveOnKill(const std::filesystem::path& path);
void ReleaseFileToRemoveOnKill(int slot);

// Holds Ctrl-C back in the calling thread while it lives; a Ctrl-C that came meanwhile is
// handled when it ends. Makes "no Ctrl-C yet, so do it" one step.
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
// and progress (reading, shading) on the terminal when one is given (borrowed).
class InterruptAbortCallback : public CheckAbortCallback {
public:
    explicit InterruptAbortCallback(TerminalProgress* terminal = nullptr) : terminal(terminal) {}

    BOOL Check() override { return Interrupted() ? TRUE : FALSE; }
    BOOL Progress(int done, int total) override;
    void SetTitle(const MCHAR* title) override;

private:
    TerminalProgress* terminal;
};

// While it lives, a Ctrl-C also asks the host to abort the render, so shading threads,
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
