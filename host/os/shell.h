#pragma once
// Shell execution, recorded and never run: no process is started and no document or
// URL is opened. Each call answers the next scripted answer (default: success, exit 0).

#include <string>
#include <vector>

#include "host/base/kernel_handle.h"
#include "host/base/win_types.h"
#include "host/win/show_commands.h"

constexpr ULONG SEE_MASK_NOCLOSEPROCESS = 0x00000040;
constexpr ULONG SEE_MASK_FLAG_NO_UI = 0x00000400;

constexpr DWORD STILL_ACTIVE = 259;

// A plain C struct, as in the platform header: callers value-initialise it, since any field
// left unset holds garbage.
struct SHELLEXECUTEINFOW {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCWSTR lpVerb;
    LPCWSTR lpFile;
    LPCWSTR lpParameters;
    LPCWSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;  // the answer (> 32 success), set by the call
    void* lpIDList;
    LPCWSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    HANDLE hProcess;  // set with SEE_MASK_NOCLOSEPROCESS on success
};

// Answers an HINSTANCE-shaped number: > 32 on success, <= 32 on failure.
HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
                        LPCWSTR directory, INT show);
// FALSE (last error ERROR_CANCELLED) when the scripted answer is <= 32, and for a null
// info or a cbSize other than sizeof(SHELLEXECUTEINFOW) (ERROR_INVALID_PARAMETER).
BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info);
// A process handle works with WaitForSingleObject (the "process" ends at once and the
// wait answers WAIT_OBJECT_0) and CloseHandle.
// The scripted exit code after a wait, STILL_ACTIVE before it.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);

namespace host {

struct ShellRecord {
    bool extended = false;  // ShellExecuteExW rather than ShellExecuteW
    DWORD structSize = 0;   // cbSize of the extended call
    ULONG mask = 0;
    HWND owner = nullptr;
    std::wstring verb;  // empty for a null verb (the default verb)
    bool verbGiven = false;
    std::wstring file;
    std::wstring parameters;
    std::wstring directory;
    INT show = 0;
    INT_PTR answer = 0;         // what the call answered
    bool waited = false;        // a wait on the process handle happened
    bool exitCodeRead = false;  // the exit code was asked after the wait
    bool handleClosed = false;
};

struct ShellAnswer {
    INT_PTR result = 42;  // > 32 success, <= 32 failure
    DWORD exitCode = 0;
};

// Queues the answer of the next call; unscripted calls get ShellAnswer{}.
void ScriptShellAnswer(ShellAnswer answer);
std::vector<ShellRecord> ShellRecords();
// Drops records and scripted answers, and closes the process handles still open.
void ClearShellRecords();

}  // namespace host
