#pragma once
// A bounding-volume hierarchy over the screen rectangles of a scene's objects (or of runs
// of them). A query rectangle visits only the nodes that reach it, however the objects
// lie: side by side along one image row, in a column or heaped in one corner, a query
// costs about the depth of the tree plus what it finds.

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/geometry.h"

namespace Lnt4Lib {

class ObjectRectTree {
public:
    // Items of one kind may be left out of a visit together; NoKind marks none.
    static constexpr std::int64_t NoKind = std::numeric_limits<std::int64_t>::min();

    struct Item {
        std::int32_t id = 0;
        Box2 rect;
        std::int64_t kind = NoKind;
        // What VisitWhere may test besides the rectangle: a depth range and flag bits.
        float zMin = -FloatMax;
        float zMax = FloatMax;
        std::uint8_t flags = 0xFF;
    };

    // Replaces the tree with one over the items; their rectangles must hold no NaN.
    void Build(std::vector<Item> items);
    bool Empty() const { return nodes.empty(); }

    // Calls found(id) for every item whose rectangle overlaps rect, whose id lies in
    // [idLow, idHigh) and whose kind is not skipKind (NoKind skips nothing), in no set
    // order. Answers how many item rectangles were tested; a subtree of skipKind items alone
    // costs one node, however many of them overlap.
    template <typename Found>
    std::int64_t Visit(const Box2& rect, Found&& found,
                       std::int32_t idLow = std::numeric_limits<std::int32_t>::min(),
                       std::int32_t idHigh = std::numeric_limits<std::int32_t>::max(),
                       std::int64_t skipKind = NoKind) const;

    // Calls found(id) for the items that pass test(rect, zMin, zMax, flags), entering only
    // the nodes whose unions (boxes, depth ranges, ORed flags) pass it, so test must pass a
    // union whenever it passes one of its parts. found answers true to end the visit;
    // VisitWhere answers whether it was ended.
    template <typename Test, typename Found>
    bool VisitWhere(Test&& test, Found&& found) const;

private:
    // A leaf holds the items first to first + count - 1; an inner node (count 0) has the
    // children first and first + 1.
    struct Node {
        Box2 box;
        std::int32_t first = 0;
        std::int32_t count = 0;
        std::int32_t idMin = 0;  // of the items below
        std::int32_t idMax = 0;
        std::int64_t kind = NoKind;  // of every item below; NoKind when they differ
        float zMin = -FloatMax;      // union of the items' depth ranges
        float zMax = FloatMax;
        std::uint8_t flags = 0xFF;  // OR of the items' flags
    };

    void BuildNode(std::int32_t node, std::int32_t begin, std::int32_t end);
    // Depth first from the root through the nodes nodeTest passes, calling itemVisit for
    // the items of their leaves until it answers true; answers whether it did.
    template <typename NodeTest, typename ItemVisit>
    bool Walk(NodeTest&& nodeTest, ItemVisit&& itemVisit) const;

    // A median split halves the items at every level, so no tree is deeper than this.
    static constexpr int MaxDepth = 40;
    std::vector<Node> nodes;
    std::vector<Item> items;
};

template <typename NodeTest, typename ItemVisit>
bool ObjectRectTree::Walk(NodeTest&& nodeTest, ItemVisit&& itemVisit) const {
    if (nodes.empty()) return false;
    std::array<std::int32_t, MaxDepth + 1> stack;
    int depth = 0;
    stack[static_cast<std::size_t>(depth++)] = 0;
    while (depth > 0) {
        const Node& node =
            nodes[static_cast<std::size_t>(stack[static_cast<std::size_t>(--depth)])];
        if (!nodeTest(node)) continue;
        if (node.count == 0) {
            stack[static_cast<std::size_t>(depth++)] = node.first + 1;
            stack[static_cast<std::size_t>(depth++)] = node.first;
            continue;
        }
        for (std::int32_t i = node.first; i < node.first + node.count; ++i) {
            if (itemVisit(items[static_cast<std::size_t>(i)])) return true;
        }
    }
    return false;
}

template <typename Found>
std::int64_t ObjectRectTree::Visit(const Box2& rect, Found&& found, std::int32_t idLow,
                                   std::int32_t idHigh, std::int64_t skipKind) const {
    std::int64_t tested = 0;
    // Boxes only grow towards the root, and overlapping a query rectangle, even an empty
    // one, only gets easier as a box grows: a skipped node holds no item that overlaps.
    Walk(
        [&](const Node& node) {
            return node.box.Overlaps(rect) && node.idMax >= idLow && node.idMin < idHigh &&
                   (skipKind == NoKind || node.kind != skipKind);
        },
        [&](const Item& item) {
            if (item.id < idLow || item.id >= idHigh) return false;
            if (skipKind != NoKind && item.kind == skipKind) return false;
            ++tested;
            if (item.rect.Overlaps(rect)) found(item.id);
            return false;
        });
    return tested;
}

template <typename Test, typename Found>
bool ObjectRectTree::VisitWhere(Test&& test, Found&& found) const {
    return Walk([&](const Node& node) { return test(node.box, node.zMin, node.zMax, node.flags); },
                [&](const Item& item) {
                    return test(item.rect, item.zMin, item.zMax, item.flags) && found(item.id);
                });
}

}  // namespace Lnt4Lib
