#include "host/shade/isub_map.h"

#include <string>

MSTR ISubMap::GetSubTexmapTVName(int i) {
    MSTR s = GetSubTexmapSlotName(i);
    if (s.isNull()) s = (L"Map #" + std::to_wstring(i + 1)).c_str();
    return s;
}
