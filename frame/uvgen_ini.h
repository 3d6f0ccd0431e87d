#pragma once
// The ini encoding of a standard texture-coordinate generator: its mapping, offsets,
// tilings, angles, blur and noise settings as keys prefix + "CoordMapping", "UOffs", ...
// ("%f" for floats, "%d" for integers). Keys are cut to 127 characters.

#include <windows.h>

class IniHandler;
class StdUVGen;

// Writes every key at the host's current time; answers the last write's result (0 without
// a generator).
BOOL SaveUVGenToIni(IniHandler& ini, const wchar_t* section, StdUVGen* uvGen,
                    const wchar_t* prefix = L"");
// Reads "SlotType" first; "CoordMapping" only when that slot type is 1 (environment), since
// a texture slot's mapping follows from its slot type. Every other key that exists is set,
// missing ones are skipped. Always answers 1.
BOOL LoadUVGenFromIni(IniHandler& ini, const wchar_t* section, StdUVGen* uvGen,
                      const wchar_t* prefix = L"");
