#pragma once
// How much each gradation zone counts at a sample's gradation position, and every shade
// user's colour, coverage and alpha built from the zones, their maps, the light colour,
// the reflection and the strokes.

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory_resource>
#include <optional>
#include <span>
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

// Up to InlineZones zones the lists live in the object itself, so a sample allocates
// nothing for the usual handful of zones; more take the memory resource given.
class Lnt4ZoneIllumParams_Variable final : public Lnt4ZoneIllumParamsBase {
public:
    static constexpr int InlineZones = 16;

    // Without a resource the lists of more zones take the default one at first need.
    explicit Lnt4ZoneIllumParams_Variable(std::pmr::memory_resource* memory = nullptr)
        : memory(memory) {}
    // The lists may point into the object itself.
    Lnt4ZoneIllumParams_Variable(const Lnt4ZoneIllumParams_Variable&) = delete;
    Lnt4ZoneIllumParams_Variable& operator=(const Lnt4ZoneIllumParams_Variable&) = delete;

    float* GetWeights() override { return more ? more->weights.data() : inlineWeights.data(); }
    int* GetZoneIds() override { return more ? more->ids.data() : inlineIds.data(); }
    int Count() const { return count; }
    // Indices of the zones whose weight is not 0, in zone order: all a zone pass has to
    // look at when every user weighs zones by their weights alone.
    std::span<const int> Counted() const {
        return {more ? more->counted.data() : inlineCounted.data(), countedCount};
    }

    // Sizes the lists to n zones and empties the counted list; the caller writes every
    // weight and ID, and the counted zones through CountedSlots and SetCounted. Lists once
    // grown stay in use.
    void Resize(int n) {
        count = n;
        countedCount = 0;
        if (n <= InlineZones) return;
        if (!more) more.emplace(memory ? memory : std::pmr::get_default_resource());
        const auto size = static_cast<std::size_t>(n);
        if (more->weights.size() >= size) return;
        more->weights.resize(size);
        more->ids.resize(size);
        more->counted.resize(size);
    }
    // Room for n indices; the caller keeps its count in a register and sets it once.
    int* CountedSlots() { return more ? more->counted.data() : inlineCounted.data(); }
    void SetCounted(std::size_t n) { countedCount = n; }

private:
    // The lists of more than InlineZones zones, made on first need.
    struct MoreZones {
        explicit MoreZones(std::pmr::memory_resource* memory)
            : weights(memory), ids(memory), counted(memory) {}
        std::pmr::vector<float> weights;
        std::pmr::vector<int> ids;
        std::pmr::vector<int> counted;
    };

    // Left unset: Resize's caller writes every entry it hands out.
    std::array<float, InlineZones> inlineWeights;
    std::array<int, InlineZones> inlineIds;
    std::array<int, InlineZones> inlineCounted;
    std::pmr::memory_resource* memory;
    // Once made, the lists for any count; the inline ones are found without pointers kept,
    // so that a sample's new lists cost little to set up.
    std::optional<MoreZones> more;
    int count = 0;
    std::size_t countedCount = 0;
};

// Adds every zone of the cache's zones in use to each user of the record, its share by the
// zone's weight. The zone lists hold the weights and IDs whenever a render element shares
// the sample; when the material alone takes it they serve as scratch, and a window that one
// zone, or a pair's two, alone reach leaves them untouched.
void ComputeZoneWeights(const ToonMtlCache& cache, ShadeContext& sc, ToonShadeRecord& record,
                        Lnt4ZoneIllumParams_Variable& zones);
// The same for a caller that knows whether the display override's colours stand in for
// the zones' in this sample.
void ComputeZoneWeights(const ToonMtlCache& cache, ShadeContext& sc, ToonShadeRecord& record,
                        Lnt4ZoneIllumParams_Variable& zones, bool overrideColours);

// The S-curve that sharpens the transition between zones: 0, 0.5 and 1 stay, and no weight
// leaves [0, 1] by a rounding at the ends (a sum of weights must not take a negative share).
constexpr float ZoneWeightCurve(float w) {
    return std::clamp(0.5f - (w + 0.5f) * (w - 0.5f) * (w - 1.5f) * 1.3333334f, 0.0f, 1.0f);
}
