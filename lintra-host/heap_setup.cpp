#include "lintra-host/heap_setup.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include <unistd.h>

namespace lintrahost {
namespace {

constexpr const char* SettingsVariable = "GLIBC_TUNABLES";
constexpr std::string_view LargePagesKey = "glibc.malloc.hugetlb";
// Transparent large pages for the heaps, which grow at least one large page at a time so
// that a large page fits in every new piece. Setting the growth stops the library from
// raising its threshold for blocks mapped on their own as the program frees big blocks; it
// is set to the most that raising would reach, or every list of more than 128 KiB would
// fault in fresh pages and give them back when freed.
struct Setting {
    std::string_view key;
    std::string_view value;
};
constexpr Setting Settings[] = {{LargePagesKey, "1"},
                                {"glibc.malloc.top_pad", "2097152"},
                                {"glibc.malloc.mmap_threshold", "33554432"}};

bool HasKey(std::string_view settings, std::string_view key) {
    // Settings are key=value pairs separated by ':'.
    for (std::size_t at = 0; at <= settings.size();) {
        const std::size_t end = std::min(settings.find(':', at), settings.size());
        const std::string_view pair = settings.substr(at, end - at);
        if (pair.substr(0, pair.find('=')) == key) return true;
        at = end + 1;
    }
    return false;
}

bool SanitizedBuild() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

}  // namespace

std::optional<std::string> HeapSettings(const char* current) {
    const std::string_view settings = current != nullptr ? current : "";
    if (HasKey(settings, LargePagesKey)) return std::nullopt;
    std::string result(settings);
    for (const Setting& add : Settings) {
        if (HasKey(settings, add.key)) continue;
        if (!result.empty()) result += ':';
        result.append(add.key).append("=").append(add.value);
    }
    return result;
}

void RestartWithHeapSettings(char** argv) {
    if (SanitizedBuild() || argv == nullptr || argv[0] == nullptr) return;
    // A preloaded library (a memory checker, a profiler, another allocator) watches or
    // replaces the heap; a restart could also leave a tool that follows this process.
    if (const char* preload = std::getenv("LD_PRELOAD"); preload != nullptr && *preload != '\0')
        return;
    const char* current = std::getenv(SettingsVariable);
    const std::optional<std::string> settings = HeapSettings(current);
    if (!settings) return;
    const std::optional<std::string> before =
        current != nullptr ? std::optional<std::string>(current) : std::nullopt;
    if (setenv(SettingsVariable, settings->c_str(), 1) != 0) return;
    // The running image itself, whatever path or PATH lookup started it.
    execv("/proc/self/exe", argv);
    // Still here: run with the heap as it is, and with the variable as the user left it.
    if (before)
        setenv(SettingsVariable, before->c_str(), 1);
    else
        unsetenv(SettingsVariable);
}

}  // namespace lintrahost
