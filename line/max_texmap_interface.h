#pragma once
// A host texture map as the engine evaluates it. Engine workers call it concurrently:
// every call builds its own shade context and shares nothing but the map.

#include <memory>

#include "engine/texmap_interface.h"

class Texmap;

class MaxTexmapInterface : public Lnt4Lib::TexmapInterface {
public:
    // The map is borrowed; its owner (a brush) holds it for the whole render.
    explicit MaxTexmapInterface(Texmap* map) : map(map) {}

    // The map's colour at time 0; maps take their animated values from their update.
    Lnt4Lib::ColorFloat& EvalColor(Lnt4Lib::ColorFloat& out,
                                   Lnt4Lib::TexmapContext& context) override;
    // The mean of red, green and blue of EvalColor; alpha does not count.
    float EvalMono(Lnt4Lib::TexmapContext& context) override;

private:
    Texmap* map;
};

// Empty for a null map, which the engine takes as no map.
std::shared_ptr<Lnt4Lib::TexmapInterface> MakeTexmapInterface(Texmap* map);
