#pragma once
// Kernel handles (processes now; mutexes and events later): a process-wide table of
// objects behind opaque HANDLE values, shared by WaitForSingleObject and CloseHandle.

#include <memory>

#include "host/base/win_types.h"

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

// WAIT_FAILED (last error ERROR_INVALID_HANDLE) for a handle that is not open.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
// FALSE (last error ERROR_INVALID_HANDLE) for a handle that is not open.
BOOL CloseHandle(HANDLE handle);

namespace host {

class KernelObject {
public:
    virtual ~KernelObject() = default;
    virtual DWORD Wait(DWORD milliseconds) = 0;
    // Called once when the last handle is closed, outside the table's lock.
    virtual void OnClose() {}
};

// Adds an object to the table and answers its new handle.
HANDLE OpenKernelHandle(std::shared_ptr<KernelObject> object);
// The object behind an open handle, or null.
std::shared_ptr<KernelObject> FindKernelObject(HANDLE handle);
int OpenKernelHandleCount();

}  // namespace host
