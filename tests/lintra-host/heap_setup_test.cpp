#include "lintra-host/heap_setup.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct SettingsCase {
    const char* current;  // null: the variable is unset
    std::optional<std::string> expected;
};

const std::string Ours =
    "glibc.malloc.hugetlb=1:glibc.malloc.top_pad=2097152:glibc.malloc.mmap_threshold=33554432";

// The program adds large pages, their growth step and the mapped-block threshold to what
// the user set, keeping the user's own value of any of them, and leaves a user's own
// choice about large pages alone; a key is matched whole, never as a prefix or inside a
// value.
TEST(HeapSettings, AddsLargePagesUnlessTheUserChose) {
    const SettingsCase cases[] = {
        {nullptr, Ours},
        {"", Ours},
        {"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:" + Ours},
        {"glibc.malloc.top_pad=0:glibc.malloc.mmap_threshold=65536",
         "glibc.malloc.top_pad=0:glibc.malloc.mmap_threshold=65536:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.hugetlb=0", std::nullopt},
        {"glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2", std::nullopt},
        {"glibc.malloc.hugetlbx=1", "glibc.malloc.hugetlbx=1:" + Ours},
        {"x=glibc.malloc.hugetlb", "x=glibc.malloc.hugetlb:" + Ours},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.current != nullptr ? c.current : "(unset)");
        EXPECT_EQ(lintrahost::HeapSettings(c.current), c.expected);
    }
}

}  // namespace
