#include "host/base/virtual_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "host/base/system.h"

namespace {

constexpr std::size_t Granularity = 64 * 1024;

std::uintptr_t Address(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

// Reserving and committing in one step gives zeroed, writable pages at the allocation
// granularity (at a large page with MEM_LARGE_PAGES); releasing takes the whole region once.
TEST(VirtualMemory, ReserveAndCommitThenRelease) {
    const SIZE_T largePage = GetLargePageMinimum();
    EXPECT_EQ(largePage, SIZE_T{2} << 20);
    struct Case {
        SIZE_T bytes;
        DWORD type;
        std::size_t alignment;
    };
    for (const Case& c :
         {Case{5000, MEM_RESERVE | MEM_COMMIT, Granularity}, Case{5000, MEM_COMMIT, Granularity},
          Case{2 * largePage, MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES, largePage}}) {
        SCOPED_TRACE(c.type);
        auto* p =
            static_cast<unsigned char*>(VirtualAlloc(nullptr, c.bytes, c.type, PAGE_READWRITE));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Address(p) % c.alignment, 0u);
        EXPECT_EQ(p[c.bytes - 1], 0);
        std::memset(p, 1, c.bytes);
        EXPECT_FALSE(VirtualFree(p, c.bytes, MEM_RELEASE));  // a size with MEM_RELEASE
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_EQ(p[0], 1);  // refused: still there
        EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
        EXPECT_FALSE(VirtualFree(p, 0, MEM_RELEASE));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
    }
}

// What the system cannot give is refused with its reason, and nothing is reserved.
TEST(VirtualMemory, RefusesWhatItCannotHold) {
    const SIZE_T largePage = GetLargePageMinimum();
    int local = 0;
    struct Case {
        const char* what;
        LPVOID address;
        SIZE_T bytes;
        DWORD type;
        DWORD protect;
        LONG error;
    };
    for (const Case& c : {
             Case{"no size", nullptr, 0, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE,
                  ERROR_INVALID_PARAMETER},
             Case{"no kind", nullptr, 4096, 0, PAGE_READWRITE, ERROR_INVALID_PARAMETER},
             Case{"a release as allocation", nullptr, 4096, MEM_RELEASE, PAGE_READWRITE,
                  ERROR_INVALID_PARAMETER},
             Case{"an unknown protection", nullptr, 4096, MEM_RESERVE, 0x100,
                  ERROR_INVALID_PARAMETER},
             Case{"large pages not whole", nullptr, largePage + 4096,
                  MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES, PAGE_READWRITE,
                  ERROR_INVALID_PARAMETER},
             Case{"large pages only reserved", nullptr, largePage, MEM_RESERVE | MEM_LARGE_PAGES,
                  PAGE_READWRITE, ERROR_INVALID_PARAMETER},
             Case{"a commit outside any region", &local, 4096, MEM_COMMIT, PAGE_READWRITE,
                  ERROR_INVALID_ADDRESS},
         }) {
        SCOPED_TRACE(c.what);
        SetLastError(0);
        EXPECT_EQ(VirtualAlloc(c.address, c.bytes, c.type, c.protect), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.error));
    }
    EXPECT_FALSE(VirtualFree(&local, 0, MEM_DECOMMIT));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
}

// A reserved region is committed a part at a time; decommitting drops a part's contents, and
// committing it again reads zeros. A commit may not run past the region.
TEST(VirtualMemory, CommitsAndDecommitsPartsOfAReservedRegion) {
    constexpr SIZE_T Bytes = 16 * 4096;
    auto* region =
        static_cast<unsigned char*>(VirtualAlloc(nullptr, Bytes, MEM_RESERVE, PAGE_NOACCESS));
    ASSERT_NE(region, nullptr);
    unsigned char* part = region + 4 * 4096;
    // An address inside a page commits from the page's start.
    EXPECT_EQ(VirtualAlloc(part + 10, 2 * 4096, MEM_COMMIT, PAGE_READWRITE), part);
    part[0] = 9;
    part[2 * 4096 + 9] = 3;  // the range's bytes reach into a third page
    EXPECT_EQ(VirtualAlloc(region + Bytes - 4096, 2 * 4096, MEM_COMMIT, PAGE_READWRITE), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));

    EXPECT_TRUE(VirtualFree(part, 4096, MEM_DECOMMIT));
    EXPECT_EQ(VirtualAlloc(part, 4096, MEM_COMMIT, PAGE_READWRITE), part);
    EXPECT_EQ(part[0], 0);
    EXPECT_EQ(part[2 * 4096 + 9], 3);                   // past the decommitted page: kept
    EXPECT_TRUE(VirtualFree(region, 0, MEM_DECOMMIT));  // the whole region
    EXPECT_TRUE(VirtualFree(region, 0, MEM_RELEASE));
}

}  // namespace
