#include "frame/curve_ini.h"

#include <string>

#include "frame/ini_handler.h"
#include "frame/param_ini.h"
#include "host/core/interface.h"
#include "host/shade/curve_ctl.h"

namespace {

// Keys are built in the encoding's 128-character buffer, so a long prefix is cut as every
// other key of the encoding is.
std::wstring CurveKey(const wchar_t* prefix, int i, const wchar_t* name) {
    return CutToIniText(std::wstring(prefix ? prefix : L"") + std::to_wstring(i) + name);
}

std::wstring CountKey(const wchar_t* prefix) {
    return CutToIniText(std::wstring(prefix ? prefix : L"") + L"num");
}

}  // namespace

void SaveCurveToIni(IniHandler& ini, const wchar_t* section, ICurve* curve, const wchar_t* prefix) {
    if (!curve) return;
    const TimeValue t = GetCOREInterface()->GetTime();
    const int count = curve->GetNumPts();
    WriteIniInt(ini, section, CountKey(prefix).c_str(), count);
    for (int i = 0; i < count; ++i) {
        const CurvePoint point = curve->GetPoint(t, i);
        WriteIniFloat(ini, section, CurveKey(prefix, i, L"px").c_str(), point.p.x);
        WriteIniFloat(ini, section, CurveKey(prefix, i, L"py").c_str(), point.p.y);
        WriteIniFloat(ini, section, CurveKey(prefix, i, L"ix").c_str(), point.in.x);
        WriteIniFloat(ini, section, CurveKey(prefix, i, L"iy").c_str(), point.in.y);
        WriteIniFloat(ini, section, CurveKey(prefix, i, L"ox").c_str(), point.out.x);
        WriteIniFloat(ini, section, CurveKey(prefix, i, L"oy").c_str(), point.out.y);
        WriteIniInt(ini, section, CurveKey(prefix, i, L"f").c_str(), point.flags);
    }
}

bool LoadCurveFromIni(IniHandler& ini, const wchar_t* section, ICurve* curve,
                      const wchar_t* prefix) {
    if (!curve) return false;
    int count = -1;  // stays so when the value is not a number
    if (!ReadIniInt(ini, section, CountKey(prefix).c_str(), count)) return false;
    if (count < 0 || count > MaxIniCount) return false;
    const TimeValue t = GetCOREInterface()->GetTime();
    curve->SetNumPts(count);
    for (int i = 0; i < count; ++i) {
        CurvePoint point;
        const bool all =
            ReadIniFloat(ini, section, CurveKey(prefix, i, L"px").c_str(), point.p.x) &&
            ReadIniFloat(ini, section, CurveKey(prefix, i, L"py").c_str(), point.p.y) &&
            ReadIniFloat(ini, section, CurveKey(prefix, i, L"ix").c_str(), point.in.x) &&
            ReadIniFloat(ini, section, CurveKey(prefix, i, L"iy").c_str(), point.in.y) &&
            ReadIniFloat(ini, section, CurveKey(prefix, i, L"ox").c_str(), point.out.x) &&
            ReadIniFloat(ini, section, CurveKey(prefix, i, L"oy").c_str(), point.out.y);
        if (!all) return false;
        point.flags = 0;
        curve->SetPoint(t, i, &point, FALSE, FALSE);
    }
    for (int i = 0; i < count; ++i) {
        CurvePoint point = curve->GetPoint(t, i);
        if (!ReadIniInt(ini, section, CurveKey(prefix, i, L"f").c_str(), point.flags)) return false;
        curve->SetPoint(t, i, &point, FALSE, FALSE);
    }
    return true;
}
