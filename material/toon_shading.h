#pragma once
// The toon material's shading of one sample, as the renderer's threads call it: the
// Basic Material gives the base colour, the internal shader a position on the gradation,
// the zones colour the sample for each shade user, and highlight, shadow blend and
// background are laid on top. Everything read comes from the material's last update.

#include <cstddef>
#include <new>
#include <optional>
#include <stdexcept>
#include <type_traits>

#include <geom.h>
#include <imtl.h>

#include "material/listed_transparency_table.h"

class LightAnswers;
class Lnt4MtlShader;
class Lnt4MtlOwnShadeUser;
class Lnt4MtlShadeUser;
class Mtl;
class ShadeContext;
struct ToonHighlightShape;
struct ToonMtlCache;
struct ToonSamplePlan;

// One shade user's share of a sample.
struct ToonShadeUser {
    ToonShadeUser() = default;
    explicit ToonShadeUser(Lnt4MtlShadeUser* user, int elementIndex = -1)
        : user(user), elementIndex(elementIndex) {}

    Lnt4MtlShadeUser* user = nullptr;  // borrowed
    int elementIndex = -1;             // its element's shade output index; -1: the material
    Color colour;                      // premultiplied by the coverage
    float coverage = 0.0f;
    float alpha = 0.0f;
};

// The users of one sample: the material and at most one per element value of the shade
// output. They are kept in place, unconstructed until added, because every sample of a
// frame makes a new list.
class ToonShadeUsers {
public:
    static constexpr std::size_t Capacity = N_MAX_RENDER_ELEMENTS + 1;

    ToonShadeUsers() {}
    ToonShadeUsers(const ToonShadeUsers&) = delete;
    ToonShadeUsers& operator=(const ToonShadeUsers&) = delete;

    ToonShadeUser& emplace_back(Lnt4MtlShadeUser* user, int elementIndex = -1) {
        if (count == Capacity) throw std::length_error("more shade users than element values");
        return *new (&items[count++]) ToonShadeUser(user, elementIndex);
    }
    void clear() { count = 0; }
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    ToonShadeUser& operator[](std::size_t i) { return items[i]; }
    const ToonShadeUser& operator[](std::size_t i) const { return items[i]; }
    ToonShadeUser* begin() { return items; }
    ToonShadeUser* end() { return items + count; }
    const ToonShadeUser* begin() const { return items; }
    const ToonShadeUser* end() const { return items + count; }

private:
    static_assert(std::is_trivially_destructible_v<ToonShadeUser>, "users are dropped unrun");
    union {
        ToonShadeUser items[Capacity];
    };
    std::size_t count = 0;
};

// What ShadeToon hands to the zone weights for one sample.
struct ToonShadeRecord {
    Color baseColour;  // the Basic Material's, divided by its opacity per channel
    Color baseTransparency;
    float opacity = 1.0f;      // 1 - mean base transparency, 0..1
    float position = 0.0f;     // on the gradation, 0 darkest .. 1 brightest
    float filterWidth = 0.0f;  // of the position, for zone anti-aliasing
    Color lightColour;         // the light colour's deviation from grey, or zero
    Color reflectionColour;    // already scaled by the reflection amount
    bool reflection = false;
    int strokeAnimationIndex = 0;
    // The material first, then the render elements that want the sample.
    ToonShadeUsers users;
    // sc's node's G-buffer id (-1 without a node), once a step has asked for it.
    std::optional<int> nodeId;
    // The material's own user when users[0] is one: its answers are then known without a
    // virtual call.
    Lnt4MtlOwnShadeUser* ownUser = nullptr;
    // The toon material, for its host requirements when hidden surfaces are removed;
    // none leaves the atmosphere out.
    Mtl* material = nullptr;
    // What the lights answered the Basic Material for this sample, when known.
    const LightAnswers* lightAnswers = nullptr;
};

// What the lights give one sample.
struct ToonLighting {
    float position = 0.0f;
    float filterWidth = 0.0f;
    float highlight = 0.0f;  // mean specular output of the internal shader
    float shadow = 0.0f;     // 0 unshadowed .. 1 fully shadowed; 0 without shadow blend
    Color lightColour;
};

// The optional steps the cache's values leave possible; the update keeps it in cache.plan.
ToonSamplePlan PlanToonSamples(const ToonMtlCache& cache);

// The G-buffer id of sc's node; -1 without a node.
int NodeGBufferId(ShadeContext& sc);

// Shades sc with the toon material into sc.out and the material render elements, with
// what it reads of the material given: self is the toon material being shaded (its
// G-buffer id and host requirements), shader its internal shader.
void ShadeToonMaterial(Mtl& self, const ToonMtlCache& cache, Lnt4MtlShader* shader,
                       const SpecificTranspTable& transpTable, ShadeContext& sc);

// The toon shading of a sample whose sc.out holds the Basic Material's result; record is
// as made, with the users added: no colour, coverage or alpha yet. sc's normal is put back
// before return.
void ShadeToon(const ToonMtlCache& cache, Lnt4MtlShader& shader, ShadeContext& sc,
               ToonShadeRecord& record);

// Lights sc through the internal shader with the highlight normal hiNormal. sc's shadow
// switch is put back before return.
ToonLighting ComputeToonLighting(const ToonMtlCache& cache, Lnt4MtlShader& shader, ShadeContext& sc,
                                 const Point3& hiNormal, const LightAnswers* known = nullptr);

// The highlight's shape for the cache's values; the update keeps it in cache.highlight.
ToonHighlightShape PlanToonHighlight(const ToonMtlCache& cache);

// Highlight intensity h (0..1) from the shader's specular intensity.
float ToonHighlightIntensity(const ToonMtlCache& cache, float specular);

// Lets a stroke-only surface show the background (and the atmosphere in front of it)
// through its transparent part instead of the surfaces behind it.
void RemoveHiddenSurface(Mtl* mtl, ShadeContext& sc);
