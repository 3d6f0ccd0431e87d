#pragma once
// The system debug-output channel. Every call appends one record to a thread-safe sink
// that tests can capture; the text also goes to stderr when the environment variable
// LINTRA_DEBUG_STDERR is set.

#include <string>
#include <vector>

#include "host/base/win_types.h"

void OutputDebugStringA(LPCSTR text);  // 8-bit text in the code page (UTF-8)
void OutputDebugStringW(LPCWSTR text);

namespace host {

// While capturing, each call is kept as one record (UTF-8), in call order. A text that
// is sent in two calls (a message, then "\n") stays two records.
void CaptureDebugOutput(bool on = true);
std::vector<std::string> DebugOutputRecords();
// Stops capturing and drops the records.
void ResetDebugOutput();

}  // namespace host
