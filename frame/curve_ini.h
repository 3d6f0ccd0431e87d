#pragma once
// The ini encoding of one curve of a host curve control: prefix + "num" holds the point
// count; per point i the keys prefix + i + "px", "py" (the point), "ix", "iy" (in tangent),
// "ox", "oy" (out tangent) as "%f" and prefix + i + "f" (flags) as "%d". Keys are cut to
// 127 characters, as every key of the encoding is.

class ICurve;
class IniHandler;

void SaveCurveToIni(IniHandler& ini, const wchar_t* section, ICurve* curve,
                    const wchar_t* prefix = L"");
// Sets the point count, then every point's coordinates (flags 0, no range check, no
// notification), then every point's flags. The first missing key ends the load with FALSE
// and leaves what was set. A missing or unusable count (below 0 or above MaxIniCount)
// answers FALSE and changes nothing.
bool LoadCurveFromIni(IniHandler& ini, const wchar_t* section, ICurve* curve,
                      const wchar_t* prefix = L"");
