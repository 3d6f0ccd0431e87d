#include "host/os/shell.h"

#include <deque>
#include <memory>
#include <mutex>

#include "host/base/system.h"

namespace {

struct ShellState {
    std::mutex mutex;
    std::vector<host::ShellRecord> records;  // guarded
    std::deque<host::ShellAnswer> script;    // guarded
    std::vector<HANDLE> processes;           // guarded; process handles not yet closed
    int generation = 0;  // guarded; bumped by a clear, so older processes record nothing
};

ShellState& TheShellState() {
    static ShellState state;
    return state;
}

// Caller holds the state's lock.
host::ShellAnswer NextAnswer(ShellState& state) {
    if (state.script.empty()) return {};
    host::ShellAnswer answer = state.script.front();
    state.script.pop_front();
    return answer;
}

std::wstring Text(LPCWSTR text) {
    return text ? std::wstring(text) : std::wstring();
}

// A started program that has already ended; what is done with its handle is recorded.
class Process : public host::KernelObject {
public:
    Process(std::size_t record, int generation, DWORD exitCode)
        : record(record), generation(generation), exitCode(exitCode) {}

    DWORD Wait(DWORD) override {
        Update([](host::ShellRecord& r) { r.waited = true; });
        return WAIT_OBJECT_0;
    }

    DWORD ExitCode() {
        bool ended = false;
        Update([&](host::ShellRecord& r) {
            ended = r.waited;
            if (ended) r.exitCodeRead = true;
        });
        return ended ? exitCode : STILL_ACTIVE;
    }

    void OnClose() override {
        ShellState& state = TheShellState();
        std::lock_guard lock(state.mutex);
        std::erase(state.processes, handle);
        if (generation == state.generation && record < state.records.size()) {
            state.records[record].handleClosed = true;
        }
    }

private:
    template <typename F>
    void Update(F change) {
        ShellState& state = TheShellState();
        std::lock_guard lock(state.mutex);
        if (generation == state.generation && record < state.records.size()) {
            change(state.records[record]);
        }
    }

    std::size_t record;
    int generation;
    DWORD exitCode;

public:
    HANDLE handle = nullptr;  // guarded by the state's lock; set once the table gave it
};

}  // namespace

HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
                        LPCWSTR directory, INT show) {
    ShellState& state = TheShellState();
    std::lock_guard lock(state.mutex);
    host::ShellAnswer answer = NextAnswer(state);
    host::ShellRecord record;
    record.owner = owner;
    record.verb = Text(verb);
    record.verbGiven = verb != nullptr;
    record.file = Text(file);
    record.parameters = Text(parameters);
    record.directory = Text(directory);
    record.show = show;
    record.answer = answer.result;
    state.records.push_back(std::move(record));
    return reinterpret_cast<HINSTANCE>(answer.result);
}

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info) {
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ShellState& state = TheShellState();
    std::unique_lock lock(state.mutex);
    host::ShellRecord record;
    record.extended = true;
    record.structSize = info->cbSize;
    record.mask = info->fMask;
    record.owner = info->hwnd;
    record.verb = Text(info->lpVerb);
    record.verbGiven = info->lpVerb != nullptr;
    record.file = Text(info->lpFile);
    record.parameters = Text(info->lpParameters);
    record.directory = Text(info->lpDirectory);
    record.show = info->nShow;
    info->hProcess = nullptr;
    if (info->cbSize != sizeof(SHELLEXECUTEINFOW)) {
        // Refused before anything would start; the scripted answer stays for the next call.
        state.records.push_back(std::move(record));
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    host::ShellAnswer answer = NextAnswer(state);
    record.answer = answer.result;
    info->hInstApp = reinterpret_cast<HINSTANCE>(answer.result);
    std::size_t index = state.records.size();
    state.records.push_back(std::move(record));
    if (answer.result <= 32) {
        SetLastError(ERROR_CANCELLED);
        return FALSE;
    }
    if (info->fMask & SEE_MASK_NOCLOSEPROCESS) {
        auto process = std::make_shared<Process>(index, state.generation, answer.exitCode);
        lock.unlock();  // the handle table has its own lock; never hold both
        HANDLE handle = host::OpenKernelHandle(process);
        lock.lock();
        process->handle = handle;
        state.processes.push_back(handle);
        info->hProcess = handle;
    }
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
    auto object = std::dynamic_pointer_cast<Process>(host::FindKernelObject(process));
    if (!object || !exitCode) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *exitCode = object->ExitCode();
    return TRUE;
}

namespace host {

void ScriptShellAnswer(ShellAnswer answer) {
    ShellState& state = TheShellState();
    std::lock_guard lock(state.mutex);
    state.script.push_back(answer);
}

std::vector<ShellRecord> ShellRecords() {
    ShellState& state = TheShellState();
    std::lock_guard lock(state.mutex);
    return state.records;
}

void ClearShellRecords() {
    std::vector<HANDLE> open;
    {
        ShellState& state = TheShellState();
        std::lock_guard lock(state.mutex);
        state.records.clear();
        state.script.clear();
        ++state.generation;
        open.swap(state.processes);
    }
    for (HANDLE handle : open)
        CloseHandle(handle);
}

}  // namespace host
