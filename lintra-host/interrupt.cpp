#include "lintra-host/interrupt.h"

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>

#include <unistd.h>

#include "host/core/interface.h"
#include "lintra-host/terminal_progress.h"

namespace lintrahost {
namespace {

// The first interrupting signal, 0 before one came. Written by the signal handler, so it
// must be lock-free to be async-signal-safe.
std::atomic<int> interrupted{0};
static_assert(std::atomic<int>::is_always_lock_free);

// The files a second Ctrl-C removes. A name is complete before its slot is armed and is
// changed only while the slot is disarmed, so the handler never reads half a name. Slots
// are claimed and released by the main thread only.
struct FileToRemove {
    char name[MaxPathToRemoveOnKill];
    std::atomic<bool> armed{false};
    bool claimed = false;
};
FileToRemove filesToRemove[MaxFilesToRemoveOnKill];

extern "C" void OnInterrupt(int signal) {
    int none = 0;
    if (interrupted.compare_exchange_strong(none, signal)) return;
    // The second signal: only async-signal-safe calls from here on.
    for (FileToRemove& file : filesToRemove)
        if (file.armed.load()) unlink(file.name);
    // The signals are blocked while the handler runs; this one takes its default action on
    // return.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

sigset_t InterruptSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : InterruptSignals)
        sigaddset(&set, signal);
    return set;
}

// The phase and signal LINTRA_HOST_SIGNAL_AT names, when it names one.
struct PlannedSignal {
    RunPhase phase = RunPhase::ReadScene;
    int signal = 0;
};

std::optional<PlannedSignal> ReadPlannedSignal() {
    const char* value = std::getenv("LINTRA_HOST_SIGNAL_AT");
    if (!value) return std::nullopt;
    const std::string_view text(value);
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    struct PhaseName {
        std::string_view name;
        RunPhase phase;
    };
    static constexpr PhaseName Phases[] = {{"read", RunPhase::ReadScene},
                                           {"objects", RunPhase::MakeObjects},
                                           {"line-effect", RunPhase::AddLineEffect},
                                           {"render", RunPhase::Render},
                                           {"write", RunPhase::WriteFiles}};
    struct SignalName {
        std::string_view name;
        int signal;
    };
    static constexpr SignalName Signals[] = {{"INT", SIGINT}, {"TERM", SIGTERM}, {"HUP", SIGHUP}};
    PlannedSignal planned;
    bool phaseKnown = false;
    for (const PhaseName& p : Phases)
        if (p.name == text.substr(0, colon)) {
            planned.phase = p.phase;
            phaseKnown = true;
        }
    for (const SignalName& s : Signals)
        if (s.name == text.substr(colon + 1)) planned.signal = s.signal;
    if (!phaseKnown || planned.signal == 0) return std::nullopt;
    return planned;
}

}  // namespace

void InstallInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    // One signal's handler is never cut into by another's.
    action.sa_mask = InterruptSignalSet();
    action.sa_flags = SA_RESTART;
    for (int signal : InterruptSignals)
        sigaction(signal, &action, nullptr);
    const sigset_t set = InterruptSignalSet();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void RemoveInterruptHandler() {
    for (int signal : InterruptSignals)
        std::signal(signal, SIG_DFL);
}

bool Interrupted() {
    return InterruptSignal() != 0;
}

int InterruptSignal() {
    return interrupted.load(std::memory_order_relaxed);
}

int InterruptedStatus() {
    return 128 + InterruptSignal();
}

void ClearInterrupted() {
    interrupted.store(0, std::memory_order_relaxed);
}

void SignalAtPhase(RunPhase phase) {
    static const std::optional<PlannedSignal> planned = ReadPlannedSignal();
    static std::atomic<bool> sent{false};
    if (!planned || planned->phase != phase || sent.exchange(true)) return;
    // Sent to the process, as a terminal or kill sends it: a thread that holds the signals
    // back (a worker, a deferral) does not take it, another does.
    kill(getpid(), planned->signal);
    // Bounded, so that a signal every thread holds back cannot hang the run.
    for (int wait = 0; wait < 10000 && !Interrupted(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

int KeepFileToRemoveOnKill(const std::filesystem::path& path) {
    const std::string& name = path.native();
    if (name.empty() || name.size() >= sizeof FileToRemove::name) return -1;
    for (int slot = 0; slot < MaxFilesToRemoveOnKill; ++slot) {
        FileToRemove& file = filesToRemove[slot];
        if (file.claimed) continue;
        file.claimed = true;
        std::memcpy(file.name, name.c_str(), name.size() + 1);
        file.armed.store(true);
        return slot;
    }
    return -1;
}

void ReleaseFileToRemoveOnKill(int slot) {
    if (slot < 0 || slot >= MaxFilesToRemoveOnKill) return;
    filesToRemove[slot].armed.store(false);
    filesToRemove[slot].claimed = false;
}

BOOL InterruptAbortCallback::Check() {
    SignalAtPhase(phase);
    return Interrupted() ? TRUE : FALSE;
}

BOOL InterruptAbortCallback::Progress(int done, int total) {
    if (terminal) terminal->SetHostProgress(done, total);
    return Check();
}

void InterruptAbortCallback::SetTitle(const MCHAR* title) {
    if (terminal) terminal->SetHostTitle(title ? title : L"");
}

DeferInterrupt::DeferInterrupt() {
    const sigset_t set = InterruptSignalSet();
    pthread_sigmask(SIG_BLOCK, &set, &previous);
}

DeferInterrupt::~DeferInterrupt() {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

InterruptWatcher::InterruptWatcher(std::chrono::milliseconds period)
    : thread([period](std::stop_token stop) {
          // The stop request wakes the wait, so the program does not sit out a period
          // after every render.
          std::mutex mutex;
          std::condition_variable_any wake;
          std::unique_lock lock(mutex);
          // The flag is looked at once more after the stop request, so a Ctrl-C that came
          // just before the render ended is never lost.
          for (;;) {
              if (Interrupted()) {
                  GetCOREInterface()->AbortRender();
                  return;
              }
              if (stop.stop_requested()) return;
              wake.wait_for(lock, stop, period, [] { return false; });
          }
      }) {}

}  // namespace lintrahost
