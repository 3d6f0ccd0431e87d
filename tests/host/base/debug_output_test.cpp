#include "host/base/debug_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

class DebugOutputTest : public ::testing::Test {
protected:
    void SetUp() override { host::ResetDebugOutput(); }
    void TearDown() override { host::ResetDebugOutput(); }
};

TEST_F(DebugOutputTest, EachCallIsOneRecord) {
    OutputDebugStringA("before capture");
    host::CaptureDebugOutput();
    OutputDebugStringA("Lnt4FrameRenderInfo::Initialize() error.\n");
    OutputDebugStringA("message");
    OutputDebugStringA("\n");
    OutputDebugStringW(L"\u7DDA");
    OutputDebugStringA(nullptr);
    const std::vector<std::string> expected = {"Lnt4FrameRenderInfo::Initialize() error.\n",
                                               "message", "\n", "\xE7\xB7\x9A"};
    EXPECT_EQ(host::DebugOutputRecords(), expected);

    host::ResetDebugOutput();
    OutputDebugStringA("after reset");
    EXPECT_TRUE(host::DebugOutputRecords().empty());
}

TEST_F(DebugOutputTest, ConcurrentCallsKeepEveryRecordWhole) {
    host::CaptureDebugOutput();
    constexpr int Threads = 4;
    constexpr int Calls = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([t] {
            const std::string text = "thread " + std::to_string(t);
            for (int i = 0; i < Calls; ++i)
                OutputDebugStringA(text.c_str());
        });
    }
    for (auto& thread : threads)
        thread.join();
    const auto records = host::DebugOutputRecords();
    ASSERT_EQ(records.size(), static_cast<std::size_t>(Threads * Calls));
    for (int t = 0; t < Threads; ++t) {
        EXPECT_EQ(std::count(records.begin(), records.end(), "thread " + std::to_string(t)), Calls);
    }
}

}  // namespace
