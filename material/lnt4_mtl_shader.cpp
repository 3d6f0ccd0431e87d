/*
 * Implements the toon material's internal shader and the lighting helpers that material shares
 * with it. A static class descriptor and an auto-constructed block descriptor declare fifteen
 * parameters. The shader holds the block as reference 0, and Update reads it at a time into a
 * clamped Cache. CacheToonChannels then derives the ToonIllumChannels that GetIllumParams and the
 * per-sample lighting read. Setters write the cache, re-derive the channels where those depend on
 * the value, and write the block. ShadowRatio, ShapedHighlight and EvalHighlightCurve work out
 * shadow and highlight terms from their arguments and the highlight values the material pushes in.
 */
#include "material/lnt4_mtl_shader.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <imtl.h>
#include <iparamb2.h>
#include <matrix3.h>

#include "material/lnt4_mtl_ex.h"
#include "material/lnt4_mtl_sc_variable.h"
#include "material/toon_color_math.h"
#include "material/toon_light_sum.h"
#include "material/zw_polygon_ctrl.h"

namespace {

// Parameter ids of the single block. Each id is used both in the descriptor below and in every
// GetX and SetValue call, so renumbering changes which slot each accessor reaches.
enum ShaderParam : ParamID {
    ambient = 0,
    diffuse = 1,
    specular = 2,
    selfIllumColor = 3,
    diffuseLevel = 4,
    specularLevel = 5,
    selfIllumAmount = 6,
    glossiness = 7,
    anisotropy = 8,
    orientation = 9,
    unused = 10,
    adTextureLock = 11,
    adLock = 12,
    dsLock = 13,
    useSelfIllumColor = 14,
};

// The descriptor comes before its block descriptor, which registers itself with it.
Lnt4MtlShaderClassDesc shaderDesc;

// Expands to one animatable RGBA entry whose default is the grey (v, v, v). Ambient's 0 gives
// black and diffuse's 1 gives white.
#define SHADER_COLOR_PARAM(id, name, v)              \
    id, name, TYPE_RGBA, P_ANIMATABLE, 1, p_default, \
        Color(static_cast<float>(v), static_cast<float>(v), static_cast<float>(v)), p_end

// Default and range in percent; the block stores the default as a fraction.
#define SHADER_PERCENT_PARAM(id, name, v, low, high)                                              \
    id, name, TYPE_PCNT_FRAC, P_ANIMATABLE, 1, p_default, static_cast<float>((v)*0.01f), p_range, \
        static_cast<double>(static_cast<float>(low)),                                             \
        static_cast<double>(static_cast<float>(high)), p_end

// Switches are not animatable (flags 0) and store their default as int 0 or 1; Update reads them
// back with GetInt.
#define SHADER_SWITCH_PARAM(id, name, v) \
    id, name, TYPE_BOOL, 0, 1, p_default, static_cast<int>(v), p_end

// clang-format off
ParamBlockDesc2 shaderParamsDesc(
    0, L"shaderParameters", 0, &shaderDesc, P_AUTO_CONSTRUCT, 0,
    SHADER_COLOR_PARAM(ambient, L"ambient", 0.0f),
    SHADER_COLOR_PARAM(diffuse, L"diffuse", 1.0f),
    SHADER_COLOR_PARAM(specular, L"specular", 1.0f),
    SHADER_COLOR_PARAM(selfIllumColor, L"selfIllumColor", 0.0f),
    SHADER_PERCENT_PARAM(diffuseLevel, L"diffuseLevel", 100, 0, 400),
    SHADER_PERCENT_PARAM(specularLevel, L"specularLevel", 0, 0, 999),
    SHADER_PERCENT_PARAM(selfIllumAmount, L"selfIllumAmount", 0, 0, 100),
    SHADER_PERCENT_PARAM(glossiness, L"glossiness", 0, 0, 100),
    SHADER_PERCENT_PARAM(anisotropy, L"anisotropy", 0, 0, 100),
    SHADER_PERCENT_PARAM(orientation, L"orientation", 0, -99999, 99999),
    unused, L"unused", TYPE_INT, 0, 1, p_default, 0, p_range, 0, 16, p_end,
    SHADER_SWITCH_PARAM(adTextureLock, L"adTextureLock", 1),
    SHADER_SWITCH_PARAM(adLock, L"adLock", 1),
    SHADER_SWITCH_PARAM(dsLock, L"dsLock", 0),
    SHADER_SWITCH_PARAM(useSelfIllumColor, L"useSelfIllumColor", 1),
    p_end);
// clang-format on

constexpr int ChannelCount = 11;
// Indexed by texture channel number. GetTexChannelInternalName and ChannelType index this table
// and the next in step, so both must keep the same eleven entries in the same order.
const wchar_t* const channelNames[ChannelCount] = {
    L"ambientMap",       L"diffuseMap",    L"specularMap",   L"diffuseLevelMap",
    L"specularLevelMap", L"glossinessMap", L"anisotropyMap", L"orientationMap",
    L"selfIllumMap",     L"opacityMap",    L"filterMap"};
// Colour for ambient, diffuse and specular, mono for the four scalar maps, then colour for
// self-illumination, mono for opacity and colour for filter.
constexpr int channelTypes[ChannelCount] = {CLR_CHANNEL,  CLR_CHANNEL,  CLR_CHANNEL,  MONO_CHANNEL,
                                            MONO_CHANNEL, MONO_CHANNEL, MONO_CHANNEL, MONO_CHANNEL,
                                            CLR_CHANNEL,  MONO_CHANNEL, CLR_CHANNEL};
// Standard ids ambient .. displacement; no bump, reflection, refraction or displacement.
constexpr int stdIDToChannel[N_ID_CHANNELS] = {0, 1, 2, 5, 4, 8, 9, 10, -1, -1, -1, -1};

// What the shader asks of the host: phong-interpolated normals (MTLREQ_PHONG) and the
// host's requirement bit 18. The standard-parameter mask is answered whole.
constexpr ULONG ShaderRequirements = MTLREQ_PHONG | (1u << 18);
// Holds only while MTLREQ_PHONG is 0x400, so a different SDK value stops the build instead of
// silently changing what the shader requests.
static_assert(ShaderRequirements == 0x40400);
// SupportStdParams returns this mask as is, and GetIllumParams copies it into ip.stdParams.
constexpr ULONG ShaderStdParams = 0x1E2CFFE;

// Updates are not re-entrant; they run on the thread that updates materials.
bool updating = false;

// Adds one light's diffuse contribution, scaled by strength s, to three sums: out takes the light
// as it reaches the point, shadowed the light with shadows and unshadowed the light without them.
// A light exposing the components interface answers in one call; any other light is asked up to
// twice.
void AccumulateShadowedLight(ShadeContext& sc, LightDesc& light, float s, Color& out,
                             Color& shadowed, Color& unshadowed) {
    Point3 normal = sc.Normal();
    if (auto* components = static_cast<IIlluminationComponents*>(
            light.GetInterface(IID_IIlluminationComponents))) {
        IlluminateComponents record;
        // A failed Illuminate leaves all three sums untouched.
        if (!components->Illuminate(sc, normal, record)) return;
        // One attenuation for all three sums, without the shadow: the record's shadowed
        // colours already carry it, and counting it again would darken a penumbra by its
        // square.
        const float a = record.shapeAtten * record.distanceAtten * s;
        // The shadowed diffuse carries the shadow colour the light adds where it is
        // blocked; without it a tinted shadow would count as light.
        shadowed += (record.diffuseColor - record.shadowColor) * a;
        unshadowed += record.diffuseColorNS * a;
        // Where nothing shadows the point the unshadowed diffuse is the light's own;
        // elsewhere the shadowed one is.
        out += (record.finalColor == record.finalColorNS ? record.diffuseColorNS
                                                         : record.diffuseColor) *
               a;
        return;
    }
    Color c;
    Point3 dir;
    float nl = 0.0f, k = 0.0f;
    // Turning sc.shadow off gives the light's unshadowed value, and the switch is set back to TRUE
    // before the shadowed call. When shadows were off to begin with, the single call below feeds
    // unshadowed through the !sc.shadow branch.
    if (sc.shadow) {
        sc.shadow = FALSE;
        const BOOL lit = light.Illuminate(sc, normal, c, dir, nl, k);
        sc.shadow = TRUE;
        // When the unshadowed call adds nothing, the shadowed call is skipped as well.
        if (!lit || k <= 0.0f) return;
        unshadowed += c * (k * s);
    }
    if (light.Illuminate(sc, normal, c, dir, nl, k) && k > 0.0f) {
        const Color lit = c * (k * s);
        shadowed += lit;
        out += lit;
        if (!sc.shadow) unshadowed += lit;
    }
}

}  // namespace

Lnt4MtlShaderClassDesc::Lnt4MtlShaderClassDesc()
    : Lnt4ClassDesc({.internalName = L"Lnt4MtlShader",
                     .classId = Class_ID(0x54022257, 0x814271cd),
                     .superClassId = SHADER_CLASS_ID,
                     .isPublic = false}) {}

void* Lnt4MtlShaderClassDesc::Create(BOOL /*loading*/) {
    return CreateObject<Lnt4MtlShader>();
}

Lnt4ClassDesc* GetLnt4MtlShaderDesc() {
    return &shaderDesc;
}

// Diffraction and squash follow 1 - (1 - p)², which rises fast near 0 and flattens near 100 %.
// hiDiff 50 gives diff 0.5 and diffraction 0.75, while 100 gives 1. hiSharp 100 gives sharpness
// 0.99.
ToonHighlightValues ToonHighlightValues::FromPercent(float hiDiff, float hiDiffRange, float hiSharp,
                                                     float hiSquash) {
    const float diff = 1.0f - hiDiff * 0.01f;
    const float squash = 1.0f - hiSquash * 0.01f;
    return {.diffraction = 1.0f - diff * diff,
            .diffractionRange = hiDiffRange * 0.01f,
            .sharpness = hiSharp * 0.0099f,
            .squash = 1.0f - squash * squash};
}

// MakeAutoParamBlocks builds the P_AUTO_CONSTRUCT block, which arrives through SetReference(0).
// The channels are then derived from the Cache defaults, because no Update has read the block yet
// and validity is still NEVER.
Lnt4MtlShader::Lnt4MtlShader() {
    shaderDesc.MakeAutoParamBlocks(this);
    CacheToonChannels();
}

Lnt4MtlShader::~Lnt4MtlShader() {
    DeleteAllRefs();
}

// Answers IID_IRESHADING with this object's IReshading base; every other id falls through to
// Shader.
void* Lnt4MtlShader::GetInterface(ULONG id) {
    if (id == IID_IRESHADING) return static_cast<IReshading*>(this);
    return Shader::GetInterface(id);
}

Class_ID Lnt4MtlShader::ClassID() {
    return shaderDesc.ClassID();
}

Animatable* Lnt4MtlShader::SubAnim(int i) {
    return i == 0 ? block : nullptr;
}

// Null unless the block exists and carries the requested id; the descriptor gives it id 0.
IParamBlock2* Lnt4MtlShader::GetParamBlockByID(short id) {
    return block && block->ID() == id ? block : nullptr;
}

RefTargetHandle Lnt4MtlShader::GetReference(int i) {
    return i == 0 ? block : nullptr;
}

// block is assigned only here, both for the block's construction and for any replacement; indices
// other than 0 are ignored.
void Lnt4MtlShader::SetReference(int i, RefTargetHandle target) {
    if (i == 0) block = static_cast<IParamBlock2*>(target);
}

// Any change message sets validity to NEVER, so the next Update rereads every parameter. Only the
// block's own change refreshes the UI, and only for the parameter it last notified.
RefResult Lnt4MtlShader::NotifyRefChanged(const Interval& /*changeInt*/, RefTargetHandle hTarget,
                                          PartID& /*partID*/, RefMessage message,
                                          BOOL /*propagate*/) {
    if (message == REFMSG_CHANGE) {
        validity = NEVER;
        if (block && hTarget == block) shaderParamsDesc.InvalidateUI(block->LastNotifyParamID());
    }
    return REF_SUCCEED;
}

// Each Get call narrows validity to where its value holds, so validity ends as the intersection
// over every read. The Leave destructor resets updating on every way out of the function.
void Lnt4MtlShader::Update(TimeValue t, Interval& valid) {
    // A call that arrives while an update runs, or before the block exists, returns at once and
    // leaves valid unchanged.
    if (updating || !block) return;
    updating = true;
    struct Leave {
        ~Leave() { updating = false; }
    } leave;
    if (!validity.InInterval(t)) {
        // Reads start from FOREVER so that the intersection is formed only from this update's
        // values.
        validity = FOREVER;
        cache.diffuse = ClampMinMax(block->GetColor(diffuse, t, validity));
        // A lock cached by the previous update copies the diffuse colour into the block.
        const Color blockAmbient = block->GetColor(ambient, t, validity);
        // For example, adLock was 1 at the last update, diffuse is now (1,0,0) and the block's
        // ambient is (0,0,1). The block's ambient is then rewritten to (1,0,0) at t and cached as
        // that. The comparison is against the clamped diffuse.
        if (cache.adLock && blockAmbient != cache.diffuse) {
            block->SetValue(ambient, t, cache.diffuse);
            cache.ambient = cache.diffuse;
        } else {
            cache.ambient = ClampMinMax(blockAmbient);
        }
        const Color blockSpecular = block->GetColor(specular, t, validity);
        if (cache.dsLock && blockSpecular != cache.diffuse) {
            block->SetValue(specular, t, cache.diffuse);
            cache.specular = cache.diffuse;
        } else {
            cache.specular = ClampMinMax(blockSpecular);
        }
        cache.glossiness = std::clamp(block->GetFloat(glossiness, t, validity), 0.0001f, 1.0f);
        cache.anisotropy = std::clamp(block->GetFloat(anisotropy, t, validity), 0.0f, 1.0f);
        cache.orientation =
            std::clamp(block->GetFloat(orientation, t, validity), -999.99f, 999.99f);
        cache.specularLevel = std::clamp(block->GetFloat(specularLevel, t, validity), 0.0f, 9.99f);
        cache.diffuseLevel = std::clamp(block->GetFloat(diffuseLevel, t, validity), 0.0f, 4.0f);
        cache.selfIllum = std::clamp(block->GetFloat(selfIllumAmount, t, validity), 0.0f, 1.0f);
        cache.selfIllumColor = ClampMinMax(block->GetColor(selfIllumColor, t, validity));
        // The locks are read after the colours, so a lock change made at this update only governs
        // the block rewrite above on the next update. CacheToonChannels, however, applies the new
        // locks to the channels right away.
        cache.dsLock = block->GetInt(dsLock, t, validity);
        cache.adLock = block->GetInt(adLock, t, validity);
        cache.adTextureLock = block->GetInt(adTextureLock, t, validity);
        cache.useSelfIllumColor = block->GetInt(useSelfIllumColor, t, validity);
        CacheToonChannels();
    }
    valid &= validity;
}

ULONG Lnt4MtlShader::GetRequirements(int /*subMtlNum*/) {
    return ShaderRequirements;
}

ULONG Lnt4MtlShader::SupportStdParams() {
    return ShaderStdParams;
}

// Channels 3 and 8 come straight from the cache, the rest from toonChannels, so ambient and
// specular already follow the locks. Mono channels set only r, and g and b keep whatever ip held.
// Channel 7 carries orientation already scaled, so a cached 1.8 arrives as about 1.0.
void Lnt4MtlShader::GetIllumParams(ShadeContext& /*sc*/, IllumParams& ip) {
    ip.stdParams = SupportStdParams();
    const ToonIllumChannels& ch = toonChannels;
    ip.channels[0] = ch.ambient;
    ip.channels[1] = ch.diffuse;
    ip.channels[2] = ch.specular;
    ip.channels[3].r = cache.diffuseLevel;
    ip.channels[4].r = ch.specularLevel;
    ip.channels[5].r = ch.glossiness;
    ip.channels[6].r = ch.anisotropy;
    ip.channels[7].r = ch.orientation;
    ip.channels[8] = cache.useSelfIllumColor
                         ? cache.selfIllumColor
                         : Color(cache.selfIllum, cache.selfIllum, cache.selfIllum);
}

// Tints the reflection colour by whatever channel 2 of ip holds when called.
void Lnt4MtlShader::AffectReflMap(ShadeContext& /*sc*/, IllumParams& ip, Color& rClr) {
    rClr *= ip.channels[2];
}

int Lnt4MtlShader::nTexChannelsSupported() {
    return ChannelCount;
}

// Every channel gets an empty display name; channelNames supplies only the internal names.
std::wstring Lnt4MtlShader::GetTexChannelName(int /*nTex*/) {
    return std::wstring();
}

std::wstring Lnt4MtlShader::GetTexChannelInternalName(int nTex) {
    return nTex >= 0 && nTex < ChannelCount ? channelNames[nTex] : std::wstring();
}

int Lnt4MtlShader::ChannelType(int nTex) {
    return nTex >= 0 && nTex < ChannelCount ? channelTypes[nTex] : MONO_CHANNEL;
}

// Returns -1 for ids out of range, as for the last four table entries. stdID 3 maps to channel 5
// (glossinessMap) and 4 to channel 4 (specularLevelMap).
int Lnt4MtlShader::StdIDToChannel(int stdID) {
    return stdID >= 0 && stdID < N_ID_CHANNELS ? stdIDToChannel[stdID] : -1;
}

// First restores the descriptor defaults, then overrides them through the setters at time 0, each
// of which writes both cache and block. Anisotropy, orientation and diffuse level have no setter
// here, so they are written by hand. The final CacheToonChannels covers those values, and validity
// is set to NEVER again so that the next Update rereads the block.
void Lnt4MtlShader::Reset() {
    shaderDesc.Reset(this);
    validity = NEVER;
    SetAmbientClr(Color(0.1f, 0.1f, 0.1f), 0);
    SetDiffuseClr(Color(0.5f, 0.5f, 0.5f), 0);
    SetSpecularClr(Color(0.9f, 0.9f, 0.9f), 0);
    SetSelfIllumClr(Color(), 0);
    SetSelfIllum(0.0f, 0);
    SetGlossiness(0.25f, 0);
    cache.anisotropy = 0.5f;
    cache.orientation = 0.0f;
    cache.diffuseLevel = 1.0f;
    if (block) {
        block->SetValue(anisotropy, 0, 0.5f);
        block->SetValue(orientation, 0, 0.0f);
        block->SetValue(diffuseLevel, 0, 1.0f);
    }
    SetSpecularLevel(0.05f, 0);
    SetLockADTex(TRUE);
    SetLockAD(TRUE);
    SetLockDS(FALSE);
    SetSelfIllumClrOn(FALSE);
    CacheToonChannels();
    validity = NEVER;
}

void Lnt4MtlShader::CacheToonChannels() {
    toonChannels = {.ambient = cache.adLock ? cache.diffuse : cache.ambient,
                    .diffuse = cache.diffuse,
                    .specular = cache.dsLock ? cache.diffuse : cache.specular,
                    .specularLevel = cache.specularLevel,
                    .glossiness = cache.glossiness,
                    .anisotropy = cache.anisotropy,
                    .orientation = cache.orientation * 0.5555556f};
    toonChannels.unlitHighlight = UnlitHighlight(toonChannels.specular);
}

void Lnt4MtlShader::SetLockDS(BOOL lock) {
    cache.dsLock = lock ? 1 : 0;
    CacheToonChannels();
    if (block) block->SetValue(dsLock, 0, cache.dsLock);
}

void Lnt4MtlShader::SetLockAD(BOOL lock) {
    cache.adLock = lock ? 1 : 0;
    CacheToonChannels();
    if (block) block->SetValue(adLock, 0, cache.adLock);
}

// No channel depends on the texture lock, so this setter does not re-derive the channels.
void Lnt4MtlShader::SetLockADTex(BOOL lock) {
    cache.adTextureLock = lock ? 1 : 0;
    if (block) block->SetValue(adTextureLock, 0, cache.adTextureLock);
}

// Self-illumination reaches only GetIllumParams, which reads it from the cache, so no
// re-derivation is needed. The value is cached unclamped until an Update rereads the block.
void Lnt4MtlShader::SetSelfIllum(float v, TimeValue t) {
    cache.selfIllum = v;
    if (block) block->SetValue(selfIllumAmount, t, v);
}

void Lnt4MtlShader::SetSelfIllumClrOn(BOOL on) {
    cache.useSelfIllumColor = on ? 1 : 0;
    if (block) block->SetValue(useSelfIllumColor, 0, cache.useSelfIllumColor);
}

void Lnt4MtlShader::SetSelfIllumClr(Color c, TimeValue t) {
    cache.selfIllumColor = c;
    if (block) block->SetValue(selfIllumColor, t, c);
}

void Lnt4MtlShader::SetAmbientClr(Color c, TimeValue t) {
    cache.ambient = c;
    CacheToonChannels();
    if (block) block->SetValue(ambient, t, c);
}

void Lnt4MtlShader::SetDiffuseClr(Color c, TimeValue t) {
    cache.diffuse = c;
    CacheToonChannels();
    if (block) block->SetValue(diffuse, t, c);
}

void Lnt4MtlShader::SetSpecularClr(Color c, TimeValue t) {
    cache.specular = c;
    CacheToonChannels();
    if (block) block->SetValue(specular, t, c);
}

void Lnt4MtlShader::SetGlossiness(float v, TimeValue t) {
    cache.glossiness = v;
    CacheToonChannels();
    if (block) block->SetValue(glossiness, t, v);
}

void Lnt4MtlShader::SetSpecularLevel(float v, TimeValue t) {
    cache.specularLevel = v;
    CacheToonChannels();
    if (block) block->SetValue(specularLevel, t, v);
}

// These time-based getters read the block at t rather than the cache, and return zero values while
// there is no block. The (mtlNum, backFace) overloads return the cache instead.
Color Lnt4MtlShader::GetAmbientClr(TimeValue t) {
    return block ? block->GetColor(ambient, t) : Color();
}

Color Lnt4MtlShader::GetDiffuseClr(TimeValue t) {
    return block ? block->GetColor(diffuse, t) : Color();
}

Color Lnt4MtlShader::GetSpecularClr(TimeValue t) {
    return block ? block->GetColor(specular, t) : Color();
}

Color Lnt4MtlShader::GetSelfIllumClr(TimeValue t) {
    return block ? block->GetColor(selfIllumColor, t) : Color();
}

float Lnt4MtlShader::GetSelfIllum(TimeValue t) {
    return block ? block->GetFloat(selfIllumAmount, t) : 0.0f;
}

float Lnt4MtlShader::GetGlossiness(TimeValue t) {
    return block ? block->GetFloat(glossiness, t) : 0.0f;
}

float Lnt4MtlShader::GetSpecularLevel(TimeValue t) {
    return block ? block->GetFloat(specularLevel, t) : 0.0f;
}

// level is ignored; the cached specular level, glossiness and anisotropy shape the curve.
float Lnt4MtlShader::EvalHiliteCurve2(float x, float y, int /*level*/) {
    return EvalHighlightCurve(x, y, cache.specularLevel, cache.glossiness, cache.anisotropy);
}

// Stores the surface tangent as a unit-vector channel of the fragment. PostShade reads that slot
// and advances nextTexIndex even when there is no fragment, so the indices after it stay in step
// with PreShade.
void Lnt4MtlShader::PreShade(ShadeContext& sc, IReshadeFragment* frag) {
    if (frag) frag->AddUnitVecChannel(SurfaceTangent(sc));
}

void Lnt4MtlShader::PostShade(ShadeContext& /*sc*/, IReshadeFragment* frag, int& nextTexIndex,
                              IllumParams* /*ip*/) {
    if (frag) frag->GetUnitVecChannel(nextTexIndex);
    ++nextTexIndex;
}

// Reads back the layout GetIllumParams writes and skips channels 3 and 8. unlitHighlight is
// recomputed from ip's channel 2, so it follows what ip holds rather than the shader's cached
// channels.
ToonIllumChannels ToonChannelsOf(const IllumParams& ip) {
    return {.ambient = ip.channels[0],
            .diffuse = ip.channels[1],
            .specular = ip.channels[2],
            .specularLevel = ip.channels[4].r,
            .glossiness = ip.channels[5].r,
            .anisotropy = ip.channels[6].r,
            .orientation = ip.channels[7].r,
            .unlitHighlight = UnlitHighlight(ip.channels[2])};
}

float UnlitHighlight(const Color& specular) {
    return ColorMean(Color() * specular);
}

// diffIllumIntens is taken from the summed diffuse before FinishToonLights runs on out. The
// outputs are copied back into ip only after that step. CombineComponents is called last, and for
// this shader it does nothing.
void IlluminateToonLights(Lnt4MtlShader& shader, ShadeContext& sc, IllumParams& ip,
                          ToonLightResult& result, const LightAnswers* known) {
    const ToonIllumChannels ch = ToonChannelsOf(ip);
    ToonIllumOutputs out{ip.ambIllumOut, ip.diffIllumOut, ip.specIllumOut};
    SumToonLights<true>(shader, sc, ch, out, result, known, sc.Normal(), true,
                        SpecificLightsOf(shader.AdvancedMaterial()));
    ip.diffIllumIntens = ColorMean(out.diffuse);
    FinishToonLights(sc, ch, ip.finalAttenuation, out, result);
    ip.ambIllumOut = out.ambient;
    ip.diffIllumOut = out.diffuse;
    ip.specIllumOut = out.specular;
    shader.CombineComponents(sc, ip);
}

// Lights one sample into local outputs instead of ip, with final attenuation 1. A null hiNormal
// means the highlight uses the shading normal, and the result's highlightOnNormal flag records
// that.
ToonSampleLight IlluminateToonSampleWithHighlights(const Lnt4MtlShader& shader, ShadeContext& sc,
                                                   const ToonIllumChannels& ch,
                                                   const LightAnswers* known, Point3 normal,
                                                   const Point3* hiNormal, bool lightSum,
                                                   Lnt4MtlEx* specificLights) {
    ToonIllumOutputs out;
    ToonLightResult result;
    result.highlightNormal = hiNormal ? *hiNormal : normal;
    result.highlightOnNormal = !hiNormal;
    SumToonLights<true>(shader, sc, ch, out, result, known, normal, lightSum, specificLights);
    FinishToonLights(sc, ch, 1.0f, out, result);
    return SampleLightOf(out, result);
}

// Each light's strength comes from the advanced material's specific-light settings, which may be
// null. The shadowed diffuse collected in out is the light as it reaches the point.
float ShadowRatio(ShadeContext& sc, Color& out, Lnt4MtlEx* advancedMaterial) {
    out = Color();
    Color shadowed, unshadowed;
    const ToonLightStrengths strengths(sc, SpecificLightsOf(advancedMaterial));
    for (int i = 0; i < sc.nLights; ++i)
        if (LightDesc* light = sc.Light(i))
            AccumulateShadowedLight(sc, *light, strengths.Of(light), out, shadowed, unshadowed);
    const float a = std::max(ColorMean(unshadowed), 0.0f);
    const float b = std::max(ColorMean(shadowed), 0.0f);
    // Unshadowed mean 0.8 and shadowed 0.2 give 0.25. If shadowed exceeds unshadowed, say 0.8
    // against 0.4, the ratio is inverted to 0.5, so the result stays in 0..1. A shadowed mean of 0
    // gives 0.
    if (a <= 0.005f) return 1.0f;
    const float ratio = b / a;
    return ratio > 1.0f ? a / b : ratio;
}

// Lobe widths shrink with glossiness, and anisotropy narrows only ay. Glossiness 0.5 and
// anisotropy 0.5 give s = 0.2425, ax = 0.2575 and ay = 0.13625.
float ShapedHighlight(const Lnt4MtlShader& shader, float glossiness, float anisotropy,
                      float orientation, const Point3& N, const Point3& V, Point3& L,
                      const Point3& T, const float* nl) {
    const ToonHighlightValues& hv = shader.HighlightValues();
    const float s = (1.0f - glossiness) * 0.485f;
    const float ax = s + 0.015f;
    const float ay = (1.0f - anisotropy) * s + 0.015f;

    // V points toward the surface here, so L - V is the half vector and -N·V below is positive for
    // a facing surface.
    Point3 H = Normalize(L - V);
    float nh = DotProd(N, H);
    const float nlNow = DotProd(N, L);
    float k = 0.0f;
    if (nlNow > 0.0f) {
        // k grows with N·L and with a squared falloff of N·H, and drops to 0 as H.z nears 1. It is
        // then scaled by hv.squash, so squash 0 leaves L and H unchanged.
        const float nh2 = nh > 0.0f ? 1.0f - (1.0f - nh) * (1.0f - nh) : 0.0f;
        k = (1.0f - std::pow(1.0f - nlNow, 4.0f)) * nh2 * (1.0f - std::pow(H.z, 10.0f));
    }
    k *= hv.squash;
    if (k > 0.0f) {
        // Squash bends the light toward the viewer's side of the normal.
        L = Normalize((N + V) * k + L * (1.0f - k));
        H = Normalize(L - V);
        nh = DotProd(N, H);
    }
    // A half vector on or behind the surface gives no highlight, whatever the shaping.
    if (nh <= 0.0f) return 0.0f;

    // g = 1/sqrt(N·L × -N·V), capped at 3, with -N·V floored at 0.001. N·L 0.25 and -N·V 1 give 2;
    // a non-positive N·L gives the cap.
    const float nlUsed = nl ? *nl : DotProd(N, L);
    const float geomDenom = nlUsed * std::max(-DotProd(N, V), 0.001f);
    const float g = geomDenom > 0.0f ? std::min(1.0f / std::sqrt(geomDenom), 3.0f) : 3.0f;

    float f = 1.0f;
    if (const Lnt4MtlEx* advanced = shader.AdvancedMaterial()) {
        const MtlExValues& ex = advanced->Values();
        // f scales the exponent by the design polygon's radius rho at the half vector's angle
        // about N plus hiDesignAngle. rho 2 with amount 1 gives f = 0.5, widening the lobe there,
        // while rho 1 leaves f = 1.
        if (ex.hiDesignEnable && ex.hiDesignShape && ex.hiDesignAmount != 0.0f) {
            const Point3 C = CrossProd(H, N);
            const float theta = std::atan2(C.x, C.y);
            const float rho =
                std::max(ex.hiDesignShape->GetPolygonRadius(theta + ex.hiDesignAngle), 0.0001f);
            f = 1.0f - (1.0f - 1.0f / rho) * ex.hiDesignAmount;
        }
    }

    Point3 t = T;
    // The angle works out to orientation × π radians, because 180 × 0.0055555557 is 1 to float
    // precision; orientation 0.5 turns the tangent a quarter turn.
    if (orientation * 180.0f != 0.0f)
        t = RotateAroundAxis(T, N, orientation * 180.0f * 0.0055555557f * 3.1415925f);

    // The cubic, applied twice, keeps 0, 0.5 and 1 fixed and smooths the values between them. The
    // tangent is then scaled by a blend of u and 1 weighted by diffraction, so diffraction 0
    // leaves its length alone and a shorter tangent widens the lobe along it.
    const float x = std::max(std::abs(DotProd(V, N)) - hv.diffractionRange, 0.00001f);
    float u = 0.5f - (x + 0.5f) * (x - 0.5f) * (x - 1.5f) * 1.3333334f;
    u = 0.5f - (u + 0.5f) * (u - 0.5f) * (u - 1.5f) * 1.3333334f;
    t *= u * hv.diffraction + (1.0f - hv.diffraction);

    const Point3 B = CrossProd(t, N);
    const float th = DotProd(t, H) / ax;
    const float bh = DotProd(B, H) / ay;
    // The peak factor shrinks as the squash weight grows: k 0 gives 2.6525824 × g × 0.5, and k 1
    // gives (2.6525824 - 1.9894367) × g × 0.5.
    const float e = (-2.0f * th * th - 2.0f * bh * bh) * f / (nh + 1.0f);
    return std::exp(e) * (2.6525824f - k * 1.9894367f) * g * 0.5f;
}

// Uses the same widths as ShapedHighlight, in double. The point's distance rho maps to
// tan(rho·π/2), so rho 0 gives level × 1.3262912 and rho near 1 drives the value towards 0. x is
// divided by ax and y by ay.
float EvalHighlightCurve(float x, float y, float level, float glossiness, float anisotropy) {
    const double s = (1.0 - glossiness) * 0.485;
    const double ax = s + 0.015;
    const double ay = (1.0 - anisotropy) * s + 0.015;
    double dx = x, dy = y;
    const double rho = std::sqrt(dx * dx + dy * dy);
    double exponent = 0.0;
    if (rho != 0.0) {
        dx /= rho;
        dy /= rho;
        const double t = std::tan(rho * 1.57079632675);
        exponent = t * t * (dy * dy / (ay * ay) + dx * dx / (ax * ax));
    }
    return static_cast<float>(std::exp(-exponent) * 2.6525824442305765 * level * 0.5);
}

// Both zero checks fall back to (0,0,1): one when the object vector maps to zero, the other when
// it is parallel to the normal so that its perpendicular part vanishes.
Point3 SurfaceTangent(ShadeContext& sc) {
    Point3 u = Normalize(sc.VectorFrom(Point3(0.01f, 0.0f, 1.0f), REF_OBJECT));
    if (u == Point3()) u = Point3(0.0f, 0.0f, 1.0f);
    const Point3 n = sc.Normal();
    Point3 t = Normalize(u - n * DotProd(n, u));
    return t == Point3() ? Point3(0.0f, 0.0f, 1.0f) : t;
}

// This is Rodrigues' rotation formula, and the axis must be unit length. Angle π/2 maps a v
// perpendicular to the axis onto axis × v.
Point3 RotateAroundAxis(const Point3& v, const Point3& axis, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return v * c + CrossProd(axis, v) * s + axis * (DotProd(axis, v) * (1.0f - c));
}
