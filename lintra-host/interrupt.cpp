#include "lintra-host/interrupt.h"

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>

#include <unistd.h>

#include "host/core/interface.h"
#include "lintra-host/terminal_progress.h"

namespace lintrahost {
namespace {

// Written by the signal handler, so it must be lock-free to be async-signal-safe.
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// The files a second Ctrl-C removes. A name is complete before its slot is armed and is
// changed only while the slot is disarmed, so the handler never reads half a name. Slots
// are claimed and released by the main thread only.
struct FileToRemove {
    char name[MaxPathToRemoveOnKill];
    std::atomic<bool> armed{false};
    bool claimed = false;
};
FileToRemove filesToRemove[MaxFilesToRemoveOnKill];

extern "C" void OnInterrupt(int /*signal*/) {
    if (!interrupted.exchange(true)) return;
    // The second Ctrl-C: only async-signal-safe calls from here on.
    for (FileToRemove& file : filesToRemove)
        if (file.armed.load()) unlink(file.name);
    // SIGINT is blocked while its handler runs; it takes the default action on return.
    std::signal(SIGINT, SIG_DFL);
    std::raise(SIGINT);
}

sigset_t InterruptOnly() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    return set;
}

}  // namespace

void InstallInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    const sigset_t set = InterruptOnly();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void RemoveInterruptHandler() {
    std::signal(SIGINT, SIG_DFL);
}

bool Interrupted() {
    return interrupted.load(std::memory_order_relaxed);
}

void ClearInterrupted() {
    interrupted.store(false, std::memory_order_relaxed);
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

BOOL InterruptAbortCallback::Progress(int done, int total) {
    if (terminal) terminal->SetHostProgress(done, total);
    return Check();
}

void InterruptAbortCallback::SetTitle(const MCHAR* title) {
    if (terminal) terminal->SetHostTitle(title ? title : L"");
}

DeferInterrupt::DeferInterrupt() {
    const sigset_t set = InterruptOnly();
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
