#pragma once
// Process and thread services: thread ids, the processor count, the monotonic clock
// and the last-error value.

#include <cstdarg>
#include <cstdint>

#include "host/base/win_types.h"

// Accepted and ignored: the stand-in sends no thread notifications to modules.
BOOL DisableThreadLibraryCalls(HMODULE module);
// A small id per thread, given on first use from a counter starting at 1: stable for the
// thread's life and never reused within the process.
DWORD GetCurrentThreadId();
// Milliseconds of the host clock, wrapping at 2^32.
DWORD GetTickCount();
// The monotonic host clock (below) in ticks of QueryPerformanceFrequency's rate, 10 MHz.
union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    std::int64_t QuadPart;
};
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// What the plug-in asks of the machine: the processor count (the override below when a
// test set one), 4 KiB pages, 64 KiB allocation granularity.
struct SYSTEM_INFO {
    WORD wProcessorArchitecture;
    WORD wReserved;
    DWORD dwPageSize;
    LPVOID lpMinimumApplicationAddress;
    LPVOID lpMaximumApplicationAddress;
    std::uintptr_t dwActiveProcessorMask;
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType;
    DWORD dwAllocationGranularity;
    WORD wProcessorLevel;
    WORD wProcessorRevision;
};
using LPSYSTEM_INFO = SYSTEM_INFO*;
void GetSystemInfo(LPSYSTEM_INFO info);
DWORD GetLastError();
void SetLastError(DWORD error);

// The system's text for an error code: only FORMAT_MESSAGE_FROM_SYSTEM (with or without
// FORMAT_MESSAGE_IGNORE_INSERTS) into the caller's buffer of `size` characters, for the
// codes the stand-in's own functions set. Answers the characters written without the
// terminator, or 0 (last error ERROR_MR_MID_NOT_FOUND for an unknown code,
// ERROR_INSUFFICIENT_BUFFER when the text does not fit, ERROR_INVALID_PARAMETER otherwise).
constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;
DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPWSTR buffer,
                     DWORD size, va_list* arguments);

namespace host {

// std::thread::hardware_concurrency() (at least 1), unless a test set an override.
int ProcessorCount();
// 0 removes the override.
void SetProcessorCountOverride(int count);

// The host's monotonic clock in 100-ns ticks. It is std::chrono::steady_clock unless a
// test switched to the manual clock, which starts at FakeClockStart100ns and moves only
// through AdvanceFakeClock.
constexpr std::int64_t FakeClockStart100ns = 10'000'000;  // 1 s
std::int64_t ClockNow100ns();
// Switching on (again) resets the manual clock to its start.
void UseFakeClock(bool on);
// Moves the manual clock forward; a negative step is ignored (the clock is monotonic).
void AdvanceFakeClock(std::int64_t ms);
bool IsFakeClock();

// Drops the processor-count override and returns to the real clock.
void ResetSystem();

}  // namespace host
