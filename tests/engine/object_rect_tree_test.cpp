#include "engine/object_rect_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "tests/engine/face_tree_fixtures.h"

namespace Lnt4Lib {
namespace {

using TestScenes::Rng;

using Items = std::vector<ObjectRectTree::Item>;

Items Row(int count) {
    Items items;
    for (int i = 0; i < count; ++i)
        items.push_back({i, {{i * 1.0f, 0.0f}, {i * 1.0f + 0.9f, 0.01f}}});
    return items;
}

Items Column(int count) {
    Items items;
    for (int i = 0; i < count; ++i)
        items.push_back({i, {{5.0f, i * 0.5f}, {5.2f, i * 0.5f + 0.5f}}});  // touching
    return items;
}

Items Heap(int count) {
    Items items;
    for (int i = 0; i < count; ++i)
        items.push_back({i, {{1.0f, 1.0f}, {2.0f, 2.0f}}});
    return items;
}

Items Scattered(int count) {
    Rng rng(7);
    Items items;
    for (int i = 0; i < count; ++i) {
        const float x = rng.Uniform(-100.0f, 100.0f);
        const float y = rng.Uniform(-100.0f, 100.0f);
        const float size = rng.Below(20) == 0 ? 80.0f : rng.Uniform(0.0f, 3.0f);
        items.push_back({i * 3, {{x, y}, {x + size, y + size * 0.5f}}});
    }
    return items;
}

std::vector<std::int32_t> Found(const ObjectRectTree& tree, const Box2& rect) {
    std::vector<std::int32_t> found;
    tree.Visit(rect, [&](std::int32_t id) { found.push_back(id); });
    std::sort(found.begin(), found.end());
    return found;
}

TEST(ObjectRectTree, VisitFindsWhatTestingEveryRectangleFinds) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Box2 queries[] = {{{3.0f, 0.0f}, {3.0f, 0.0f}},       {{2.95f, -1.0f}, {7.1f, 1.0f}},
                            {{5.2f, 10.0f}, {6.0f, 10.0f}},     {{1.5f, 1.5f}, {1.6f, 1.6f}},
                            {{-50.0f, -20.0f}, {10.0f, 40.0f}}, {{-inf, -inf}, {inf, inf}},
                            {{50.0f, 50.0f}, {40.0f, 40.0f}},   {{nan, 0.0f}, {10.0f, 10.0f}},
                            {{1e6f, 1e6f}, {2e6f, 2e6f}}};
    const struct {
        const char* name;
        Items items;
    } layouts[] = {{"row", Row(300)},   {"column", Column(300)},
                   {"heap", Heap(100)}, {"scattered", Scattered(500)},
                   {"few", Row(3)},     {"none", {}}};
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.name);
        ObjectRectTree tree;
        tree.Build(layout.items);
        EXPECT_EQ(tree.Empty(), layout.items.empty());
        for (const Box2& q : queries) {
            SCOPED_TRACE(::testing::Message() << q.min.x << " " << q.min.y << " " << q.max.x);
            std::vector<std::int32_t> expected;
            for (const ObjectRectTree::Item& item : layout.items) {
                if (item.rect.Overlaps(q)) expected.push_back(item.id);
            }
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(Found(tree, q), expected);
        }
    }
}

// A query near one object of a row tests a handful of rectangles, not the row.
TEST(ObjectRectTree, RowQueryTestsFewRectangles) {
    constexpr int Count = 1 << 14;
    ObjectRectTree tree;
    const Items items = Row(Count);
    tree.Build(items);
    std::int64_t tested = 0;
    for (const ObjectRectTree::Item& item : items) {
        std::int32_t found = 0;
        tested += tree.Visit(item.rect, [&](std::int32_t id) { found += id == item.id; });
        ASSERT_EQ(found, 1) << item.id;
    }
    EXPECT_LE(tested, 8 * std::int64_t{Count});
}

// A visit that skips a kind finds what the full visit finds less that kind, and a query
// over a heap of one kind costs a node, not the heap.
TEST(ObjectRectTree, SkippedKindIsLeftOutWhole) {
    Items items = Heap(1000);
    for (ObjectRectTree::Item& item : items)
        item.kind = item.id % 7 == 0 ? 3 : 5;
    ObjectRectTree tree;
    tree.Build(items);
    const Box2 everywhere{{-1e6f, -1e6f}, {1e6f, 1e6f}};
    for (const std::int64_t skip : {std::int64_t{3}, std::int64_t{5}, ObjectRectTree::NoKind}) {
        SCOPED_TRACE(skip);
        std::vector<std::int32_t> expected;
        for (const ObjectRectTree::Item& item : items) {
            if (item.kind != skip) expected.push_back(item.id);
        }
        std::vector<std::int32_t> found;
        tree.Visit(
            everywhere, [&](std::int32_t id) { found.push_back(id); },
            std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
            skip);
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected);
    }
    for (ObjectRectTree::Item& item : items)
        item.kind = 3;
    tree.Build(items);
    std::int32_t found = 0;
    const std::int64_t tested = tree.Visit(
        everywhere, [&](std::int32_t) { ++found; }, std::numeric_limits<std::int32_t>::min(),
        std::numeric_limits<std::int32_t>::max(), 3);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(tested, 0);
}

// A visit by point, depth range and flags finds what testing every item finds, enters no
// subtree whose unions fail, and ends where found says so.
TEST(ObjectRectTree, VisitWhereTestsUnionsAndStops) {
    Items items = Heap(1000);
    for (ObjectRectTree::Item& item : items) {
        item.zMin = -10.0f - static_cast<float>(item.id % 5);
        item.zMax = item.zMin + 0.5f;
        item.flags = item.id % 3 == 0 ? 0x80 : 0x01;
    }
    ObjectRectTree tree;
    tree.Build(items);
    const Point2 s = items[500].rect.min;
    std::int64_t tests = 0;
    auto where = [&](float low, float high, std::uint8_t flag) {
        return [&tests, s, low, high, flag](const Box2& box, float zMin, float zMax,
                                            std::uint8_t flags) {
            ++tests;
            return box.Contains(s) && zMax >= low && zMin <= high && (flags & flag) != 0;
        };
    };
    struct Case {
        float low;
        float high;
        std::uint8_t flag;
    };
    for (const Case& c : {Case{-FloatMax, FloatMax, 0xFF}, Case{-11.0f, -10.5f, 0xFF},
                          Case{-12.2f, -10.0f, 0x80}, Case{-9.0f, 0.0f, 0xFF}}) {
        SCOPED_TRACE(c.low);
        std::vector<std::int32_t> expected;
        for (const ObjectRectTree::Item& item : items) {
            if (where(c.low, c.high, c.flag)(item.rect, item.zMin, item.zMax, item.flags))
                expected.push_back(item.id);
        }
        std::vector<std::int32_t> found;
        tests = 0;
        EXPECT_FALSE(tree.VisitWhere(where(c.low, c.high, c.flag), [&](std::int32_t id) {
            found.push_back(id);
            return false;
        }));
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected);
        // Every item lies beyond -9: the root's union says so at once.
        if (c.low == -9.0f) {
            EXPECT_EQ(tests, 1);
        }
    }
    std::int32_t calls = 0;
    EXPECT_TRUE(tree.VisitWhere([](const Box2&, float, float, std::uint8_t) { return true; },
                                [&](std::int32_t) { return ++calls == 3; }));
    EXPECT_EQ(calls, 3);
}

}  // namespace
}  // namespace Lnt4Lib
