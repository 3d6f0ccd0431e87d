#include "host/base/system.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

class SystemTest : public ::testing::Test {
protected:
    void TearDown() override { host::ResetSystem(); }
};

TEST_F(SystemTest, ThreadIdsAreStablePerThreadAndDistinct) {
    const DWORD mine = GetCurrentThreadId();
    EXPECT_NE(mine, 0u);
    EXPECT_EQ(GetCurrentThreadId(), mine);

    constexpr int Threads = 8;
    std::vector<DWORD> first(Threads), second(Threads);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            first[t] = GetCurrentThreadId();
            second[t] = GetCurrentThreadId();
        });
    }
    for (auto& thread : threads)
        thread.join();
    std::set<DWORD> ids{mine};
    for (int t = 0; t < Threads; ++t) {
        EXPECT_EQ(first[t], second[t]);
        ids.insert(first[t]);
    }
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(Threads + 1));
}

TEST_F(SystemTest, ProcessorCountCanBeOverridden) {
    const int real = host::ProcessorCount();
    EXPECT_GE(real, 1);
    host::SetProcessorCountOverride(3);
    EXPECT_EQ(host::ProcessorCount(), 3);
    host::SetProcessorCountOverride(0);
    EXPECT_EQ(host::ProcessorCount(), real);
}

TEST_F(SystemTest, FakeClockMovesOnlyWhenAdvanced) {
    host::UseFakeClock(true);
    EXPECT_EQ(host::ClockNow100ns(), host::FakeClockStart100ns);
    EXPECT_EQ(GetTickCount(), 1000u);
    host::AdvanceFakeClock(20);
    EXPECT_EQ(host::ClockNow100ns(), host::FakeClockStart100ns + 200'000);
    EXPECT_EQ(GetTickCount(), 1020u);
    host::AdvanceFakeClock(-5);  // the clock never runs back
    EXPECT_EQ(GetTickCount(), 1020u);
    host::UseFakeClock(true);  // switching on again starts over
    EXPECT_EQ(host::ClockNow100ns(), host::FakeClockStart100ns);
}

// The performance counter is the host clock at 10 MHz; the machine's processors are the
// overridable count.
TEST_F(SystemTest, Win32ClockAndSystemInfoFollowTheHost) {
    host::UseFakeClock(true);
    LARGE_INTEGER frequency{};
    LARGE_INTEGER count{};
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency.QuadPart, 10'000'000);
    ASSERT_TRUE(QueryPerformanceCounter(&count));
    EXPECT_EQ(count.QuadPart, host::FakeClockStart100ns);
    host::AdvanceFakeClock(3);
    QueryPerformanceCounter(&count);
    EXPECT_EQ(count.QuadPart, host::FakeClockStart100ns + 30'000);
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));

    host::SetProcessorCountOverride(6);
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    EXPECT_EQ(info.dwNumberOfProcessors, 6u);
    EXPECT_EQ(info.dwActiveProcessorMask, 0x3Fu);
    EXPECT_EQ(info.dwPageSize, 4096u);
    host::SetProcessorCountOverride(0);
}

TEST_F(SystemTest, RealClockIsMonotonic) {
    host::UseFakeClock(false);
    const std::int64_t a = host::ClockNow100ns();
    const std::int64_t b = host::ClockNow100ns();
    EXPECT_LE(a, b);
}

TEST_F(SystemTest, LastErrorIsPerThread) {
    SetLastError(5);
    DWORD seen = 1;
    std::thread([&] { seen = GetLastError(); }).join();
    EXPECT_EQ(seen, 0u);
    EXPECT_EQ(GetLastError(), 5u);
    EXPECT_EQ(DisableThreadLibraryCalls(nullptr), TRUE);
}

TEST_F(SystemTest, FormatMessageGivesTheTextOfAnErrorCode) {
    wchar_t text[64];
    const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    EXPECT_EQ(FormatMessageW(flags, nullptr, ERROR_ACCESS_DENIED, 0, text, 64, nullptr), 17u);
    EXPECT_EQ(std::wstring(text), L"Access is denied.");
    EXPECT_EQ(FormatMessageW(flags, nullptr, 99999, 0, text, 64, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));
    EXPECT_EQ(FormatMessageW(flags, nullptr, ERROR_ACCESS_DENIED, 0, text, 5, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(FormatMessageW(0, nullptr, ERROR_ACCESS_DENIED, 0, text, 64, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
