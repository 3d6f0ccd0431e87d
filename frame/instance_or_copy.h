#pragma once
// The modal Instance / Copy question asked before an object is put into another slot.

#include <string>

#include <windows.h>

struct InstanceOrCopyRecord {
    int choice = 0;  // 0 instance, 1 copy; the answer pre-selected next time
    std::wstring title;
};

// 0 for Instance, 1 for Copy (also stored in the record), -1 when cancelled (the record's
// choice is left as it was).
int AskInstanceOrCopy(InstanceOrCopyRecord& record, HWND parent, const wchar_t* title);

constexpr int InstanceOrCopyDialogId = 9112;
constexpr int InstanceButtonId = 1045;
constexpr int CopyButtonId = 1046;
