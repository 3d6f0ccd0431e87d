#pragma once
// The toon material's shading of one sample, as the renderer's threads call it: the
// Basic Material gives the base colour, the internal shader a position on the gradation,
// the zones colour the sample for each shade user, and highlight, shadow blend and
// background are laid on top. Everything read comes from the material's last update.

#include <memory_resource>
#include <vector>

#include "host/base/geom.h"
#include "material/listed_transparency_table.h"

class Lnt4Mtl;
class Lnt4MtlShader;
class Lnt4MtlOwnShadeUser;
class Lnt4MtlShadeUser;
class Mtl;
class ShadeContext;
struct ToonMtlCache;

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

// What ShadeToon hands to the zone weights for one sample.
struct ToonShadeRecord {
    explicit ToonShadeRecord(std::pmr::memory_resource* memory = std::pmr::get_default_resource())
        : users(memory) {}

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
    std::pmr::vector<ToonShadeUser> users;
    // The material's own user when users[0] is one: its answers are then known without a
    // virtual call.
    Lnt4MtlOwnShadeUser* ownUser = nullptr;
    // The toon material, for its host requirements when hidden surfaces are removed;
    // none leaves the atmosphere out.
    Mtl* material = nullptr;
};

// What the lights give one sample.
struct ToonLighting {
    float position = 0.0f;
    float filterWidth = 0.0f;
    float highlight = 0.0f;  // mean specular output of the internal shader
    float shadow = 0.0f;     // 0 unshadowed .. 1 fully shadowed; 0 without shadow blend
    Color lightColour;
};

// Shades sc with the toon material into sc.out and the material render elements.
void ShadeToonMaterial(Lnt4Mtl& mtl, ShadeContext& sc);
// The same with what it reads of the material given: self is the toon material being
// shaded (its G-buffer id and host requirements), shader its internal shader.
void ShadeToonMaterial(Mtl& self, const ToonMtlCache& cache, Lnt4MtlShader* shader,
                       const SpecificTranspTable& transpTable, ShadeContext& sc);

// The toon shading of a sample whose sc.out holds the Basic Material's result; record
// lists the users. sc's normal is put back before return.
void ShadeToon(const ToonMtlCache& cache, Lnt4MtlShader& shader, ShadeContext& sc,
               ToonShadeRecord& record);

// Lights sc through the internal shader with the highlight normal hiNormal. sc's shadow
// switch is put back before return.
ToonLighting ComputeToonLighting(const ToonMtlCache& cache, Lnt4MtlShader& shader, ShadeContext& sc,
                                 const Point3& hiNormal);

// Highlight intensity h (0..1) from the shader's specular intensity.
float ToonHighlightIntensity(const ToonMtlCache& cache, float specular);

// Lets a stroke-only surface show the background (and the atmosphere in front of it)
// through its transparent part instead of the surfaces behind it.
void RemoveHiddenSurface(Mtl* mtl, ShadeContext& sc);
