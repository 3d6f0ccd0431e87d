/*
 * Formats a debug line into a fixed buffer, cuts it at MaxDebugTraceLength and passes it under a
 * lock to the installed sink or to the default one.
 */
#include "engine/debug_trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace Lnt4Lib {
namespace {

std::mutex sinkMutex;
DebugTraceSink currentSink;  // guarded by sinkMutex; empty means the default

void DefaultSink(std::string_view line) {
    // Static, so the environment is read once, on the first line that reaches the default sink.
    static const bool toStderr = std::getenv("LNT4_DEBUG_STDERR") != nullptr;
    if (toStderr) std::fprintf(stderr, "%.*s", static_cast<int>(line.size()), line.data());
}

}  // namespace

void DebugTrace(const char* format, ...) {
    char buffer[MaxDebugTraceLength + 1];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return;
    // vsnprintf answers the untruncated length, so a longer line is cut to the buffer's 1023
    // characters.
    std::string_view line(buffer, n < MaxDebugTraceLength ? n : MaxDebugTraceLength);
    // Held while the sink runs, so lines from different threads never interleave and a sink swap
    // cannot happen mid-call.
    std::lock_guard lock(sinkMutex);
    if (currentSink)
        currentSink(line);
    else
        DefaultSink(line);
}

DebugTraceSink SetDebugTraceSink(DebugTraceSink sink) {
    std::lock_guard lock(sinkMutex);
    DebugTraceSink previous = std::move(currentSink);
    currentSink = std::move(sink);
    return previous;
}

}  // namespace Lnt4Lib
