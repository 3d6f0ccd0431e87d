#include "host/base/large_pages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include <sys/mman.h>

namespace {

constexpr std::size_t LargePage = std::size_t{2} << 20;
constexpr std::uintptr_t SmallPage = 4096;

// Resident small pages in [begin, end); a range that is not mapped holds none.
std::size_t ResidentPages(std::uintptr_t begin, std::uintptr_t end) {
    std::vector<unsigned char> resident((end - begin) / SmallPage);
    if (::mincore(reinterpret_cast<void*>(begin), end - begin, resident.data()) != 0) {
        EXPECT_EQ(errno, ENOMEM);
        return 0;
    }
    std::size_t count = 0;
    for (unsigned char page : resident)
        count += page & 1;
    return count;
}

// A large list starts on a large page, and filling a list that ends part way into its last
// large page leaves the rest of that page alone: a room rounded up to whole large pages
// would fault in all 2 MiB of the last one at its first touch, for a list of any size.
// Pages the heap had in use before are left out by counting only what the fill adds.
TEST(LargeList, StartsOnALargePageAndFillingItFaultsInNothingPastIt) {
    for (std::size_t bytes :
         {LargePage / 2 + 1000, LargePage + LargePage / 4, 3 * LargePage + 12}) {
        SCOPED_TRACE(bytes);
        void* p = host::AllocateLargeList(bytes);
        const auto start = reinterpret_cast<std::uintptr_t>(p);
        EXPECT_EQ(start % LargePage, 0u);
        const std::uintptr_t end = start + bytes;
        const std::uintptr_t pastList = (end + SmallPage - 1) & ~(SmallPage - 1);
        const std::uintptr_t pastLargePage = (end + LargePage - 1) & ~(LargePage - 1);
        const std::size_t before = ResidentPages(pastList, pastLargePage);
        std::memset(p, 1, bytes);
        EXPECT_EQ(ResidentPages(pastList, pastLargePage), before);
        host::FreeLargeList(p, bytes);
    }
}

}  // namespace
