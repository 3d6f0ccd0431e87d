#include "lintra-host/heap_setup.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct SettingsCase {
    const char* current;  // null: the variable is unset
    std::optional<std::string> expected;
};

// The program adds large pages and their growth step to what the user set, and leaves
// alone a user's own choice about large pages; a key is matched whole, never as a prefix
// or inside a value.
TEST(HeapSettings, AddsLargePagesUnlessTheUserChose) {
    const SettingsCase cases[] = {
        {nullptr, "glibc.malloc.hugetlb=1:glibc.malloc.top_pad=2097152"},
        {"", "glibc.malloc.hugetlb=1:glibc.malloc.top_pad=2097152"},
        {"glibc.malloc.arena_max=2",
         "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1:glibc.malloc.top_pad=2097152"},
        {"glibc.malloc.top_pad=0", "glibc.malloc.top_pad=0:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.hugetlb=0", std::nullopt},
        {"glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2", std::nullopt},
        {"glibc.malloc.hugetlbx=1",
         "glibc.malloc.hugetlbx=1:glibc.malloc.hugetlb=1:glibc.malloc.top_pad=2097152"},
        {"x=glibc.malloc.hugetlb",
         "x=glibc.malloc.hugetlb:glibc.malloc.hugetlb=1:glibc.malloc.top_pad=2097152"},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.current != nullptr ? c.current : "(unset)");
        EXPECT_EQ(lintrahost::HeapSettings(c.current), c.expected);
    }
}

}  // namespace
