#include "host/base/tab.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Tab, OutOfRangeThrowsTheHostText) {
    Tab<int> tab;
    tab.SetCount(2);
    for (int index : {-1, 2, 100}) {
        SCOPED_TRACE(index);
        try {
            (void)tab[index];
            FAIL() << "no exception";
        } catch (const MaxSDKTabOutOfRange& e) {
            EXPECT_EQ(std::string(e.what()), "Invalid index passed into a Max SDK Tab::operator[]");
        }
    }
    EXPECT_THROW(tab.Delete(1, 2), MaxSDKTabOutOfRange);
    int one = 1;
    EXPECT_THROW(tab.Insert(3, 1, &one), MaxSDKTabOutOfRange);
    // Nothing changed through the failed calls.
    EXPECT_EQ(tab.Count(), 2);
}

TEST(Tab, EditsKeepOrder) {
    Tab<int> tab;
    const int items[] = {1, 2, 3};
    EXPECT_EQ(tab.Append(3, items), 0);
    const int nine = 9;
    tab.Insert(1, 1, &nine);
    tab.Delete(0, 1);
    ASSERT_EQ(tab.Count(), 3);
    EXPECT_EQ(tab[0], 9);
    EXPECT_EQ(tab[1], 2);
    EXPECT_EQ(tab[2], 3);
    tab.SetCount(5);
    EXPECT_EQ(tab[4], 0);  // new entries are value-initialised
}

}  // namespace
