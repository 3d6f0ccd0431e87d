#include "host/base/kernel_handle.h"

#include <gtest/gtest.h>

#include "host/base/system.h"

namespace {

class CountingObject : public host::KernelObject {
public:
    DWORD Wait(DWORD) override {
        ++waits;
        return WAIT_OBJECT_0;
    }
    void OnClose() override { ++closes; }
    int waits = 0;
    int closes = 0;
};

TEST(KernelHandle, ClosedHandleNoLongerWorks) {
    const int before = host::OpenKernelHandleCount();
    auto object = std::make_shared<CountingObject>();
    HANDLE handle = host::OpenKernelHandle(object);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(host::OpenKernelHandleCount(), before + 1);
    EXPECT_EQ(WaitForSingleObject(handle, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(object->waits, 1);

    EXPECT_EQ(CloseHandle(handle), TRUE);
    EXPECT_EQ(object->closes, 1);
    EXPECT_EQ(host::OpenKernelHandleCount(), before);

    EXPECT_EQ(CloseHandle(handle), FALSE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_FAILED);
    EXPECT_EQ(object->waits, 1);
    EXPECT_EQ(object->closes, 1);
}

}  // namespace
