#pragma once
// The ini encoding of the polygon shape control's nodes, used by the designed-highlight
// presets: prefix + "num" holds the node count; per node i the keys prefix + i + "a",
// "r", "t", "h0x", "h0y", "h1x", "h1y" (angle, radius, type, handles).

#include <windows.h>

class IniHandler;
class ZWPolygonCtrl;

void SavePolygonCurveToIni(IniHandler& ini, const wchar_t* section, ZWPolygonCtrl* polygon,
                           const wchar_t* prefix = L"");
// Resets the control to the stored number of default nodes, then sets node after node;
// the first missing key ends the load with 0 (later nodes keep their reset values). A
// missing or unusable count answers 0 and changes nothing.
BOOL LoadPolygonCurveFromIni(IniHandler& ini, const wchar_t* section, ZWPolygonCtrl* polygon,
                             const wchar_t* prefix = L"");
