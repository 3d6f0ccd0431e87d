#include "frame/map_files.h"

#include <imtl.h>

bool LoadMapFilesRecursive(MtlBase* map, TimeValue t) {
    if (!map) return true;
    if (!map->LoadMapFiles(t)) return false;
    const int maps = map->NumSubTexmaps();
    for (int i = 0; i < maps; ++i) {
        Texmap* sub = map->GetSubTexmap(i);
        if (sub && map->SubTexmapOn(i) && !LoadMapFilesRecursive(sub, t)) return false;
    }
    return true;
}
