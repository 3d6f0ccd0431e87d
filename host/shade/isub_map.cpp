#include "host/shade/isub_map.h"

std::wstring ISubMap::GetSubTexmapTVName(int i) {
    std::wstring s = GetSubTexmapSlotName(i);
    if (s.empty()) s = L"Map #" + std::to_wstring(i + 1);
    return s;
}
