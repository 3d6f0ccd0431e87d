#include "frame/uvgen_ini.h"

#include <string>

#include <imtl.h>
#include <maxapi.h>

#include "frame/ini_handler.h"

namespace {

// The slot type alone: InitSlotType also picks the slot's mapping, which the file keeps apart.
void SetSlotTypeOnly(StdUVGen& g, int slotType) {
    const int mapping = g.GetCoordMapping(0);
    g.InitSlotType(slotType);
    g.SetCoordMapping(mapping);
}

struct FloatSetting {
    const wchar_t* name;
    float (StdUVGen::*get)(TimeValue);
    void (StdUVGen::*set)(float, TimeValue);
};

// In the order of the file, up to "NoiseSize"; "NoiseLev" and "NoisePhs" follow.
constexpr FloatSetting FloatSettings[] = {
    {L"UOffs", &StdUVGen::GetUOffs, &StdUVGen::SetUOffs},
    {L"VOffs", &StdUVGen::GetVOffs, &StdUVGen::SetVOffs},
    {L"UScl", &StdUVGen::GetUScl, &StdUVGen::SetUScl},
    {L"VScl", &StdUVGen::GetVScl, &StdUVGen::SetVScl},
    {L"Ang", &StdUVGen::GetAng, &StdUVGen::SetAng},
    {L"UAng", &StdUVGen::GetUAng, &StdUVGen::SetUAng},
    {L"VAng", &StdUVGen::GetVAng, &StdUVGen::SetVAng},
    {L"WAng", &StdUVGen::GetWAng, &StdUVGen::SetWAng},
    {L"Blur", &StdUVGen::GetBlur, &StdUVGen::SetBlur},
    {L"BlurOffs", &StdUVGen::GetBlurOffs, &StdUVGen::SetBlurOffs},
    {L"NoiseAmt", &StdUVGen::GetNoiseAmt, &StdUVGen::SetNoiseAmt},
    {L"NoiseSize", &StdUVGen::GetNoiseSize, &StdUVGen::SetNoiseSize},
};

struct IntSetting {
    const wchar_t* name;
    int (*get)(StdUVGen&);
    void (*set)(StdUVGen&, int);
};

// After "NoisePhs", in the order of the file; "SlotType" is read first on loading.
const IntSetting IntSettings[] = {
    {L"TextureTiling", [](StdUVGen& g) { return g.GetTextureTiling(); },
     [](StdUVGen& g, int v) { g.SetTextureTiling(v); }},
    {L"MapChannel", [](StdUVGen& g) { return g.GetMapChannel(); },
     [](StdUVGen& g, int v) { g.SetMapChannel(v); }},
    {L"SymFlags", [](StdUVGen& g) { return g.SymFlags(); },
     [](StdUVGen& g, int v) { g.SetSymFlags(v); }},
    {L"HideMapBackFlag", [](StdUVGen& g) { return static_cast<int>(g.GetHideMapBackFlag()); },
     [](StdUVGen& g, int v) { g.SetHideMapBackFlag(v); }},
    {L"UVWSource", [](StdUVGen& g) { return g.GetUVWSource(); },
     [](StdUVGen& g, int v) { g.SetUVWSource(v); }},
    {L"SlotType", [](StdUVGen& g) { return g.GetSlotType(); }, SetSlotTypeOnly},
    {L"Axis", [](StdUVGen& g) { return g.GetAxis(); }, [](StdUVGen& g, int v) { g.SetAxis(v); }},
    {L"ClipFlag", [](StdUVGen& g) { return static_cast<int>(g.GetClipFlag()); },
     [](StdUVGen& g, int v) { g.SetClipFlag(v); }},
    {L"Noize", [](StdUVGen& g) { return g.GetFlag(UV_NOISE); },
     [](StdUVGen& g, int v) { g.SetFlag(UV_NOISE, v != 0); }},
    {L"NoizeAni", [](StdUVGen& g) { return g.GetFlag(UV_NOISE_ANI); },
     [](StdUVGen& g, int v) { g.SetFlag(UV_NOISE_ANI, v != 0); }},
};

constexpr const wchar_t* SlotTypeName = L"SlotType";
constexpr int EnvironmentSlot = 1;

std::wstring UvGenKey(const wchar_t* prefix, const wchar_t* name) {
    return CutToIniText(std::wstring(prefix ? prefix : L"") + name);
}

}  // namespace

BOOL SaveUVGenToIni(IniHandler& ini, const wchar_t* section, StdUVGen* uvGen,
                    const wchar_t* prefix) {
    if (!uvGen) return FALSE;
    const TimeValue t = GetCOREInterface()->GetTime();
    BOOL result = WriteIniInt(ini, section, UvGenKey(prefix, L"CoordMapping").c_str(),
                              uvGen->GetCoordMapping(t));
    for (const FloatSetting& s : FloatSettings)
        result = WriteIniFloat(ini, section, UvGenKey(prefix, s.name).c_str(), (uvGen->*s.get)(t));
    result =
        WriteIniInt(ini, section, UvGenKey(prefix, L"NoiseLev").c_str(), uvGen->GetNoiseLev(t));
    result =
        WriteIniFloat(ini, section, UvGenKey(prefix, L"NoisePhs").c_str(), uvGen->GetNoisePhs(t));
    for (const IntSetting& s : IntSettings)
        result = WriteIniInt(ini, section, UvGenKey(prefix, s.name).c_str(), s.get(*uvGen));
    return result;
}

BOOL LoadUVGenFromIni(IniHandler& ini, const wchar_t* section, StdUVGen* uvGen,
                      const wchar_t* prefix) {
    if (!uvGen) return TRUE;
    const TimeValue t = GetCOREInterface()->GetTime();
    int slotType = -1;
    if (ReadIniInt(ini, section, UvGenKey(prefix, SlotTypeName).c_str(), slotType) && slotType >= 0)
        SetSlotTypeOnly(*uvGen, slotType);
    int mapping = 0;
    if (slotType == EnvironmentSlot &&
        ReadIniInt(ini, section, UvGenKey(prefix, L"CoordMapping").c_str(), mapping))
        uvGen->SetCoordMapping(mapping);
    for (const FloatSetting& s : FloatSettings) {
        float value = (uvGen->*s.get)(t);
        if (ReadIniFloat(ini, section, UvGenKey(prefix, s.name).c_str(), value))
            (uvGen->*s.set)(value, t);
    }
    int noiseLev = uvGen->GetNoiseLev(t);
    if (ReadIniInt(ini, section, UvGenKey(prefix, L"NoiseLev").c_str(), noiseLev))
        uvGen->SetNoiseLev(noiseLev, t);
    float noisePhs = uvGen->GetNoisePhs(t);
    if (ReadIniFloat(ini, section, UvGenKey(prefix, L"NoisePhs").c_str(), noisePhs))
        uvGen->SetNoisePhs(noisePhs, t);
    for (const IntSetting& s : IntSettings) {
        if (std::wstring(s.name) == SlotTypeName) continue;
        int value = s.get(*uvGen);
        if (ReadIniInt(ini, section, UvGenKey(prefix, s.name).c_str(), value)) s.set(*uvGen, value);
    }
    return TRUE;
}
