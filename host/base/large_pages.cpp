#include "host/base/large_pages.h"

#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>

namespace host {

namespace {

constexpr std::size_t LargePage = std::size_t{2} << 20;
constexpr std::size_t SmallPage = 4096;

}  // namespace

void AdviseLargePages(void* p, std::size_t bytes) {
    constexpr std::uintptr_t Page = 4096;
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t begin = (start + Page - 1) & ~(Page - 1);
    const std::uintptr_t end = (start + bytes) & ~(Page - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void* AllocateLargeList(std::size_t bytes) {
    // From half a large page on: a list just under one would come from the heap and fault in
    // a page every 4 KiB, which costs more than the rest of the large page it leaves unused.
    if (bytes < LargePage / 2) return ::operator new(bytes);
    // Not rounded up to whole large pages: a list's room is often more than it holds (a
    // list grows by doubling), and a large page faults in all of its 2 MiB at the first
    // touch. The large pages wholly inside the room come large, the rest a page at a time
    // where the list reaches.
    const std::size_t rounded = (bytes + SmallPage - 1) / SmallPage * SmallPage;
    // posix_memalign, as aligned_alloc takes only sizes in whole units of the alignment.
    void* p = nullptr;
    if (::posix_memalign(&p, LargePage, rounded) != 0) throw std::bad_alloc();
    AdviseLargePages(p, rounded);
    return p;
}

void FreeLargeList(void* p, std::size_t bytes) {
    if (bytes < LargePage / 2)
        ::operator delete(p);
    else
        std::free(p);
}

}  // namespace host
