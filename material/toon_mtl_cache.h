#pragma once
// What the toon material's per-frame update caches for its render threads: its parameters
// as ready-to-use numbers, its sub-objects, the advanced settings of the frame and the
// zones in use. Shading reads only this (and the zones' own caches), so nothing it
// shares is written while it runs.

#include <geom.h>

#include "material/mtl_ex_values.h"
#include "material/zones_in_use.h"

class Lnt4MtlEx;
class Mtl;
class Texmap;

// The optional steps of a sample that the frame's values leave possible. The update works
// them out from the cache's values; a record made any other way keeps every step, so
// shading it only costs the checks the plan saves.
struct ToonSamplePlan {
    bool basicIsMulti = true;  // the Basic Material may hand the sample to a sub-material
    // Bump, the highlight-normal channel, reflection, stroke animation or the gradation
    // offset may apply to a sample.
    bool extras = true;
    bool zoneFilter = true;     // zone anti-aliasing reads the lights' filter width
    bool highlightMaps = true;  // a map may set the highlight's level or glossiness
    // No specific lights: every light has strength 1, and the table is not looked at.
    bool unitLightStrengths = false;
    bool operator==(const ToonSamplePlan&) const = default;
};

// How the highlight answers the shader's specular intensity, worked out from "hiLevel",
// "hiSharp" and the zone anti-aliasing, and how it is laid over the zones. The update plans
// it once; a cache made any other way leaves it unplanned, and each sample works it out.
struct ToonHighlightShape {
    bool planned = false;
    float top = 1.0f;        // intensities at or above it pass unchanged
    float half = 0.5f;       // the edge's centre, top / 2
    float halfWidth = 0.0f;  // of the edge; 0 for a hard one
    float k = 0.0f;          // 1 - (1 - sharpness)^3
    int modeId = 0;          // string id of "hiBlend"'s mode; 0 blends nothing
    // A Normal blend of the highlight colour alone, without a shadow blend, over a surface
    // that is not stroke-only: the material as its only user is finished the short way.
    bool plainFinish = false;
};

struct ToonMtlCache {
    float shade = 0.0f;  // "shade" as a fraction; 1 shades the Basic Material directly
    Color hiColor{1.0f, 1.0f, 1.0f};
    int hiBlend = 0;        // blend mode number 0..15; -1 (blends nothing) for one outside
    float hiAlpha = 1.0f;   // fraction
    float hiLevel = 0.0f;   // specular level, fraction
    float hiGloss = 0.1f;   // fraction
    float hiAniso = 0.0f;   // fraction
    float hiOrient = 0.0f;  // hundredths of the stored value
    float hiDiff = 0.0f;
    float hiDiffRange = 0.0f;
    float hiSharp = 0.0f;         // 100 gives 0.99
    float hiSquash = 0.0f;        // fraction
    float hiMapOpacity = 100.0f;  // percent, as stored
    bool hiMapEnable = true;
    bool hiMapChannelEnable = false;
    int hiMapChannel = 99;
    bool bumpEnable = false;
    float bumpAmount = 0.3f;
    bool bumpHiDisable = false;
    bool reflecEnable = false;
    float reflecAmount = 1.0f;
    bool strokeAnimationEnable = false;
    int strokeAnimationInterval = 0;
    bool strokeAnimationMotionOnly = false;
    bool strokeOnly = false;
    bool strokeRemoveHidden = false;
    float strokeScaleFactor = 1.0f;  // 100 / "strokeScale"

    // Sub-objects as the update found them; none where a slot is empty.
    Mtl* basicMtl = nullptr;
    Texmap* hiMap = nullptr;
    Texmap* hiLevelMap = nullptr;
    Texmap* hiGlossMap = nullptr;
    Texmap* bumpMap = nullptr;
    Texmap* reflecMap = nullptr;

    // The advanced settings material when slot 5 holds one, and its values (all zeros
    // without one).
    Lnt4MtlEx* advanced = nullptr;
    MtlExValues ex;

    // The non-null zones of the zone table, in order.
    ZonesInUse zones;

    // The material's colours in shaded viewports.
    Color viewportDiffuse;
    Color viewportSelfIllum;

    // Worked out last, from everything above.
    ToonSamplePlan plan;
    ToonHighlightShape highlight;
};
