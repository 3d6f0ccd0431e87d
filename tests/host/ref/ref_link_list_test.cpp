// The link list holds one item in place and moves to storage of its own at the second;
// order, counts and look-ups must not change across those moves.

#include "host/ref/ref_link_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using List = host::RefLinkList<int>;

TEST(RefLinkList, OrderAndCountsHoldAcrossOneAndManyItems) {
    int items[40] = {};
    List list;
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(list.Front(), nullptr);

    list.Add(&items[0], 3);
    list.Add(&items[0], 5);  // a second link of the same item
    ASSERT_NE(list.Find(&items[0]), nullptr);
    EXPECT_EQ(list.Find(&items[0])->count, 2);
    EXPECT_EQ(list.Find(&items[0])->slot, 5);
    EXPECT_EQ(list.Size(), 1u);

    // Past one item, and past the length that builds an index.
    for (int k = 1; k < 40; ++k)
        list.Add(&items[k], k);
    EXPECT_EQ(list.Size(), 40u);
    EXPECT_EQ(list.Front()->item, &items[0]);
    EXPECT_EQ(list.Find(&items[0])->count, 2);  // carried over when the list grew

    EXPECT_TRUE(list.RemoveOne(&items[0]));
    EXPECT_EQ(list.Front()->item, &items[0]);
    EXPECT_TRUE(list.RemoveOne(&items[0]));
    EXPECT_EQ(list.Front()->item, &items[1]);
    EXPECT_FALSE(list.RemoveOne(&items[0]));

    for (int k = 1; k < 39; ++k)
        list.RemoveAll(&items[k]);
    EXPECT_EQ(list.Items(), std::vector<int*>{&items[39]});
    EXPECT_EQ(list.Entries().front().slot, 39);

    list.RemoveAll(&items[39]);
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(list.Find(&items[39]), nullptr);
    EXPECT_TRUE(list.Items().empty());

    // Emptied, the list takes items again in order.
    list.Add(&items[7], 0);
    list.Add(&items[2], 1);
    EXPECT_EQ(list.Items(), (std::vector<int*>{&items[7], &items[2]}));
    list.RemoveAll(&items[7]);
    EXPECT_EQ(list.Items(), std::vector<int*>{&items[2]});
    EXPECT_EQ(list.Find(nullptr), nullptr);
}

}  // namespace
