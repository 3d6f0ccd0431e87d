#pragma once
// Message boxes: nothing is shown. Each call is recorded and answered from a script of
// answers consumed in order; without a script a box answers its first button (IDOK for
// MB_OK and MB_OKCANCEL, IDYES for MB_YESNO and MB_YESNOCANCEL, ...).

#include <cstddef>
#include <string>
#include <vector>

#include "host/base/win_types.h"
#include "host/win/window.h"

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_ICONSTOP = 0x00000010;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;

// Fails (0, nothing recorded) when an owner is given that is not a live window. May be
// called from any thread.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT flags);

// Nothing sounds; each call is counted. The type (0, MB_ICONHAND, ...) is not kept.
BOOL MessageBeep(UINT type);

namespace host {

struct MessageBoxRecord {
    std::wstring text;  // exactly as passed
    std::wstring caption;
    UINT flags = 0;
    HWND owner = nullptr;
    int answer = 0;
    bool operator==(const MessageBoxRecord&) const = default;
};

// Boxes shown since the last ClearMessageBoxes, in call order.
std::vector<MessageBoxRecord> MessageBoxRecords();
// Queues the answer of the next unanswered box.
void ScriptMessageBoxAnswer(int answer);
// Scripted answers no box has taken yet; a fixture expects 0 at the end of a test.
std::size_t UnconsumedMessageBoxScripts();
// Beeps since the last ClearMessageBoxes.
int MessageBeepCount();
// Drops the records, the script and the beep count.
void ClearMessageBoxes();

}  // namespace host
