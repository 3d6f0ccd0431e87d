#pragma once
// Gradations stored in ini form: the zone count "ZoneNum" and every zone's block (strokes
// and maps left out) under the keys "<zone>_<name>". The defaults file holds the "Default"
// gradation a new toon material starts from; the preset list holds named ones. Both are read
// once when the library initialises.

#include <iparamb2.h>

class IniHandler;
class Lnt4Mtl;
class MemIniHandler;

// Zone parameters the gradation files keep: all but "strokesEnable".
bool IsGradationIniParam(ParamID id);

// Writes the material's zones into the section. Keys of a longer gradation written before
// stay; readers stop at "ZoneNum".
void SaveGradation(IniHandler& ini, Lnt4Mtl* mtl, const wchar_t* section);
// Gives the material the section's zones (at most the material's maximum, with the
// too-many-zones message when the section asks for more); a missing key leaves that
// parameter at its default. False, with nothing changed, when the section has no zones.
// withUndo makes it one "Param Change" step.
bool LoadGradation(IniHandler& ini, Lnt4Mtl* mtl, const wchar_t* section, bool withUndo);
// LoadGradation of the "Default" section of the defaults file, without undo.
bool LoadDefaultGradation(Lnt4Mtl* mtl);

// "lintra4_gradation.ini" in the Configs folder and "lintra4_preset_gradation.txt" in the
// Presets folder, as read by LoadGradationFiles.
MemIniHandler& GetGradationDefaultsIni();
MemIniHandler& GetGradationPresetList();
// Reads both files; a file that cannot be read leaves its handler empty.
void LoadGradationFiles();
