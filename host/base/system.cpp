#include "host/base/system.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<int> processorOverride{0};
std::atomic<bool> fakeClock{false};
std::atomic<std::int64_t> fakeNow{host::FakeClockStart100ns};
std::atomic<DWORD> nextThreadId{1};
thread_local DWORD lastError = 0;

}  // namespace

BOOL DisableThreadLibraryCalls(HMODULE) {
    return TRUE;
}

DWORD GetCurrentThreadId() {
    thread_local const DWORD id = nextThreadId.fetch_add(1);
    return id;
}

DWORD GetTickCount() {
    return static_cast<DWORD>(static_cast<std::uint64_t>(host::ClockNow100ns() / 10'000));
}

DWORD GetLastError() {
    return lastError;
}
void SetLastError(DWORD error) {
    lastError = error;
}

namespace host {

int ProcessorCount() {
    int forced = processorOverride.load();
    if (forced > 0) return forced;
    unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(n);
}

void SetProcessorCountOverride(int count) {
    processorOverride = count > 0 ? count : 0;
}

std::int64_t ClockNow100ns() {
    if (fakeClock.load()) return fakeNow.load();
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<
               std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(since)
        .count();
}

void UseFakeClock(bool on) {
    fakeNow = FakeClockStart100ns;
    fakeClock = on;
}

void AdvanceFakeClock(std::int64_t ms) {
    if (ms > 0) fakeNow += ms * 10'000;
}

bool IsFakeClock() {
    return fakeClock.load();
}

void ResetSystem() {
    processorOverride = 0;
    UseFakeClock(false);
}

}  // namespace host
