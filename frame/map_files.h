#pragma once
// Loading the bitmap files of a map and of its whole sub-map tree before a render.

#include <maxtypes.h>

class MtlBase;

// Asks the map to load its files, then every present and switched-on sub-map, depth first
// in sub-map order. False as soon as one of them fails (later ones are not asked); a null
// map has nothing to load.
bool LoadMapFilesRecursive(MtlBase* map, TimeValue t);
