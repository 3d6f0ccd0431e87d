#pragma once
// The engine's debug output: one printf-style line of at most 1023 characters per call.
// It goes to a sink that tests can replace; by default it reaches stderr only when the
// environment variable LNT4_DEBUG_STDERR is set.

#include <functional>
#include <string_view>

namespace Lnt4Lib {

constexpr int MaxDebugTraceLength = 1023;

using DebugTraceSink = std::function<void(std::string_view line)>;

void DebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Installs a sink (an empty one restores the default) and answers the previous one.
DebugTraceSink SetDebugTraceSink(DebugTraceSink sink);

}  // namespace Lnt4Lib
