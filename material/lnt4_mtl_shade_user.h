#pragma once
// A consumer of the toon shading's per-sample result: the toon material itself and each
// material render element. Its answers decide which parts of the gradation, strokes,
// highlight and background reach its colour, coverage and alpha.

#include <geom.h>
#include <windows.h>

#include "material/toon_mtl_cache.h"

class IRenderElement;

class Lnt4MtlShadeUser {
public:
    virtual ~Lnt4MtlShadeUser() = default;

    // Whether the sample (G-buffer material id, node object id) is wanted at all.
    virtual bool IsTarget(int /*mtlId*/, int /*nodeId*/) { return true; }
    // How much zone zoneIndex of zoneCount counts for colour and for alpha; weights and
    // ids hold zoneCount entries (ids 0-based, -1 for an ID outside 1 to 8).
    virtual float GetColorWeight(int /*mtlId*/, int /*nodeId*/, int zoneIndex, int /*zoneCount*/,
                                 const float* weights, const int* /*zoneIds*/) {
        return weights[zoneIndex];
    }
    virtual float GetAlphaWeight(int /*mtlId*/, int /*nodeId*/, int zoneIndex, int /*zoneCount*/,
                                 const float* weights, const int* /*zoneIds*/) {
        return weights[zoneIndex];
    }
    virtual bool UseZoneColor() { return true; }
    virtual bool UseZoneAlpha() { return true; }
    virtual bool UseZoneMapColor() { return true; }
    virtual bool UseZoneMapAlpha() { return false; }
    virtual bool UseReflection() { return true; }
    virtual bool UseStrokeColor() { return true; }
    virtual bool UseStrokeAlpha() { return false; }
    virtual bool UseHighlightColor() { return true; }
    virtual bool UseHighlightAlpha() { return true; }
    virtual bool UseBackgroundColor() { return false; }
    virtual Color GetBackgroundColor() { return Color(0.0f, 0.0f, 0.0f); }
};

// The toon material as its own first user: with "strokeOnly" its alpha is the strokes'
// coverage alone, so neither the zones nor the highlight make it opaque.
class Lnt4MtlOwnShadeUser final : public Lnt4MtlShadeUser {
public:
    explicit Lnt4MtlOwnShadeUser(const ToonMtlCache& cache) : strokeOnly(cache.strokeOnly) {}
    bool UseZoneAlpha() override { return !strokeOnly; }
    bool UseHighlightAlpha() override { return !strokeOnly; }

private:
    bool strokeOnly;
};

// IRenderElement::GetInterface(ULONG) answers a material render element's shade-user part
// for this id.
inline constexpr ULONG LNT4_MTL_SHADE_USER_INTERFACE = 0x4C4E5355;

// The shade-user part of a material render element; none for other elements.
Lnt4MtlShadeUser* GetMtlShadeUser(IRenderElement* element);
