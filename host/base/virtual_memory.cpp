#include "host/base/virtual_memory.h"

#include <cstdint>
#include <iterator>
#include <map>
#include <mutex>

#include <sys/mman.h>

#include "host/base/large_pages.h"
#include "host/base/system.h"

namespace {

constexpr std::uintptr_t SmallPage = 4096;
constexpr std::uintptr_t Granularity = 64 * 1024;
constexpr std::uintptr_t LargePage = std::uintptr_t{2} << 20;

// The reserved regions: first byte to size (whole small pages).
struct Regions {
    std::mutex mutex;
    std::map<std::uintptr_t, std::uintptr_t> sizes;
};

Regions& TheRegions() {
    static Regions* regions = new Regions;  // memory may be freed while statics go
    return *regions;
}

int ProtectionOf(DWORD protect) {
    switch (protect) {
        case PAGE_NOACCESS:
            return PROT_NONE;
        case PAGE_READONLY:
            return PROT_READ;
        case PAGE_READWRITE:
            return PROT_READ | PROT_WRITE;
        default:
            return -1;
    }
}

std::uintptr_t RoundUp(std::uintptr_t n, std::uintptr_t unit) {
    return (n + unit - 1) / unit * unit;
}

LPVOID Fail(LONG error) {
    SetLastError(static_cast<DWORD>(error));
    return nullptr;
}

BOOL Refuse(LONG error) {
    SetLastError(static_cast<DWORD>(error));
    return FALSE;
}

// The region holding [begin, end), or the map's end. Needs the lock.
std::map<std::uintptr_t, std::uintptr_t>::iterator RegionHolding(Regions& regions,
                                                                 std::uintptr_t begin,
                                                                 std::uintptr_t end) {
    auto after = regions.sizes.upper_bound(begin);
    if (after == regions.sizes.begin()) return regions.sizes.end();
    auto region = std::prev(after);
    return end <= region->first + region->second ? region : regions.sizes.end();
}

// Maps `size` bytes at a multiple of `alignment` (a small page's multiple), unmapping the
// slack around it. Null when the system has no room.
void* MapAligned(std::uintptr_t size, std::uintptr_t alignment, int protection) {
    const std::uintptr_t span = size + alignment - SmallPage;
    void* raw = ::mmap(nullptr, span, protection, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t begin = RoundUp(start, alignment);
    if (begin > start) ::munmap(raw, begin - start);
    if (start + span > begin + size)
        ::munmap(reinterpret_cast<void*>(begin + size), start + span - (begin + size));
    return reinterpret_cast<void*>(begin);
}

}  // namespace

SIZE_T GetLargePageMinimum() {
    return LargePage;
}

LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD allocationType, DWORD protect) {
    const int protection = ProtectionOf(protect);
    const bool large = (allocationType & MEM_LARGE_PAGES) != 0;
    const DWORD kind = allocationType & ~MEM_LARGE_PAGES;
    if (size == 0 || protection < 0 || kind == 0 || (kind & ~(MEM_COMMIT | MEM_RESERVE)) != 0)
        return Fail(ERROR_INVALID_PARAMETER);
    if (large && (kind != (MEM_COMMIT | MEM_RESERVE) || size % LargePage != 0))
        return Fail(ERROR_INVALID_PARAMETER);
    if (size > SIZE_T(-1) - LargePage) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    const std::uintptr_t bytes = RoundUp(size, SmallPage);
    const bool commit = (kind & MEM_COMMIT) != 0;
    Regions& regions = TheRegions();
    const std::lock_guard<std::mutex> lock(regions.mutex);

    if (address == nullptr || (kind & MEM_RESERVE) != 0) {
        const int mapped = commit ? protection : PROT_NONE;
        void* p = nullptr;
        if (address == nullptr) {
            p = MapAligned(bytes, large ? LargePage : Granularity, mapped);
            if (p == nullptr) return Fail(ERROR_NOT_ENOUGH_MEMORY);
        } else {
            const std::uintptr_t at =
                reinterpret_cast<std::uintptr_t>(address) / Granularity * Granularity;
            if (large && at % LargePage != 0) return Fail(ERROR_INVALID_ADDRESS);
            p = ::mmap(reinterpret_cast<void*>(at), bytes, mapped,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
            if (p == MAP_FAILED) return Fail(ERROR_INVALID_ADDRESS);
            if (reinterpret_cast<std::uintptr_t>(p) != at) {  // a kernel without the flag
                ::munmap(p, bytes);
                return Fail(ERROR_INVALID_ADDRESS);
            }
        }
        if (large) host::AdviseLargePages(p, bytes);
        regions.sizes.emplace(reinterpret_cast<std::uintptr_t>(p), bytes);
        return p;
    }

    // Committing pages of a reserved region.
    const auto first = reinterpret_cast<std::uintptr_t>(address);
    const std::uintptr_t begin = first / SmallPage * SmallPage;
    const std::uintptr_t end = RoundUp(first + size, SmallPage);
    if (RegionHolding(regions, begin, end) == regions.sizes.end())
        return Fail(ERROR_INVALID_ADDRESS);
    if (::mprotect(reinterpret_cast<void*>(begin), end - begin, protection) != 0)
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
    return reinterpret_cast<void*>(begin);
}

BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD freeType) {
    const auto first = reinterpret_cast<std::uintptr_t>(address);
    Regions& regions = TheRegions();
    const std::lock_guard<std::mutex> lock(regions.mutex);
    if (freeType == MEM_RELEASE) {
        if (size != 0) return Refuse(ERROR_INVALID_PARAMETER);
        const auto region = regions.sizes.find(first);
        if (region == regions.sizes.end()) return Refuse(ERROR_INVALID_ADDRESS);
        ::munmap(address, region->second);
        regions.sizes.erase(region);
        return TRUE;
    }
    if (freeType != MEM_DECOMMIT) return Refuse(ERROR_INVALID_PARAMETER);
    std::uintptr_t begin = first / SmallPage * SmallPage;
    std::uintptr_t end = RoundUp(first + size, SmallPage);
    if (size == 0) {
        const auto region = regions.sizes.find(first);
        if (region == regions.sizes.end()) return Refuse(ERROR_INVALID_ADDRESS);
        end = first + region->second;
    }
    if (address == nullptr || RegionHolding(regions, begin, end) == regions.sizes.end())
        return Refuse(ERROR_INVALID_ADDRESS);
    // A fresh mapping over the pages drops their contents and leaves them without access.
    void* p = ::mmap(reinterpret_cast<void*>(begin), end - begin, PROT_NONE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (p == MAP_FAILED) return Refuse(ERROR_NOT_ENOUGH_MEMORY);
    return TRUE;
}
