#pragma once
// Per render instance of a frame: which material ids of its faces show listed materials
// behind them (with the amount), and which are the toon material's own faces, which the
// transparency tracer passes through.

#include <utility>
#include <vector>

class ShadeContext;

struct SpecificTranspEntry {
    std::vector<std::pair<int, float>> frontListed;  // (material id, amount)
    std::vector<std::pair<int, float>> backListed;
    std::vector<int> frontOwn;
    std::vector<int> backOwn;
    int idCount = 0;  // 0 for an instance without a material
};

using SpecificTranspTable = std::vector<SpecificTranspEntry>;

// What the transparency tracer asks about a surface a ray meets, answered from the table:
// object is the render instance index, face a face of its mesh (its material id is read
// from sc's render context, modulo the entry's id count), back whether the face is seen
// from behind. Render threads call them concurrently; they only read.

// The object has listed materials on either side.
bool SpecificTranspObjectFilter(const SpecificTranspTable& table, int object);
// The face shows a listed material on the side seen.
bool SpecificTranspGatherFilter(const SpecificTranspTable& table, ShadeContext& sc, int object,
                                int face, bool back);
// False for the material's own faces, which the ray passes through; true for anything else,
// objects outside the table included.
bool SpecificTranspOccluderFilter(const SpecificTranspTable& table, ShadeContext& sc, int object,
                                  int face, bool back);
// The listed amount (fraction) of the face's material on the side seen; 0 where none is.
float SpecificTranspHitWeight(const SpecificTranspTable& table, ShadeContext& sc, int object,
                              int face, bool back);
