#include "host/win/message_box.h"

#include <deque>
#include <mutex>

namespace host {
namespace {

struct MessageBoxState {
    std::mutex mutex;  // boxes may be asked for from any thread
    std::vector<MessageBoxRecord> records;
    std::deque<int> script;
    int beeps = 0;
};

MessageBoxState& TheMessageBoxState() {
    static MessageBoxState state;
    return state;
}

// The answer of a box nobody scripted: its first button, as pressing Enter gives.
int FirstButton(UINT flags) {
    switch (flags & 0x0F) {
        case MB_ABORTRETRYIGNORE:
            return IDABORT;
        case MB_YESNOCANCEL:
        case MB_YESNO:
            return IDYES;
        case MB_RETRYCANCEL:
            return IDRETRY;
        default:
            return IDOK;
    }
}

}  // namespace

std::vector<MessageBoxRecord> MessageBoxRecords() {
    MessageBoxState& s = TheMessageBoxState();
    std::lock_guard lock(s.mutex);
    return s.records;
}

void ScriptMessageBoxAnswer(int answer) {
    MessageBoxState& s = TheMessageBoxState();
    std::lock_guard lock(s.mutex);
    s.script.push_back(answer);
}

std::size_t UnconsumedMessageBoxScripts() {
    MessageBoxState& s = TheMessageBoxState();
    std::lock_guard lock(s.mutex);
    return s.script.size();
}

void ClearMessageBoxes() {
    MessageBoxState& s = TheMessageBoxState();
    std::lock_guard lock(s.mutex);
    s.records.clear();
    s.script.clear();
    s.beeps = 0;
}

int MessageBeepCount() {
    MessageBoxState& s = TheMessageBoxState();
    std::lock_guard lock(s.mutex);
    return s.beeps;
}

}  // namespace host

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT flags) {
    if (owner != nullptr && !IsWindow(owner)) return 0;
    host::MessageBoxState& s = host::TheMessageBoxState();
    std::lock_guard lock(s.mutex);
    host::MessageBoxRecord record;
    record.text = text != nullptr ? text : L"";
    // The host platform captions a box without a caption "Error".
    record.caption = caption != nullptr ? caption : L"Error";
    record.flags = flags;
    record.owner = owner;
    if (s.script.empty()) {
        record.answer = host::FirstButton(flags);
    } else {
        record.answer = s.script.front();
        s.script.pop_front();
    }
    s.records.push_back(record);
    return record.answer;
}

BOOL MessageBeep(UINT /*type*/) {
    host::MessageBoxState& s = host::TheMessageBoxState();
    std::lock_guard lock(s.mutex);
    ++s.beeps;
    return TRUE;
}
