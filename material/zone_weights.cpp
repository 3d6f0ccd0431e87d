#include "material/zone_weights.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>

#include <imtl.h>

#include "frame/blend_color.h"
#include "material/display_override.h"
#include "material/lnt4_mtl_shade_user.h"
#include "material/lnt4_zone.h"
#include "material/toon_color_math.h"
#include "material/toon_mtl_cache.h"

namespace {

// The stretch of the gradation a sample's weights look at: the position alone, or the box
// filter's window around it.
struct ZoneWindow {
    bool filter;
    float p1, p2;  // the window's ends; both the position without the filter

    ZoneWindow(const ToonMtlCache& cache, const ToonShadeRecord& record) {
        const float a = cache.ex.zoneAntiIntensity;
        const float position = record.position;
        const float halfWidth = std::max(a * record.filterWidth, 0.0001f);
        filter = a != 0.0f;
        p1 = filter ? position - halfWidth : position;
        p2 = filter ? position + halfWidth : position;
    }
    // A zone's raw weight; Filter is the window's, a template parameter so that a loop over
    // the zones does not test it per zone.
    template <bool Filter>
    float Weight(const ZoneTrapezoid& t) const {
        return Filter ? FilteredTrapezoidWeight(t, p1, p2) : SharpTrapezoidWeight(t, p1);
    }
};

// The zones' raw weights and IDs into the lists, the zones of weight other than 0 counted;
// answers the weights' sum.
template <bool Filter>
float RawWeights(std::span<const ZoneInUse> inUse, const ZoneWindow& window,
                 Lnt4ZoneIllumParams_Variable& zones) {
    float* weights = zones.GetWeights();
    int* ids = zones.GetZoneIds();
    int* counted = zones.CountedSlots();
    std::size_t countedCount = 0;
    float sum = 0.0f;
    for (std::size_t i = 0; i < inUse.size(); ++i) {
        const ZoneInUse& zone = inUse[i];
        const float w = window.Weight<Filter>(zone.trapezoid);
        ids[i] = zone.id;
        weights[i] = w;
        sum += w;
        if (w != 0.0f) counted[countedCount++] = static_cast<int>(i);
    }
    zones.SetCounted(countedCount);
    return sum;
}

// A lone zone of weight w > 0 ends with w / w = 1, which the curve keeps.
static_assert(ZoneWeightCurve(ZoneWeightCurve(1.0f)) == 1.0f);

// The counted raw weights, of sum `sum`, normalised, sharpened by the double S-curve and
// normalised again. Zones of weight 0 add nothing to either sum and keep their 0, so only
// the counted ones are looked at.
// Extent is the counted list's, fixed where a caller knows it so that the loops unroll.
template <std::size_t Extent = std::dynamic_extent>
void NormaliseWeights(float* weights, std::span<const int, Extent> counted, float sum) {
    if (sum <= 0.0f) return;
    // The sum is then that zone's weight; an infinite one goes the long way to its NaN.
    if (counted.size() == 1 && sum <= std::numeric_limits<float>::max()) {
        weights[counted[0]] = 1.0f;
        return;
    }
    float sum2 = 0.0f;
    for (const int i : counted) {
        float& w = weights[i];
        if (w > 0.0f) w /= sum;
        if (w != 0.0f) w = ZoneWeightCurve(ZoneWeightCurve(w));
        sum2 += w;
    }
    if (sum2 > 0.0f)
        for (const int i : counted)
            if (weights[i] > 0.0f) weights[i] /= sum2;
}

// Every zone's weight and ID into the lists.
void ComputeWeights(const ToonMtlCache& cache, const ZoneWindow& window,
                    Lnt4ZoneIllumParams_Variable& zones) {
    const std::span<const ZoneInUse> inUse = cache.zones.Entries();
    zones.Resize(static_cast<int>(inUse.size()));
    const float sum = window.filter ? RawWeights<true>(inUse, window, zones)
                                    : RawWeights<false>(inUse, window, zones);
    NormaliseWeights<>(zones.GetWeights(), zones.Counted(), sum);
}

// What every zone of one sample reads.
struct ZoneSampleInputs {
    const ToonMtlCache& cache;
    ShadeContext& sc;
    const ToonShadeRecord& record;
    bool overrideColours;  // the display override's colours stand in for the zones'
};

// A zone's colour data as GetZoneColor gives it.
struct ZoneColour {
    float amount = 0.0f;
    int mode = 0;
    Color colour;
    AColor map;  // premultiplied by the map opacity; alpha 0 where no map covers
};

ZoneColour FetchZoneColour(const ZoneSampleInputs& in, const ZoneInUse& zone) {
    ZoneColour d;
    GetZoneColor(zone.zone, in.sc, d.amount, d.mode, d.colour, d.map);
    return d;
}

AColor CompositeStrokes(const ZoneSampleInputs& in, const ZoneInUse& zone, Color base) {
    AColor st;
    CompositeZoneStrokes(zone.zone, st, base, in.record.opacity, in.record.strokeAnimationIndex,
                         in.cache.strokeScaleFactor, in.sc);
    return st;
}

// One zone of a sample for a single user, which asks for each of its data at most once.
struct ZoneForOneUser {
    static constexpr bool Plain = false;
    static constexpr bool Unstroked = false;
    const ZoneSampleInputs& in;
    const ZoneInUse& zone;
    int index;

    ZoneColour Colour() const { return FetchZoneColour(in, zone); }
    AColor Strokes(const Color& base) const { return CompositeStrokes(in, zone, base); }
};

// A plain zone (see ZoneInUse) without a colour map, in a sample with neither display
// override, light colour, reflection nor stroke-only output: what GetZoneColor gives it is
// known but for its colour and amount, and none of the sample's extras apply. Its strokes
// are laid over as any zone's; Stroked is false for a zone known to have none, whose pass
// then has no stroke step at all.
template <bool Stroked>
struct PlainZoneForOneUser {
    static constexpr bool Plain = true;
    static constexpr bool Unstroked = !Stroked;
    const ZoneSampleInputs& in;
    const ZoneInUse& zone;
    int index;

    ZoneColour Colour() const {
        const Lnt4Zone::Cache& c = zone.zone->Cached();
        ZoneColour d;
        d.amount = c.blendAmount * 0.01f;
        d.mode = 0;
        d.colour = c.color;
        d.map = AColor(c.color, 0.0f);
        return d;
    }
    AColor Strokes(const Color& base) const {
        return Stroked ? CompositeStrokes(in, zone, base) : AColor(0.0f, 0.0f, 0.0f, 0.0f);
    }
};

// One zone of a sample for several users: its colour data and strokes are fetched on first
// need and kept for the others.
struct ZoneForUsers {
    static constexpr bool Plain = false;
    static constexpr bool Unstroked = false;
    const ZoneSampleInputs& in;
    const ZoneInUse& zone;
    int index;
    std::optional<ZoneColour> colour;
    std::optional<std::pair<Color, AColor>> strokes;  // the base they lie on, and they

    const ZoneColour& Colour() {
        if (!colour) colour = FetchZoneColour(in, zone);
        return *colour;
    }
    // Users with the same base share the strokes.
    const AColor& Strokes(const Color& base) {
        if (!strokes || !(strokes->first == base))
            strokes.emplace(base, CompositeStrokes(in, zone, base));
        return strokes->second;
    }
};

// The zone's colour and coverage for a user that takes the zone's colour, d being its
// colour data. User is the shade user's static type: the material's own user is final, so
// its answers are known here instead of asked per zone and sample.
template <class User, class Zone>
void ZoneColourFor(const Zone& z, const ZoneColour& d, User& user, Color& zc, float& za) {
    constexpr bool plain = Zone::Plain;
    const ToonMtlCache& cache = z.in.cache;
    const ToonShadeRecord& record = z.in.record;
    if (!user.UseZoneColor()) {
        if (user.UseZoneMapColor() && d.map.a > 0.0f) {
            zc = Color(d.map.r, d.map.g, d.map.b);
            za = d.map.a;
        }
    } else {
        zc = record.baseColour;
        za = 1.0f;
        if (d.amount > 0.0f) {
            if (!plain && z.in.overrideColours) {
                const auto& colours = GetDisplayOverride().zoneColors;
                BlendColorWithAmount(zc, colours[static_cast<std::size_t>(std::min(z.index, 3))],
                                     1.0f, NormalBlendNameId);
            } else {
                Color c2 = d.colour;
                if (!plain && user.UseZoneMapColor() && d.map.a > 0.0f)
                    c2 = c2 * (1.0f - d.map.a) + Color(d.map.r, d.map.g, d.map.b);
                BlendColorWithAmount(zc, c2, d.amount,
                                     plain ? NormalBlendNameId : ZoneBlendModeNameId(d.mode));
            }
        }
        const int id = z.zone.id;
        if (!plain && cache.ex.lightColEnable && id >= 0 && id < 8 &&
            cache.ex.lightcolZoneIDs[static_cast<std::size_t>(id)]) {
            const Color lc = ClampMinMax(zc + record.lightColour);
            BlendColorWithAmount(zc, lc, cache.ex.lightcolAmount,
                                 ZoneBlendModeNameId(cache.ex.lightColBlend));
        }
    }
    za *= record.opacity;
    zc = zc * (Color(1.0f, 1.0f, 1.0f) - record.baseTransparency);
    // The reflection colour already carries the amount, so it acts twice.
    if (!plain && user.UseReflection() && record.reflection)
        BlendColorWithAmount(zc, record.reflectionColour, cache.reflecAmount, AdditiveBlendNameId);
}

// Adds zone z's share to one user's colour, coverage and alpha, the user having weighed the
// zone at cw for colour and aw for alpha.
template <class User, class Zone>
void AddZoneShare(Zone& z, User& user, ToonShadeUser& entry, bool first, float cw, float aw) {
    constexpr bool plain = Zone::Plain;
    Color zc(0.0f, 0.0f, 0.0f);
    float za = 0.0f;
    float zb = 0.0f;
    const bool zoneAlpha = aw > 0.0f && user.UseZoneAlpha();
    const bool mapAlpha = zoneAlpha && user.UseZoneMapAlpha();
    if (cw > 0.0f || mapAlpha) {
        const ZoneColour& d = z.Colour();
        if (cw > 0.0f) ZoneColourFor(z, d, user, zc, za);
        if (mapAlpha) zb = d.map.a;
    }
    if (zoneAlpha && !mapAlpha) zb = user.UseStrokeAlpha() ? 0.0f : 1.0f;

    const bool strokeColour = cw > 0.0f && user.UseStrokeColor();
    const bool strokeAlpha = zoneAlpha && user.UseStrokeAlpha() && zb < 1.0f;
    const bool strokeOnly = !plain && first && z.in.cache.strokeOnly;
    if ((strokeColour || strokeAlpha) && (Zone::Unstroked || !z.zone.strokes)) {
        // No strokes composite to nothing: laid over the zone they change nothing, and the
        // stroke-only material keeps nothing of the zone.
        if (strokeOnly) {
            zc = Color(0.0f, 0.0f, 0.0f);
            zb = 0.0f;
        }
    } else if (strokeColour || strokeAlpha) {
        const AColor& st = z.Strokes(zc);
        if (strokeOnly) {
            // The material's own colour is the strokes alone, not premultiplied.
            if (st.a <= 0.0f) {
                zc = Color(0.0f, 0.0f, 0.0f);
                zb = 0.0f;
            } else {
                zc = Color(st.r, st.g, st.b) / st.a;
                zb = st.a;
            }
        } else {
            if (strokeColour) {
                zc = zc * (1.0f - st.a) + Color(st.r, st.g, st.b);
                za += (1.0f - za) * st.a;
            }
            if (strokeAlpha) zb += (1.0f - zb) * st.a;
        }
    }

    entry.colour += zc * cw;
    entry.coverage += cw * za;
    entry.alpha += aw * zb;
}

// The material's own user keeps the interface's zone weights, each zone's weight as it is:
// its pass takes them straight from the list and never asks the node for its id.
static_assert(std::is_same_v<decltype(&Lnt4MtlOwnShadeUser::GetColorWeight),
                             decltype(&Lnt4MtlShadeUser::GetColorWeight)> &&
              std::is_same_v<decltype(&Lnt4MtlOwnShadeUser::GetAlphaWeight),
                             decltype(&Lnt4MtlShadeUser::GetAlphaWeight)>);

// Adds zone i of weight w to the material's own user; plainSample says whether the sample
// has none of the extras a plain zone leaves out.
inline void AddOwnShare(const ZoneSampleInputs& in, Lnt4MtlOwnShadeUser& own, ToonShadeUser& entry,
                        bool plainSample, int i, float w) {
    const ZoneInUse& zone = in.cache.zones.Entries()[static_cast<std::size_t>(i)];
    // The map is looked at as shading finds it, like GetZoneColor does.
    if (plainSample && zone.plain && !(zone.mapEnable && zone.zone->ColorMap())) {
        if (zone.strokes) {
            PlainZoneForOneUser<true> z{in, zone, i};
            AddZoneShare(z, own, entry, true, w, w);
        } else {
            PlainZoneForOneUser<false> z{in, zone, i};
            AddZoneShare(z, own, entry, true, w, w);
        }
    } else {
        ZoneForOneUser z{in, zone, i};
        AddZoneShare(z, own, entry, true, w, w);
    }
}

bool PlainSample(const ZoneSampleInputs& in) {
    return !in.overrideColours && !in.cache.ex.lightColEnable && !in.record.reflection &&
           !in.cache.strokeOnly;
}

void AddOwnShares(const ZoneSampleInputs& in, Lnt4MtlOwnShadeUser& own, ToonShadeUser& entry,
                  Lnt4ZoneIllumParams_Variable& zones) {
    const float* weights = zones.GetWeights();
    const bool plainSample = PlainSample(in);
    for (const int i : zones.Counted()) {
        // A zone of weight 0 adds exactly nothing: no colour, map or stroke is looked at.
        const float w = weights[i];
        if (w == 0.0f) continue;
        AddOwnShare(in, own, entry, plainSample, i, w);
    }
}

// A user's answers about the zones, asked once per sample instead of once per zone: a
// user answers from its settings, which hold while a frame renders.
// No defaults: a sample fills only its users' entries of a list sized for the most.
struct ZoneAnswers {
    bool zoneColor, zoneAlpha, zoneMapColor, zoneMapAlpha;
    bool reflection, strokeColor, strokeAlpha;

    static ZoneAnswers Of(Lnt4MtlShadeUser& user) {
        return {user.UseZoneColor(),    user.UseZoneAlpha(),  user.UseZoneMapColor(),
                user.UseZoneMapAlpha(), user.UseReflection(), user.UseStrokeColor(),
                user.UseStrokeAlpha()};
    }
    bool UseZoneColor() const { return zoneColor; }
    bool UseZoneAlpha() const { return zoneAlpha; }
    bool UseZoneMapColor() const { return zoneMapColor; }
    bool UseZoneMapAlpha() const { return zoneMapAlpha; }
    bool UseReflection() const { return reflection; }
    bool UseStrokeColor() const { return strokeColor; }
    bool UseStrokeAlpha() const { return strokeAlpha; }
};

void AddUserShares(const ZoneSampleInputs& in, ToonShadeRecord& record,
                   Lnt4ZoneIllumParams_Variable& zones) {
    ShadeContext& sc = in.sc;
    const int gid = sc.out.gbufId;
    const int oid = record.nodeId ? *record.nodeId : NodeGBufferId(sc);
    const int n = zones.Count();
    const float* weights = zones.GetWeights();
    const int* ids = zones.GetZoneIds();
    const std::span<const ZoneInUse> inUse = in.cache.zones.Entries();
    std::array<ZoneAnswers, ToonShadeUsers::Capacity> answers;
    for (std::size_t u = 0; u < record.users.size(); ++u)
        answers[u] = ZoneAnswers::Of(*record.users[u].user);
    for (int i = 0; i < n; ++i) {
        ZoneForUsers z{in, inUse[static_cast<std::size_t>(i)], i, {}, {}};
        for (std::size_t u = 0; u < record.users.size(); ++u) {
            ToonShadeUser& entry = record.users[u];
            Lnt4MtlShadeUser& user = *entry.user;
            const float cw = user.GetColorWeight(gid, oid, i, n, weights, ids);
            const float aw = user.GetAlphaWeight(gid, oid, i, n, weights, ids);
            AddZoneShare(z, answers[u], entry, u == 0, cw, aw);
        }
    }
}

// The material's own user in a sample whose window only the pair's two zones reach: every
// other zone weighs exactly 0, which leaves the full pass's sums and order as they are.
[[gnu::noinline, gnu::flatten]] void AddPairShares(const ZoneSampleInputs& in,
                                                   Lnt4MtlOwnShadeUser& own, ToonShadeUser& entry,
                                                   const ZoneWindow& window,
                                                   const ZonePairSpan& pair) {
    const std::span<const ZoneInUse> inUse = in.cache.zones.Entries();
    const int index[2] = {pair.first, pair.second};
    float weights[2];
    float sum = 0.0f;
    for (int k = 0; k < 2; ++k) {
        const ZoneTrapezoid& t = inUse[static_cast<std::size_t>(index[k])].trapezoid;
        const float w = window.filter ? window.Weight<true>(t) : window.Weight<false>(t);
        weights[k] = w;
        sum += w;
    }
    // The counted list is the two, one or neither of them: its size known here unrolls the
    // normalisation.
    static constexpr int both[2] = {0, 1};
    const bool first = weights[0] != 0.0f, second = weights[1] != 0.0f;
    if (first && second)
        NormaliseWeights(weights, std::span<const int, 2>(both), sum);
    else if (first || second)
        NormaliseWeights(weights, std::span<const int, 1>(both + (first ? 0 : 1), 1), sum);
    const bool plainSample = PlainSample(in);
    for (int k = 0; k < 2; ++k)
        if (weights[k] != 0.0f) AddOwnShare(in, own, entry, plainSample, index[k], weights[k]);
}

// The material's own user in a sample whose window one zone under strokes alone reaches, at
// weight 1: the zone's whole pass is built into this one call, where the strokes' work would
// otherwise pay for a second.
[[gnu::noinline, gnu::flatten]] void AddLoneShare(const ZoneSampleInputs& in,
                                                  Lnt4MtlOwnShadeUser& own, ToonShadeUser& entry,
                                                  int index) {
    AddOwnShare(in, own, entry, PlainSample(in), index, 1.0f);
}

// Lets sc's caches of every zone's enabled strokes go, zone by zone in order.
void TossStrokeCaches(const ToonMtlCache& cache, ShadeContext& sc) {
    for (Texmap* stroke : cache.zones.Strokes())
        sc.TossCache(stroke);
}

// The pass of a sample that no lone stretch serves: kept out of line, so that the usual
// sample does not pay for the stack this one needs.
[[gnu::noinline]] void ComputeZoneWeightsInFull(const ZoneSampleInputs& in, ToonShadeRecord& record,
                                                const ZoneWindow& window,
                                                Lnt4ZoneIllumParams_Variable& zones) {
    ComputeWeights(in.cache, window, zones);
    if (record.users.size() == 1 && record.users[0].user == record.ownUser)
        AddOwnShares(in, *record.ownUser, record.users[0], zones);
    else
        AddUserShares(in, record, zones);
    TossStrokeCaches(in.cache, in.sc);
}

}  // namespace

void ComputeZoneWeights(const ToonMtlCache& cache, ShadeContext& sc, ToonShadeRecord& record,
                        Lnt4ZoneIllumParams_Variable& zones) {
    ComputeZoneWeights(cache, sc, record, zones,
                       GetDisplayOverride().renderSwitch && !sc.InMtlEditor());
}

void ComputeZoneWeights(const ToonMtlCache& cache, ShadeContext& sc, ToonShadeRecord& record,
                        Lnt4ZoneIllumParams_Variable& zones, bool overrideColours) {
    const ZoneSampleInputs in{cache, sc, record, overrideColours};
    const ZoneWindow window(cache, record);
    // Without material render elements the material is the only user: its own answers are
    // then called directly, and with one zone or a pair alone in its window it needs no lists.
    if (record.users.size() != 1 || record.users[0].user != record.ownUser) {
        ComputeZoneWeightsInFull(in, record, window, zones);
        return;
    }
    if (const LoneZoneSpan* lone = cache.zones.FindLoneSpan(window.p1, window.p2)) {
        // Weight 1, but for an empty filter window.
        if (!window.filter || window.p1 < window.p2) {
            // A zone without strokes keeps its short pass as one call from here.
            if (cache.zones.Entries()[static_cast<std::size_t>(lone->index)].strokes)
                AddLoneShare(in, *record.ownUser, record.users[0], lone->index);
            else
                AddOwnShare(in, *record.ownUser, record.users[0], PlainSample(in), lone->index,
                            1.0f);
        }
    } else if (const ZonePairSpan* pair = cache.zones.FindPairSpan(window.p1, window.p2)) {
        AddPairShares(in, *record.ownUser, record.users[0], window, *pair);
    } else {
        ComputeZoneWeightsInFull(in, record, window, zones);
        return;
    }
    TossStrokeCaches(cache, sc);
}
