#pragma once
// A gradation zone of the toon material: one band of the lighting position (0 darkest,
// 1 brightest) with its own colour, colour map, blend mode and a stack of stroke maps.
// Update caches everything shading needs once per frame; the shading functions read only
// that cache, so render threads may call them concurrently between two updates.

#include <span>
#include <string>
#include <vector>

#include "frame/lnt4_class_desc.h"
#include "frame/tab_param_accessor.h"
#include "host/base/bit_array.h"
#include "host/base/geom.h"
#include "host/base/tab.h"
#include "host/ref/reference_target.h"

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
    void GetClassName(std::wstring& s) override;
    void DeleteThis() override { delete this; }

    int NumSubs() override { return RefCount; }
    Animatable* SubAnim(int i) override;
    std::wstring SubAnimName(int i) override;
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

    // The cache of the last Update, for shading. The ID is 0-based, -1 for an "ID" outside
    // 1 to 8 (it matches no light switch or element flag).
    int CachedID() const { return cache.id; }
    float CachedPosMin() const { return cache.posMin; }
    float CachedPosMax() const { return cache.posMax; }
    std::span<Texmap* const> EnabledStrokes() const {
        return {enabledStrokes.begin(), enabledStrokes.end()};
    }

private:
    // The stroke mirror from the block's "strokes" table (empty without a block).
    void RebuildStrokeMirror();
    friend float GetZoneWeight(const Lnt4Zone*, float, bool, float, const Lnt4Zone*,
                               const Lnt4Zone*);
    friend float GetZoneWidth(const Lnt4Zone*, const Lnt4Zone*, const Lnt4Zone*, int);
    friend void GetZoneColor(const Lnt4Zone*, ShadeContext&, float&, int&, Color&, AColor&);
    friend AColor& CompositeZoneStrokes(const Lnt4Zone*, AColor&, const Color&, float, int, float,
                                        ShadeContext&);
    friend void BlendZoneColor(const Lnt4Zone*, Color&, const Color&, TimeValue);

    struct Cache {
        int id = 0;
        float posMin = 0.0f;
        float posMax = 1.0f;
        int enable = 0;
        Color color{};
        float mapOpacity = 100.0f;
        int mapEnable = 0;
        int blendMode = 0;
        float blendAmount = 100.0f;
    };

    Texmap* ColorMap() const { return colorMap; }
    void RefreshZoneRollout();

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

// Weight of the zone at a gradation position (0 to 1), with or without the box filter of
// half width halfWidth; previous and next are the neighbours or null at the ends. With the
// filter the weight is not normalised.
float GetZoneWeight(const Lnt4Zone* zone, float position, bool filter, float halfWidth,
                    const Lnt4Zone* previousZone, const Lnt4Zone* nextZone);
// Share of the gradation the zone takes; mode 1 eases out, 2 eases in, others are linear.
float GetZoneWidth(const Lnt4Zone* zone, const Lnt4Zone* previousZone, const Lnt4Zone* nextZone,
                   int mode);
// Blend amount (fraction), mode, colour and map colour of the zone at a shading point. The
// mode is -1 for a "blendMode" outside the table; ZoneBlendModeNameId turns it into no blend.
void GetZoneColor(const Lnt4Zone* zone, ShadeContext& sc, float& amount, int& mode, Color& colour,
                  AColor& mapColour);
// String id of a cached blend mode for BlendColor; 0 (leaves the base unchanged) for -1.
int ZoneBlendModeNameId(int mode);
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
