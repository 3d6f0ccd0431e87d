#include "engine/object_rect_tree.h"

#include <algorithm>
#include <limits>

namespace Lnt4Lib {
namespace {

constexpr std::int32_t LeafItems = 4;

// The centre the split sorts by; infinite sides count as the largest finite value, so that
// every centre is a number.
Point2 SplitCentre(const Box2& rect) {
    auto clamped = [](float v) { return std::clamp(v, -FloatMax, FloatMax); };
    return {clamped(rect.min.x) * 0.5f + clamped(rect.max.x) * 0.5f,
            clamped(rect.min.y) * 0.5f + clamped(rect.max.y) * 0.5f};
}

}  // namespace

void ObjectRectTree::Build(std::vector<Item> newItems) {
    items = std::move(newItems);
    nodes.clear();
    if (items.empty()) return;
    nodes.reserve(2 * (items.size() / LeafItems + 1));
    nodes.emplace_back();
    BuildNode(0, 0, static_cast<std::int32_t>(items.size()));
}

void ObjectRectTree::BuildNode(std::int32_t node, std::int32_t begin, std::int32_t end) {
    Box2 box;
    Box2 centres;
    std::int32_t idMin = std::numeric_limits<std::int32_t>::max();
    std::int32_t idMax = std::numeric_limits<std::int32_t>::min();
    const std::int64_t kind = items[static_cast<std::size_t>(begin)].kind;
    bool oneKind = true;
    float zMin = FloatMax;
    float zMax = -FloatMax;
    std::uint8_t flags = 0;
    for (std::int32_t i = begin; i < end; ++i) {
        const Item& item = items[static_cast<std::size_t>(i)];
        oneKind = oneKind && item.kind == kind;
        box.Extend(item.rect);
        centres.Extend(SplitCentre(item.rect));
        idMin = std::min(idMin, item.id);
        idMax = std::max(idMax, item.id);
        zMin = std::min(zMin, item.zMin);
        zMax = std::max(zMax, item.zMax);
        flags = static_cast<std::uint8_t>(flags | item.flags);
    }
    nodes[static_cast<std::size_t>(node)].box = box;
    nodes[static_cast<std::size_t>(node)].idMin = idMin;
    nodes[static_cast<std::size_t>(node)].idMax = idMax;
    nodes[static_cast<std::size_t>(node)].kind = oneKind ? kind : NoKind;
    nodes[static_cast<std::size_t>(node)].zMin = zMin;
    nodes[static_cast<std::size_t>(node)].zMax = zMax;
    nodes[static_cast<std::size_t>(node)].flags = flags;
    if (end - begin <= LeafItems) {
        nodes[static_cast<std::size_t>(node)].first = begin;
        nodes[static_cast<std::size_t>(node)].count = end - begin;
        return;
    }
    // Halved by count along the wider spread of centres, so the depth stays logarithmic
    // even where every rectangle is the same.
    const bool alongX = centres.Width() >= centres.Height();
    const std::int32_t middle = begin + (end - begin) / 2;
    std::nth_element(items.begin() + begin, items.begin() + middle, items.begin() + end,
                     [alongX](const Item& a, const Item& b) {
                         const Point2 ca = SplitCentre(a.rect);
                         const Point2 cb = SplitCentre(b.rect);
                         return alongX ? ca.x < cb.x : ca.y < cb.y;
                     });
    const auto children = static_cast<std::int32_t>(nodes.size());
    nodes[static_cast<std::size_t>(node)].first = children;
    nodes[static_cast<std::size_t>(node)].count = 0;
    nodes.emplace_back();
    nodes.emplace_back();
    BuildNode(children, begin, middle);
    BuildNode(children + 1, middle, end);
}

}  // namespace Lnt4Lib
