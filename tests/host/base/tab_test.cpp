#include "host/base/tab.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// Deletions move whichever side of the table is shorter; whatever they move, the table
// reads as a plain vector edited the same way, through later inserts and appends too.
TEST(Tab, DeletionsAnywhereMatchAVector) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> deletions;  // start, count
    };
    const Case cases[] = {
        {"front one by one", {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}}},
        {"back one by one", {{11, 1}, {10, 1}, {9, 1}, {8, 1}}},
        {"near the front", {{2, 3}, {1, 1}, {3, 2}}},
        {"near the back", {{8, 2}, {7, 1}}},
        {"all at once", {{0, 12}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tab<std::string> tab;
        std::vector<std::string> model;
        for (int k = 0; k < 12; ++k) {
            const std::string item = "item" + std::to_string(k);
            tab.Append(1, &item);
            model.push_back(item);
        }
        for (const auto& [start, count] : c.deletions) {
            EXPECT_EQ(tab.Delete(start, count), static_cast<int>(model.size()) - count);
            model.erase(model.begin() + start, model.begin() + start + count);
            ASSERT_EQ(std::vector<std::string>(tab.begin(), tab.end()), model);
        }
        const std::string front = "front", back = "back";
        tab.Insert(0, 1, &front);
        model.insert(model.begin(), front);
        tab.Append(1, &back);
        model.push_back(back);
        tab.SetCount(tab.Count() + 1);
        model.emplace_back();
        ASSERT_EQ(tab.Count(), static_cast<int>(model.size()));
        for (int i = 0; i < tab.Count(); ++i)
            EXPECT_EQ(tab[i], model[static_cast<std::size_t>(i)]) << i;
        EXPECT_THROW((void)tab[tab.Count()], MaxSDKTabOutOfRange);
    }
}

// What a deleted entry held is let go at once, wherever the entry was.
TEST(Tab, DeletedEntriesReleaseWhatTheyHeld) {
    auto held = std::make_shared<int>(0);
    Tab<std::shared_ptr<int>> tab;
    for (int k = 0; k < 6; ++k)
        tab.Append(1, &held);
    tab.Delete(0, 1);  // before the middle: the front moves
    tab.Delete(4, 1);  // the last: the back shrinks
    EXPECT_EQ(held.use_count(), 1 + 4);
}

}  // namespace
