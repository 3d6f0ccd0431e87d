#pragma once
// The toon lighting's sum over a shading point's lights, shared by the internal shader's
// IlluminateToonLights and the toon shading's per-sample lighting. It is inline because
// the toon shading runs it for every sample: the usual sample, whose lights add no
// highlight, then costs no call of its own.

#include <cmath>

#include <geom.h>
#include <imtl.h>

#include "material/lnt4_mtl_ex.h"
#include "material/lnt4_mtl_sc_variable.h"
#include "material/lnt4_mtl_shader.h"
#include "material/toon_color_math.h"

// The advanced settings when their specific lights are on; none otherwise. The toon
// material's update rules them out once when they are off.
inline Lnt4MtlEx* SpecificLightsOf(Lnt4MtlEx* advanced) {
    return advanced && advanced->Values().specificLightsEnable ? advanced : nullptr;
}

// Strengths of sc's lights: the table of specificLights (as SpecificLightsOf answers)
// outside the material editor, otherwise 1.0 for every light.
class ToonLightStrengths {
public:
    ToonLightStrengths(ShadeContext& sc, Lnt4MtlEx* specificLights) {
        if (specificLights && !sc.InMtlEditor()) {
            specificLights->BuildLightStrengthTable(sc);
            table = specificLights;
        }
    }
    float Of(LightDesc* light) const { return table ? table->LightStrength(light) : 1.0f; }
    // c × the light's strength; without a table c stays as it is, as × 1.0 would leave it.
    void Scale(LightDesc* light, Color& c) const {
        if (table) c *= table->LightStrength(light);
    }

private:
    Lnt4MtlEx* table = nullptr;
};

inline float ToonLightHighlight(const Lnt4MtlShader& shader, const ToonIllumChannels& ch,
                                const Point3& N, const Point3& V, Point3 L, const Point3& T,
                                float nl, float k) {
    return ShapedHighlight(shader, ch.glossiness, ch.anisotropy, ch.orientation, N, V, L, T, &nl) *
           k * ch.specularLevel;
}

// Adds every light of sc to out, before the channels scale it, each by its strength from
// specificLights, and with lightSum the mean light colour of the diffuse lights to the
// result's light sum. Without Highlights the caller knows that no light adds one (specular
// is not allowed) and that the highlight normal is sc's, so no light is asked again for it.
template <bool Highlights>
[[gnu::always_inline]] inline void SumToonLights(const Lnt4MtlShader& shader, ShadeContext& sc,
                                                 const ToonIllumChannels& ch, ToonIllumOutputs& out,
                                                 ToonLightResult& result, const LightAnswers* known,
                                                 Point3 normal, bool lightSum,
                                                 Lnt4MtlEx* specificLights) {
    result.lightSum = 0.0f;
    const ToonLightStrengths strengths(sc, specificLights);
    const Point3 hiNormal = result.highlightNormal;
    const bool separate = Highlights && !result.highlightOnNormal && !(hiNormal == normal);
    const bool specularAllowed = Highlights && ch.specularLevel > 0.0f;
    // Only the highlight looks along the view.
    const Point3 view = specularAllowed ? sc.V() : Point3();
    bool haveTangent = false;
    Point3 tangent;

    // One light's answer at normal.
    auto add = [&](LightDesc& light, Color c, const Point3& dir, float nl, float k) {
        strengths.Scale(&light, c);
        if (light.ambientOnly) {
            out.ambient += c;
            return;
        }
        if (nl <= 0.0f) return;
        if (specularAllowed && !separate && light.affectSpecular) {
            if (!haveTangent) tangent = SurfaceTangent(sc), haveTangent = true;
            out.specular += c * ToonLightHighlight(shader, ch, normal, view, dir, tangent, nl, k);
        }
        if (light.affectDiffuse) {
            out.diffuse += c * k;
            if (lightSum) result.lightSum += (std::abs(c.r) + std::abs(c.g) + std::abs(c.b)) / 3.0f;
        }
    };

    for (int i = 0; i < sc.nLights; ++i) {
        LightDesc* light = sc.Light(i);
        if (!light) continue;
        if (const LightAnswer* a = known ? known->Find(i, light, normal, sc.shadow) : nullptr) {
            if (a->lit) add(*light, a->colour, a->dir, a->dotNL, a->diffuseCoef);
        } else {
            Point3 n = normal, dir;
            Color c;
            float nl = 0.0f, k = 0.0f;
            if (light->Illuminate(sc, n, c, dir, nl, k)) add(*light, c, dir, nl, k);
        }
        if (separate && !light->ambientOnly && light->affectSpecular) {
            sc.SetNormal(hiNormal);
            Point3 hn = hiNormal, dir;
            Color c;
            float nl = 0.0f, k = 0.0f;
            if (light->Illuminate(sc, hn, c, dir, nl, k) && nl > 0.0f && specularAllowed) {
                strengths.Scale(light, c);
                out.specular += c * ToonLightHighlight(shader, ch, hiNormal, view, dir,
                                                       SurfaceTangent(sc), nl, k);
            }
            sc.SetNormal(normal);
        }
    }
}

// The ambient and diffuse channels' share of the summed lights, the light level, and the
// light sum × |curvature|.
inline void FinishToonLightLevel(ShadeContext& sc, const ToonIllumChannels& ch, float attenuation,
                                 ToonIllumOutputs& out, ToonLightResult& result) {
    // The host's curvature first, so that no product has to be kept across its call.
    if (result.lightSum > 0.0f) result.lightSum *= std::abs(sc.Curve());
    out.ambient *= ch.ambient;
    out.diffuse *= ch.diffuse;
    // The host's transmission and reflection shading is left out: the toon material
    // reads neither output, and this shader has no reflection or refraction channel.
    result.lightLevel = ColorMean(out.ambient + out.diffuse) * attenuation;
}

// The channels' share of the summed lights, the light level, and the light sum × |curvature|.
inline void FinishToonLights(ShadeContext& sc, const ToonIllumChannels& ch, float attenuation,
                             ToonIllumOutputs& out, ToonLightResult& result) {
    FinishToonLightLevel(sc, ch, attenuation, out, result);
    out.specular *= ch.specular;
}

// What the toon shading reads of one sample's lights.
struct ToonSampleLight {
    float lightLevel = 0.0f;  // as ToonLightResult's, the attenuation taken as 1
    float lightSum = 0.0f;    // as ToonLightResult's; 0 unless asked for
    float highlight = 0.0f;   // mean of the specular output
    Color diffuse;            // the diffuse output
};

// What the toon shading reads of the finished outputs and result.
inline ToonSampleLight SampleLightOf(const ToonIllumOutputs& out, const ToonLightResult& result) {
    return {.lightLevel = result.lightLevel,
            .lightSum = result.lightSum,
            .highlight = ColorMean(out.specular),
            .diffuse = out.diffuse};
}

// IlluminateToonSample when a light may add a highlight.
ToonSampleLight IlluminateToonSampleWithHighlights(const Lnt4MtlShader& shader, ShadeContext& sc,
                                                   const ToonIllumChannels& ch,
                                                   const LightAnswers* known, Point3 normal,
                                                   const Point3* hiNormal, bool lightSum,
                                                   Lnt4MtlEx* specificLights);

// IlluminateToonLights with only the channels and outputs the toon shading reads, for a
// new record (outputs clear, attenuation 1) and a caller that has sc's normal at hand
// (taken by value: sc's normal changes while a separate highlight normal is lit). Without
// hiNormal the highlight is lit with normal. Without lightSum the light sum stays 0 and
// sc's curvature is not asked for. specificLights is as SpecificLightsOf answers for the
// shader's advanced settings.
// Inline in the per-sample lighting: the call and its record cost more than the loop.
[[gnu::always_inline]] inline ToonSampleLight IlluminateToonSample(
    const Lnt4MtlShader& shader, ShadeContext& sc, const ToonIllumChannels& ch,
    const LightAnswers* known, Point3 normal, const Point3* hiNormal, bool lightSum,
    Lnt4MtlEx* specificLights) {
    if (ch.specularLevel > 0.0f || (hiNormal && !(*hiNormal == normal)))
        return IlluminateToonSampleWithHighlights(shader, sc, ch, known, normal, hiNormal, lightSum,
                                                  specificLights);
    ToonIllumOutputs out;
    ToonLightResult result;
    result.highlightOnNormal = true;
    SumToonLights<false>(shader, sc, ch, out, result, known, normal, lightSum, specificLights);
    // No light added to the specular output: its mean is the channels' unlit highlight.
    FinishToonLightLevel(sc, ch, 1.0f, out, result);
    return {.lightLevel = result.lightLevel,
            .lightSum = result.lightSum,
            .highlight = ch.unlitHighlight,
            .diffuse = out.diffuse};
}
