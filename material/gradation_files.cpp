#include "material/gradation_files.h"

#include <cstdlib>
#include <optional>
#include <string>

#include <hold.h>

#include "frame/folders.h"
#include "frame/language.h"
#include "frame/mem_ini_handler.h"
#include "frame/module_seams.h"
#include "frame/param_ini.h"
#include "material/lnt4_mtl.h"
#include "material/lnt4_zone.h"
#include "material/stored_names.h"

namespace {

MemIniHandler gradationDefaults;
MemIniHandler gradationPresets;

std::wstring ZonePrefix(int i) {
    return std::to_wstring(i) + ZoneKeySeparator;
}

// "ZoneNum" as "%d" reads it: a leading number, 0 when there is none. A number too large
// for an int reads as the largest int, so the caller's cap applies to it as well.
long long ReadZoneNum(IniHandler& ini, const wchar_t* section) {
    const std::optional<std::wstring> text = ReadIniKeyText(ini, section, ZoneNumKey);
    if (!text) return 0;
    wchar_t* end = nullptr;
    const long long n = std::wcstoll(text->c_str(), &end, 10);
    if (end == text->c_str()) return 0;
    return n;
}

// Zones in order along the gradation, from 0 to 100, none reaching into the next: what
// the gradation control keeps. Overlapping or missing positions leave parts of the range to
// no zone, which shade as nothing.
bool IsSoundGradation(const Tab<Lnt4Zone*>& zones) {
    float reached = 0.0f;
    for (int i = 0; i < zones.Count(); ++i) {
        const float lo = zones[i]->GetPosMin();
        const float hi = zones[i]->GetPosMax();
        if (i == 0 ? lo != 0.0f : lo < reached) return false;
        if (hi < lo) return false;
        reached = hi;
    }
    return reached == 100.0f;
}

bool LoadZones(IniHandler& ini, Lnt4Mtl* mtl, const wchar_t* section, bool withUndo,
               bool onlySound) {
    if (!mtl) return false;
    const long long asked = ReadZoneNum(ini, section);
    if (asked < 1) return false;
    // A file may ask for any count; more zones than a material keeps are never made.
    const bool tooMany = asked > Lnt4Mtl::MaxZones;
    const int n = tooMany ? Lnt4Mtl::MaxZones : static_cast<int>(asked);
    Tab<Lnt4Zone*> zones;
    for (int i = 0; i < n; ++i) {
        auto* zone = static_cast<Lnt4Zone*>(GetLnt4ZoneDesc()->Create(FALSE));
        zones.Append(1, &zone);
    }
    for (int i = 0; i < n; ++i) {
        const std::wstring prefix = ZonePrefix(i);
        LoadParamBlockFromIni(ini, section, zones[i]->GetParamBlock(0), IsGradationIniParam,
                              prefix.c_str());
    }
    // As SetZones does with zones it leaves out: the last kept one reaches 100.
    if (tooMany) zones[n - 1]->SetPosMax(100.0f);
    if (onlySound && !IsSoundGradation(zones)) {
        for (int i = 0; i < n; ++i)
            zones[i]->MaybeAutoDelete();  // nothing references them yet
        return false;
    }
    if (withUndo) theHold.Begin();
    mtl->SetZones(zones);
    mtl->SelectZone(0);
    if (withUndo) theHold.Accept(ParamChangeLabel().c_str());
    if (tooMany) ShowTooManyZones();
    return true;
}

}  // namespace

bool IsGradationIniParam(ParamID id) {
    return id != zone_strokesEnable;
}

void SaveGradation(IniHandler& ini, Lnt4Mtl* mtl, const wchar_t* section) {
    if (!mtl) return;
    const int n = mtl->GetZoneCount();
    ini.WriteString(section, ZoneNumKey, std::to_wstring(n).c_str());
    for (int i = 0; i < n; ++i) {
        Lnt4Zone* zone = mtl->GetZone(i);
        if (!zone) continue;
        const std::wstring prefix = ZonePrefix(i);
        SaveParamBlockToIni(ini, section, zone->GetParamBlock(0), IsGradationIniParam,
                            prefix.c_str());
    }
}

bool LoadGradation(IniHandler& ini, Lnt4Mtl* mtl, const wchar_t* section, bool withUndo) {
    return LoadZones(ini, mtl, section, withUndo, false);
}

// Every new material starts from this file, so one that would shade as nothing (zones
// missing their positions, overlapping, out of order) is passed over: the material then
// makes its own zones, as without a file.
bool LoadDefaultGradation(Lnt4Mtl* mtl) {
    return LoadZones(gradationDefaults, mtl, GradationDefaultSection, false, true);
}

MemIniHandler& GetGradationDefaultsIni() {
    return gradationDefaults;
}

MemIniHandler& GetGradationPresetList() {
    return gradationPresets;
}

void LoadGradationFiles() {
    gradationDefaults = ReadMemIniFile(GetConfigsDir(), GradationIniFile);
    gradationPresets = ReadMemIniFile(GetPresetsDir(), GradationPresetFile);
}
