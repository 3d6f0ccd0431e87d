#pragma once
// How much each gradation zone counts at a sample's gradation position, and every shade
// user's colour, coverage and alpha built from the zones, their maps, the light colour,
// the reflection and the strokes.

#include <memory_resource>
#include <vector>

#include "material/toon_shading.h"

class ShadeContext;
struct ToonMtlCache;

// The per-sample zone lists handed to shade users.
class Lnt4ZoneIllumParamsBase {
public:
    virtual ~Lnt4ZoneIllumParamsBase() = default;
    virtual float* GetWeights() = 0;
    // 0-based zone IDs; -1 for an ID outside 1 to 8.
    virtual int* GetZoneIds() = 0;
};

class Lnt4ZoneIllumParams_Variable : public Lnt4ZoneIllumParamsBase {
public:
    explicit Lnt4ZoneIllumParams_Variable(
        std::pmr::memory_resource* memory = std::pmr::get_default_resource())
        : weights(memory), zoneIds(memory) {}

    float* GetWeights() override { return weights.data(); }
    int* GetZoneIds() override { return zoneIds.data(); }
    int Count() const { return static_cast<int>(weights.size()); }

    std::pmr::vector<float> weights;
    std::pmr::vector<int> zoneIds;
};

// Fills the zone lists for the cache's zones in use and adds every zone's share to each
// user of the record.
void ComputeZoneWeights(const ToonMtlCache& cache, ShadeContext& sc, ToonShadeRecord& record,
                        Lnt4ZoneIllumParams_Variable& zones);

// The S-curve that sharpens the transition between zones: 0, 0.5 and 1 stay.
inline float ZoneWeightCurve(float w) {
    return 0.5f - (w + 0.5f) * (w - 0.5f) * (w - 1.5f) * 1.3333334f;
}
