#pragma once
// What a map hands its coordinates generator: the generator works out u, v (and their
// filter widths) at the shading point and asks the sampler for the value there.

#include "host/base/geom.h"
#include "host/shade/texmap.h"

class ShadeContext;

class MapSampler {
public:
    virtual ~MapSampler() = default;
    virtual AColor Sample(ShadeContext& sc, float u, float v) = 0;
    virtual AColor SampleFilter(ShadeContext& sc, float u, float v, float du, float dv) = 0;
    virtual float SampleMono(ShadeContext& sc, float u, float v) {
        return Intens(Sample(sc, u, v));
    }
    virtual float SampleMonoFilter(ShadeContext& sc, float u, float v, float du, float dv) {
        return Intens(SampleFilter(sc, u, v, du, dv));
    }
    // The generator tells the sampler which tile (u, v) falls in before it samples.
    virtual void SetTileNumbers(int /*iu*/, int /*iv*/) {}
};
