#pragma once
// The two halves of a line set: the lines in sight and the lines behind other faces. Each
// half has its own switches, brushes and stroke lists.

#include <array>

namespace Lnt4Lib {

enum class Half : int { Visible = 0, Hidden = 1 };

constexpr int HalfCount = 2;

// Both halves in the order the strokes are drawn: hidden lines first, so that the visible
// ones are painted over them where the two cross.
constexpr std::array<Half, HalfCount> HalvesInDrawOrder{Half::Hidden, Half::Visible};

// Both halves in index order, for per-half tables.
constexpr std::array<Half, HalfCount> Halves{Half::Visible, Half::Hidden};

constexpr int Index(Half half) {
    return static_cast<int>(half);
}

}  // namespace Lnt4Lib
