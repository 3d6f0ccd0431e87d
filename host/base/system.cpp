#include "host/base/system.h"

#include <atomic>
#include <chrono>
#include <string_view>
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

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (count == nullptr) return FALSE;
    count->QuadPart = host::ClockNow100ns();
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (frequency == nullptr) return FALSE;
    frequency->QuadPart = 10'000'000;
    return TRUE;
}

void GetSystemInfo(LPSYSTEM_INFO info) {
    if (info == nullptr) return;
    *info = SYSTEM_INFO{};
    info->wProcessorArchitecture = 9;  // x64
    info->dwPageSize = 4096;
    info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(std::uintptr_t{0x10000});
    info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(std::uintptr_t{0x7FFFFFFEFFFF});
    const int count = host::ProcessorCount();
    info->dwNumberOfProcessors = static_cast<DWORD>(count);
    info->dwActiveProcessorMask =
        count >= 64 ? ~std::uintptr_t{0} : (std::uintptr_t{1} << count) - 1;
    info->dwProcessorType = 8664;
    info->dwAllocationGranularity = 65536;
    info->wProcessorLevel = 6;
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

DWORD FormatMessageW(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPWSTR buffer, DWORD size,
                     va_list*) {
    struct Text {
        LONG code;
        const wchar_t* text;
    };
    static constexpr Text Texts[] = {
        {ERROR_SUCCESS, L"The operation completed."},
        {ERROR_FILE_NOT_FOUND, L"The file cannot be found."},
        {ERROR_PATH_NOT_FOUND, L"The path cannot be found."},
        {ERROR_ACCESS_DENIED, L"Access is denied."},
        {ERROR_INVALID_HANDLE, L"The handle is not valid."},
        {ERROR_NOT_ENOUGH_MEMORY, L"There is not enough memory."},
        {ERROR_NOT_SAME_DEVICE, L"The file cannot be moved to another disk."},
        {ERROR_GEN_FAILURE, L"The device failed."},
        {ERROR_DISK_FULL, L"The disk is full."},
        {ERROR_INVALID_PARAMETER, L"A parameter is not valid."},
        {ERROR_INSUFFICIENT_BUFFER, L"The buffer is too small."},
        {ERROR_ALREADY_EXISTS, L"The file already exists."},
        {ERROR_INVALID_ADDRESS, L"The address is not valid."},
        {ERROR_MORE_DATA, L"More data is available."},
        {ERROR_NO_UNICODE_TRANSLATION, L"The text has no Unicode form."},
        {ERROR_INVALID_FLAGS, L"The flags are not valid."},
        {ERROR_CANCELLED, L"The operation was cancelled."},
    };
    if ((flags & ~FORMAT_MESSAGE_IGNORE_INSERTS) != FORMAT_MESSAGE_FROM_SYSTEM || !buffer ||
        size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    for (const Text& t : Texts) {
        if (static_cast<DWORD>(t.code) != messageId) continue;
        const std::wstring_view text = t.text;
        if (text.size() >= size) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        text.copy(buffer, text.size());
        buffer[text.size()] = 0;
        return static_cast<DWORD>(text.size());
    }
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return 0;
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
