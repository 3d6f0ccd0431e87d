#include "frame/large_page_source.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include <windows.h>

namespace {

// Blocks in whole large pages start on one; others still come, on ordinary pages. Each is
// zeroed, writable throughout, and released whole by the source.
TEST(SystemLargePageSource, GivesWritableBlocksAndReleasesThem) {
    const Lnt4Lib::LargePageSource* source = SystemLargePageSource();
    ASSERT_NE(source, nullptr);
    const std::size_t largePage = GetLargePageMinimum();
    ASSERT_GT(largePage, 0u);
    for (const std::size_t bytes : {2 * largePage, largePage + 4096}) {
        SCOPED_TRACE(bytes);
        auto* p = static_cast<unsigned char*>(source->allocate(bytes));
        ASSERT_NE(p, nullptr);
        if (bytes % largePage == 0) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % largePage, 0u);
        }
        EXPECT_EQ(p[0], 0);
        EXPECT_EQ(p[bytes - 1], 0);
        std::memset(p, 7, bytes);
        source->release(p, bytes);
        EXPECT_FALSE(VirtualFree(p, 0, MEM_RELEASE));  // already released
    }
}

}  // namespace
