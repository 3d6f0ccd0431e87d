#include "material/zone_weights.h"

#include <algorithm>
#include <cmath>

#include "frame/blend_color.h"
#include "host/scene/inode.h"
#include "host/shade/shade_context.h"
#include "material/display_override.h"
#include "material/lnt4_mtl_shade_user.h"
#include "material/lnt4_zone.h"
#include "material/toon_color_math.h"
#include "material/toon_mtl_cache.h"

namespace {

constexpr int NormalModeId = 10050;
constexpr int AdditiveModeId = 10051;

void ComputeWeights(const ToonMtlCache& cache, const ToonShadeRecord& record,
                    Lnt4ZoneIllumParams_Variable& zones) {
    const std::vector<Lnt4Zone*>& inUse = cache.zones;
    const std::size_t n = inUse.size();
    zones.weights.assign(n, 0.0f);
    zones.zoneIds.assign(n, -1);
    const float a = cache.ex.zoneAntiIntensity;
    const bool filter = a != 0.0f;
    const float halfWidth = std::max(a * record.filterWidth, 0.0001f);
    float sum = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        zones.zoneIds[i] = inUse[i]->CachedID();
        zones.weights[i] =
            GetZoneWeight(inUse[i], record.position, filter, halfWidth,
                          i > 0 ? inUse[i - 1] : nullptr, i + 1 < n ? inUse[i + 1] : nullptr);
        sum += zones.weights[i];
    }
    if (sum <= 0.0f) return;
    float sum2 = 0.0f;
    for (float& w : zones.weights) {
        if (w > 0.0f) w /= sum;
        if (w != 0.0f) w = ZoneWeightCurve(ZoneWeightCurve(w));
        sum2 += w;
    }
    if (sum2 > 0.0f)
        for (float& w : zones.weights)
            if (w > 0.0f) w /= sum2;
}

// A zone's colour data, fetched at most once per sample on its first use.
struct ZoneColour {
    bool fetched = false;
    float amount = 0.0f;
    int mode = 0;
    Color colour;
    AColor map;  // premultiplied by the map opacity; alpha 0 where no map covers
};

// The strokes of one zone over one base colour; users with the same base share them.
struct ZoneStrokes {
    bool done = false;
    Color base;
    AColor strokes;
};

struct ZoneContext {
    const ToonMtlCache& cache;
    ShadeContext& sc;
    const ToonShadeRecord& record;
    const Lnt4Zone* zone;
    int index;
    bool overrideColours;
    ZoneColour data;
    ZoneStrokes strokes;

    const ZoneColour& Colour() {
        if (!data.fetched) {
            GetZoneColor(zone, sc, data.amount, data.mode, data.colour, data.map);
            data.fetched = true;
        }
        return data;
    }
    const AColor& Strokes(const Color& base) {
        if (!strokes.done || !(strokes.base == base)) {
            CompositeZoneStrokes(zone, strokes.strokes, base, record.opacity,
                                 record.strokeAnimationIndex, cache.strokeScaleFactor, sc);
            strokes.done = true;
            strokes.base = base;
        }
        return strokes.strokes;
    }
};

// The zone's colour and coverage for a user that takes the zone's colour.
// User is the shade user's static type: the material's own user is final, so its answers
// are known here instead of asked per zone and sample.
template <class User>
void ZoneColourFor(ZoneContext& z, User& user, Color& zc, float& za) {
    const ToonMtlCache& cache = z.cache;
    if (!user.UseZoneColor()) {
        const ZoneColour& d = z.Colour();
        if (user.UseZoneMapColor() && d.map.a > 0.0f) {
            zc = Color(d.map.r, d.map.g, d.map.b);
            za = d.map.a;
        }
    } else {
        zc = z.record.baseColour;
        za = 1.0f;
        const ZoneColour& d = z.Colour();
        if (d.amount > 0.0f) {
            if (z.overrideColours) {
                const auto& colours = GetDisplayOverride().zoneColors;
                BlendColorWithAmount(zc, colours[static_cast<std::size_t>(std::min(z.index, 3))],
                                     1.0f, NormalModeId);
            } else {
                Color c2 = d.colour;
                if (user.UseZoneMapColor() && d.map.a > 0.0f)
                    c2 = c2 * (1.0f - d.map.a) + Color(d.map.r, d.map.g, d.map.b);
                BlendColorWithAmount(zc, c2, d.amount, ZoneBlendModeNameId(d.mode));
            }
        }
        const int id = z.zone->CachedID();
        if (cache.ex.lightColEnable && id >= 0 && id < 8 &&
            cache.ex.lightcolZoneIDs[static_cast<std::size_t>(id)]) {
            const Color lc = ClampMinMax(zc + z.record.lightColour);
            BlendColorWithAmount(zc, lc, cache.ex.lightcolAmount,
                                 ZoneBlendModeNameId(cache.ex.lightColBlend));
        }
    }
    za *= z.record.opacity;
    zc = zc * (Color(1.0f, 1.0f, 1.0f) - z.record.baseTransparency);
    // The reflection colour already carries the amount, so it acts twice.
    if (user.UseReflection() && z.record.reflection)
        BlendColorWithAmount(zc, z.record.reflectionColour, cache.reflecAmount, AdditiveModeId);
}

// Adds zone z's share to one user's colour, coverage and alpha.
template <class User>
void AddZoneShare(ZoneContext& z, User& user, ToonShadeUser& entry, bool first, int gid, int oid,
                  int n, const float* weights, const int* ids) {
    const ToonMtlCache& cache = z.cache;
    const int i = z.index;
    const float cw = user.GetColorWeight(gid, oid, i, n, weights, ids);
    Color zc(0.0f, 0.0f, 0.0f);
    float za = 0.0f;
    if (cw > 0.0f) ZoneColourFor(z, user, zc, za);

    const float aw = user.GetAlphaWeight(gid, oid, i, n, weights, ids);
    float zb = 0.0f;
    const bool zoneAlpha = aw > 0.0f && user.UseZoneAlpha();
    if (zoneAlpha) {
        if (user.UseZoneMapAlpha())
            zb = z.Colour().map.a;
        else
            zb = user.UseStrokeAlpha() ? 0.0f : 1.0f;
    }

    const bool strokeColour = cw > 0.0f && user.UseStrokeColor();
    const bool strokeAlpha = zoneAlpha && user.UseStrokeAlpha() && zb < 1.0f;
    if (strokeColour || strokeAlpha) {
        const AColor st = z.Strokes(zc);
        if (first && cache.strokeOnly) {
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

}  // namespace

void ComputeZoneWeights(const ToonMtlCache& cache, ShadeContext& sc, ToonShadeRecord& record,
                        Lnt4ZoneIllumParams_Variable& zones) {
    const int gid = sc.out.gbufId;
    INode* node = sc.Node();
    const int oid = node ? static_cast<int>(node->GetGBufID()) : -1;
    ComputeWeights(cache, record, zones);
    const int n = zones.Count();
    const float* weights = zones.GetWeights();
    const int* ids = zones.GetZoneIds();
    const bool overrideColours = GetDisplayOverride().renderSwitch && !sc.InMtlEditor();
    // Without material render elements the material is the only user: its own answers are
    // then called directly.
    Lnt4MtlOwnShadeUser* own = record.users.size() == 1 && record.users[0].user == record.ownUser
                                   ? record.ownUser
                                   : nullptr;

    for (int i = 0; i < n; ++i) {
        ZoneContext z{cache,           sc, record, cache.zones[static_cast<std::size_t>(i)], i,
                      overrideColours, {}, {}};
        if (own) {
            // A zone of weight 0 adds exactly nothing to the own user: no colour, map or
            // stroke is looked at for it.
            if (weights[i] != 0.0f)
                AddZoneShare(z, *own, record.users[0], true, gid, oid, n, weights, ids);
            continue;
        }
        for (std::size_t u = 0; u < record.users.size(); ++u)
            AddZoneShare(z, *record.users[u].user, record.users[u], u == 0, gid, oid, n, weights,
                         ids);
    }
    for (Lnt4Zone* zone : cache.zones)
        if (!zone->EnabledStrokes().empty()) TossStrokeCaches(zone, sc);
}
