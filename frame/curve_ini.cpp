#include "frame/curve_ini.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <icurvctl.h>
#include <maxapi.h>

#include "frame/ini_handler.h"
#include "frame/param_ini.h"

namespace {

// Keys are built in the encoding's 128-character buffer, so a long prefix is cut as every
// other key of the encoding is.
std::wstring CurveKey(const wchar_t* prefix, int i, const wchar_t* name) {
    return CutToIniText(std::wstring(prefix ? prefix : L"") + std::to_wstring(i) + name);
}

std::wstring CountKey(const wchar_t* prefix) {
    return CutToIniText(std::wstring(prefix ? prefix : L"") + L"num");
}

bool IsFinite(const CurvePoint& point) {
    for (const float v : {point.p.x, point.p.y, point.in.x, point.in.y, point.out.x, point.out.y})
        if (!std::isfinite(v)) return false;
    return true;
}

// A handle reaches no further along x than the neighbour on its side, and along y no
// further than the points' span of y (at least 1), so a file's handle cannot throw the
// curve far out of its range.
void KeepHandlesNear(std::vector<CurvePoint>& points) {
    if (points.empty()) return;
    float low = points.front().p.y, high = low;
    for (const CurvePoint& point : points) {
        low = std::min(low, point.p.y);
        high = std::max(high, point.p.y);
    }
    const float reach = std::max(high - low, 1.0f);
    for (std::size_t i = 0; i < points.size(); ++i) {
        CurvePoint& point = points[i];
        const float before = i > 0 ? std::max(point.p.x - points[i - 1].p.x, 0.0f) : 0.0f;
        const float after =
            i + 1 < points.size() ? std::max(points[i + 1].p.x - point.p.x, 0.0f) : 0.0f;
        point.in.x = std::clamp(point.in.x, -before, 0.0f);
        point.out.x = std::clamp(point.out.x, 0.0f, after);
        point.in.y = std::clamp(point.in.y, -reach, reach);
        point.out.y = std::clamp(point.out.y, -reach, reach);
    }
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
    if (count < 0 || count > CurveIniMaxPoints) return false;
    // The points up to the first one missing a coordinate (or holding one that is not
    // finite), and their flags up to the first missing flag once every point is there.
    std::vector<CurvePoint> points;
    for (int i = 0; i < count; ++i) {
        CurvePoint point;
        const bool all =
            ReadIniFloat(ini, section, CurveKey(prefix, i, L"px").c_str(), point.p.x) &&
            ReadIniFloat(ini, section, CurveKey(prefix, i, L"py").c_str(), point.p.y) &&
            ReadIniFloat(ini, section, CurveKey(prefix, i, L"ix").c_str(), point.in.x) &&
            ReadIniFloat(ini, section, CurveKey(prefix, i, L"iy").c_str(), point.in.y) &&
            ReadIniFloat(ini, section, CurveKey(prefix, i, L"ox").c_str(), point.out.x) &&
            ReadIniFloat(ini, section, CurveKey(prefix, i, L"oy").c_str(), point.out.y);
        if (!all || !IsFinite(point)) break;
        point.flags = 0;
        points.push_back(point);
    }
    bool complete = static_cast<int>(points.size()) == count;
    for (std::size_t i = 0; complete && i < points.size(); ++i)
        complete = ReadIniInt(ini, section, CurveKey(prefix, static_cast<int>(i), L"f").c_str(),
                              points[i].flags) != FALSE;
    const TimeValue t = GetCOREInterface()->GetTime();
    curve->SetNumPts(count);
    for (std::size_t i = 0; i < points.size(); ++i)
        curve->SetPoint(t, static_cast<int>(i), &points[i], FALSE, FALSE);
    // Then each point between its neighbours and inside the curve's ranges, in order, so x
    // never falls and no value leaves the range; then the handles near the points kept.
    for (std::size_t i = 0; i < points.size(); ++i)
        curve->SetPoint(t, static_cast<int>(i), &points[i], TRUE, FALSE);
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = curve->GetPoint(t, static_cast<int>(i));
    KeepHandlesNear(points);
    for (std::size_t i = 0; i < points.size(); ++i)
        curve->SetPoint(t, static_cast<int>(i), &points[i], FALSE, FALSE);
    return complete;
}
