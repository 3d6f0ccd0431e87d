#pragma once
// The ini encoding of one curve of a host curve control: prefix + "num" holds the point
// count; per point i the keys prefix + i + "px", "py" (the point), "ix", "iy" (in tangent),
// "ox", "oy" (out tangent) as "%f" and prefix + i + "f" (flags) as "%d". Keys are cut to
// 127 characters, as every key of the encoding is.

class ICurve;
class IniHandler;

void SaveCurveToIni(IniHandler& ini, const wchar_t* section, ICurve* curve,
                    const wchar_t* prefix = L"");
// The most points a curve read from a file may have: the curve's lookup table has 1000
// entries, so more points show nothing more and only cost time.
constexpr int CurveIniMaxPoints = 1000;

// Sets the point count, then the points (no notification) up to the first one with a
// missing key or a number that is not finite, which ends the load with FALSE; their flags
// are read once every point is there, up to the first missing one. Each point set is kept
// between its neighbours' x and inside the curve's ranges, and each Bezier handle within
// its neighbour's x and the points' span of y (at least 1). A missing or unusable count
// (below 0 or above CurveIniMaxPoints) answers FALSE and changes nothing.
bool LoadCurveFromIni(IniHandler& ini, const wchar_t* section, ICurve* curve,
                      const wchar_t* prefix = L"");
