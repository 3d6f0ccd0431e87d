#include "frame/default_parts_after_load.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "host/ref/post_load_callback.h"
#include "host/scenefile/chunk_io.h"

namespace {

// What an object made for loading owes is built once, after the whole file has loaded, for
// the references nothing set meanwhile; one that owes nothing waits for nothing.
TEST(DefaultPartsAfterLoad, BuildsOnceAfterTheLoadWhatNothingSet) {
    struct Case {
        std::initializer_list<int> awaited;
        std::vector<int> settled;
        std::vector<int> built;
    };
    const Case cases[] = {
        {{1, 3}, {}, {1, 3}},
        {{1, 3}, {3, 2}, {1}},
        {{1, 3}, {1, 3}, {}},
        {{}, {}, {}},  // made anew: its parts are there already
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.awaited.size() << " awaited, " << c.settled.size() << " settled");
        std::vector<int> built;
        DefaultPartsAfterLoad parts([&](int ref) {
            built.push_back(ref);
            parts.Settle(ref);  // as the part's reference is set
        });
        parts.Await(c.awaited);
        for (int ref : c.settled)
            parts.Settle(ref);
        const std::size_t pending = host::PendingPostLoadCallbackCount();
        host::ChunkLoad file({});
        parts.Register(&file);
        EXPECT_EQ(host::PendingPostLoadCallbackCount() - pending, c.built.empty() ? 0u : 1u);
        EXPECT_TRUE(built.empty());
        host::RunPostLoadCallbacks(&file);
        EXPECT_EQ(built, c.built);
        parts.proc(&file);
        EXPECT_EQ(built, c.built);
    }
}

}  // namespace
