#pragma once
// A gradation zone of the toon material: one band of the lighting position (0 darkest,
// 1 brightest) with its own colour, colour map, blend mode and a stack of stroke maps.
// Update caches everything shading needs once per frame; the shading functions read only
// that cache, so render threads may call them concurrently between two updates.

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include <bitarray.h>
#include <geom.h>
#include <ref.h>
#include <tab.h>

#include "frame/blend_color.h"
#include "frame/lnt4_class_desc.h"
#include "frame/tab_param_accessor.h"

class IParamBlock2;
class Lnt4Stroke;
class ParamBlockDesc2;
class ShadeContext;
class Texmap;

class CDescLnt4Zone : public Lnt4ClassDesc {
public:
    CDescLnt4Zone();
    void* Create(BOOL loading) override;
};

// Parameter ids of the block "basic" (stored in scenes).
enum : ParamID {
    zone_posMin = 0,
    zone_posMax = 1,
    zone_enable = 2,
    zone_color = 3,
    zone_mapOpacity = 4,
    zone_mapEnable = 5,
    zone_blendMode = 7,
    zone_blendAmount = 8,
    zone_strokesEnable = 9,
    zone_ID = 11,
    zone_strokes = 12,
    zone_colorMap = 13,
};

class Lnt4Zone : public ReferenceTarget, public TabParamUser<Texmap*> {
public:
    static constexpr int BlockRef = 0;
    static constexpr int ColorMapRef = 1;
    static constexpr int RefCount = 2;
    static constexpr int MaxStrokes = 100;
    static constexpr int StrokeRows = 5;  // stroke rows the rollout shows at once

    Lnt4Zone();
    ~Lnt4Zone() override;

    Class_ID ClassID() override;
    SClass_ID SuperClassID() override;
    void GetClassName(MSTR& s) override;
    void DeleteThis() override { delete this; }

    int NumSubs() override { return RefCount; }
    Animatable* SubAnim(int i) override;
    MSTR SubAnimName(int i) override;
    int NumParamBlocks() override { return 1; }
    IParamBlock2* GetParamBlock(int i) override;
    IParamBlock2* GetParamBlockByID(short id) override;
    int NumRefs() override { return RefCount; }
    RefTargetHandle GetReference(int i) override;
    void SetReference(int i, RefTargetHandle target) override;
    IOResult Load(ILoad* iload) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    ReferenceTarget* Clone(RemapDir& remap) override;

    // Mirror of "strokes"; the post-load step rebuilds it.
    Tab<Texmap*>* GetTabParamMirror(ParamID id) override;
    bool IsValidTabParamEntry(ReferenceTarget* target, ParamID id) override;
    void proc(ILoad* iload) override;

    // Every parameter back to its default, no colour map.
    void Reset();

    // Caches the frame's values; only writer of what shading reads.
    void Update(TimeValue t, Interval& valid);

    // Parameter access; positions and the ID at time 0.
    float GetPosMin();
    void SetPosMin(float value);
    float GetPosMax();
    void SetPosMax(float value);
    int GetZoneEnable(TimeValue t);
    void GetColor(Color& out, TimeValue t);
    void SetZoneColor(const Color& colour, TimeValue t);
    float GetMapOpacity(TimeValue t);
    int GetMapEnable(TimeValue t);
    int GetBlendMode(TimeValue t);
    void SetBlendMode(int mode, TimeValue t);
    float GetBlendAmount(TimeValue t);
    int GetZoneID();
    void SetZoneID(int id);

    // Stroke list; index 0 is the top of the stack.
    int GetStrokeCount();
    Texmap* GetStroke(int i);
    int IsStrokeEnabled(int i, TimeValue t);
    void SetStrokeEnabled(int value, int i, TimeValue t);
    std::wstring GetStrokeName(int i);
    Tab<ReferenceTarget*> GetStrokeList();
    void SetStrokeList(const Tab<ReferenceTarget*>& strokes);
    Tab<int> GetStrokeEnableList();
    void SetStrokeEnableList(const Tab<int>& flags);
    // Keeps the bottom n strokes or adds new ones on top; n is capped at 100.
    void SetStrokeCount(int n);
    void DeleteStrokes(const BitArray& selection);
    void SetStrokeScroll(int first);
    int GetStrokeScroll() const { return strokeScroll; }

    // Sub-maps as the toon material lists them: 0 the colour map, then one per stroke.
    Texmap* GetZoneSubTexmap(int i);
    void SetZoneSubTexmap(int i, Texmap* map);
    std::wstring GetZoneSubTexmapName(int i);

    // Cleared around writes that move several zones at once.
    bool linkNeighbours = true;

    // The cache of the last Update, for shading.
    struct Cache {
        int id = 0;  // 0-based, -1 for an "ID" outside 1 to 8 (no light switch or element flag)
        float posMin = 0.0f;  // 0..1
        float posMax = 1.0f;  // 0..1
        int enable = 0;
        Color color{};
        float mapOpacity = 100.0f;  // percent, as stored
        int mapEnable = 0;
        int blendMode = 0;           // 0..15, -1 for a "blendMode" outside the table
        float blendAmount = 100.0f;  // percent, as stored
    };
    const Cache& Cached() const { return cache; }
    int CachedID() const { return cache.id; }
    float CachedPosMin() const { return cache.posMin; }
    float CachedPosMax() const { return cache.posMax; }
    std::span<Texmap* const> EnabledStrokes() const {
        return {enabledStrokes.begin(), enabledStrokes.end()};
    }
    bool HasEnabledStrokes() const { return enabledStrokes.Count() > 0; }
    Texmap* ColorMap() const { return colorMap; }

private:
    // The stroke mirror from the block's "strokes" table (empty without a block).
    void RebuildStrokeMirror();
    friend AColor& CompositeZoneStrokes(const Lnt4Zone*, AColor&, const Color&, float, int, float,
                                        ShadeContext&);

    void RefreshZoneRollout();
    // On the debug output, once: a stroke entry that is a map which never draws.
    void ReportStrokesThatDrawNothing();

    IParamBlock2* block = nullptr;
    Texmap* colorMap = nullptr;
    Interval validity = NEVER;
    Cache cache;
    Tab<Texmap*> enabledStrokes;
    // Each enabled stroke as a toon stroke map, or null for another map; found in Update,
    // not per sample.
    std::vector<Lnt4Stroke*> enabledToonStrokes;
    int strokeScroll = 0;
    Tab<Texmap*> strokeMirror;
    bool reportedSilentStroke = false;
};

// Neighbour adjustment of a zone switched off for the scope, for writes that move several
// zones at once (null: nothing happens).
class UnlinkedZone {
public:
    explicit UnlinkedZone(Lnt4Zone* zone) : zone(zone) {
        if (zone) zone->linkNeighbours = false;
    }
    ~UnlinkedZone() {
        if (zone) zone->linkNeighbours = true;
    }
    UnlinkedZone(const UnlinkedZone&) = delete;
    UnlinkedZone& operator=(const UnlinkedZone&) = delete;

private:
    Lnt4Zone* zone;
};

// The trapezoid a zone's weight follows over the gradation (0 to 1): 0 up to a, rising to
// 1 at lo, 1 up to hi, falling to 0 at b; a and b are the neighbours' ends. An end zone
// that touches its end reaches to +-10000 there.
struct ZoneTrapezoid {
    bool empty = true;   // the neighbours meet: weight 0 everywhere
    bool rises = false;  // lo != a: a slope, not a step, below lo
    bool falls = false;  // hi != b: a slope, not a step, above hi
    float a = 0.0f;
    float lo = 0.0f;
    float hi = 0.0f;
    float b = 0.0f;
};
// The zone's trapezoid between its neighbours (null at the ends), from the cached positions.
ZoneTrapezoid GetZoneTrapezoid(const Lnt4Zone* zone, const Lnt4Zone* previousZone,
                               const Lnt4Zone* nextZone);
// Weight at a gradation position without the filter: small enough to inline into the
// per-zone loop of every sample.
inline float SharpTrapezoidWeight(const ZoneTrapezoid& t, float position) {
    if (t.empty) return 0.0f;
    const float a = t.a, lo = t.lo, hi = t.hi, b = t.b;
    if (a > position || b <= position) return 0.0f;
    float w = 0.0f;
    if (position < lo) w += t.rises ? (position - a) / (lo - a) : 0.0f;
    if (position >= lo && position <= hi) w += 1.0f;
    if (position > hi) w += t.falls ? (b - position) / (b - hi) : 0.0f;
    return w;
}
// Weight under the box filter from p1 to p2 (the gradation position less and plus the
// filter's half width); not normalised. The ends are the caller's, so that a loop over the
// zones works them out once.
inline float FilteredTrapezoidWeight(const ZoneTrapezoid& t, float p1, float p2) {
    if (t.empty) return 0.0f;
    const float a = t.a, lo = t.lo, hi = t.hi, b = t.b;
    if (a > p2 || b <= p1) return 0.0f;
    float w = 0.0f;
    if (p1 < lo && t.rises) {
        const float u = std::min(p2, lo) - a, v = std::max(p1, a) - a;
        w += (u - v) * (u + v) / (2.0f * (lo - a));
    }
    if (p2 >= lo && p1 <= hi) w += std::min(hi, p2) - std::max(p1, lo);
    if (p2 > hi && t.falls) {
        const float u = b - std::min(p2, b), v = b - std::max(p1, hi);
        w += (v - u) * (v + u) / (2.0f * (b - hi));
    }
    return w;
}
// Weight at a gradation position, with or without the box filter of half width halfWidth.
inline float TrapezoidWeight(const ZoneTrapezoid& t, float position, bool filter, float halfWidth) {
    return filter ? FilteredTrapezoidWeight(t, position - halfWidth, position + halfWidth)
                  : SharpTrapezoidWeight(t, position);
}
// Weight of the zone at a gradation position: its trapezoid's between the neighbours given.
float GetZoneWeight(const Lnt4Zone* zone, float position, bool filter, float halfWidth,
                    const Lnt4Zone* previousZone, const Lnt4Zone* nextZone);
// Share of the gradation the zone takes; mode 1 eases out, 2 eases in, others are linear.
float GetZoneWidth(const Lnt4Zone* zone, const Lnt4Zone* previousZone, const Lnt4Zone* nextZone,
                   int mode);
// The colour map's colour at a shading point, all four components scaled by the map opacity.
AColor EvalZoneMapColor(const Lnt4Zone* zone, ShadeContext& sc);
// Blend amount (fraction), mode, colour and map colour of the zone at a shading point. The
// mode is -1 for a "blendMode" outside the table; ZoneBlendModeNameId turns it into no blend.
// A disabled zone writes only the amount (0) and the map alpha (0).
inline void GetZoneColor(const Lnt4Zone* zone, ShadeContext& sc, float& amount, int& mode,
                         Color& colour, AColor& mapColour) {
    const Lnt4Zone::Cache& c = zone->Cached();
    if (!c.enable) {
        amount = 0.0f;
        mapColour.a = 0.0f;
        return;
    }
    colour = c.color;
    amount = c.blendAmount * 0.01f;
    mode = c.blendMode;
    // Without a map the zone colour with alpha 0, so a missing map contributes nothing.
    mapColour = c.mapEnable && zone->ColorMap() ? EvalZoneMapColor(zone, sc)
                                                : AColor(c.color.r, c.color.g, c.color.b, 0.0f);
}
// String id of a cached blend mode for BlendColor; 0 (leaves the base unchanged) for -1.
inline int ZoneBlendModeNameId(int mode) {
    return mode >= 0 && mode < BlendModeCount ? BlendModeNameIds[mode] : 0;
}
// The zone's enabled strokes composited over black (premultiplied), coverage in alpha.
AColor& CompositeZoneStrokes(const Lnt4Zone* zone, AColor& out, const Color& baseColour,
                             float opacity, int animationIndex, float strokeScale,
                             ShadeContext& sc);
// Lets the shade context drop what it cached for each enabled stroke.
void TossStrokeCaches(const Lnt4Zone* zone, ShadeContext& sc);
// out = base with the zone's colour blended on when the zone is enabled.
void BlendZoneColor(const Lnt4Zone* zone, Color& out, const Color& base, TimeValue t);

// The module's stroke-set clipboard: the copied maps (held) and their enable flags.
void CopyZoneStrokes(Lnt4Zone* zone);
// Pastes the clipboard as the zone's stroke list: the maps themselves (instance) or clones.
void PasteZoneStrokes(Lnt4Zone* zone, bool instance);
int GetZoneStrokeClipboardCount();
void ClearZoneStrokeClipboard();

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4ZoneBlockDescs();
