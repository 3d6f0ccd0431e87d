#include "host/os/shell.h"

#include <gtest/gtest.h>

#include "host/base/system.h"

namespace {

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override { host::ClearShellRecords(); }
    void TearDown() override {
        host::ClearShellRecords();
        EXPECT_EQ(host::OpenKernelHandleCount(), handlesBefore);
    }
    int handlesBefore = host::OpenKernelHandleCount();
};

TEST_F(ShellTest, ExecuteIsRecordedAndAnswersTheScript) {
    HINSTANCE first =
        ShellExecuteW(nullptr, nullptr, L"https://example.invalid/", nullptr, nullptr, SW_SHOW);
    EXPECT_GT(reinterpret_cast<INT_PTR>(first), 32);
    host::ScriptShellAnswer({2, 0});
    HINSTANCE second = ShellExecuteW(nullptr, L"open", L"C:\\Manual", L"", nullptr, SW_SHOWNORMAL);
    EXPECT_EQ(reinterpret_cast<INT_PTR>(second), 2);

    const auto records = host::ShellRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_FALSE(records[0].verbGiven);
    EXPECT_EQ(records[0].file, L"https://example.invalid/");
    EXPECT_EQ(records[0].show, SW_SHOW);
    EXPECT_FALSE(records[0].extended);
    EXPECT_EQ(records[1].verb, L"open");
    EXPECT_EQ(records[1].file, L"C:\\Manual");
    EXPECT_EQ(records[1].show, SW_SHOWNORMAL);
    EXPECT_EQ(records[1].answer, 2);
}

TEST_F(ShellTest, ExtendedExecuteRecordsWaitExitCodeAndClose) {
    host::ScriptShellAnswer({42, 1});
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"runas";
    info.lpFile = L"C:\\Tools\\Lintra4_HWShader.exe";
    info.lpParameters = L"\"C:\\dir 20\"";
    info.nShow = SW_HIDE;
    EXPECT_EQ(sizeof info, 112u);
    ASSERT_EQ(ShellExecuteExW(&info), TRUE);
    ASSERT_NE(info.hProcess, nullptr);

    DWORD code = 0;
    ASSERT_EQ(GetExitCodeProcess(info.hProcess, &code), TRUE);
    EXPECT_EQ(code, STILL_ACTIVE);  // not waited for yet
    EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
    ASSERT_EQ(GetExitCodeProcess(info.hProcess, &code), TRUE);
    EXPECT_EQ(code, 1u);
    EXPECT_EQ(CloseHandle(info.hProcess), TRUE);

    const auto records = host::ShellRecords();
    ASSERT_EQ(records.size(), 1u);
    const host::ShellRecord& r = records[0];
    EXPECT_TRUE(r.extended);
    EXPECT_EQ(r.structSize, 112u);
    EXPECT_EQ(r.mask, 0x440u);
    EXPECT_EQ(r.verb, L"runas");
    EXPECT_EQ(r.parameters, L"\"C:\\dir 20\"");
    EXPECT_EQ(r.show, SW_HIDE);
    EXPECT_TRUE(r.waited);
    EXPECT_TRUE(r.exitCodeRead);
    EXPECT_TRUE(r.handleClosed);
}

TEST_F(ShellTest, RefusalAnswersFalseWithoutAProcess) {
    host::ScriptShellAnswer({5, 0});
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = L"runas";
    info.lpFile = L"setup.exe";
    EXPECT_EQ(ShellExecuteExW(&info), FALSE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANCELLED));
    EXPECT_EQ(info.hProcess, nullptr);
    EXPECT_EQ(reinterpret_cast<INT_PTR>(info.hInstApp), 5);
}

TEST_F(ShellTest, WrongStructSizeIsRefusedAndKeepsTheScript) {
    host::ScriptShellAnswer({7, 0});
    SHELLEXECUTEINFOW info{};
    info.cbSize = 60;
    info.lpFile = L"x";
    EXPECT_EQ(ShellExecuteExW(&info), FALSE);
    EXPECT_EQ(ShellExecuteExW(nullptr), FALSE);
    EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, nullptr, L"y", nullptr, nullptr, 1)),
              7);
}

TEST_F(ShellTest, ClearClosesHandlesLeftOpen) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = L"x.exe";
    ASSERT_EQ(ShellExecuteExW(&info), TRUE);
    EXPECT_EQ(host::OpenKernelHandleCount(), handlesBefore + 1);
    host::ClearShellRecords();
    EXPECT_EQ(host::OpenKernelHandleCount(), handlesBefore);
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 0), WAIT_FAILED);
    EXPECT_TRUE(host::ShellRecords().empty());
}

}  // namespace
