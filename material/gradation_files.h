#pragma once
// Gradations stored in files: the "Default" gradation a new toon material starts from.

class Lnt4Mtl;

// Gives the material the zones of the "Default" gradation; false when there is none, and the
// material then makes its own.
bool LoadDefaultGradation(Lnt4Mtl* mtl);
