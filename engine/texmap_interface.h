#pragma once
// A host texture map as the engine evaluates it. Workers call it concurrently.

#include "engine/geometry.h"

namespace Lnt4Lib {

// Where a map is evaluated: a point of a brush tip or of a render object's surface.
class TexmapContext;

class TexmapInterface {
public:
    virtual ~TexmapInterface() = default;
    // Writes the map's colour at the context into `out` and returns it.
    virtual ColorFloat& EvalColor(ColorFloat& out, TexmapContext& context) = 0;
    // One value of the map at the context.
    virtual float EvalMono(TexmapContext& context) = 0;
};

}  // namespace Lnt4Lib
