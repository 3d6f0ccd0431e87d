#pragma once
// Per render instance of a frame: which material ids of its faces show listed materials
// behind them (with the amount), and which are the toon material's own faces, which the
// transparency tracer passes through.

#include <utility>
#include <vector>

struct SpecificTranspEntry {
    std::vector<std::pair<int, float>> frontListed;  // (material id, amount)
    std::vector<std::pair<int, float>> backListed;
    std::vector<int> frontOwn;
    std::vector<int> backOwn;
    int idCount = 0;  // 0 for an instance without a material
};

using SpecificTranspTable = std::vector<SpecificTranspEntry>;
