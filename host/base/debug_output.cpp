#include "host/base/debug_output.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "host/base/strings.h"

namespace {

struct Sink {
    std::mutex mutex;
    bool capturing = false;            // guarded by mutex
    std::vector<std::string> records;  // guarded by mutex
};

Sink& TheSink() {
    static Sink sink;
    return sink;
}

void Emit(std::string text) {
    Sink& sink = TheSink();
    std::lock_guard lock(sink.mutex);
    if (std::getenv("LINTRA_DEBUG_STDERR")) {
        std::fputs(text.c_str(), stderr);
        std::fflush(stderr);
    }
    if (sink.capturing) sink.records.push_back(std::move(text));
}

}  // namespace

void OutputDebugStringA(LPCSTR text) {
    if (text) Emit(text);
}

void OutputDebugStringW(LPCWSTR text) {
    if (text) Emit(host::ToUtf8(text));
}

namespace host {

void CaptureDebugOutput(bool on) {
    Sink& sink = TheSink();
    std::lock_guard lock(sink.mutex);
    sink.capturing = on;
}

std::vector<std::string> DebugOutputRecords() {
    Sink& sink = TheSink();
    std::lock_guard lock(sink.mutex);
    return sink.records;
}

void ResetDebugOutput() {
    Sink& sink = TheSink();
    std::lock_guard lock(sink.mutex);
    sink.capturing = false;
    sink.records.clear();
}

}  // namespace host
