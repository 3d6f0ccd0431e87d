#include "host/base/tab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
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
    int items[] = {1, 2, 3};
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
            std::string item = "item" + std::to_string(k);
            tab.Append(1, &item);
            model.push_back(item);
        }
        for (const auto& [start, count] : c.deletions) {
            EXPECT_EQ(tab.Delete(start, count), static_cast<int>(model.size()) - count);
            model.erase(model.begin() + start, model.begin() + start + count);
            ASSERT_EQ(std::vector<std::string>(tab.begin(), tab.end()), model);
        }
        std::string front = "front", back = "back";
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

// A long table emptied one entry at a time, in orders that leave gaps anywhere, reads
// like a vector edited the same way after every deletion, by index and whole, with
// appends between the deletions; a slot taken before the deletions still finds its entry
// while the slots have not moved.
TEST(Tab, GapsLeftByDeletionsReadLikeAVector) {
    constexpr int Size = 200;
    std::vector<int> shuffled(Size);
    for (int k = 0; k < Size; ++k)
        shuffled[static_cast<std::size_t>(k)] = k;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    std::vector<int> middleOut;  // alternately just below and above the middle
    for (int k = 0; k < Size / 2; ++k) {
        middleOut.push_back(Size / 2 - 1 - k);
        middleOut.push_back(Size / 2 + k);
    }
    struct Case {
        const char* name;
        std::vector<int> order;  // the items in the order they are deleted
        bool appendBetween;      // append a new item after every fifth deletion
    };
    const Case cases[] = {
        {"shuffled", shuffled, false},
        {"shuffled with appends", shuffled, true},
        {"middle out", middleOut, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tab<int> tab;
        std::vector<int> model;
        for (int k = 0; k < Size; ++k)
            tab.Append(1, &k);
        model.assign(tab.begin(), tab.end());
        int nextItem = Size;
        for (std::size_t step = 0; step < c.order.size(); ++step) {
            const auto it = std::find(model.begin(), model.end(), c.order[step]);
            ASSERT_NE(it, model.end());
            const int at = static_cast<int>(it - model.begin());
            ASSERT_EQ(tab[at], c.order[step]);
            // Any other entry found again from its slot, while the slots stay put.
            const int other = model.size() > 1 ? (at + 1) % static_cast<int>(model.size()) : -1;
            const int otherSlot = other >= 0 ? tab.SlotOf(other) : -1;
            const auto generation = tab.SlotGeneration();
            tab.Delete(at, 1);
            model.erase(it);
            if (c.appendBetween && step % 5 == 4 && nextItem < Size + 20) {
                tab.Append(1, &nextItem);
                model.push_back(nextItem++);
            }
            ASSERT_EQ(tab.Count(), static_cast<int>(model.size()));
            for (int i = 0; i < tab.Count(); ++i)
                ASSERT_EQ(tab[i], model[static_cast<std::size_t>(i)]) << "step " << step;
            EXPECT_EQ(tab.IndexOfSlot(tab.Count() > 0 ? tab.SlotOf(tab.Count() - 1) : 0),
                      tab.Count() - 1);
            if (other >= 0 && tab.SlotGeneration() == generation) {
                const int found = tab.IndexOfSlot(otherSlot);
                ASSERT_GE(found, 0);
                EXPECT_EQ(tab[found],
                          model[static_cast<std::size_t>(other > at ? other - 1 : other)]);
            }
            if (step % 37 == 0) {
                ASSERT_EQ(std::vector<int>(tab.begin(), tab.end()), model);
            }
        }
        EXPECT_EQ(std::vector<int>(tab.begin(), tab.end()), model);
    }
}

// An emptied slot holds nothing: IndexOfSlot answers none for it and for slots outside.
TEST(Tab, IndexOfSlotAnswersNoneForGaps) {
    Tab<int> tab;
    for (int k = 0; k < 40; ++k)
        tab.Append(1, &k);
    const int slot = tab.SlotOf(20);
    tab.Delete(20, 1);
    EXPECT_EQ(tab.IndexOfSlot(slot), -1);
    EXPECT_EQ(tab.IndexOfSlot(-1), -1);
    EXPECT_EQ(tab.IndexOfSlot(1000), -1);
    EXPECT_EQ(tab[20], 21);
}

// Entries left after deletions at the front are still contiguous: reading the table whole
// moves nothing, so readers on other threads never see it change.
TEST(Tab, WholeReadsAfterFrontDeletionsMoveNothing) {
    Tab<int> tab;
    for (int k = 0; k < 40; ++k)
        tab.Append(1, &k);
    tab.Delete(0, 3);
    const Tab<int>& table = tab;
    const auto generation = table.SlotGeneration();
    const int slot = table.SlotOf(0);
    EXPECT_EQ(std::vector<int>(table.begin(), table.end()).front(), 3);
    EXPECT_EQ(table.SlotGeneration(), generation);
    EXPECT_EQ(table.IndexOfSlot(slot), 0);
}

// What a deleted entry held is let go at once, wherever the entry was.
TEST(Tab, DeletedEntriesReleaseWhatTheyHeld) {
    auto held = std::make_shared<int>(0);
    Tab<std::shared_ptr<int>> tab;
    for (int k = 0; k < 6; ++k)
        tab.Append(1, &held);
    tab.Delete(0, 1);  // before the middle: the front moves
    tab.Delete(4, 1);  // the last: the back shrinks
    tab.Delete(2, 1);  // in the middle: a gap
    EXPECT_EQ(held.use_count(), 1 + 3);
}

}  // namespace
