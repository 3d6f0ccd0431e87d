#include "host/core/log_sys.h"

#include <cstdarg>
#include <cwchar>
#include <mutex>

#include "host/core/core_interface.h"
#include "host/core/interface.h"

namespace {

// Entries longer than this are cut: a log line is for a person to read.
constexpr std::size_t MaxEntryLength = 1023;

class HostLog final : public LogSys {
public:
    void Add(host::LogRecord record) {
        std::lock_guard lock(mutex);
        records.push_back(std::move(record));
    }
    std::vector<host::LogRecord> Records() {
        std::lock_guard lock(mutex);
        return records;
    }
    std::size_t Count() {
        std::lock_guard lock(mutex);
        return records.size();
    }
    void Clear() {
        std::lock_guard lock(mutex);
        records.clear();
    }

private:
    std::mutex mutex;  // guards records
    std::vector<host::LogRecord> records;
};

HostLog& TheLog() {
    static HostLog log;
    return log;
}

}  // namespace

void LogSys::LogEntry(DWORD type, BOOL /*dialogue*/, const MCHAR* title, const MCHAR* format, ...) {
    host::LogRecord record;
    record.type = type;
    record.title = title ? title : L"";
    if (format) {
        wchar_t buffer[MaxEntryLength + 1];
        va_list args;
        va_start(args, format);
        const int n = std::vswprintf(buffer, MaxEntryLength + 1, format, args);
        va_end(args);
        // vswprintf fails on a text longer than the buffer: keep what was written.
        buffer[MaxEntryLength] = L'\0';
        record.text = n >= 0 ? std::wstring(buffer, static_cast<std::size_t>(n)) : buffer;
    }
    TheLog().Add(std::move(record));
}

LogSys* host::CoreInterface::Log() {
    return &TheLog();
}

namespace host {

std::vector<LogRecord> LogRecords() {
    return TheLog().Records();
}

std::size_t LogRecordCount() {
    return TheLog().Count();
}

void ClearLog() {
    TheLog().Clear();
}

}  // namespace host
