#include "material/toon_shading.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#include <imtl.h>
#include <inode.h>
#include <matrix3.h>
#include <maxapi.h>
#include <render.h>
#include <renderelements.h>

#include "frame/blend_color.h"
#include "frame/module_seams.h"
#include "frame/object_motion_detector.h"
#include "material/display_override.h"
#include "material/lnt4_mtl.h"
#include "material/lnt4_mtl_ex.h"
#include "material/lnt4_mtl_sc_variable.h"
#include "material/lnt4_mtl_shade_user.h"
#include "material/lnt4_mtl_shader.h"
#include "material/lnt4_ray_tracer.h"
#include "material/lnt4_zone.h"
#include "material/toon_color_math.h"
#include "material/toon_light_sum.h"
#include "material/toon_mtl_cache.h"
#include "material/zone_weights.h"

namespace {

constexpr float HighestSharpness = 0.99f;  // "hiSharp" 100

// Sub-maps of the advanced settings material.
constexpr int GradOffsetSubMap = 0;
constexpr int ShadowBlendSubMap = 1;
constexpr int SpecificTranspSubMap = 2;

Color Rgb(const AColor& c) {
    return {c.r, c.g, c.b};
}

Texmap* AdvancedMap(const ToonMtlCache& cache, int i) {
    return cache.advanced ? cache.advanced->GetSubTexmap(i) : nullptr;
}

bool BumpOn(const ToonMtlCache& cache) {
    return cache.bumpAmount != 0.0f && cache.bumpEnable && cache.bumpMap;
}

bool ReflectionOn(const ToonMtlCache& cache) {
    return cache.reflecMap && cache.reflecEnable && cache.reflecAmount > 0.0f;
}

bool StrokeAnimationOn(const ToonMtlCache& cache) {
    return cache.strokeAnimationEnable && cache.strokeAnimationInterval > 0;
}

// The bump map's perturbation of the normal, or none when bump is off.
bool BumpPerturbation(const ToonMtlCache& cache, ShadeContext& sc, Point3& p) {
    if (!BumpOn(cache)) return false;
    p = cache.bumpMap->EvalNormalPerturb(sc) * cache.bumpAmount;
    if (sc.backFace) p = -p;
    return true;
}

int StrokeAnimationIndex(const ToonMtlCache& cache, ShadeContext& sc) {
    if (!StrokeAnimationOn(cache) || sc.InMtlEditor()) return 0;
    int frame = 0;
    if (cache.strokeAnimationMotionOnly) {
        // Without motion data for the node (none kept this frame) the counter is 0.
        const ObjectMotionDetectorList& detectors = GetObjectMotionDetectors();
        const int id = sc.NodeID();
        if (id >= 0 && static_cast<std::size_t>(id) < detectors.size() &&
            detectors[static_cast<std::size_t>(id)])
            frame = GetObjectMotionCount(detectors, id);
    } else {
        frame = static_cast<int>(
            static_cast<double>(GetFrameRate()) * sc.CurTime() / TIME_TICKSPERSEC + 0.5);
    }
    return frame / cache.strokeAnimationInterval;
}

// The Basic Material's colour and transparency in the record. Kept inline (as the plain
// finish below) now that the whole sample is one function, which the compiler would
// otherwise split up again.
[[gnu::always_inline]] inline void RecordBase(const ShadeContext& sc, ToonShadeRecord& record) {
    const Color t = sc.out.t;
    record.baseTransparency = t;
    const Color& c = sc.out.c;
    // An opaque base, the usual one, divides by 1 and stays as it is. Its channels are
    // tested as bits: 0 and -0 alike have no bit but the sign.
    const auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    if (((bits(t.r) | bits(t.g) | bits(t.b)) & 0x7fffffffu) == 0) {
        record.baseColour = c;
        record.opacity = 1.0f;
        return;
    }
    record.baseColour =
        Color(t.r != 1.0f ? c.r / (1.0f - t.r) : c.r, t.g != 1.0f ? c.g / (1.0f - t.g) : c.g,
              t.b != 1.0f ? c.b / (1.0f - t.b) : c.b);
    record.opacity = std::clamp(1.0f - ColorMean(t), 0.0f, 1.0f);
}

Point3 HighlightNormal(const ToonMtlCache& cache, ShadeContext& sc, bool inEditor,
                       const Point3& unbumped, const Point3& bumped) {
    if (!inEditor && cache.hiMapChannelEnable) {
        Point3 n = Normalize(sc.VectorFrom(sc.UVW(cache.hiMapChannel), REF_OBJECT));
        Point3 p;
        if (!cache.bumpHiDisable && BumpPerturbation(cache, sc, p)) n = Normalize(n + p);
        return n;
    }
    return cache.bumpHiDisable ? unbumped : bumped;
}

void RecordReflection(const ToonMtlCache& cache, ShadeContext& sc, ToonShadeRecord& record) {
    record.reflectionColour = Color(0.0f, 0.0f, 0.0f);
    record.reflection = false;
    if (!ReflectionOn(cache)) return;
    Texmap* map = cache.reflecMap;
    AColor c;
    if (map->HandleOwnViewPerturb()) {
        sc.TossCache(map);
        c = map->EvalColor(sc);
    } else {
        c = sc.EvalEnvironMap(map, sc.ReflectVector());
    }
    record.reflection = true;
    record.reflectionColour = Rgb(c) * (c.a * cache.reflecAmount);
}

inline float HighlightIntensity(const ToonHighlightShape& shape, float specular) {
    const float s = std::min(specular, 1.0f);
    if (s >= shape.top) return s;
    const float w = shape.halfWidth;
    const float x = s - shape.half;
    if (x > w) return shape.top;
    if (x <= -w || w == 0.0f) return 0.0f;
    const float xr = x / w;
    const float k = shape.k;
    const float q = xr > 0.0f ? 1.0f - (1.0f - xr) * (1.0f - xr) : (xr + 1.0f) * (xr + 1.0f) - 1.0f;
    return (q * k + (1.0f - k) * xr + 1.0f) * shape.half;
}

// The highlight colour and intensity as the users blend them.
struct HighlightLayer {
    Color colour;
    float h = 0.0f;
    int modeId = 0;
};

HighlightLayer Highlight(const ToonMtlCache& cache, ShadeContext& sc, float specular,
                         bool overrideColours) {
    HighlightLayer layer;
    layer.h = cache.highlight.planned ? HighlightIntensity(cache.highlight, specular)
                                      : ToonHighlightIntensity(cache, specular);
    if (overrideColours) {
        layer.colour = GetDisplayOverride().hiColor;
        layer.modeId = BlendModeNameIds[0];
        return layer;
    }
    layer.colour = cache.hiColor;
    layer.modeId =
        cache.highlight.planned ? cache.highlight.modeId : ZoneBlendModeNameId(cache.hiBlend);
    layer.h *= cache.hiAlpha;
    if (layer.h > 0.0f && cache.hiMapEnable && cache.hiMap) {
        const AColor m = cache.hiMap->EvalColor(sc);
        const float o = cache.hiMapOpacity * 0.01f;
        layer.colour = layer.colour * (1.0f - m.a * o) + Rgb(m) * o;
    }
    return layer;
}

Color ShadowColour(const ToonMtlCache& cache, ShadeContext& sc, float amount) {
    Color sh = cache.ex.sblendColor;
    if (amount <= 0.0f || !cache.ex.sblendMapEnable) return sh;
    if (Texmap* map = AdvancedMap(cache, ShadowBlendSubMap)) {
        const AColor m = map->EvalColor(sc);
        const float a = cache.ex.sblendMapOpacity;
        sh = sh * (1.0f - m.a * a) + Rgb(m) * a;
    }
    return sh;
}

// Shadow blend over colour C of coverage A, which stays premultiplied.
void BlendShadow(const ToonMtlCache& cache, Color& C, float A, const Color& sh, float S) {
    if (S <= 0.0f || A <= 0.0f) return;
    const int modeId = ZoneBlendModeNameId(cache.ex.sblendMode);
    if (A >= 1.0f) {
        BlendColorWithAmount(C, sh, S, modeId);
    } else if (cache.ex.sblendMode == 0) {
        C += (sh * A - C) * S;
    } else {
        C = C / A;
        BlendColorWithAmount(C, sh, S, modeId);
        C *= A;
    }
}

template <class User>
void WriteMaterialOutput(const ToonMtlCache& cache, ShadeContext& sc, ToonShadeRecord& record,
                         ToonShadeUser& entry, User& user, const Color& C, float h) {
    ShadeOutput& out = sc.out;
    out.t = record.baseTransparency;
    if (user.UseHighlightAlpha()) out.t *= 1.0f - h;
    const float B = entry.alpha;
    if (B >= 1.0f) {
        out.c = C;
    } else {
        out.t = Color(1.0f, 1.0f, 1.0f) - (Color(1.0f, 1.0f, 1.0f) - out.t) * B;
        out.c = C * B;
    }
    if (cache.strokeOnly && cache.strokeRemoveHidden) RemoveHiddenSurface(record.material, sc);
}

// The render elements of sc's render that want this sample, after the material itself.
void AddElementUsers(ShadeContext& sc, ToonShadeRecord& record) {
    RenderGlobalContext* gc = sc.globContext;
    const int count = sc.out.NElementVals();
    if (!gc || count <= 0) return;
    const int nodeId = NodeGBufferId(sc);
    record.nodeId = nodeId;
    for (int i = 0; i < count; ++i) {
        IRenderElement* element = gc->GetRenderElement(i);
        Lnt4MtlShadeUser* user = GetMtlShadeUser(element);
        if (!user || !user->IsTarget(sc.out.gbufId, nodeId)) continue;
        auto* maxElement = dynamic_cast<MaxRenderElement*>(element);
        const int index =
            maxElement && maxElement->ShadeOutputIndex() >= 0 ? maxElement->ShadeOutputIndex() : i;
        record.users.emplace_back(user, index);
    }
}

// The layers laid over every user's zone colour.
struct UserLayers {
    const HighlightLayer& highlight;
    const Color& shadowColour;
    float shadowAmount;
};

// Highlight, shadow blend and background over one user's zone colour, written to the
// material's output (the first user) or to the user's render element. User is the user's
// static type: the material's own user is final, so its answers need no virtual call.
template <class User>
void FinishUser(const ToonMtlCache& cache, ShadeContext& sc, ToonShadeRecord& record,
                ToonShadeUser& entry, User& user, const UserLayers& layers, bool first) {
    const float h = layers.highlight.h;
    Color C = entry.colour;
    float A = entry.coverage;
    if (user.UseHighlightColor()) {
        BlendColorWithAmount(C, layers.highlight.colour, h, layers.highlight.modeId);
        A += (1.0f - A) * h;
    }
    BlendShadow(cache, C, A, layers.shadowColour, layers.shadowAmount);
    if (A < 1.0f && user.UseBackgroundColor()) C += user.GetBackgroundColor() * (1.0f - A);

    if (first) {
        WriteMaterialOutput(cache, sc, record, entry, user, C, h);
    } else {
        float B = entry.alpha;
        if (user.UseHighlightAlpha()) B = 1.0f - (1.0f - h) * (1.0f - B);
        sc.out.SetElementVal(entry.elementIndex, AColor(C, B));
    }
}

// FinishUser for the material as the sample's only user when the highlight's plan allows
// the plain finish: the same arithmetic, without the layers.
[[gnu::always_inline]] inline void FinishPlainSample(const ToonMtlCache& cache, ShadeContext& sc,
                                                     const ToonShadeRecord& record,
                                                     float specular) {
    const float h = HighlightIntensity(cache.highlight, specular) * cache.hiAlpha;
    const ToonShadeUser& entry = record.users[0];
    Color C = entry.colour;
    if (h != 0.0f) C += (cache.hiColor - C) * h;
    ShadeOutput& out = sc.out;
    const Color t = record.baseTransparency * (1.0f - h);
    const float B = entry.alpha;
    if (B >= 1.0f) {
        out.t = t;
        out.c = C;
    } else {
        out.t = Color(1.0f, 1.0f, 1.0f) - (Color(1.0f, 1.0f, 1.0f) - t) * B;
        out.c = C * B;
    }
}

// Highlight, shadow blend and background over every user's zone colour.
[[gnu::noinline]] void FinishUsers(const ToonMtlCache& cache, ShadeContext& sc,
                                   ToonShadeRecord& record, const ToonLighting& lighting,
                                   bool overrideColours) {
    const HighlightLayer highlight = Highlight(cache, sc, lighting.highlight, overrideColours);
    const float shadowAmount =
        cache.ex.sblendEnable ? lighting.shadow * cache.ex.sblendAmount : 0.0f;
    // Without a shadow amount the blend lays nothing, so its colour is not looked at.
    const Color shadowColour =
        shadowAmount <= 0.0f ? Color() : ShadowColour(cache, sc, shadowAmount);

    const UserLayers layers{highlight, shadowColour, shadowAmount};
    if (record.users.size() == 1 && record.users[0].user == record.ownUser) {
        FinishUser(cache, sc, record, record.users[0], *record.ownUser, layers, true);
    } else {
        for (std::size_t u = 0; u < record.users.size(); ++u)
            FinishUser(cache, sc, record, record.users[u], *record.users[u].user, layers, u == 0);
    }
}

// The tracer's four questions, answered from this frame's table for sc's render.
void TraceSpecificTransparency(const SpecificTranspTable& table, const ToonMtlCache& cache,
                               ShadeContext& sc, Lnt4RayTracer& tracer) {
    TraceMaterialTransparency(
        tracer, sc, AdvancedMap(cache, SpecificTranspSubMap), cache.ex.specificTranspMapAmount,
        [&table](int object) { return SpecificTranspObjectFilter(table, object); },
        [&table, &sc](int object, int face, bool back) {
            return SpecificTranspGatherFilter(table, sc, object, face, back);
        },
        [&table, &sc](int object, int face, bool back) {
            return SpecificTranspOccluderFilter(table, sc, object, face, back);
        },
        [&table, &sc](int object, int face, bool back) {
            return SpecificTranspHitWeight(table, sc, object, face, back);
        });
}

// The sub-material of a multi-material Basic Material that shades sc's material id, when
// it is another toon material; none otherwise.
Mtl* DelegateToonMaterial(const ToonMtlCache& cache, Mtl& basic, ShadeContext& sc) {
    if (!cache.plan.basicIsMulti || !basic.IsMultiMtl()) return nullptr;
    int index = sc.mtlNum;
    const int count = basic.NumSubMtls();
    if (sc.InMtlEditor() && count > 0) index = ((index % count) + count) % count;
    Mtl* sub = basic.GetSubMtl(index);
    return sub && sub->SuperClassID() == MATERIAL_CLASS_ID &&
                   sub->ClassID() == GetLnt4MtlDesc()->ClassID()
               ? sub
               : nullptr;
}

// LightSample with the channels ch, which the highlight maps may have changed.
[[gnu::always_inline]] inline ToonLighting LightChannels(
    const ToonMtlCache& cache, const Lnt4MtlShader& shader, ShadeContext& sc,
    const ToonIllumChannels& ch, const Point3& normal, const Point3* hiNormal,
    const LightAnswers* known) {
    sc.SetIOR(1.5f);

    const BOOL shadow = sc.shadow;
    const bool shadowBlend = cache.ex.sblendEnable != 0;
    // With the shadow blend, shadows enter as a blend, not as darker lighting.
    if (shadow && shadowBlend) sc.shadow = FALSE;

    const ToonSampleLight lights = IlluminateToonSample(
        shader, sc, ch, known, normal, hiNormal, cache.plan.zoneFilter,
        cache.plan.unitLightStrengths ? nullptr : SpecificLightsOf(shader.AdvancedMaterial()));
    ToonLighting lighting;
    lighting.position = lights.lightLevel;
    lighting.filterWidth = lights.lightSum;
    lighting.highlight = lights.highlight;

    if (shadow && shadowBlend) {
        sc.shadow = TRUE;
        Color scratch;
        const float ratio = ShadowRatio(sc, scratch, cache.advanced);
        lighting.shadow = std::max(1.0f - ratio, 0.0f);
        sc.shadow = FALSE;
    }

    if (cache.ex.lightColEnable && cache.ex.lightcolAmount > 0.0f) {
        // The attenuation of a new record is 1.
        Color lc = lights.diffuse + sc.ambientLight;
        if (cache.ex.lightColRelpaceEnable) {
            const float m = ColorMean(lc);
            lc += (cache.ex.lightColRelpaceColor * m - lc) * cache.ex.lightColReplaceAmount;
        }
        const float m = ColorMean(lc);
        lighting.lightColour = lc - Color(m, m, m);
    }
    sc.shadow = shadow;
    return lighting;
}

// LightSample with the highlight maps' level and glossiness at sc; out of line, so that
// the usual sample keeps no room for a copy of the channels.
ToonLighting MappedLightSample(const ToonMtlCache& cache, const Lnt4MtlShader& shader,
                               ShadeContext& sc, const Point3& normal, const Point3* hiNormal,
                               const LightAnswers* known) {
    ToonIllumChannels ch = shader.ToonChannels();
    if (cache.hiLevelMap) ch.specularLevel = cache.hiLevelMap->EvalMono(sc);
    if (cache.hiGlossMap) ch.glossiness = cache.hiGlossMap->EvalMono(sc);
    return LightChannels(cache, shader, sc, ch, normal, hiNormal, known);
}

// ComputeToonLighting with sc's normal as the caller knows it; no hiNormal: the highlight is
// lit with that normal. Of the shader's illumination parameters only the channels and outputs
// the toon lighting reads are made: the rest would be filled and cleared for every sample and
// never read. Inline in ShadeToon, which calls it for every sample: the normals and the
// record it hands over then stay where ShadeToon has them.
[[gnu::always_inline]] inline ToonLighting LightSample(const ToonMtlCache& cache,
                                                       const Lnt4MtlShader& shader,
                                                       ShadeContext& sc, const Point3& normal,
                                                       const Point3* hiNormal,
                                                       const LightAnswers* known) {
    if (cache.plan.highlightMaps && sc.doMaps && (cache.hiLevelMap || cache.hiGlossMap))
        return MappedLightSample(cache, shader, sc, normal, hiNormal, known);
    return LightChannels(cache, shader, sc, shader.ToonChannels(), normal, hiNormal, known);
}

}  // namespace

int NodeGBufferId(ShadeContext& sc) {
    INode* node = sc.Node();
    return node ? static_cast<int>(node->GetGBufID()) : -1;
}

Lnt4MtlShadeUser* GetMtlShadeUser(IRenderElement* element) {
    if (!element || !(element->ClassID() == GetLnt4MtlRendElemDesc()->ClassID())) return nullptr;
    return static_cast<Lnt4MtlShadeUser*>(element->GetInterface(LNT4_MTL_SHADE_USER_INTERFACE));
}

ToonSamplePlan PlanToonSamples(const ToonMtlCache& cache) {
    ToonSamplePlan plan;
    // The Basic Material is the cache's own pointer, so it cannot change without an update.
    plan.basicIsMulti = cache.basicMtl && cache.basicMtl->IsMultiMtl();
    plan.zoneFilter = cache.ex.zoneAntiIntensity != 0.0f;
    plan.highlightMaps = cache.hiLevelMap || cache.hiGlossMap;
    // The update hands cache.advanced to the internal shader.
    plan.unitLightStrengths = !cache.advanced || !cache.ex.specificLightsEnable;
    plan.extras = BumpOn(cache) || cache.hiMapChannelEnable || ReflectionOn(cache) ||
                  StrokeAnimationOn(cache) || cache.ex.gradOffsetEnable;
    return plan;
}

ToonHighlightShape PlanToonHighlight(const ToonMtlCache& cache) {
    ToonHighlightShape shape;
    shape.planned = true;
    const float level = cache.hiLevel;
    shape.top = level > 1.0f ? 1.0f : 1.0f - (1.0f - level) * (1.0f - level);
    shape.half = shape.top * 0.5f;
    const float u = 1.0f - cache.hiSharp;
    // Zone anti-aliasing keeps a narrow transition even at the highest sharpness.
    const bool hardEdge =
        std::abs(cache.hiSharp - HighestSharpness) < 1e-6f && cache.ex.zoneAntiIntensity == 0.0f;
    shape.halfWidth = hardEdge ? 0.0f : u * shape.half;
    shape.k = 1.0f - u * u * u;
    shape.modeId = ZoneBlendModeNameId(cache.hiBlend);
    shape.plainFinish = shape.modeId == NormalBlendNameId && !(cache.hiMapEnable && cache.hiMap) &&
                        !cache.ex.sblendEnable && !cache.strokeOnly;
    return shape;
}

float ToonHighlightIntensity(const ToonMtlCache& cache, float specular) {
    return HighlightIntensity(PlanToonHighlight(cache), specular);
}

ToonLighting ComputeToonLighting(const ToonMtlCache& cache, Lnt4MtlShader& shader, ShadeContext& sc,
                                 const Point3& hiNormal, const LightAnswers* known) {
    return LightSample(cache, shader, sc, sc.Normal(), &hiNormal, known);
}

namespace {

// The optional steps around the lights: stroke animation, bump, the highlight normal and
// reflection before (the lights then see the bumped normal), the gradation offset after. Whether
// sc's normal was bumped is left in bumped.
ToonLighting LightSampleWithExtras(const ToonMtlCache& cache, Lnt4MtlShader& shader,
                                   ShadeContext& sc, ToonShadeRecord& record,
                                   const Point3& unbumped, bool& bumped) {
    record.strokeAnimationIndex = StrokeAnimationIndex(cache, sc);
    Point3 normal = unbumped;
    Point3 p;
    bumped = BumpPerturbation(cache, sc, p);
    if (bumped) {
        sc.SetNormal(Normalize(unbumped + p));
        normal = sc.Normal();
    }
    const Point3 hiNormal = HighlightNormal(cache, sc, sc.InMtlEditor(), unbumped, normal);
    RecordReflection(cache, sc, record);
    ToonLighting lighting = LightSample(cache, shader, sc, normal, &hiNormal, record.lightAnswers);
    if (cache.ex.gradOffsetEnable) {
        if (Texmap* map = AdvancedMap(cache, GradOffsetSubMap))
            lighting.position +=
                (map->EvalMono(sc) + cache.ex.gradOffsetMapOffset) * cache.ex.gradOffsetAmount;
    }
    return lighting;
}

// ShadeToon's body; inline in ShadeToonMaterial, which runs it for every sample: one call
// and one stack frame fewer. With OwnFirst the caller made record.ownUser the first user.
template <bool OwnFirst>
[[gnu::always_inline]] inline void ShadeToonSample(const ToonMtlCache& cache, Lnt4MtlShader& shader,
                                                   ShadeContext& sc, ToonShadeRecord& record) {
    RecordBase(sc, record);

    const Point3 unbumped = sc.Normal();
    bool bumped = false;
    // Without the optional steps the highlight is lit with the shading normal, and the
    // record keeps its first stroke animation step and no reflection.
    const ToonLighting lighting =
        cache.plan.extras ? LightSampleWithExtras(cache, shader, sc, record, unbumped, bumped)
                          : LightSample(cache, shader, sc, unbumped, nullptr, record.lightAnswers);
    record.position = lighting.position;
    record.filterWidth = lighting.filterWidth;
    record.lightColour = lighting.lightColour;

    // The editor question is asked only while the override is on.
    const bool overrideColours = GetDisplayOverride().renderSwitch && !sc.InMtlEditor();
    Lnt4ZoneIllumParams_Variable zones;
    ComputeZoneWeights(cache, sc, record, zones, overrideColours);
    if (cache.highlight.plainFinish && !overrideColours && record.users.size() == 1 &&
        (OwnFirst || record.users[0].user == record.ownUser)) {
        FinishPlainSample(cache, sc, record, lighting.highlight);
        if (bumped) sc.SetNormal(unbumped);
        return;
    }
    FinishUsers(cache, sc, record, lighting, overrideColours);
    if (bumped) sc.SetNormal(unbumped);
}

}  // namespace

void ShadeToon(const ToonMtlCache& cache, Lnt4MtlShader& shader, ShadeContext& sc,
               ToonShadeRecord& record) {
    ShadeToonSample<false>(cache, shader, sc, record);
}

void RemoveHiddenSurface(Mtl* mtl, ShadeContext& sc) {
    RenderGlobalContext* gc = sc.globContext;
    if (!gc) return;
    INode* node = sc.Node();
    // The host's own requirements, not the toon material's answer about transparency.
    const bool atmosphere = gc->atmos && mtl && !(mtl->Mtl::Requirements(-1) & MTLREQ_NOATMOS) &&
                            node && node->ApplyAtmospherics();
    ShadeOutput& out = sc.out;
    Color bg, bgT;
    if (!atmosphere) {
        if (!gc->envMap) {
            sc.GetBGColor(bg, bgT, FALSE);
            out.c += bg * out.t;
        }
        return;
    }
    Color colour = out.c;
    if (!gc->envMap) {
        sc.GetBGColor(bg, bgT, FALSE);
        colour = bg;
    }
    Color trans = out.t;
    gc->atmos->Shade(sc, sc.P(), sc.V() * 100000000.0f, colour, trans, TRUE);
    if (gc->envMap)
        out.c = (Color(1.0f, 1.0f, 1.0f) - trans) * out.c + colour * out.t;
    else
        out.c += colour * out.t;
    out.t = trans;
}

void ShadeToonMaterial(Mtl& self, const ToonMtlCache& cache, Lnt4MtlShader* shader,
                       const SpecificTranspTable& transpTable, ShadeContext& sc) {
    Mtl* basic = cache.basicMtl;
    if (!basic) return;
    if (Mtl* delegate = DelegateToonMaterial(cache, *basic, sc)) {
        delegate->Shade(sc);
        return;
    }
    if (sc.mode == SCMODE_SHADOW || !shader) {
        basic->Shade(sc);
        return;
    }
    sc.SetGBufferID(static_cast<int>(self.GetGBufID()));

    const BOOL shadow = sc.shadow;
    // With the shadow blend the Basic Material is shaded unshadowed; the blend adds them.
    if (cache.ex.sblendEnable && shadow) sc.shadow = FALSE;
    LightAnswers answers;
    const bool answered = cache.shade != 1.0f;
    if (answered)
        ShadeWithVariable(*basic, sc, cache.shade, &answers);
    else
        basic->Shade(sc);
    sc.shadow = shadow;

    ToonShadeRecord record;
    record.material = &self;
    if (answered) record.lightAnswers = &answers;
    Lnt4MtlOwnShadeUser own(cache);
    record.users.emplace_back(&own);
    record.ownUser = &own;
    AddElementUsers(sc, record);
    ShadeToonSample<true>(cache, *shader, sc, record);

    // Only a frame with something to trace gives the thread a tracer over its scene.
    if (!transpTable.empty())
        TraceSpecificTransparency(transpTable, cache, sc,
                                  *GetThreadRayTracerHandler(GetRayTracerRegistry()));
}
