#include "host/base/large_pages.h"

#include <cstdint>

#include <sys/mman.h>

namespace host {

void AdviseLargePages(void* p, std::size_t bytes) {
    constexpr std::uintptr_t Page = 4096;
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t begin = (start + Page - 1) & ~(Page - 1);
    const std::uintptr_t end = (start + bytes) & ~(Page - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace host
