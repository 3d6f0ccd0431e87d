#include "frame/large_page_source.h"

#include <windows.h>

namespace {

void* AllocateSystemPages(std::size_t bytes) {
    const SIZE_T largePage = GetLargePageMinimum();
    if (largePage != 0 && bytes % largePage == 0)
        if (void* p = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES,
                                   PAGE_READWRITE))
            return p;
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void ReleaseSystemPages(void* p, std::size_t /*bytes*/) {
    VirtualFree(p, 0, MEM_RELEASE);
}

constexpr Lnt4Lib::LargePageSource systemSource{&AllocateSystemPages, &ReleaseSystemPages};

}  // namespace

const Lnt4Lib::LargePageSource* SystemLargePageSource() {
    return &systemSource;
}
