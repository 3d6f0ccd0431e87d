/*
 * Turns the process's memory limits and caught exceptions into messages in the run's terms.
 * MemoryLimitBytes reads the soft limits, PictureOverMemoryLimit weighs a picture's estimated need
 * against them, and the two Describe functions recognise out-of-memory and thread refusals: one
 * from the exception itself, the other from its text after a worker passed it on.
 */
#include "lintra-host/resource_limits.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>
#include <system_error>

#include <sys/resource.h>

namespace lintrahost {
namespace {

std::string Gibibytes(std::uint64_t bytes) {
    char text[32];
    // Divides by 2^30 for one decimal: 3221225472 bytes prints "3.0 GiB".
    std::snprintf(text, sizeof text, "%.1f GiB", static_cast<double>(bytes) / (1u << 30));
    return text;
}

std::string OutOfMemory(const std::string& what) {
    return "out of memory: " + what + " needs more memory than the system gives";
}

// Threads are refused for want of memory for their stacks as much as for a limit on their
// number.
std::string NoThread(const std::string& what, const std::string& reason) {
    return "the system refused a thread for " + what + " (" + reason +
           "): it is short of memory for the thread's stack or at its limit on processes "
           "(ulimit -v, ulimit -u); try fewer --threads or a smaller picture";
}

}  // namespace

std::optional<std::uint64_t> MemoryLimitBytes() {
    std::optional<std::uint64_t> limit;
    // The smaller of the two soft limits wins; a limit that cannot be read or is unlimited is
    // skipped, so with neither set the answer is empty.
    for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        rlimit value{};
        if (getrlimit(resource, &value) != 0 || value.rlim_cur == RLIM_INFINITY) continue;
        const auto bytes = static_cast<std::uint64_t>(value.rlim_cur);
        limit = limit ? std::min(*limit, bytes) : bytes;
    }
    return limit;
}

std::optional<std::string> PictureOverMemoryLimit(int width, int height,
                                                  std::optional<std::uint64_t> limitBytes) {
    if (!limitBytes) return std::nullopt;
    // Negative sizes count as zero. A 1000 x 1000 render needs 1000000 * 32 + 268435456 =
    // 300435456 bytes, printed "0.3 GiB".
    const std::uint64_t need = static_cast<std::uint64_t>(std::max(width, 0)) *
                                   static_cast<std::uint64_t>(std::max(height, 0)) *
                                   RenderBytesPerPixel +
                               RenderBaseBytes;
    if (need <= *limitBytes) return std::nullopt;
    return "a " + std::to_string(width) + " x " + std::to_string(height) + " render needs about " +
           Gibibytes(need) + ", more than the memory limit of " + Gibibytes(*limitBytes) +
           " (ulimit -v, ulimit -d): give a smaller --width and --height";
}

std::string DescribeFailure(const std::exception& failure, const std::string& what) {
    if (dynamic_cast<const std::bad_alloc*>(&failure)) return OutOfMemory(what);
    // This error code is what a refused thread start raises.
    if (const auto* system = dynamic_cast<const std::system_error*>(&failure);
        system && system->code() == std::errc::resource_unavailable_try_again)
        return NoThread(what, failure.what());
    return failure.what();
}

std::string DescribeFailureText(const std::string& text, const std::string& what) {
    // Matches only when the worker passed the library's own text unchanged.
    if (text == std::bad_alloc().what()) return OutOfMemory(what);
    if (text == std::make_error_code(std::errc::resource_unavailable_try_again).message())
        return NoThread(what, text);
    return text;
}

}  // namespace lintrahost
