#pragma once
// The toon material's internal shader: it holds the standard shader parameters, fills the
// illumination parameters from them, and lights a shading point for the toon shading
// (ambient, diffuse and a shaped anisotropic highlight, and the shadow ratio). Only the
// toon material makes one; it is not in the class list.

#include <string>

#include <iReshade.h>
#include <shaders.h>

#include "frame/lnt4_class_desc.h"

class IParamBlock2;
class LightAnswers;
class Lnt4MtlEx;

class Lnt4MtlShaderClassDesc : public Lnt4ClassDesc {
public:
    Lnt4MtlShaderClassDesc();
    const MCHAR* ClassName() override { return L"Lnt4MtlShader"; }
    void* Create(BOOL loading) override;
};

Lnt4ClassDesc* GetLnt4MtlShaderDesc();

// What IlluminateToonLights answers for one shading point.
struct ToonLightResult {
    float lightLevel = 0.0f;  // mean of ambient plus diffuse, attenuated
    float lightSum = 0.0f;    // mean light colour over the diffuse lights, × |curvature|
    Point3 highlightNormal;   // in: the normal the highlight is lit with, camera space
    // in: the caller knows the highlight normal is the shading normal, so it is not compared
    bool highlightOnNormal = false;
};

// The channels of the shader's illumination parameters that the toon lighting reads, as
// GetIllumParams fills them (mono channels as their red component).
struct ToonIllumChannels {
    Color ambient;               // channel 0
    Color diffuse;               // channel 1
    Color specular;              // channel 2
    float specularLevel = 0.0f;  // channel 4
    float glossiness = 0.0f;     // channel 5
    float anisotropy = 0.0f;     // channel 6
    float orientation = 0.0f;    // channel 7
    // The highlight of a sample that no light adds one to: the mean of 0 × specular, which
    // is -0 or NaN for a negative or not finite channel. Made with the channels, as every
    // such sample would work it out alike.
    float unlitHighlight = 0.0f;
    bool operator==(const ToonIllumChannels&) const = default;
};

// unlitHighlight for the specular channel specular.
float UnlitHighlight(const Color& specular);

// The channels as ip holds them.
ToonIllumChannels ToonChannelsOf(const IllumParams& ip);

// The lighting outputs the toon shading reads: summed over the lights, then scaled by the
// ambient, diffuse and specular channels.
struct ToonIllumOutputs {
    Color ambient;
    Color diffuse;
    Color specular;
};

// The highlight's shape as the toon material pushes it before each update.
struct ToonHighlightValues {
    float diffraction = 0.0f;       // d = 1 - (1 - hiDiff %)²
    float diffractionRange = 0.0f;  // r = hiDiffRange %
    float sharpness = 0.0f;         // hiSharp × 0.0099; kept for the material
    float squash = 0.0f;            // q = 1 - (1 - hiSquash %)²
    // From the material's percentages.
    static ToonHighlightValues FromPercent(float hiDiff, float hiDiffRange, float hiSharp,
                                           float hiSquash);
};

// Final: the toon material's per-sample calls to it need no virtual dispatch.
class Lnt4MtlShader final : public Shader, public IReshading {
public:
    Lnt4MtlShader();
    ~Lnt4MtlShader() override;

    using Shader::GetInterface;
    void* GetInterface(ULONG id) override;
    void GetClassName(MSTR& s) override { s = L""; }
    SClass_ID SuperClassID() override { return SHADER_CLASS_ID; }
    Class_ID ClassID() override;
    void DeleteThis() override { delete this; }

    int NumSubs() override { return 1; }
    Animatable* SubAnim(int i) override;
    MSTR SubAnimName(int /*i*/) override { return MSTR(); }
    int NumParamBlocks() override { return 1; }
    IParamBlock2* GetParamBlock(int /*i*/) override { return block; }
    IParamBlock2* GetParamBlockByID(short id) override;
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override;
    void SetReference(int i, RefTargetHandle target) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    // The toon material makes its own shader.
    ReferenceTarget* Clone(RemapDir& /*remap*/) override { return nullptr; }

    // Caches the block at t (the locks the previous update cached apply to this one).
    void Update(TimeValue t, Interval& valid) override;
    ULONG GetRequirements(int subMtlNum) override;
    ULONG SupportStdParams() override;
    void GetIllumParams(ShadeContext& sc, IllumParams& ip) override;
    void AffectReflMap(ShadeContext& sc, IllumParams& ip, Color& rClr) override;
    // The toon material reads the outputs one by one, never their combination.
    void CombineComponents(ShadeContext& /*sc*/, IllumParams& /*ip*/) override {}
    int nTexChannelsSupported() override;
    std::wstring GetTexChannelName(int nTex) override;
    std::wstring GetTexChannelInternalName(int nTex) override;
    int ChannelType(int nTex) override;
    int StdIDToChannel(int stdID) override;
    void Reset() override;

    void SetLockDS(BOOL lock) override;
    void SetLockAD(BOOL lock) override;
    void SetLockADTex(BOOL lock) override;
    void SetSelfIllum(float v, TimeValue t) override;
    void SetSelfIllumClrOn(BOOL on) override;
    void SetSelfIllumClr(Color c, TimeValue t) override;
    void SetAmbientClr(Color c, TimeValue t) override;
    void SetDiffuseClr(Color c, TimeValue t) override;
    void SetSpecularClr(Color c, TimeValue t) override;
    void SetGlossiness(float v, TimeValue t) override;
    void SetSpecularLevel(float v, TimeValue t) override;
    BOOL GetLockDS() override { return cache.dsLock; }
    BOOL GetLockAD() override { return cache.adLock; }
    BOOL GetLockADTex() override { return cache.adTextureLock; }
    BOOL IsSelfIllumClrOn() override { return cache.useSelfIllumColor; }

    Color GetAmbientClr(int /*mtlNum*/, BOOL /*backFace*/) override { return cache.ambient; }
    Color GetDiffuseClr(int /*mtlNum*/, BOOL /*backFace*/) override { return cache.diffuse; }
    Color GetSpecularClr(int /*mtlNum*/, BOOL /*backFace*/) override { return cache.specular; }
    Color GetSelfIllumClr(int /*mtlNum*/, BOOL /*backFace*/) override {
        return cache.selfIllumColor;
    }
    float GetSelfIllum(int /*mtlNum*/, BOOL /*backFace*/) override { return cache.selfIllum; }
    float GetGlossiness(int /*mtlNum*/, BOOL /*backFace*/) override { return cache.glossiness; }
    float GetSpecularLevel(int /*mtlNum*/, BOOL /*backFace*/) override {
        return cache.specularLevel;
    }
    float GetSoftenLevel(int /*mtlNum*/, BOOL /*backFace*/) override { return 0.1f; }
    Color GetAmbientClr(TimeValue t) override;
    Color GetDiffuseClr(TimeValue t) override;
    Color GetSpecularClr(TimeValue t) override;
    Color GetSelfIllumClr(TimeValue t) override;
    float GetSelfIllum(TimeValue t) override;
    float GetGlossiness(TimeValue t) override;
    float GetSpecularLevel(TimeValue t) override;
    float GetSoftenLevel(TimeValue /*t*/) override { return 0.1f; }
    float EvalHiliteCurve2(float x, float y, int level = 0) override;

    // The channels GetIllumParams gives the toon lighting.
    const ToonIllumChannels& ToonChannels() const { return toonChannels; }

    void PreShade(ShadeContext& sc, IReshadeFragment* frag) override;
    void PostShade(ShadeContext& sc, IReshadeFragment* frag, int& nextTexIndex,
                   IllumParams* ip = nullptr) override;

    // Set by the toon material before each update; not stored.
    void SetHighlightValues(const ToonHighlightValues& v) { highlight = v; }
    const ToonHighlightValues& HighlightValues() const { return highlight; }
    // The advanced settings material (borrowed) or null.
    void SetAdvancedMaterial(Lnt4MtlEx* mtl) { advanced = mtl; }
    Lnt4MtlEx* AdvancedMaterial() const { return advanced; }

    // Cached diffuse level, anisotropy and orientation (fractions), for the material.
    float DiffuseLevel() const { return cache.diffuseLevel; }
    float Anisotropy() const { return cache.anisotropy; }
    float Orientation() const { return cache.orientation; }

private:
    struct Cache {
        int useSelfIllumColor = 0;
        int dsLock = 0;
        int adLock = 1;
        int adTextureLock = 1;
        Color ambient, diffuse, specular, selfIllumColor;  // each component 0..1
        float glossiness = 0.0f;                           // 0.0001..1
        float orientation = 0.0f;                          // -999.99..999.99
        float anisotropy = 0.0f;                           // 0..1
        float specularLevel = 0.0f;                        // 0..9.99
        float diffuseLevel = 0.0f;                         // 0..4
        float selfIllum = 0.0f;                            // 0..1
    };

    // Works the toon channels out from the cache; every change of the cache calls it.
    void CacheToonChannels();

    IParamBlock2* block = nullptr;  // reference 0
    Interval validity = NEVER;
    Cache cache;
    ToonIllumChannels toonChannels;  // from cache, made once for every sample that reads it
    ToonHighlightValues highlight;
    Lnt4MtlEx* advanced = nullptr;
};

// Accumulates every light of sc into ip's ambient, diffuse and specular outputs (the
// caller clears them) and fills the result. Render threads call it concurrently; it
// changes only sc's normal, and restores it. A light whose answer for sc's normal is
// known is not asked again.
void IlluminateToonLights(Lnt4MtlShader& shader, ShadeContext& sc, IllumParams& ip,
                          ToonLightResult& result, const LightAnswers* known = nullptr);
// The ratio of shadowed to unshadowed diffuse light at sc's point, 0..1 (1 when the
// point gets almost no light); out receives the shadowed diffuse light. sc's shadow
// switch is restored before return.
float ShadowRatio(ShadeContext& sc, Color& out, Lnt4MtlEx* advancedMaterial);

// The shaped highlight of one light; L may be bent towards the viewer and is written
// back. nl is the caller's N·L, or null to take it from the bent L.
float ShapedHighlight(const Lnt4MtlShader& shader, float glossiness, float anisotropy,
                      float orientation, const Point3& N, const Point3& V, Point3& L,
                      const Point3& T, const float* nl);

// The highlight graph's intensity at (x, y).
float EvalHighlightCurve(float x, float y, float level, float glossiness, float anisotropy);

// The unit tangent the anisotropy runs along: the object's local z, tilted slightly
// toward x, made perpendicular to sc's normal.
Point3 SurfaceTangent(ShadeContext& sc);

// v rotated counter-clockwise about the unit axis by angle radians.
Point3 RotateAroundAxis(const Point3& v, const Point3& axis, float angle);
