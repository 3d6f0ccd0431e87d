#include "lintra-host/interrupt.h"

#include <atomic>
#include <csignal>

#include "host/core/interface.h"

namespace lintrahost {
namespace {

// Written by the signal handler, so it must be lock-free to be async-signal-safe.
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnInterrupt(int /*signal*/) {
    interrupted.store(true, std::memory_order_relaxed);
}

}  // namespace

void InstallInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND: the handler runs once; the next SIGINT takes the default action.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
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

InterruptWatcher::InterruptWatcher(std::chrono::milliseconds period)
    : thread([period](std::stop_token stop) {
          // The flag is looked at once more after the stop request, so a Ctrl-C that came
          // just before the render ended is never lost.
          for (;;) {
              if (Interrupted()) {
                  GetCOREInterface()->AbortRender();
                  return;
              }
              if (stop.stop_requested()) return;
              std::this_thread::sleep_for(period);
          }
      }) {}

}  // namespace lintrahost
