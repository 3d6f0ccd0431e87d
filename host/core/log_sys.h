#pragma once
// The host's system log: plug-ins record errors, warnings and notes there. A render that a
// plug-in aborts after logging an error fails with that error's text (host/render).

#include <string>
#include <vector>

#include "host/base/win_types.h"

// Entry types; a log keeps every type.
inline constexpr DWORD SYSLOG_ERROR = 0x00000001;
inline constexpr DWORD SYSLOG_WARN = 0x00000002;
inline constexpr DWORD SYSLOG_INFO = 0x00000004;
inline constexpr DWORD SYSLOG_DEBUG = 0x00000008;

// For LogEntry's dialogue argument. The stand-in shows no dialog either way.
inline constexpr BOOL NO_DIALOG = FALSE;
inline constexpr BOOL DISPLAY_DIALOG = TRUE;

class LogSys {
public:
    LogSys(const LogSys&) = delete;
    LogSys& operator=(const LogSys&) = delete;
    virtual ~LogSys() = default;

    // One entry: a title and a wide printf-style text (%ls for a wide string).
    virtual void LogEntry(DWORD type, BOOL dialogue, const MCHAR* title, const MCHAR* format, ...);

protected:
    LogSys() = default;
};

namespace host {

struct LogRecord {
    DWORD type = 0;
    std::wstring title;
    std::wstring text;
};

// Every entry since start-up or the last ClearLog, oldest first. Any thread may log.
std::vector<LogRecord> LogRecords();
std::size_t LogRecordCount();
void ClearLog();

}  // namespace host
