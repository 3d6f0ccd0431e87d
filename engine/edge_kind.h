#pragma once
// The kinds of line the engine finds. Per-kind tables have EdgeKindCount entries in this
// order; kinds 8 and 9 have no switch of their own and are never produced.

#include <cstdint>

namespace Lnt4Lib {

enum class EdgeKind : std::int32_t {
    Outline = 0,
    Object = 1,
    Intersection = 2,
    SmoothingGroup = 3,
    MaterialId = 4,
    NormalAngle = 5,
    Wire = 6,
    SelectedEdge = 7,
};

constexpr int EdgeKindCount = 10;
// The intersection kind as an index into per-kind tables.
constexpr int IntersectionKind = static_cast<int>(EdgeKind::Intersection);
// A kind as an index into per-kind tables, and as the number the engine's interfaces carry.
constexpr std::int32_t KindIndex(EdgeKind kind) {
    return static_cast<std::int32_t>(kind);
}

}  // namespace Lnt4Lib
